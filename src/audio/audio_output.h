// Audio output: one corked PulseAudio playback stream of 16-bit stereo at 44100 Hz, with the
// library's plain main loop iterated on a dedicated audio thread. The output knows nothing of
// what it plays: a fill function given at start renders the frames of each write request.
//
// Threads: startAudioOutput and startPlayback run on the main thread; isPlaying runs on both;
// the fill function runs on the audio thread, and once on the main thread inside startPlayback.
// The audio thread holds `lock` except while it sleeps in poll, so a main-thread call that takes
// the lock never overlaps a main-loop dispatch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <pthread.h>

#include "audio/inheriting_mutex.h"
#include "audio/played_clock.h"

struct pa_mainloop;
struct pa_context;
struct pa_stream;
struct pa_operation;

constexpr int32_t audioFrameRate = 44100;
constexpr int32_t audioChannelCount = 2;

// Renders frameCount interleaved stereo frames (left, right; frameCount * 2 samples) into a
// zero-filled buffer. Called with the output's lock held: it must not call into the output.
using AudioFill = void (*)(int16_t* frames, int32_t frameCount, void* user);

struct AudioOutput {
    pa_mainloop* mainloop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    pthread_t thread{};
    AudioFill fill = nullptr;      // set at start, before the stream exists
    void* fillUser = nullptr;      // passed to every fill call
    bool running = false;          // set once the stream is ready, just before the thread starts
    bool iterationFailed = false;  // set under `lock` when the audio thread gives up the loop
    int64_t framesWritten = 0;     // under `lock`: the stream's write index in frames
    pa_operation* timingRequest = nullptr;  // under `lock`: the last timing report asked for
    // The frame the sink plays, from the server's timing reports (the audio thread notes them);
    // read without the lock.
    PlayedClock playedClock;
    // Serialises main-thread stream calls against the main loop. The audio thread runs at
    // real-time priority and the main thread does not: the lock lends the waiting audio
    // thread's priority to a main thread that holds it, so a preempted frame loop cannot keep
    // the audio thread waiting.
    InheritingMutex lock;
};

extern AudioOutput audioOutput;

// Brings the output up (stream ready and corked, audio thread running) or leaves it down.
// `fill` renders every frame the stream plays; it is first called by startPlayback.
void startAudioOutput(AudioFill fill, void* user);

// True while the stream is uncorked. False when the output is down, when the stream has failed
// (the sound server went away) and once the audio thread has stopped iterating.
bool isPlaying();

// The stream's frame being played now, counted from its first written frame, as the sound
// server's timing reports and the time since them tell (played_clock.h). Takes no lock. False
// until the first report of the playing stream and once the stream has failed.
bool playedFrame(int64_t& frame);

// Says the fill function's source is ready: fills the server's buffer and uncorks the stream.
// Does nothing when the output is down or already playing. Before it, nothing is filled: the
// stream is corked, and the write callback drops the requests of a corked stream.
void startPlayback();

// The stream's write callback: has the fill function render the requested frames straight into
// the server's buffer.
void onStreamWrite(pa_stream* stream, std::size_t byteCount, void* userData);

// The stream's timing callbacks: a timing report arrived (noted in the played clock), the
// stream ran dry (the clock restarts at the next report), the stream changed state (a failed
// one forgets the clock).
void onTimingReport(pa_stream* stream, void* userData);
void onStreamUnderflow(pa_stream* stream, void* userData);
void onStreamState(pa_stream* stream, void* userData);

// Body of the audio thread: iterates the main loop for as long as the output runs, and ends
// when an iteration fails.
void* audioThreadMain(void* argument);
