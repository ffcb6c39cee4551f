// Audio output: one corked PulseAudio playback stream fed by the module player, with the
// library's plain main loop iterated on a dedicated audio thread.
//
// Threads: startAudioOutput and startPlayback run on the main thread; isPlaying runs on both.
// The audio thread holds `lock` except while it sleeps in poll, so a main-thread call that takes
// the lock never overlaps a main-loop dispatch.
#pragma once

#include <cstddef>
#include <mutex>
#include <pthread.h>

struct pa_mainloop;
struct pa_context;
struct pa_stream;

struct AudioOutput {
    pa_mainloop* mainloop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    pthread_t thread{};
    bool running = false;          // set once the stream is ready, just before the thread starts
    bool iterationFailed = false;  // set under `lock` when the audio thread gives up the loop
    std::mutex lock;               // serialises main-thread stream calls against the main loop
};

extern AudioOutput audioOutput;

// Brings the output up (stream ready and corked, audio thread running) or leaves it down.
void startAudioOutput();

// True while the stream is uncorked. False when the output is down, when the stream has failed
// (the sound server went away) and once the audio thread has stopped iterating.
bool isPlaying();

// Uncorks the stream once the player is published; does nothing when the output is down.
void startPlayback();

// The stream's write callback: renders the requested frames straight into the server's buffer.
void onStreamWrite(pa_stream* stream, std::size_t byteCount, void* userData);

// Body of the audio thread: iterates the main loop for as long as the output runs, and ends
// when an iteration fails.
void* audioThreadMain(void* argument);
