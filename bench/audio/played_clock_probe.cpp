// Plays a constant non-zero signal through the audio output and notes, every millisecond, the
// frame the output says is played and the time libpulse's interpolated timing gives.
//   played_clock_probe SECONDS
// Prints "NANOSECONDS ESTIMATE LIBRARY" per reading (CLOCK_MONOTONIC; -1 where one has no
// answer yet). played_clock_compare holds them against the sink.
#include <pulse/pulseaudio.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "audio/audio_output.h"
#include "audio_output_inside.h"

namespace {

using audio_output_inside::OutputInside;
using audio_output_inside::withOutputLocked;

// Every sample 257: the stream's first frame is the capture's first non-zero one.
void fillConstant(int16_t* frames, int32_t frameCount, void*) {
    for (int32_t i = 0; i < frameCount * audioChannelCount; ++i) frames[i] = 257;
}

int64_t monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

// The interpolated time the output used before it kept its own clock.
int64_t libraryFrame() {
    pa_usec_t time = 0;
    bool known = false;
    withOutputLocked([&](const OutputInside& output) {
        known = output.stream != nullptr && pa_stream_get_time(output.stream, &time) == 0;
    });
    return known ? static_cast<int64_t>(time * audioFrameRate / PA_USEC_PER_SEC) : -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: played_clock_probe SECONDS\n");
        return 2;
    }
    startAudioOutput(fillConstant, nullptr);
    // The audio thread brings the stream up on its own.
    bool running = false;
    for (int tries = 0; tries < 50 && !running; ++tries) {
        withOutputLocked([&](const OutputInside& output) {
            running =
                output.stream != nullptr && pa_stream_get_state(output.stream) == PA_STREAM_READY;
        });
        if (!running) {
            timespec pause{0, 100000000};
            nanosleep(&pause, nullptr);
        }
    }
    if (!running) {
        std::fprintf(stderr, "played_clock_probe: no sound server\n");
        return 1;
    }
    startPlayback();
    const int64_t end = monotonicNanoseconds() + static_cast<int64_t>(std::atof(argv[1]) * 1e9);
    for (int64_t now = monotonicNanoseconds(); now < end; now = monotonicNanoseconds()) {
        int64_t estimate = -1;
        if (!playedFrame(estimate)) estimate = -1;
        std::printf("%lld %lld %lld\n", static_cast<long long>(now),
                    static_cast<long long>(estimate), static_cast<long long>(libraryFrame()));
        timespec pause{0, 1000000};
        nanosleep(&pause, nullptr);
    }
    std::fflush(stdout);
    std::_Exit(0);  // the audio thread is still iterating: leave without tearing the output down
}
