// Golden frames: the whole show, replayed deterministically (show_replay.h), compared pixel for
// pixel with committed reference pictures in tests/scenes/golden. Each run replays the show from
// its start at one size and frame rate, optionally changes the size between two frames as the
// F11 key does, and compares the frames it names. A capture may name a picture another run made:
// a size change must end in exactly the frame a start at that size gives.
//
// The frames are drawn by llvmpipe on one code path (replay_driver.h), as the references were.
// INTRO_GOLDEN_DRIVER=softpipe or zink draws them with another Mesa driver instead and compares
// them under that driver's measured tolerance (the portability runs): the same show must come
// out of every implementation, within its allowed roundings.
//
// After an intended change of what the show looks like, scripts/bless-golden rewrites the
// pictures (INTRO_GOLDEN_BLESS=1); look at them before committing them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "png_file.h"
#include "replay_driver.h"
#include "scenes/show.h"
#include "show_replay.h"

namespace {

namespace fs = std::filesystem;

// At 60 fps the replay enters the main scene on frame 307 (5.117 s, order 1 row 0); the four
// flash colours first show on frames 269, 279, 288 and 298 (the frame after rows 56, 58, 60 and
// 62 of order 0 are first seen); each page rests 5 s after its entry began, about every 11.57 s.
constexpr int64_t mainEntry = 307;
constexpr int64_t framesPerPage = 694;  // 11.57 s
constexpr int64_t pageRest(int64_t page) { return mainEntry + 300 + page * framesPerPage; }
// The song's loop: after order 16 it goes back to order 1 (87.04 s), first seen on frame 5222.
constexpr int64_t orderOneAgain = 5222;

struct Capture {
    int64_t frame;
    const char* reference;  // file name stem in tests/scenes/golden
    bool madeHere = true;   // false: the picture of another run, never blessed from this one
};

struct SizeChange {
    int64_t beforeFrame;  // applied between frame - 1 and this frame
    int32_t width;
    int32_t height;
};

struct GoldenRun {
    const char* name;
    int32_t width;
    int32_t height;
    int32_t fps;
    std::vector<SizeChange> sizeChanges;
    std::vector<Capture> captures;
};

// Test names and failure messages show the run by its name.
void PrintTo(const GoldenRun& run, std::ostream* out) { *out << run.name; }

const std::vector<GoldenRun>& goldenRuns() {
    static const std::vector<GoldenRun> runs = {
        // The opening and the entry into the main scene; short enough for the emulated run.
        {"opening640",
         640,
         480,
         60,
         {},
         {{240, "opening-black"},
          {269, "flash1"},  // first frame of each colour: the clear of the flash frame is done
          {279, "flash2"},
          {284, "between-flashes"},  // the second colour stays
          {288, "flash3"},
          {298, "flash4"},
          {mainEntry, "main-entry"},  // scene time 0, page 0 outside the right edge, badge low
          {mainEntry + 24, "badge-rising"},       // 0.4 s: badge and page 0 half way
          {mainEntry + 45, "badge-last-pixels"},  // 0.75 s: e = 0.07, two pixels still to go
          {pageRest(0), "page0-rest"}}},
        // Every page at rest, and a page change: page 0 half way out, page 1 half way in.
        {"pages640",
         640,
         480,
         60,
         {},
         {{mainEntry + 648, "page0-leaving"},
          {mainEntry + 720, "page1-entering"},
          {pageRest(1), "page1-rest"},
          {pageRest(2), "page2-rest"},
          {pageRest(3), "page3-rest"},
          {pageRest(4), "page4-rest"},
          {pageRest(5), "page5-rest"},
          {pageRest(6), "page6-rest"},
          // The song back at order 1: the main scene goes on (camera, page cycle and badge as
          // they were), it is not entered again.
          {orderOneAgain, "order1-again"}}},
        {"show1920", 1920, 1080, 60, {}, {{mainEntry + 24, "badge-rising-1920"}}},
        // Screens too short for width / 800: at 2560 x 1080 a six-line page at scale 3 would
        // reach up into the logo; at scale 2 it sits clear of it, the badge in its corner. At
        // 3440 x 1440, scale 3 rather than 4.
        {"ultrawide2560", 2560, 1080, 60, {}, {{pageRest(2), "page2-rest-2560"}}},
        {"ultrawide3440", 3440, 1440, 60, {}, {{pageRest(5), "page5-rest-3440"}}},
        // The page change seen at 10 frames per second (entry on frame 52): page 0 on its way
        // out, page 1 on its way in.
        {"fps10", 640, 480, 10, {}, {{52 + 106, "fps10-page0-leaving"}, {52 + 120, "fps10-page1"}}},
        // F11 in the main scene, fullscreen to window: the frames of a start at 640 x 480.
        {"f11-main",
         1920,
         1080,
         60,
         {{mainEntry + 120, 640, 480}},
         {{mainEntry + 90, "main-1920"}, {pageRest(0), "page0-rest", false}}},
        // F11 in the main scene to the window and back: fullscreen again, the frame of a
        // fullscreen start.
        {"f11-return",
         1920,
         1080,
         60,
         {{mainEntry + 30, 640, 480}, {mainEntry + 90, 1920, 1080}},
         {{mainEntry + 90, "main-1920", false}}},
        // F11 during the opening: the main scene starts as if it had always been 640 x 480.
        {"f11-opening",
         1920,
         1080,
         60,
         {{180, 640, 480}},
         {{mainEntry, "main-entry", false}, {mainEntry + 45, "badge-last-pixels", false}}},
    };
    return runs;
}

fs::path referencePath(const char* reference) {
    return fs::path(INTRO_GOLDEN_DIR) / (std::string(reference) + ".png");
}

bool blessing() {
    const char* bless = std::getenv("INTRO_GOLDEN_BLESS");
    return bless != nullptr && std::string(bless) == "1";
}

// The driver that draws the frames: llvmpipe, which made the references, unless
// INTRO_GOLDEN_DRIVER names another (the portability runs).
ReplayDriver chosenDriver() {
    const char* name = std::getenv("INTRO_GOLDEN_DRIVER");
    if (name == nullptr) return ReplayDriver::llvmpipe;
    const std::optional<ReplayDriver> driver = parseReplayDriver(name);
    if (!driver) {
        std::fprintf(stderr, "INTRO_GOLDEN_DRIVER=%s is not llvmpipe, softpipe or zink\n", name);
        std::exit(1);
    }
    return *driver;
}

const ReplayDriver driver = chosenDriver();

// How far a frame may be from its reference: `channel` in any colour channel, and at most
// `pixelsBeyond` pixels of the frame further off than that.
struct Tolerance {
    int32_t channel;
    int64_t pixelsBeyond;
};

// llvmpipe made the references: exact on x86-64; on AArch64 within 1, and a few tan-pole pixels
// further off (INTRO_GOLDEN_TOLERANCE, INTRO_GOLDEN_PIXELS_BEYOND; the reasons are with them). The
// other drivers were measured against them, every capture, with Mesa 22.3.6:
// - softpipe: 1 in a channel (the text shadow's 0.3 x 255 = 76.5 and the floor's interpolated
//   colours round either way, as GL allows); further off, being another rasteriser, up to 16
//   pixels at 640 x 480, 44 at 1920 x 1080, 33 at 2560 x 1080: floor square edges and the
//   horizon a pixel apart (a short run of pixels where an edge is nearly level), and blue
//   flipping 0 <-> 255 where the background's tan meets its poles. Allowed: one pixel for every
//   20 columns (32, 96, 128), twice what was seen or more;
// - zink over lavapipe: identical on the pinned path. On lavapipe's own 256-bit path, 1 in a
//   channel on up to 147 pixels (floor colours) and up to 5 tan-pole flips. Allowed: 1 and 8.
// The smallest visible fault tried lies far above both: a badge row missing is 256 pixels at
// 640 x 480, the badge's rise ending two pixels early 936, a page one pixel off 1,448, the text
// shadow 2 levels lighter several thousand.
Tolerance toleranceOf(ReplayDriver drawnBy, int32_t width) {
    switch (drawnBy) {
        case ReplayDriver::llvmpipe:
            return {INTRO_GOLDEN_TOLERANCE, INTRO_GOLDEN_PIXELS_BEYOND};
        case ReplayDriver::softpipe:
            return {1, width / 20};
        case ReplayDriver::zink:
            return {1, 8};
    }
    return {0, 0};
}

struct Difference {
    int64_t pixels = 0;   // pixels with a channel further off than the tolerance
    int64_t changed = 0;  // pixels with any channel off
    int32_t largest = 0;  // largest channel difference seen
};

Difference compare(const RgbaPicture& expected, const RgbaPicture& actual, int32_t tolerance) {
    Difference difference;
    for (size_t i = 0; i < expected.rgba.size(); i += 4) {
        int32_t worst = 0;
        for (size_t c = 0; c < 3; ++c) {
            worst = std::max(worst, std::abs(expected.rgba[i + c] - actual.rgba[i + c]));
        }
        difference.largest = std::max(difference.largest, worst);
        difference.pixels += worst > tolerance;
        difference.changed += worst > 0;
    }
    return difference;
}

// Expected picture dimmed to a quarter, with every differing pixel in bright red.
RgbaPicture differencePicture(const RgbaPicture& expected, const RgbaPicture& actual) {
    RgbaPicture picture = expected;
    for (size_t i = 0; i < picture.rgba.size(); i += 4) {
        const bool same = std::equal(&expected.rgba[i], &expected.rgba[i + 3], &actual.rgba[i]);
        for (size_t c = 0; c < 3; ++c) picture.rgba[i + c] = expected.rgba[i + c] / 4;
        if (!same) picture.rgba[i] = 255;
    }
    return picture;
}

// Expected, actual and difference pictures in the build folder, their paths as the message.
std::string keepForLooking(const std::string& name, const RgbaPicture& expected,
                           const RgbaPicture& actual) {
    const fs::path folder = INTRO_GOLDEN_FAILURES_DIR;
    fs::create_directories(folder);
    std::string message;
    const auto keep = [&](const char* kind, const RgbaPicture& picture) {
        const fs::path path = folder / (name + "." + kind + ".png");
        writePng(path.string(), picture);
        message += "\n  " + std::string(kind) + ": " + path.string();
    };
    if (expected.width > 0) keep("expected", expected);
    keep("actual", actual);
    if (expected.width == actual.width && expected.height == actual.height) {
        keep("diff", differencePicture(expected, actual));
    }
    return message;
}

void checkCapture(const GoldenRun& run, const Capture& capture) {
    const RgbaPicture actual = readReplayPicture();
    const fs::path path = referencePath(capture.reference);
    const std::string name = std::string(run.name) + "." + capture.reference;
    if (blessing() && capture.madeHere) {
        ASSERT_EQ(driver, ReplayDriver::llvmpipe) << "the references are llvmpipe's pictures";
        ASSERT_TRUE(writePng(path.string(), actual)) << path;
        return;
    }
    const RgbaPicture expected = readPng(path.string());
    if (expected.width != actual.width || expected.height != actual.height) {
        ADD_FAILURE() << name << ": the reference is " << expected.width << " x " << expected.height
                      << ", the frame " << actual.width << " x " << actual.height
                      << keepForLooking(name, expected, actual);
        return;
    }
    const Tolerance tolerance = toleranceOf(driver, actual.width);
    const Difference difference = compare(expected, actual, tolerance.channel);
    // The other drivers' margins, seen in every run's output.
    if (driver != ReplayDriver::llvmpipe) {
        std::printf(
            "%s %s: %lld pixels differ, %lld by more than %d, by up to %d\n",
            replayDriverName(driver), name.c_str(), static_cast<long long>(difference.changed),
            static_cast<long long>(difference.pixels), tolerance.channel, difference.largest);
    }
    EXPECT_LE(difference.pixels, tolerance.pixelsBeyond)
        << name << " (frame " << capture.frame << ", " << replayDriverName(driver)
        << "): " << difference.pixels << " pixels differ by more than " << tolerance.channel << " ("
        << tolerance.pixelsBeyond << " may), by up to " << difference.largest
        << keepForLooking(name, expected, actual);
}

Show show;

// The driver on its pinned code path, whatever the caller's environment says, or no verdict:
// a frame from another path would be judged by what the machine is. Only a driver other than
// the references' own may be missing from a machine; that skips (exit 77) with the reason.
void openPinnedTarget() {
    pinReplayDriver(driver);
    const bool opened = openReplayTarget("golden frames", 3440, 1440);
    const std::string renderer = opened ? currentRenderer() : "no context";
    std::printf("renderer: %s\n", renderer.c_str());
    switch (matchRenderer(driver, renderer)) {
        case RendererMatch::pinned:
            return;
        case RendererMatch::otherDriver:
            if (driver != ReplayDriver::llvmpipe) {
                std::printf("SKIPPED: %s is not on this machine (Mesa gave %s)\n",
                            replayDriverName(driver), renderer.c_str());
                std::exit(77);
            }
            break;
        case RendererMatch::otherPath:
            break;
    }
    std::fprintf(stderr, "golden frames: wanted %s on its pinned code path, got %s\n",
                 replayDriverName(driver), renderer.c_str());
    std::exit(1);
}

class GoldenFrames : public testing::TestWithParam<GoldenRun> {
protected:
    static void SetUpTestSuite() { openPinnedTarget(); }
};

TEST_P(GoldenFrames, MatchTheReferences) {
    const GoldenRun& run = GetParam();
    ShowReplay replay = startReplay(show, run.width, run.height, run.fps);
    std::vector<SizeChange> sizeChanges = run.sizeChanges;
    for (const Capture& capture : run.captures) {
        for (const SizeChange& change : sizeChanges) {
            if (change.beforeFrame > capture.frame || change.beforeFrame <= replay.frame) continue;
            stepReplayTo(replay, change.beforeFrame - 1);
            resizeReplay(change.width, change.height);
        }
        stepReplayTo(replay, capture.frame);
        checkCapture(run, capture);
    }
}

INSTANTIATE_TEST_SUITE_P(Show, GoldenFrames, testing::ValuesIn(goldenRuns()),
                         [](const testing::TestParamInfo<GoldenRun>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// Every committed picture is made by a capture and every captured name has its picture: no
// stale references, no case that would only fail for want of one.
TEST(GoldenReferences, EveryPictureBelongsToACapture) {
    std::set<std::string> made;
    for (const GoldenRun& run : goldenRuns()) {
        for (const Capture& capture : run.captures) {
            if (capture.madeHere) made.insert(capture.reference);
            EXPECT_TRUE(fs::exists(referencePath(capture.reference)))
                << run.name << " names " << capture.reference << ", which has no picture";
        }
    }
    for (const GoldenRun& run : goldenRuns()) {
        for (const Capture& capture : run.captures) {
            EXPECT_EQ(made.count(capture.reference), 1u)
                << capture.reference << " is compared but no capture makes it";
        }
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(INTRO_GOLDEN_DIR)) {
        const fs::path& path = entry.path();
        EXPECT_TRUE(path.extension() == ".png" && made.count(path.stem().string()) == 1)
            << path << " is not used by any capture";
    }
}

}  // namespace
