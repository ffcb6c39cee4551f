// intro: brings up the window, the GL resources, the audio output and the player in a fixed
// order, then draws until the window is asked to close. A set-up failure ends in fail(); every
// way out goes through exit(), and nothing is released: the process exit does that.
#include <GLFW/glfw3.h>

#include <cstdint>
#include <cstdlib>

#include "app/display_state.h"
#include "app/frame_pacer.h"
#include "app/frame_source.h"
#include "app/keys.h"
#include "app/monitors.h"
#include "embedded_assets.h"
#include "audio/audio_output.h"
#include "gfx/fail.h"
#include "player/module_player.h"
#include "player/row_starts.h"
#include "scenes/show.h"

namespace {

constexpr const char* windowTitle = "Tarvolin - Quillpad Factory Image #3";

Show show;

// The window and the screen the show is drawn at. Here, at file scope, only because GLFW's
// monitor callback carries no pointer of ours; everything else is handed it.
DisplayState display;

FramePacer pacer;

// GLFW errors are detected by the results of the calls that matter; the rest are noise.
void onGlfwError(int, const char*) {}

void onGlfwKey(GLFWwindow*, int key, int, int action, int) { onKey(display, key, action); }

void onGlfwMonitor(GLFWmonitor* monitor, int event) { onMonitorChange(display, monitor, event); }

// Fullscreen on the primary monitor at its current resolution, or the 640 x 480 window when
// there is no monitor or no mode to go fullscreen on.
GLFWwindow* createWindow(DisplayState& display) {
    if (!display.monitor || !display.videoMode) display.fullscreen = false;
    if (display.fullscreen) {
        display.width = display.videoMode->width;
        display.height = display.videoMode->height;
        return glfwCreateWindow(display.width, display.height, windowTitle, display.monitor,
                                nullptr);
    }
    return glfwCreateWindow(windowedWidth, windowedHeight, windowTitle, nullptr, nullptr);
}

// The audio output's fill function: the published player renders the song and notes where each
// row starts in the output, for the show to find the row being heard. Output frames are counted
// from the stream's first frame, as the stream counts them: every frame it plays comes from here.
void renderSong(int16_t* frames, int32_t frameCount, void*) {
    ModulePlayer* player = activePlayer.load(std::memory_order_acquire);
    if (!player) return;
    renderFramesNotingRows(*player, frames, frameCount, rowStarts);
}

}  // namespace

int main() {
    if (!glfwInit()) fail("cannot initialise GLFW (no display?)");
    glfwSetErrorCallback(onGlfwError);

    display.monitor = glfwGetPrimaryMonitor();
    display.videoMode = display.monitor ? glfwGetVideoMode(display.monitor) : nullptr;
    // Unplugging that monitor frees it and its mode: the display state must follow.
    glfwSetMonitorCallback(onGlfwMonitor);

    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    // A passing focus change must not minimise the fullscreen window: GNOME takes the focus
    // from a session's first window right after it is mapped.
    glfwWindowHint(GLFW_AUTO_ICONIFY, GLFW_FALSE);
    display.window = createWindow(display);
    if (!display.window) fail("cannot open a window");
    glfwSetKeyCallback(display.window, onGlfwKey);
    glfwMakeContextCurrent(display.window);

    updateViewport(display);
    startShow(show, screenLayoutFor(display.width, display.height));

    // The stream comes up corked; it is uncorked only once the player is published, so the
    // first frame the server hears is the song's first frame.
    startAudioOutput(renderSong, nullptr);
    if (!initModulePlayer(moduleImage, moduleImageSize)) fail("unsupported module");
    startPlayback();

    // One picture per refresh of the display: the wait comes first, so that the song position
    // is sampled as late as the picture allows.
    startFramePacer(pacer, display.window, display.videoMode ? display.videoMode->refreshRate : 0);
    while (!glfwWindowShouldClose(display.window)) {
        const PictureOutlook outlook = awaitRefresh(pacer, display.fullscreen);
        drawShowFrame(show, sampleFrameInputs(display, outlook));
        notePictureDrawn(pacer, display.width, display.height);
        glfwSwapBuffers(display.window);
        notePictureSwapped(pacer);
        glfwPollEvents();
    }
    std::exit(0);
}
