// Mean frame time of the full main scene and of the background quad alone, and the GL calls
// per main-scene frame, at one window size. Frames go to an offscreen framebuffer of that size;
// each frame ends with glFinish so that the time includes the rasterising.
// With --callgrind (run under valgrind --tool=callgrind) the same frames are counted in
// instructions instead, one statistics dump per variant, which is repeatable on a busy machine.
//   scenes_frame_bench WIDTHxHEIGHT [FRAMES] [--callgrind]
#include <GLES3/gl3.h>
#include <GLFW/glfw3.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
// Without valgrind's header the --callgrind mode still runs, but dumps nothing.
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name) static_cast<void>(name)
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gfx/display_state.h"
#include "gl_call_counter.h"
#include "scenes/background.h"
#include "scenes/director.h"
#include "scenes/floor.h"
#include "scenes/overlays.h"
#include "scenes/text_pages.h"

namespace {

using Clock = std::chrono::steady_clock;

void openTarget(int width, int height) {
    if (!glfwInit()) {
        std::fprintf(stderr, "scenes_frame_bench: cannot initialise GLFW (is DISPLAY set?)\n");
        std::exit(1);
    }
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    GLFWwindow* window = glfwCreateWindow(64, 64, "bench", nullptr, nullptr);
    if (window == nullptr) {
        std::fprintf(stderr, "scenes_frame_bench: no OpenGL ES 3.0 context\n");
        std::exit(1);
    }
    glfwMakeContextCurrent(window);
    GLuint framebuffer = 0;
    GLuint colour = 0;
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
}

FrameInputs mainSceneAt(float time) {
    FrameInputs inputs;
    inputs.time = time;
    inputs.playing = true;
    inputs.havePosition = true;
    inputs.orderIndex = 1;
    inputs.row = 0;
    return inputs;
}

// Milliseconds per frame of `draw(time)`, frames 1/60 s apart: the mean over `frames` frames,
// taken as the lowest of several rounds so that other load on the machine counts least.
template <typename Draw>
double meanFrameMs(int frames, float startTime, Draw draw) {
    constexpr int rounds = 5;
    for (int i = 0; i < 10; ++i) {
        draw(startTime);
        glFinish();
    }
    double best = 0.0;
    for (int round = 0; round < rounds; ++round) {
        const Clock::time_point begin = Clock::now();
        for (int i = 0; i < frames; ++i) {
            draw(startTime + static_cast<float>(i) / 60.0f);
            glFinish();
        }
        const std::chrono::duration<double, std::milli> spent = Clock::now() - begin;
        const double mean = spent.count() / frames;
        if (round == 0 || mean < best) best = mean;
    }
    return best;
}

// Instructions of `frames` frames of `draw`, dumped by callgrind under `name`.
template <typename Draw>
void countFrames(const char* name, int frames, float startTime, Draw draw) {
    draw(startTime);
    glFinish();
    CALLGRIND_ZERO_STATS;
    for (int i = 0; i < frames; ++i) {
        draw(startTime + static_cast<float>(i) / 60.0f);
        glFinish();
    }
    CALLGRIND_DUMP_STATS_AT(name);
}

void drawMainFrame(float t) { drawFrameWith(mainSceneAt(t)); }

void drawBackgroundFrame(float t) {
    glClear(GL_COLOR_BUFFER_BIT);
    drawBackground(t - sceneDirector.mainSceneStart);
}

// The main scene's layers added one at a time, to see where the difference goes.
void drawFloorFrame(float t) {
    glClear(GL_COLOR_BUFFER_BIT);
    const float sceneSeconds = t - sceneDirector.mainSceneStart;
    updateCamera(sceneSeconds);
    drawBackground(sceneSeconds);
    drawFloor();
}

void drawOverlaysFrame(float t) {
    drawFloorFrame(t);
    drawLogo();
    drawBadge();
}

}  // namespace

int main(int argc, char** argv) {
    int width = 0;
    int height = 0;
    if (argc < 2 || std::sscanf(argv[1], "%dx%d", &width, &height) != 2 || width <= 0 ||
        height <= 0) {
        std::fprintf(stderr, "usage: scenes_frame_bench WIDTHxHEIGHT [FRAMES]\n");
        return 2;
    }
    const int frames = argc > 2 ? std::atoi(argv[2]) : 60;
    const bool callgrind = argc > 3 && std::strcmp(argv[3], "--callgrind") == 0;

    openTarget(width, height);
    displayState.width = width;
    displayState.height = height;
    updateViewport();
    initBadge();
    startMainScene();
    badge.rising = true;

    // Into the main scene; let the badge finish its rise and page 0 settle.
    FrameInputs opening = mainSceneAt(0.0f);
    opening.orderIndex = 0;
    drawFrameWith(opening);
    for (int i = 0; i <= 180; ++i) drawFrameWith(mainSceneAt(1.0f + i / 60.0f));

    // GL calls of one settled frame, and of one frame while a page slides (the same calls).
    glCallCounts = GlCallCounts{};
    drawFrameWith(mainSceneAt(4.0f));
    const GlCallCounts settled = glCallCounts;

    if (callgrind) {
        countFrames("full", frames, 4.0f, drawMainFrame);
        countFrames("background", frames, 4.0f, drawBackgroundFrame);
        countFrames("background+floor", frames, 4.0f, drawFloorFrame);
        countFrames("background+floor+logo+badge", frames, 4.0f, drawOverlaysFrame);
        return 0;
    }

    const double fullMs = meanFrameMs(frames, 4.0f, drawMainFrame);
    const double backgroundMs = meanFrameMs(frames, 4.0f, drawBackgroundFrame);

    const double floorMs = meanFrameMs(frames, 4.0f, drawFloorFrame);
    const double overlaysMs = meanFrameMs(frames, 4.0f, drawOverlaysFrame);

    std::printf(
        "%dx%d: full main scene %.3f ms/frame, background alone %.3f ms/frame, "
        "ratio %.3f (best of 5 rounds of %d frames)\n",
        width, height, fullMs, backgroundMs, fullMs / backgroundMs, frames);
    std::printf("%dx%d: background + floor %.3f ms/frame, + logo and badge %.3f ms/frame\n", width,
                height, floorMs, overlaysMs);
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
        static_cast<long long>(settled.glClearColor + settled.glEnable + settled.glUniform3fv +
                               settled.glViewport));
    return 0;
}
