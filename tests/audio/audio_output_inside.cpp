// The audio output compiled with a window onto its state: audio_output.cpp keeps the state at
// internal linkage, which this file shares by including it. Everything else of the output is
// the program's own code, built with the same flags.
#include "audio/audio_output.cpp"

#include "audio_output_inside.h"

namespace audio_output_inside {

void withOutputLocked(const std::function<void(const OutputInside&)>& inspect) {
    std::lock_guard<InheritingMutex> guard(audioOutput.lock);
    inspect({audioOutput.mainloop, audioOutput.stream, audioOutput.thread, audioOutput.running,
             audioOutput.iterationFailed});
}

}  // namespace audio_output_inside
