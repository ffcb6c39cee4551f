// What the audio output's tests and the played-clock probe see of the output's inside: its
// libpulse objects, its thread and its two flags, read with the output's lock held.
//
// The program knows the output through audio/audio_output.h alone, and the output keeps its
// state private to audio_output.cpp. audio_output_inside.cpp compiles that file into itself and
// reads the state there, so nothing in the program's sources exists only for its tests. Link
// audio_output_inside in place of the audio library.
#pragma once

#include <pthread.h>

#include <functional>

struct pa_mainloop;
struct pa_stream;

namespace audio_output_inside {

struct OutputInside {
    pa_mainloop* mainloop;  // null while the output is down
    pa_stream* stream;      // the current stream; null while there is none
    pthread_t thread;       // the audio thread, once `running`
    bool running;           // the audio thread was started
    bool iterationFailed;   // the audio thread gave up its main loop
};

// Calls `inspect` with the output's lock held: it may call libpulse on the stream and the main
// loop, and must not call the output's own functions (the lock is not recursive).
void withOutputLocked(const std::function<void(const OutputInside&)>& inspect);

}  // namespace audio_output_inside
