// The audio thread when its main loop stops working, against a private PulseAudio daemon
// (tests/e2e/with-sound-server.sh). A main loop told to quit fails every iteration at once,
// before it would sleep in poll: the stand-in for any iteration that keeps failing.
#include <gtest/gtest.h>
#include <pthread.h>
#include <pulse/pulseaudio.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "audio/audio_output.h"
#include "audio_output_inside.h"

namespace {

using namespace std::chrono_literals;
using audio_output_inside::OutputInside;
using audio_output_inside::withOutputLocked;

// A fill function that only counts the frames it is asked for (the buffer stays silent).
void countFrames(int16_t*, int32_t frameCount, void* user) {
    static_cast<std::atomic<int64_t>*>(user)->fetch_add(frameCount, std::memory_order_relaxed);
}

// The thread must end by itself: joined here only to observe that.
int joinWithin(pthread_t thread, std::chrono::seconds limit) {
    timespec deadline{};
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += limit.count();
    return pthread_timedjoin_np(thread, nullptr, &deadline);
}

// A failing iteration ends the audio thread instead of spinning with the lock held or trying
// the server again: the main thread's isPlaying returns at once and answers false, the stream
// is released, and nothing more is filled.
TEST(AudioLoopFailure, ThreadStopsAndReleasesTheStream) {
    ASSERT_NE(std::getenv("PULSE_SERVER"), nullptr) << "run through with-sound-server.sh";
    std::atomic<int64_t> framesFilled{0};
    startAudioOutput(countFrames, &framesFilled);
    startPlayback();  // the audio thread fills and uncorks the stream once it is up
    // A second of frames, ten times the first fill: the audio thread answers the server's
    // requests.
    auto end = std::chrono::steady_clock::now() + 10s;
    while (framesFilled.load() < audioFrameRate && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(isPlaying());
    ASSERT_GE(framesFilled.load(), audioFrameRate) << "the stream did not start";

    pthread_t audioThread{};
    withOutputLocked([&](const OutputInside& output) {
        pa_mainloop_quit(output.mainloop, 0);  // also wakes the thread from poll
        audioThread = output.thread;
    });
    ASSERT_EQ(joinWithin(audioThread, 5s), 0) << "the audio thread keeps iterating";

    withOutputLocked([](const OutputInside& output) {
        EXPECT_TRUE(output.iterationFailed);
        EXPECT_EQ(output.stream, nullptr);
    });
    EXPECT_FALSE(isPlaying());
    const int64_t stoppedAt = framesFilled.load();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(framesFilled.load(), stoppedAt) << "frames were filled without an audio thread";
}

}  // namespace
