// Mean frame time of the full main scene and of the background quad alone, and the GL calls
// per main-scene frame, at one window size. Two ways of ending a frame:
// - render only (the default): frames go to an offscreen framebuffer of that size and each ends
//   with glFinish, so the time is that of drawing and rasterising alone;
// - --present: frames go to the default framebuffer of a window of that size (fullscreen on the
//   primary monitor when the size is the monitor's, as the program opens it, else a shown
//   window) and each ends with glfwSwapBuffers and glfwPollEvents, as in the program's frame
//   loop, with no swap interval set; the time then includes getting the picture to the screen.
// With --callgrind (run under valgrind --tool=callgrind) the same frames are counted in
// instructions instead, one statistics dump per variant, which is repeatable on a busy machine.
//   scenes_frame_bench WIDTHxHEIGHT [FRAMES] [--present] [--callgrind]
#include <GLES3/gl3.h>
#include <GLFW/glfw3.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
// Without valgrind's header the --callgrind mode still runs, but dumps nothing.
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name) static_cast<void>(name)
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gl_call_counter.h"
#include "offscreen_target.h"
#include "scenes/background_band.h"
#include "scenes/screen_shape.h"
#include "scenes/show.h"

namespace {

using Clock = std::chrono::steady_clock;

Show show;

// The window frames are drawn into, whether it is fullscreen, and the screen the show is drawn
// at, with its layout change taken by the first frame as in the program.
GLFWwindow* window = nullptr;
bool fullscreen = false;
ScreenLayout screen;
bool layoutChanged = false;

// How each frame ends: glFinish for frames drawn offscreen, the swap and event poll of the
// program's frame loop for presented ones.
using EndFrame = void (*)();

void finishFrame() { glFinish(); }

void presentFrame() {
    glfwSwapBuffers(window);
    glfwPollEvents();
}

// The window the program itself would draw into at this size: fullscreen when the size is the
// primary monitor's, else a shown window. Refuses a size the window did not get, so a figure is
// never for another size than the one printed.
void openPresentedWindow(int width, int height) {
    if (!glfwInit()) {
        std::fprintf(stderr, "scenes_frame_bench: cannot initialise GLFW (is DISPLAY set?)\n");
        std::exit(1);
    }
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor != nullptr ? glfwGetVideoMode(monitor) : nullptr;
    fullscreen = mode != nullptr && mode->width == width && mode->height == height;
    window = openGlesWindow("scenes_frame_bench", width, height,
                            fullscreen ? WindowKind::fullscreen : WindowKind::shown);
    int drawableWidth = 0;
    int drawableHeight = 0;
    glfwGetFramebufferSize(window, &drawableWidth, &drawableHeight);
    if (drawableWidth != width || drawableHeight != height) {
        std::fprintf(stderr, "scenes_frame_bench: asked for a %d x %d window, got %d x %d\n", width,
                     height, drawableWidth, drawableHeight);
        std::exit(1);
    }
}

FrameInputs mainSceneAt(float time) {
    FrameInputs inputs;
    inputs.time = time;
    inputs.screen = screen;
    inputs.layoutChanged = layoutChanged;
    inputs.playing = true;
    inputs.havePosition = true;
    inputs.orderIndex = 1;
    layoutChanged = false;
    return inputs;
}

// Milliseconds per frame of `draw(time)` over `frames` frames 1/60 s apart, each ended by
// `endFrame`. The closing glFinish makes sure no frame of the round is still in flight.
template <typename Draw>
double timeRound(int frames, float startTime, Draw draw, EndFrame endFrame) {
    const Clock::time_point begin = Clock::now();
    for (int i = 0; i < frames; ++i) {
        draw(startTime + static_cast<float>(i) / 60.0f);
        endFrame();
    }
    glFinish();
    const std::chrono::duration<double, std::milli> spent = Clock::now() - begin;
    return spent.count() / frames;
}

// Milliseconds per frame drawn offscreen: the mean over `frames` frames, taken as the lowest of
// several rounds so that other load on the machine counts least.
template <typename Draw>
double meanFrameMs(int frames, float startTime, Draw draw) {
    constexpr int rounds = 5;
    for (int i = 0; i < 10; ++i) {
        draw(startTime);
        glFinish();
    }
    double best = 0.0;
    for (int round = 0; round < rounds; ++round) {
        const double mean = timeRound(frames, startTime, draw, finishFrame);
        if (round == 0 || mean < best) best = mean;
    }
    return best;
}

// Milliseconds per presented frame of the full scene and of the background alone. A round of
// one is followed at once by a round of the other, so a change in the machine's load between
// rounds falls on both, and each round pair gives one ratio; the medians of the rounds are the
// figures, the best rounds are shown beside them.
struct PresentedTimes {
    double fullMedian = 0.0;
    double backgroundMedian = 0.0;
    double ratioMedian = 0.0;
    double fullBest = 0.0;
    double backgroundBest = 0.0;
};

double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    if (values.size() % 2 == 1) return values[middle];
    return (values[middle - 1] + values[middle]) / 2.0;
}

template <typename DrawFull, typename DrawBackground>
PresentedTimes presentedFrameMs(int rounds, int frames, float startTime, DrawFull drawFull,
                                DrawBackground drawBackgroundOnly) {
    for (int i = 0; i < 30; ++i) {
        drawFull(startTime);
        presentFrame();
        drawBackgroundOnly(startTime);
        presentFrame();
    }
    std::vector<double> full;
    std::vector<double> background;
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        full.push_back(timeRound(frames, startTime, drawFull, presentFrame));
        background.push_back(timeRound(frames, startTime, drawBackgroundOnly, presentFrame));
        ratios.push_back(full.back() / background.back());
    }
    PresentedTimes times;
    times.fullMedian = medianOf(full);
    times.backgroundMedian = medianOf(background);
    times.ratioMedian = medianOf(ratios);
    times.fullBest = *std::min_element(full.begin(), full.end());
    times.backgroundBest = *std::min_element(background.begin(), background.end());
    return times;
}

// Instructions of `frames` frames of `draw`, dumped by callgrind under `name`.
template <typename Draw>
void countFrames(const char* name, int frames, float startTime, Draw draw, EndFrame endFrame) {
    draw(startTime);
    endFrame();
    glFinish();
    CALLGRIND_ZERO_STATS;
    for (int i = 0; i < frames; ++i) {
        draw(startTime + static_cast<float>(i) / 60.0f);
        endFrame();
    }
    glFinish();
    CALLGRIND_DUMP_STATS_AT(name);
}

void drawMainFrame(float t) { drawShowFrame(show, mainSceneAt(t)); }

void drawBackgroundFrame(float t) {
    glClear(GL_COLOR_BUFFER_BIT);
    setBackgroundFrame(show.background, t - show.director.mainSceneStart, screen);
    drawBackgroundQuad();
}

// The main scene's layers as it draws them, added one at a time to see where the cost goes:
// the floor alone, the background band with the floor, then the logo, then the text page
// (the full frame adds the badge). Each starts with the frame's clear.
struct LayerStep {
    const char* name;
    int count;
};
constexpr LayerStep layerSteps[] = {{"clear", 0},
                                    {"floor", 1},
                                    {"band+floor", 2},
                                    {"band+floor+logo", 3},
                                    {"band+floor+logo+text", 4}};

void drawLayers(float t, int count) {
    glClear(GL_COLOR_BUFFER_BIT);
    if (count == 0) return;
    const double sceneSeconds = t - show.director.mainSceneStart;
    updateCamera(show.camera, sceneSeconds);
    if (count == 1) {
        drawFloor(show.floor, show.camera);
        return;
    }
    drawBackgroundAndFloor(show.background, show.floor, show.camera, sceneSeconds,
                           backgroundBand(show.camera, screen), screen);
    if (count >= 3) drawLogo(show.logo);
    if (count >= 4) drawTextPage(show.pages, show.pageDrawing, show.textRenderer, screen);
}

}  // namespace

int main(int argc, char** argv) {
    int width = 0;
    int height = 0;
    if (argc < 2 || std::sscanf(argv[1], "%dx%d", &width, &height) != 2 || width <= 0 ||
        height <= 0) {
        std::fprintf(stderr,
                     "usage: scenes_frame_bench WIDTHxHEIGHT [FRAMES] [--present] [--callgrind]\n");
        return 2;
    }
    const int frames = argc > 2 ? std::atoi(argv[2]) : 60;
    bool present = false;
    bool callgrind = false;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--present") == 0) {
            present = true;
        } else if (std::strcmp(argv[i], "--callgrind") == 0) {
            callgrind = true;
        } else {
            std::fprintf(stderr, "scenes_frame_bench: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    if (frames <= 0) {
        std::fprintf(stderr, "scenes_frame_bench: FRAMES must be a positive whole number\n");
        return 2;
    }

    if (present) {
        openPresentedWindow(width, height);
    } else {
        window = openOffscreenTarget("scenes_frame_bench", width, height);
    }
    const EndFrame endFrame = present ? presentFrame : finishFrame;
    screen = screenLayoutFor(width, height);
    layoutChanged = true;
    glViewport(0, 0, width, height);
    startShow(show, screen);

    // Into the main scene; let the badge finish its rise and page 0 settle.
    FrameInputs opening = mainSceneAt(0.0f);
    opening.orderIndex = 0;
    drawShowFrame(show, opening);
    endFrame();
    for (int i = 0; i < 180; ++i) {  // up to the frame before the counted one
        drawShowFrame(show, mainSceneAt(1.0f + i / 60.0f));
        endFrame();
    }

    // GL calls of one settled frame, and of one frame while a page slides (the same calls).
    glCallCounts = GlCallCounts{};
    drawShowFrame(show, mainSceneAt(4.0f));
    endFrame();
    const GlCallCounts settled = glCallCounts;

    if (callgrind && present) {
        countFrames("presented-full", frames, 4.0f, drawMainFrame, presentFrame);
        countFrames("presented-background", frames, 4.0f, drawBackgroundFrame, presentFrame);
        return 0;
    }
    if (callgrind) {
        countFrames("full", frames, 4.0f, drawMainFrame, finishFrame);
        countFrames("background", frames, 4.0f, drawBackgroundFrame, finishFrame);
        for (const LayerStep& step : layerSteps) {
            countFrames(
                step.name, frames, 4.0f, [&](float t) { drawLayers(t, step.count); }, finishFrame);
        }
        return 0;
    }

    if (present) {
        constexpr int rounds = 5;
        const PresentedTimes times =
            presentedFrameMs(rounds, frames, 4.0f, drawMainFrame, drawBackgroundFrame);
        std::printf(
            "%dx%d presented (%s, glfwSwapBuffers): full main scene %.3f ms/frame, background "
            "alone %.3f ms/frame, ratio %.3f (median of %d paired rounds of %d frames)\n",
            width, height, fullscreen ? "fullscreen" : "window", times.fullMedian,
            times.backgroundMedian, times.ratioMedian, rounds, frames);
        std::printf(
            "%dx%d presented: best rounds: full %.3f ms/frame, background %.3f ms/frame, "
            "ratio %.3f\n",
            width, height, times.fullBest, times.backgroundBest,
            times.fullBest / times.backgroundBest);
        return 0;
    }

    const double fullMs = meanFrameMs(frames, 4.0f, drawMainFrame);
    const double backgroundMs = meanFrameMs(frames, 4.0f, drawBackgroundFrame);

    std::printf(
        "%dx%d render only: full main scene %.3f ms/frame, background alone %.3f ms/frame, "
        "ratio %.3f (best of 5 rounds of %d frames)\n",
        width, height, fullMs, backgroundMs, fullMs / backgroundMs, frames);
    std::printf("%dx%d render only, the main scene's layers:", width, height);
    const char* separator = " ";
    for (const LayerStep& step : layerSteps) {
        const double ms = meanFrameMs(frames, 4.0f, [&](float t) { drawLayers(t, step.count); });
        std::printf("%s%s %.3f ms/frame", separator, step.name, ms);
        separator = ", ";
    }
    std::printf("\n");
    std::printf(
        "%dx%d: GL calls per main-scene frame %lld: %lld draws, %lld uniform lookups, "
        "%lld matrix uploads, %lld colour uploads, %lld float uploads, %lld programs, "
        "%lld vertex arrays, %lld texture binds, %lld texture units, %lld clears, "
        "%lld other\n",
        width, height, static_cast<long long>(settled.total),
        static_cast<long long>(settled.glDrawElements),
        static_cast<long long>(settled.glGetUniformLocation),
        static_cast<long long>(settled.glUniformMatrix4fv),
        static_cast<long long>(settled.glUniform4fv), static_cast<long long>(settled.glUniform1f),
        static_cast<long long>(settled.glUseProgram),
        static_cast<long long>(settled.glBindVertexArray),
        static_cast<long long>(settled.glBindTexture),
        static_cast<long long>(settled.glActiveTexture), static_cast<long long>(settled.glClear),
        static_cast<long long>(settled.glClearColor + settled.glEnable + settled.glDisable +
                               settled.glScissor + settled.glBindBuffer + settled.glBufferSubData +
                               settled.glUniform3fv + settled.glViewport));
    return 0;
}
