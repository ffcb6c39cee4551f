// The audio output against a real PulseAudio daemon (tests/e2e/with-sound-server.sh starts a
// private one) or against no server at all. Each test runs in its own process: the output is a
// program-wide instance that is brought up once.
#include <gtest/gtest.h>
#include <pulse/pulseaudio.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "audio/audio_output.h"
#include "embedded_assets.h"
#include "player/module_player.h"

namespace {

using namespace std::chrono_literals;

// Samples the song position the way the frame loop does, until it moves or time runs out.
bool songAdvancesWithin(std::chrono::milliseconds limit) {
    ModulePlayer* player = activePlayer.load(std::memory_order_acquire);
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        bool playing = isPlaying();
        if (playing && (player->row.load(std::memory_order_relaxed) != 0 ||
                        player->orderIndex.load(std::memory_order_relaxed) != 0)) {
            return true;
        }
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

TEST(AudioOutputWithoutServer, StaysDownAndSilent) {
    setenv("PULSE_SERVER", "unix:/nonexistent", 1);
    startAudioOutput();
    EXPECT_FALSE(audioOutput.running);
    EXPECT_EQ(audioOutput.mainloop, nullptr);
    EXPECT_FALSE(isPlaying());
    ASSERT_TRUE(initModulePlayer(moduleImage, moduleImageSize - 1));
    startPlayback();
    EXPECT_FALSE(isPlaying());
    EXPECT_FALSE(songAdvancesWithin(300ms));
}

// Bytes the server has asked for and the write callback has not written: only a write request
// raises it, only a write lowers it.
std::size_t unansweredRequest() {
    std::lock_guard<std::mutex> guard(audioOutput.lock);
    const std::size_t writable = pa_stream_writable_size(audioOutput.stream);
    return writable == static_cast<std::size_t>(-1) ? 0 : writable;
}

// A corked stream gets the server's first write request at once, and the write callback leaves
// it unanswered even with the player published (the player is published before the output
// comes up here, so that only the stream's state stands between the request and the mixer).
// After startPlayback the audio thread answers the requests and the song advances, while this
// thread keeps asking whether the stream plays (as every frame does).
TEST(AudioOutputWithServer, PlaysOnlyAfterStartPlayback) {
    ASSERT_NE(std::getenv("PULSE_SERVER"), nullptr) << "run through with-sound-server.sh";
    ASSERT_TRUE(initModulePlayer(moduleImage, moduleImageSize - 1));
    ModulePlayer* player = activePlayer.load(std::memory_order_acquire);
    const int32_t samplesToTick = player->samplesToTick;
    startAudioOutput();
    ASSERT_TRUE(audioOutput.running);
    {
        std::lock_guard<std::mutex> guard(audioOutput.lock);
        EXPECT_EQ(pa_stream_get_state(audioOutput.stream), PA_STREAM_READY);
    }
    EXPECT_FALSE(isPlaying());
    const auto end = std::chrono::steady_clock::now() + 3s;
    while (unansweredRequest() == 0 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_GT(unansweredRequest(), 0u) << "no write request reached the corked stream";
    // Any rendering would have moved the tick countdown.
    EXPECT_EQ(player->samplesToTick, samplesToTick) << "rendered while corked";

    startPlayback();
    EXPECT_TRUE(isPlaying());
    EXPECT_TRUE(songAdvancesWithin(3000ms));
    startPlayback();  // a second call finds the stream playing and changes nothing
    EXPECT_TRUE(isPlaying());
}

}  // namespace
