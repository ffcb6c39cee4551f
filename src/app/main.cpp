// intro: brings up the window, the GL resources, the audio output and the player in a fixed
// order, then draws until the window is asked to close. A set-up failure ends in fail(); every
// way out goes through exit(), and nothing is released: the process exit does that.
#include <GLFW/glfw3.h>
#include <GLES3/gl3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app/display_state.h"
#include "app/frame_pacer.h"
#include "app/frame_source.h"
#include "app/keys.h"
#include "app/mode_watch.h"
#include "app/monitors.h"
#include "app/single_instance.h"
#include "embedded_assets.h"
#include "audio/audio_output.h"
#include "base/fail.h"
#include "base/monotonic_clock.h"
#include "player/module_player.h"
#include "player/row_starts.h"
#include "scenes/show.h"

namespace {

constexpr const char* windowTitle = "Tarvolin - Quillpad Factory Image #3";

// The main scene's first picture, drawn into the back buffer right after the picture before it
// was swapped, at the size it was drawn at: it is swapped at its own refresh without drawing.
struct EntryAhead {
    bool drawn = false;
    int32_t width = 0;
    int32_t height = 0;
};

// The program's long-lived records, made once in main and handed on from there. GLFW's
// callbacks reach them through the window's user pointer.
struct Program {
    Show show;
    DisplayState display;
    FramePacer pacer;
    ModeWatch modes;
    HeardClocks heardClocks;
    EntryAhead entryAhead;
    ModulePlayer player;     // the audio thread's once published
    RowStartRing rowStarts;  // written by the fill, read by the frame loop
};

Program& programOf(GLFWwindow* window) {
    return *static_cast<Program*>(glfwGetWindowUserPointer(window));
}

// GLFW errors are detected by the results of the calls that matter; the rest are noise.
void onGlfwError(int, const char*) {}

void onGlfwKey(GLFWwindow* window, int key, int, int action, int) {
    onKey(programOf(window).display, key, action);
}

// Whatever a window manager or compositor makes of the window, the picture fills it.
void onGlfwFramebufferSize(GLFWwindow* window, int width, int height) {
    onFramebufferSize(programOf(window).display, width, height);
}

// The monitor callback names no window: the program's one window is the one whose context is
// current on the main thread, where GLFW calls it. None before the window exists.
void onGlfwMonitor(GLFWmonitor* monitor, int event) {
    GLFWwindow* window = glfwGetCurrentContext();
    if (window) onMonitorChange(programOf(window).display, monitor, event);
}

// Fullscreen on the primary monitor at its current mode, or the 640 x 480 window when there is
// no monitor or no mode to go fullscreen on.
GLFWwindow* createWindow(DisplayState& display, const GLFWvidmode* mode) {
    if (!mode) display.fullscreen = false;
    if (display.fullscreen) {
        return glfwCreateWindow(mode->width, mode->height, windowTitle, display.monitor, nullptr);
    }
    return glfwCreateWindow(windowedWidth, windowedHeight, windowTitle, nullptr, nullptr);
}

// What the audio output's fill function renders: the published player, and the ring where it
// notes each row start. The player is set before startPlayback, before the fill's first call.
struct SongFeed {
    ModulePlayer* player = nullptr;
    RowStartRing* rowStarts = nullptr;
};

// The audio output's fill function: the player renders the song and notes where each row
// starts in the output, for the show to find the row being heard. Output frames are counted
// from the first stream's first frame on, as the output counts them: every frame it plays
// comes from here.
void renderSong(int16_t* frames, int32_t frameCount, void* user) {
    const SongFeed& feed = *static_cast<const SongFeed*>(user);
    if (!feed.player) return;
    renderFramesNotingRows(*feed.player, frames, frameCount, *feed.rowStarts);
}

// The main scene's first picture costs a software renderer most of a refresh, where the
// opening's pictures that the latency was measured on cost a tenth of one. Drawn in the refresh
// before its own, it is swapped as soon after its sampling moment as they were, and seen when
// their latency foretold.
void drawEntryAhead(Program& program, PictureOutlook outlook) {
    if (program.show.director.scene == mainScene) return;
    // Sampled on copies, kept only when the picture is drawn.
    DisplayState display = program.display;
    HeardClocks clocks = program.heardClocks;
    const FrameInputs next = sampleFrameInputs(display, clocks, program.rowStarts, outlook,
                                               untilNextSampling(program.pacer));
    if (!entersMainScene(program.show.director, next)) return;
    program.display = display;
    program.heardClocks = clocks;
    drawShowFrame(program.show, next);
    // A driver may defer the drawing to the swap: it is done now, in this refresh.
    glFinish();
    program.entryAhead = {true, next.screen.width, next.screen.height};
}

// Whether the picture for this refresh was drawn ahead, at the size drawn at now (a window
// resized since has lost it), and is not to be drawn again.
bool takeEntryAhead(Program& program) {
    const EntryAhead ahead = program.entryAhead;
    program.entryAhead = {};
    const ScreenLayout& screen = program.display.screen;
    return ahead.drawn && ahead.width == screen.width && ahead.height == screen.height;
}

}  // namespace

int main() {
    if (!claimDisplay()) {
        std::fputs("intro: another copy of intro runs on this display\n", stderr);
        std::exit(0);
    }
    if (!glfwInit()) fail("cannot initialise GLFW (no display?)");
    glfwSetErrorCallback(onGlfwError);

    // Lives until the process exits (std::exit runs no destructor of main's).
    Program program;
    DisplayState& display = program.display;
    display.monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = display.monitor ? glfwGetVideoMode(display.monitor) : nullptr;
    const int refreshRate = mode ? mode->refreshRate : 0;

    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    // A passing focus change must not minimise the fullscreen window: GNOME takes the focus
    // from a session's first window right after it is mapped.
    glfwWindowHint(GLFW_AUTO_ICONIFY, GLFW_FALSE);
    display.window = createWindow(display, mode);
    if (!display.window) fail("cannot open a window");
    glfwSetWindowUserPointer(display.window, &program);
    glfwSetKeyCallback(display.window, onGlfwKey);
    glfwSetFramebufferSizeCallback(display.window, onGlfwFramebufferSize);
    glfwMakeContextCurrent(display.window);
    // Unplugging that monitor frees it: the display state must follow. Events
    // arrive only in glfwPollEvents, so none is missed by setting this after the window.
    glfwSetMonitorCallback(onGlfwMonitor);

    int width = 0, height = 0;
    glfwGetFramebufferSize(display.window, &width, &height);
    setDrawingSize(display, width, height);
    startShow(program.show, display.screen);
    startModeWatch(program.modes);

    // The audio thread connects on its own; every stream comes up corked and is uncorked only
    // once the player is published, so the first frame a server hears is the song's first frame.
    SongFeed feed{nullptr, &program.rowStarts};
    startAudioOutput(renderSong, &feed);
    if (!initModulePlayer(program.player, moduleImage, moduleImageSize)) fail("unsupported module");
    feed.player = &program.player;
    startPlayback();

    // One picture per refresh of the display: the wait comes first, so that the song position
    // is sampled as late as the picture allows.
    FramePacer& pacer = program.pacer;
    startFramePacer(pacer, display.window, refreshRate);
    while (!glfwWindowShouldClose(display.window)) {
        const PictureOutlook outlook = awaitRefresh(pacer, display.fullscreen);
        if (!takeEntryAhead(program)) {
            drawShowFrame(program.show, sampleFrameInputs(display, program.heardClocks,
                                                          program.rowStarts, outlook));
        }
        notePictureDrawn(pacer, display.screen.width, display.screen.height);
        glfwSwapBuffers(display.window);
        notePictureSwapped(pacer);
        drawEntryAhead(program, outlook);
        glfwPollEvents();
        if (screenConfigurationSettled(program.modes, monotonicSeconds())) {
            onVideoModeChange(display);
        }
    }
    std::exit(0);
}
