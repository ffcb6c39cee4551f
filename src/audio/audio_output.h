// Audio output: one corked PulseAudio playback stream of 16-bit stereo at 44100 Hz, with the
// library's plain main loop iterated on a dedicated audio thread. The output knows nothing of
// what it plays: a fill function given at start renders the frames of each write request.
// There is one output per process; its state lives in audio_output.cpp alone.
//
// The output follows its sound server through the server's whole life: the audio thread
// connects when a server can be reached, and when the connection or the stream fails it
// connects again, a few times a second at most, asleep between tries. A server that does not
// answer within a bound counts as none. Every stream counts its frames on from where the last
// one stopped, so output frames run on across servers.
//
// Threads: startAudioOutput and startPlayback run on the main thread; isPlaying and playedFrame
// run on both; the fill function runs on the audio thread, and once on the main thread inside
// startPlayback when the stream is ready by then.
#pragma once

#include <cstdint>

constexpr int32_t audioFrameRate = 44100;
constexpr int32_t audioChannelCount = 2;

// Renders frameCount interleaved stereo frames (left, right; frameCount * 2 samples) into a
// zero-filled buffer. Called with the output's lock held: it must not call into the output.
using AudioFill = void (*)(int16_t* frames, int32_t frameCount, void* user);

// Starts the audio thread, which brings the stream up (ready and corked) as soon as a server
// answers; comes back at once, without waiting for a server. `fill` renders every frame any
// stream plays and is called only once startPlayback has been called. Without a main loop or a
// thread the output stays down, silent.
void startAudioOutput(AudioFill fill, void* user);

// True while a stream is ready and uncorked. False when the output is down, while no server
// answers or the stream has failed, and once the audio thread has given up its main loop.
bool isPlaying();

// The output frame being played now, counted from the first stream's first written frame on
// across every stream since, as the sound server's timing reports and the time since them tell
// (played_clock.h). Takes no lock. False until the first report of each playing stream and
// while there is no stream.
bool playedFrame(int64_t& frame);

// Says the fill function's source is ready: from now on every stream that comes up is filled
// and uncorked at once; a stream ready now is filled and uncorked here. Does nothing when the
// output is down or already playing. Before it, nothing is filled: streams stay corked, and the
// write callback drops the requests of a corked stream.
void startPlayback();
