// The audio output against a real PulseAudio daemon whose sink captures what it plays
// (tests/e2e/with-sound-server.sh starts a private one), or against no server at all. The output is
// fed a known signal, so the capture can be checked frame for frame. Each test runs in its own
// process: the output is a program-wide instance that is brought up once.
#include <gtest/gtest.h>
#include <pthread.h>
#include <pulse/pulseaudio.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

#include "audio/audio_output.h"
#include "audio_output_inside.h"

namespace {

using namespace std::chrono_literals;
using audio_output_inside::OutputInside;
using audio_output_inside::withOutputLocked;

// Frame n of the known signal: left 1 + n % 32767, right n / 32767. No frame is zero, so the
// signal's start stands out from the silence the sink plays before it, and no two of its
// first ten hours of frames are equal, so a frame lost, doubled or moved shows.
struct Frame {
    int16_t left;
    int16_t right;
};
Frame signalFrame(int64_t n) {
    return {static_cast<int16_t>(1 + n % 32767), static_cast<int16_t>(n / 32767)};
}

// What the fill function has done so far; written under the output's lock, read by the test.
// The audio thread fills until the process ends, so the one source outlives the test.
struct SignalSource {
    std::atomic<int64_t> framesFilled{0};
    std::atomic<bool> handedDirtyBuffer{false};  // a buffer came with a sample that was not 0
};
SignalSource signalSource;

void fillSignal(int16_t* frames, int32_t frameCount, void* user) {
    SignalSource& source = *static_cast<SignalSource*>(user);
    const int64_t first = source.framesFilled.load(std::memory_order_relaxed);
    for (int32_t i = 0; i < frameCount; ++i) {
        if (frames[2 * i] != 0 || frames[2 * i + 1] != 0) source.handedDirtyBuffer = true;
        Frame frame = signalFrame(first + i);
        frames[2 * i] = frame.left;
        frames[2 * i + 1] = frame.right;
    }
    source.framesFilled.store(first + frameCount, std::memory_order_relaxed);
}

// Polls every 100 ms: re-reading the growing capture file every millisecond made the stream
// underrun on a loaded machine (3 of 6 runs at a load of 30 on 8 cores; 0 of 6 at 100 ms).
bool waitFor(std::chrono::milliseconds limit, auto condition) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

// The capture from its first non-zero frame on: what the sink played of the stream.
std::vector<Frame> capturedStream(const char* path) {
    std::vector<Frame> frames;
    FILE* file = std::fopen(path, "rb");
    if (!file) return frames;
    Frame frame;
    bool started = false;
    while (std::fread(&frame, sizeof frame, 1, file) == 1) {
        started = started || frame.left != 0 || frame.right != 0;
        if (started) frames.push_back(frame);
    }
    std::fclose(file);
    return frames;
}

// CPU time the thread has used so far.
std::chrono::nanoseconds threadCpuTime(pthread_t thread) {
    clockid_t clock{};
    timespec used{};
    if (pthread_getcpuclockid(thread, &clock) != 0 || clock_gettime(clock, &used) != 0) return {};
    return std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec);
}

// Without a server the audio thread keeps trying to connect, asleep between tries: in two
// seconds it uses a small part of one (a thread that spun would use all of it), no stream
// exists, nothing is filled and nothing plays, whatever startPlayback says.
TEST(AudioOutputWithoutServer, KeepsTryingAsleepAndNeverFills) {
    setenv("PULSE_SERVER", "unix:/nonexistent", 1);
    startAudioOutput(fillSignal, &signalSource);
    pthread_t thread{};
    withOutputLocked([&](const OutputInside& output) {
        EXPECT_TRUE(output.running) << "no audio thread to wait for a server";
        thread = output.thread;
    });
    EXPECT_FALSE(isPlaying());
    startPlayback();
    const std::chrono::nanoseconds before = threadCpuTime(thread);
    std::this_thread::sleep_for(2s);
    const std::chrono::nanoseconds used = threadCpuTime(thread) - before;
    EXPECT_LT(used, 200ms) << "the audio thread is busy without a server";
    withOutputLocked([](const OutputInside& output) {
        EXPECT_EQ(output.stream, nullptr);
        EXPECT_FALSE(output.iterationFailed);
    });
    EXPECT_FALSE(isPlaying());
    EXPECT_EQ(signalSource.framesFilled.load(), 0);
    int64_t frame = 0;
    EXPECT_FALSE(playedFrame(frame));
}

// True once the audio thread has brought a stream up.
bool streamReady() {
    bool ready = false;
    withOutputLocked([&](const OutputInside& output) {
        ready = output.stream != nullptr && pa_stream_get_state(output.stream) == PA_STREAM_READY;
    });
    return ready;
}

// Bytes the server has asked for and the write callback has not written: only a write request
// raises it, only a write lowers it.
std::size_t unansweredRequest() {
    std::size_t writable = 0;
    withOutputLocked(
        [&](const OutputInside& output) { writable = pa_stream_writable_size(output.stream); });
    return writable == static_cast<std::size_t>(-1) ? 0 : writable;
}

// Corked and unfilled until startPlayback says the source is ready, although the server asks
// for data at once (a request is seen outstanding and unanswered); from then on the server
// plays exactly the signal, from its first frame, with nothing lost, doubled or altered, while
// this thread keeps asking whether the stream plays (as every frame of the show does).
TEST(AudioOutputWithServer, PlaysTheFilledSignalBitForBit) {
    const char* capturePath = std::getenv("AUDIO_CAPTURE");
    ASSERT_NE(capturePath, nullptr) << "run through tests/e2e/with-sound-server.sh";
    startAudioOutput(fillSignal, &signalSource);
    ASSERT_TRUE(waitFor(10s, streamReady)) << "no stream came up";
    EXPECT_FALSE(isPlaying());
    const auto end = std::chrono::steady_clock::now() + 3s;
    while (unansweredRequest() == 0 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_GT(unansweredRequest(), 0u) << "no write request reached the corked stream";
    EXPECT_EQ(signalSource.framesFilled.load(), 0) << "filled before the source was ready";

    startPlayback();
    EXPECT_TRUE(isPlaying());
    startPlayback();  // a second call finds the stream playing and changes nothing
    constexpr int64_t checkedFrames = audioFrameRate;  // one second
    std::vector<Frame> captured;
    EXPECT_TRUE(waitFor(10s,
                        [&] {
                            EXPECT_TRUE(isPlaying());
                            captured = capturedStream(capturePath);
                            return static_cast<int64_t>(captured.size()) >= checkedFrames;
                        }))
        << "captured " << captured.size() << " frames of the stream";
    EXPECT_FALSE(signalSource.handedDirtyBuffer) << "a buffer was not zero-filled";

    int64_t differences = 0;
    for (int64_t n = 0; n < static_cast<int64_t>(captured.size()) && n < checkedFrames; ++n) {
        Frame wanted = signalFrame(n);
        if (captured[n].left == wanted.left && captured[n].right == wanted.right) continue;
        if (differences++ == 0) {
            ADD_FAILURE() << "first difference at frame " << n << ": captured (" << captured[n].left
                          << ", " << captured[n].right << "), filled (" << wanted.left << ", "
                          << wanted.right << ")";
        }
    }
    EXPECT_EQ(differences, 0);
}

}  // namespace
