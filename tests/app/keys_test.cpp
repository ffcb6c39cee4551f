// The keys, the display-mode switch and the monitor callbacks, against a real fullscreen GLFW
// window on the Xvfb screen of the test run (1920 x 1080). Xvfb cannot unplug its one output,
// so the monitor callback is called here as GLFW calls it from glfwPollEvents; mode changes
// themselves are the end-to-end tests' (each on an Xvfb of its own). Also the drawing size
// those set and the layout change the next frame takes, and X errors caught.
#include <GLES3/gl3.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

#include "app/display_state.h"
#include "app/keys.h"
#include "app/monitors.h"
#include "app/x_error_trap.h"

namespace {

// The program's display state, as main.cpp holds it and hands it to the key and monitor events.
DisplayState display;

// The window of the program, as start-up leaves it: fullscreen on the primary monitor with the
// start-up video mode, context current and the viewport applied.
class KeysTest : public ::testing::Test {
protected:
    // Opened once per process, in SetUp so that a failure fails the test instead of skipping it.
    static void openWindow() {
        ASSERT_TRUE(glfwInit()) << "needs DISPLAY";
        monitor = glfwGetPrimaryMonitor();
        ASSERT_NE(monitor, nullptr);
        mode = *glfwGetVideoMode(monitor);
        glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
        glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
        window = glfwCreateWindow(mode.width, mode.height, "keys", monitor, nullptr);
        ASSERT_NE(window, nullptr);
        glfwMakeContextCurrent(window);
    }

    void SetUp() override {
        if (!window) openWindow();
        ASSERT_NE(window, nullptr);
        if (!glfwGetWindowMonitor(window)) {
            glfwSetWindowMonitor(window, monitor, 0, 0, mode.width, mode.height, GLFW_DONT_CARE);
        }
        glfwSetWindowShouldClose(window, GLFW_FALSE);
        display = DisplayState{};
        display.window = window;
        display.monitor = monitor;
        setDrawingSize(display, mode.width, mode.height);
        display.layoutChanged = false;
    }

    static void press(int key) { onKey(display, key, GLFW_PRESS); }

    // X applies a move asynchronously: poll until the window reports the wanted position.
    static bool windowReaches(int x, int y) {
        int seenX = 0, seenY = 0;
        for (int attempt = 0; attempt < 100; ++attempt) {
            glfwPollEvents();
            glfwGetWindowPos(window, &seenX, &seenY);
            if (seenX == x && seenY == y) return true;
            glfwWaitEventsTimeout(0.02);
        }
        ADD_FAILURE() << "window at (" << seenX << ", " << seenY << "), expected (" << x << ", "
                      << y << ")";
        return false;
    }

    static inline GLFWwindow* window = nullptr;
    static inline GLFWmonitor* monitor = nullptr;
    static inline GLFWvidmode mode{};
};

TEST_F(KeysTest, OnlyPressesOfEscapeAndF11Act) {
    struct Case {
        int key;
        int action;
        bool closes;
        bool toggles;
    };
    const Case cases[] = {
        {GLFW_KEY_ESCAPE, GLFW_PRESS, true, false},   {GLFW_KEY_ESCAPE, GLFW_RELEASE, false, false},
        {GLFW_KEY_ESCAPE, GLFW_REPEAT, false, false}, {GLFW_KEY_F11, GLFW_RELEASE, false, false},
        {GLFW_KEY_F11, GLFW_REPEAT, false, false},    {GLFW_KEY_F10, GLFW_PRESS, false, false},
        {GLFW_KEY_SPACE, GLFW_PRESS, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " action " << c.action);
        SetUp();
        onKey(display, c.key, c.action);
        EXPECT_EQ(glfwWindowShouldClose(window) == GLFW_TRUE, c.closes);
        EXPECT_EQ(!display.fullscreen, c.toggles);
        EXPECT_FALSE(display.layoutChanged);
    }
}

TEST_F(KeysTest, F11SwitchesToACentredWindowAndBack) {
    press(GLFW_KEY_F11);
    EXPECT_FALSE(display.fullscreen);
    EXPECT_EQ(display.screen.width, 640);
    EXPECT_EQ(display.screen.height, 480);
    EXPECT_EQ(display.screen.uiScale, 1);
    EXPECT_TRUE(display.layoutChanged);
    EXPECT_EQ(glfwGetWindowMonitor(window), nullptr);
    EXPECT_TRUE(windowReaches((mode.width - 640) / 2, (mode.height - 480) / 2));
    int width = 0, height = 0;
    glfwGetWindowSize(window, &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);

    display.layoutChanged = false;
    press(GLFW_KEY_F11);
    EXPECT_TRUE(display.fullscreen);
    EXPECT_EQ(display.screen.width, mode.width);
    EXPECT_EQ(display.screen.height, mode.height);
    EXPECT_EQ(display.screen.uiScale, 2);
    EXPECT_TRUE(display.layoutChanged);
    EXPECT_EQ(glfwGetWindowMonitor(window), monitor);
    EXPECT_FALSE(glfwWindowShouldClose(window));
}

TEST_F(KeysTest, F11DoesNothingWithoutAMonitor) {
    display.monitor = nullptr;
    press(GLFW_KEY_F11);
    EXPECT_TRUE(display.fullscreen);
    EXPECT_EQ(display.screen.width, mode.width);
    EXPECT_FALSE(display.layoutChanged);
    EXPECT_EQ(glfwGetWindowMonitor(window), monitor);
}

// What the display state holds after one monitor event. A stand-in handle serves as "another
// monitor": the callback only compares it.
TEST_F(KeysTest, MonitorEventsRefreshOrClearTheMonitor) {
    int otherMonitorStandIn = 0;
    GLFWmonitor* other = reinterpret_cast<GLFWmonitor*>(&otherMonitorStandIn);
    enum class After { unchanged, cleared, primaryTaken };
    struct Case {
        const char* what;
        bool holdsMonitor;
        GLFWmonitor* eventMonitor;
        int event;
        After after;
    };
    const Case cases[] = {
        {"the monitor in use unplugged", true, monitor, GLFW_DISCONNECTED, After::cleared},
        {"another monitor unplugged", true, other, GLFW_DISCONNECTED, After::unchanged},
        {"a monitor plugged in beside it", true, other, GLFW_CONNECTED, After::unchanged},
        {"a monitor plugged in, none held", false, monitor, GLFW_CONNECTED, After::primaryTaken},
        {"a monitor unplugged, none held", false, other, GLFW_DISCONNECTED, After::unchanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        if (!c.holdsMonitor) {
            display.monitor = nullptr;
            display.fullscreen = false;
        }
        const DisplayState before = display;
        onMonitorChange(display, c.eventMonitor, c.event);
        switch (c.after) {
            case After::unchanged:
                EXPECT_EQ(display.monitor, before.monitor);
                EXPECT_EQ(display.fullscreen, before.fullscreen);
                break;
            case After::cleared:
                EXPECT_EQ(display.monitor, nullptr);
                EXPECT_FALSE(display.fullscreen) << "GLFW has taken the window off the monitor";
                break;
            case After::primaryTaken:
                EXPECT_EQ(display.monitor, glfwGetPrimaryMonitor());
                EXPECT_FALSE(display.fullscreen);
                break;
        }
        EXPECT_EQ(display.screen.width, before.screen.width);
        EXPECT_EQ(display.screen.height, before.screen.height);
        EXPECT_FALSE(display.layoutChanged);
    }
}

// With its monitor unplugged F11 touches nothing (GLFW has freed the monitor);
// once a monitor is plugged in again, F11 goes fullscreen on it at its mode, and back. (The
// window the test "unplugs" stays fullscreen, so going fullscreen again changes no size.)
TEST_F(KeysTest, F11FollowsTheMonitorThroughUnplugAndPlug) {
    onMonitorChange(display, monitor, GLFW_DISCONNECTED);
    const DisplayState unplugged = display;
    press(GLFW_KEY_F11);
    press(GLFW_KEY_F11);
    EXPECT_EQ(display.monitor, nullptr);
    EXPECT_FALSE(display.fullscreen);
    EXPECT_EQ(display.screen.width, unplugged.screen.width);
    EXPECT_EQ(display.screen.height, unplugged.screen.height);
    EXPECT_FALSE(display.layoutChanged);

    onMonitorChange(display, glfwGetPrimaryMonitor(), GLFW_CONNECTED);
    press(GLFW_KEY_F11);
    EXPECT_TRUE(display.fullscreen);
    EXPECT_EQ(glfwGetWindowMonitor(window), glfwGetPrimaryMonitor());
    EXPECT_EQ(display.screen.width, mode.width);
    EXPECT_EQ(display.screen.height, mode.height);
    press(GLFW_KEY_F11);
    EXPECT_FALSE(display.fullscreen);
    EXPECT_EQ(display.screen.width, 640);
    EXPECT_TRUE(display.layoutChanged);
    EXPECT_TRUE(windowReaches((mode.width - 640) / 2, (mode.height - 480) / 2));
}

// A mode change seen while windowed moves a window that no longer lies on the monitor to its
// centre and leaves one that does where it is; fullscreen, the window stays on the monitor at its
// mode and the drawing size, unchanged, is not laid out again.
TEST_F(KeysTest, AModeChangeKeepsTheWindowOnTheMonitor) {
    onVideoModeChange(display);
    EXPECT_EQ(glfwGetWindowMonitor(window), monitor);
    EXPECT_EQ(display.screen.width, mode.width);
    EXPECT_FALSE(display.layoutChanged);

    press(GLFW_KEY_F11);
    const struct {
        int x;
        int y;
        int expectedX;
        int expectedY;
    } cases[] = {{100, 50, 100, 50}, {1500, 700, 640, 300}, {-10, 300, 640, 300}};
    for (const auto& c : cases) {
        glfwSetWindowPos(window, c.x, c.y);
        ASSERT_TRUE(windowReaches(c.x, c.y));
        onVideoModeChange(display);
        EXPECT_TRUE(windowReaches(c.expectedX, c.expectedY)) << c.x << ", " << c.y;
        EXPECT_FALSE(display.fullscreen);
        EXPECT_EQ(display.screen.width, 640);
    }
}

// The drawing size follows the framebuffer: a new size is laid out (viewport, scale from the
// shape) and taken by the next frame once; the same size or an empty framebuffer changes nothing.
TEST_F(KeysTest, TheDrawingSizeFollowsTheFramebufferAndTheNextFrameTakesTheChange) {
    const struct {
        int32_t width;
        int32_t height;
        bool changes;
        int32_t uiScale;
    } cases[] = {{1920, 1080, false, 2}, {640, 480, true, 1},   {800, 4000, true, 1},
                 {2560, 1440, true, 3},  {2560, 1080, true, 2}, {0, 0, false, 2},
                 {2560, 1080, false, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        display.layoutChanged = false;
        onFramebufferSize(display, c.width, c.height);
        EXPECT_EQ(display.layoutChanged, c.changes);
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[0], 0);
        EXPECT_EQ(viewport[1], 0);
        EXPECT_EQ(viewport[2], display.screen.width);
        EXPECT_EQ(viewport[3], display.screen.height);
        EXPECT_EQ(display.screen.uiScale, c.uiScale);

        EXPECT_EQ(takeLayoutChange(display), c.changes);
        EXPECT_FALSE(takeLayoutChange(display));
    }
}

// A request that fails while the trap holds (a window that does not exist) ends nothing, and
// the handler before it is back afterwards.
TEST_F(KeysTest, XErrorsInTheTrapAreNotFatal) {
    Display* x = glfwGetX11Display();
    ASSERT_NE(x, nullptr);
    const XErrorHandler before = XSetErrorHandler(nullptr);
    XSetErrorHandler(before);
    const XErrorTrap trap = trapXErrors();
    XMapWindow(x, 0x7fffffff);
    releaseXErrors(trap);
    EXPECT_EQ(XSetErrorHandler(before), before);
}

}  // namespace
