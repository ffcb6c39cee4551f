// Audio output: one corked PulseAudio playback stream of 16-bit stereo at 44100 Hz, with the
// library's plain main loop iterated on a dedicated audio thread. The output knows nothing of
// what it plays: a fill function given at start renders the frames of each write request.
// There is one output per process; its state lives in audio_output.cpp alone.
//
// Threads: startAudioOutput and startPlayback run on the main thread; isPlaying and playedFrame
// run on both; the fill function runs on the audio thread, and once on the main thread inside
// startPlayback.
#pragma once

#include <cstdint>

constexpr int32_t audioFrameRate = 44100;
constexpr int32_t audioChannelCount = 2;

// Renders frameCount interleaved stereo frames (left, right; frameCount * 2 samples) into a
// zero-filled buffer. Called with the output's lock held: it must not call into the output.
using AudioFill = void (*)(int16_t* frames, int32_t frameCount, void* user);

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
