// Asks the sound server, over and over, for a sink's latency.
//   sink_latency_probe SINK SECONDS
// Prints "BEFORE AFTER LATENCY_US" for every answer for SECONDS: CLOCK_MONOTONIC nanoseconds
// just before the request was sent and just after the answer arrived, and the latency the
// server gave (the time until the last frame the sink has written is played). One connection
// is kept open so that a request costs a round trip, not a client start.
#include <pulse/pulseaudio.h>
#include <time.h>

#include <cstdint>
#include <cstdio>

#include "base/monotonic_clock.h"
#include <cstdlib>

namespace {

struct Answer {
    bool arrived = false;
    bool found = false;
    pa_usec_t latency = 0;
};

void onSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* userData) {
    Answer& answer = *static_cast<Answer*>(userData);
    if (info != nullptr) {
        answer.found = true;
        answer.latency = info->latency;
    }
    if (eol != 0) answer.arrived = true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: sink_latency_probe SINK SECONDS\n");
        return 2;
    }
    pa_mainloop* mainloop = pa_mainloop_new();
    pa_context* context = pa_context_new(pa_mainloop_get_api(mainloop), "sink_latency_probe");
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return 1;
    while (pa_context_get_state(context) != PA_CONTEXT_READY) {
        if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) return 1;
        pa_mainloop_iterate(mainloop, 1, nullptr);
    }
    const int64_t end = monotonicNanoseconds() + static_cast<int64_t>(std::atof(argv[2]) * 1e9);
    while (monotonicNanoseconds() < end) {
        Answer answer;
        const int64_t before = monotonicNanoseconds();
        pa_operation* operation =
            pa_context_get_sink_info_by_name(context, argv[1], onSinkInfo, &answer);
        while (!answer.arrived) {
            if (pa_mainloop_iterate(mainloop, 1, nullptr) < 0) return 1;
        }
        const int64_t after = monotonicNanoseconds();
        pa_operation_unref(operation);
        if (!answer.found) return 1;
        std::printf("%lld %lld %llu\n", static_cast<long long>(before),
                    static_cast<long long>(after), static_cast<unsigned long long>(answer.latency));
        timespec pause{0, 2000000};
        nanosleep(&pause, nullptr);
    }
    std::fflush(stdout);
    return 0;
}
