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
#include <mutex>
#include <thread>

#include "audio/audio_output.h"

namespace {

using namespace std::chrono_literals;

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

// A failing iteration ends the audio thread instead of spinning with the lock held: the
// main thread's isPlaying returns at once and answers false, and nothing more is filled.
TEST(AudioLoopFailure, ThreadStopsAndReleasesTheStream) {
    ASSERT_NE(std::getenv("PULSE_SERVER"), nullptr) << "run through with-sound-server.sh";
    std::atomic<int64_t> framesFilled{0};
    startAudioOutput(countFrames, &framesFilled);
    ASSERT_TRUE(audioOutput.running);
    startPlayback();
    // More than the pre-uncork fill: the audio thread answers the server's requests.
    const int64_t prefilled = framesFilled.load();
    auto end = std::chrono::steady_clock::now() + 3s;
    while (framesFilled.load() == prefilled && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(isPlaying());
    ASSERT_GT(framesFilled.load(), prefilled) << "the stream did not start";

    {
        std::lock_guard<InheritingMutex> guard(audioOutput.lock);
        pa_mainloop_quit(audioOutput.mainloop, 0);  // also wakes the thread from poll
    }
    ASSERT_EQ(joinWithin(audioOutput.thread, 5s), 0) << "the audio thread keeps iterating";

    EXPECT_TRUE(audioOutput.iterationFailed);
    EXPECT_FALSE(isPlaying());
    const int64_t stoppedAt = framesFilled.load();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(framesFilled.load(), stoppedAt) << "frames were filled without an audio thread";
}

}  // namespace
