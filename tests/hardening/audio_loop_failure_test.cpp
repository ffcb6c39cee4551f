// The audio thread when its main loop stops working, against a private PulseAudio daemon
// (tests/e2e/with-sound-server.sh). A main loop told to quit fails every iteration at once,
// before it would sleep in poll: the stand-in for any iteration that keeps failing.
#include <gtest/gtest.h>
#include <pthread.h>
#include <pulse/pulseaudio.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "audio/audio_output.h"
#include "embedded_assets.h"
#include "player/module_player.h"

namespace {

using namespace std::chrono_literals;

// The song position as the frame loop samples it, as one number.
int32_t songPosition(const ModulePlayer& player) {
    return player.orderIndex.load(std::memory_order_relaxed) * 64 +
           player.row.load(std::memory_order_relaxed);
}

// The thread must end by itself: joined here only to observe that.
int joinWithin(pthread_t thread, std::chrono::seconds limit) {
    timespec deadline{};
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += limit.count();
    return pthread_timedjoin_np(thread, nullptr, &deadline);
}

// A failing iteration ends the audio thread instead of spinning with the lock held: the
// main thread's isPlaying returns at once and answers false, and the song stops where it was.
TEST(AudioLoopFailure, ThreadStopsAndReleasesTheStream) {
    ASSERT_NE(std::getenv("PULSE_SERVER"), nullptr) << "run through with-sound-server.sh";
    startAudioOutput();
    ASSERT_TRUE(audioOutput.running);
    ASSERT_TRUE(initModulePlayer(moduleImage, moduleImageSize - 1));
    startPlayback();
    ModulePlayer& player = *activePlayer.load(std::memory_order_acquire);
    auto end = std::chrono::steady_clock::now() + 3s;
    while (songPosition(player) == 0 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(isPlaying());
    ASSERT_NE(songPosition(player), 0) << "the song did not start";

    {
        std::lock_guard<std::mutex> guard(audioOutput.lock);
        pa_mainloop_quit(audioOutput.mainloop, 0);  // also wakes the thread from poll
    }
    ASSERT_EQ(joinWithin(audioOutput.thread, 5s), 0) << "the audio thread keeps iterating";

    EXPECT_TRUE(audioOutput.iterationFailed);
    EXPECT_FALSE(isPlaying());
    const int32_t stoppedAt = songPosition(player);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(songPosition(player), stoppedAt) << "the song moved without an audio thread";
}

}  // namespace
