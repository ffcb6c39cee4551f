// The keys, the display-mode switch and the monitor callback, against a real fullscreen GLFW
// window on the Xvfb screen of the test run (1920 x 1080). Xvfb cannot unplug its one output,
// so the monitor callback is called here as GLFW calls it from glfwPollEvents. Also the
// viewport update those make and the layout change the next frame takes.
#include <GLES3/gl3.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "app/display_state.h"
#include "app/keys.h"
#include "app/monitors.h"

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
        display.videoMode = &mode;
        display.width = mode.width;
        display.height = mode.height;
        updateViewport(display);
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
    EXPECT_EQ(display.width, 640);
    EXPECT_EQ(display.height, 480);
    EXPECT_EQ(display.uiScale, 1);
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
    EXPECT_EQ(display.width, mode.width);
    EXPECT_EQ(display.height, mode.height);
    EXPECT_EQ(display.uiScale, uiScaleForWidth(mode.width));
    EXPECT_TRUE(display.layoutChanged);
    EXPECT_EQ(glfwGetWindowMonitor(window), monitor);
    EXPECT_FALSE(glfwWindowShouldClose(window));
}

// The switch uses the mode taken at start-up, not the monitor's current one: a recorded mode
// that differs from the screen shows which one was read. A monitor smaller than the window
// puts the window at a negative position.
TEST_F(KeysTest, F11UsesTheStartUpVideoMode) {
    struct Case {
        int width;
        int height;
        int windowX;
        int windowY;
    };
    const Case cases[] = {{1600, 900, 480, 210}, {600, 400, -20, -40}, {641, 481, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        SetUp();
        GLFWvidmode recorded = mode;
        recorded.width = c.width;
        recorded.height = c.height;
        display.videoMode = &recorded;
        press(GLFW_KEY_F11);
        EXPECT_TRUE(windowReaches(c.windowX, c.windowY));
        press(GLFW_KEY_F11);
        EXPECT_EQ(display.width, c.width);
        EXPECT_EQ(display.height, c.height);
        EXPECT_EQ(display.uiScale, uiScaleForWidth(c.width));
        // Leave the window at the real screen size for the next case.
        display.videoMode = &mode;
        SetUp();
    }
}

TEST_F(KeysTest, F11DoesNothingWithoutAMonitor) {
    for (bool noMonitor : {true, false}) {
        SetUp();
        if (noMonitor) {
            display.monitor = nullptr;
        } else {
            display.videoMode = nullptr;
        }
        press(GLFW_KEY_F11);
        EXPECT_TRUE(display.fullscreen);
        EXPECT_EQ(display.width, mode.width);
        EXPECT_FALSE(display.layoutChanged);
        EXPECT_EQ(glfwGetWindowMonitor(window), monitor);
    }
}

// What the display state holds after one monitor event. A stand-in handle serves as "another
// monitor": the callback only compares it. The recorded mode is a copy, so a mode taken anew
// shows as a different pointer.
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
        GLFWvidmode recorded = mode;
        display.videoMode = &recorded;
        if (!c.holdsMonitor) {
            display.monitor = nullptr;
            display.videoMode = nullptr;
            display.fullscreen = false;
        }
        const DisplayState before = display;
        onMonitorChange(display, c.eventMonitor, c.event);
        switch (c.after) {
            case After::unchanged:
                EXPECT_EQ(display.monitor, before.monitor);
                EXPECT_EQ(display.videoMode, before.videoMode);
                EXPECT_EQ(display.fullscreen, before.fullscreen);
                break;
            case After::cleared:
                EXPECT_EQ(display.monitor, nullptr);
                EXPECT_EQ(display.videoMode, nullptr);
                EXPECT_FALSE(display.fullscreen) << "GLFW has taken the window off the monitor";
                break;
            case After::primaryTaken:
                EXPECT_EQ(display.monitor, glfwGetPrimaryMonitor());
                EXPECT_EQ(display.videoMode, glfwGetVideoMode(glfwGetPrimaryMonitor()));
                EXPECT_FALSE(display.fullscreen);
                break;
        }
        EXPECT_EQ(display.width, before.width);
        EXPECT_EQ(display.height, before.height);
        EXPECT_FALSE(display.layoutChanged);
        display.videoMode = &mode;  // `recorded` ends with this turn
    }
}

// With its monitor unplugged F11 touches nothing (GLFW has freed the monitor and its mode);
// once a monitor is plugged in again, F11 goes fullscreen on it at its mode, and back.
TEST_F(KeysTest, F11FollowsTheMonitorThroughUnplugAndPlug) {
    onMonitorChange(display, monitor, GLFW_DISCONNECTED);
    const DisplayState unplugged = display;
    press(GLFW_KEY_F11);
    press(GLFW_KEY_F11);
    EXPECT_EQ(display.monitor, nullptr);
    EXPECT_FALSE(display.fullscreen);
    EXPECT_EQ(display.width, unplugged.width);
    EXPECT_EQ(display.height, unplugged.height);
    EXPECT_FALSE(display.layoutChanged);

    onMonitorChange(display, glfwGetPrimaryMonitor(), GLFW_CONNECTED);
    press(GLFW_KEY_F11);
    EXPECT_TRUE(display.fullscreen);
    EXPECT_EQ(glfwGetWindowMonitor(window), glfwGetPrimaryMonitor());
    EXPECT_EQ(display.width, mode.width);
    EXPECT_EQ(display.height, mode.height);
    EXPECT_TRUE(display.layoutChanged);
    press(GLFW_KEY_F11);
    EXPECT_FALSE(display.fullscreen);
    EXPECT_EQ(display.width, 640);
    EXPECT_TRUE(windowReaches((mode.width - 640) / 2, (mode.height - 480) / 2));
}

TEST_F(KeysTest, UpdateViewportAppliesTheSizeAndScaleAndTheNextFrameTakesTheChange) {
    const struct {
        int32_t width;
        int32_t height;
        int32_t uiScale;
    } cases[] = {{1920, 1080, 2}, {640, 480, 1}, {800, 4000, 1}, {2560, 1440, 3}};
    for (const auto& c : cases) {
        display.width = c.width;
        display.height = c.height;
        display.layoutChanged = false;
        updateViewport(display);
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[0], 0);
        EXPECT_EQ(viewport[1], 0);
        EXPECT_EQ(viewport[2], c.width);
        EXPECT_EQ(viewport[3], c.height);
        EXPECT_EQ(display.uiScale, c.uiScale) << c.width;

        const FrameInputs first = takeDisplayInputs(display, 2.5);
        EXPECT_EQ(first.time, 2.5);
        EXPECT_EQ(first.screen.width, c.width);
        EXPECT_EQ(first.screen.height, c.height);
        EXPECT_EQ(first.screen.uiScale, c.uiScale) << c.width;
        EXPECT_TRUE(first.layoutChanged);
        EXPECT_FALSE(takeDisplayInputs(display, 2.6).layoutChanged);
    }
}

}  // namespace
