// The show does not age: replayed with its clock starting days after start-up, as in a
// process that has run that long with the song looping, it draws the frames it draws from 0.
//
// The origins are whole loops of the song (orders 1 to 16 after the first order), about 3 and
// 30 days. The song then stands at the start of the loop's last order, whose rows fall on the
// frames the first order's rows fall on from 0; the show, started afresh there, sees the same
// rows at the same frames, enters the main scene when the song next changes to order 1, and so
// every scene-relative moment falls on the same frame number as from 0. Only the clock differs:
// a clock kept in single precision has a step of 31 ms at 3 days and 250 ms at 30 days, and
// the camera, the pages, the badge and the background show it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "scenes/show.h"
#include "show_replay.h"

namespace {

constexpr int32_t width = 640;
constexpr int32_t height = 480;
constexpr int32_t fps = 60;
constexpr double secondsPerDay = 86400.0;

// Frames from 0 at 60 fps: the main scene is entered on frame 307. Its entry, the badge's rise,
// a page leaving and the next entering, a page at rest a minute in, and a moment after the
// song's first return to order 1 (scene time 95 s: the background's time and the camera's angle
// have wrapped many times).
constexpr int64_t mainEntry = 307;
const std::vector<int64_t> moments = {mainEntry,        mainEntry + 12,  mainEntry + 24,
                                      mainEntry + 36,   mainEntry + 648, mainEntry + 720,
                                      mainEntry + 3600, mainEntry + 5700};

Show show;

// The frames of `moments`, replayed with the clock starting at `origin`.
std::vector<RgbaPicture> replayFrom(double origin) {
    ShowReplay replay = startReplay(show, width, height, fps, origin);
    std::vector<RgbaPicture> pictures;
    for (const int64_t frame : moments) {
        stepReplayTo(replay, frame);
        EXPECT_GE(show.director.timeNow, origin)
            << "the replay's clock did not start at the origin";
        EXPECT_EQ(show.director.scene, mainScene) << "frame " << frame;
        pictures.push_back(readReplayPicture());
    }
    return pictures;
}

// The largest difference of any colour channel between two pictures of the same size.
int32_t largestDifference(const RgbaPicture& a, const RgbaPicture& b) {
    int32_t largest = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i) {
        largest = std::max(largest, std::abs(a.rgba[i] - b.rgba[i]));
    }
    return largest;
}

class ShowAging : public testing::TestWithParam<double> {
protected:
    static void SetUpTestSuite() {
        openReplayTarget("show aging", width, height);
        fromStart = replayFrom(0.0);
    }
    static std::vector<RgbaPicture> fromStart;
};
std::vector<RgbaPicture> ShowAging::fromStart;

TEST_P(ShowAging, DrawsTheFramesOfTheFirstMinutes) {
    const double loopSeconds = static_cast<double>(songLoopFrames()) / 44100.0;
    const double origin = std::round(GetParam() * secondsPerDay / loopSeconds) * loopSeconds;
    const std::vector<RgbaPicture> aged = replayFrom(origin);
    ASSERT_EQ(aged.size(), fromStart.size());
    for (size_t i = 0; i < aged.size(); ++i) {
        EXPECT_LE(largestDifference(fromStart[i], aged[i]), 1)
            << "scene frame " << moments[i] - mainEntry << " with the clock starting at " << origin
            << " s differs from the same frame from 0";
    }
}

INSTANTIATE_TEST_SUITE_P(Days, ShowAging, testing::Values(3.0, 30.0),
                         [](const testing::TestParamInfo<double>& info) {
                             return std::to_string(static_cast<int>(info.param)) + "days";
                         });

}  // namespace
