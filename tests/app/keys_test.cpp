// The keys, the display-mode switch and the monitor callback, against a real fullscreen GLFW
// window on the Xvfb screen of the test run (1920 x 1080). Xvfb cannot unplug its one output,
// so the monitor callback is called here as GLFW calls it from glfwPollEvents.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "app/keys.h"
#include "app/monitors.h"
#include "gfx/display_state.h"

namespace {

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
        displayState = DisplayState{};
        displayState.window = window;
        displayState.monitor = monitor;
        displayState.videoMode = &mode;
        displayState.width = mode.width;
        displayState.height = mode.height;
        updateViewport();
        displayState.layoutChanged = false;
    }

    static void press(int key) { onKey(window, key, 0, GLFW_PRESS, 0); }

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
        onKey(window, c.key, 0, c.action, 0);
        EXPECT_EQ(glfwWindowShouldClose(window) == GLFW_TRUE, c.closes);
        EXPECT_EQ(!displayState.fullscreen, c.toggles);
        EXPECT_FALSE(displayState.layoutChanged);
    }
}

TEST_F(KeysTest, F11SwitchesToACentredWindowAndBack) {
    press(GLFW_KEY_F11);
    EXPECT_FALSE(displayState.fullscreen);
    EXPECT_EQ(displayState.width, 640);
    EXPECT_EQ(displayState.height, 480);
    EXPECT_EQ(displayState.uiScale, 1);
    EXPECT_TRUE(displayState.layoutChanged);
    EXPECT_EQ(glfwGetWindowMonitor(window), nullptr);
    EXPECT_TRUE(windowReaches((mode.width - 640) / 2, (mode.height - 480) / 2));
    int width = 0, height = 0;
    glfwGetWindowSize(window, &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);

    displayState.layoutChanged = false;
    press(GLFW_KEY_F11);
    EXPECT_TRUE(displayState.fullscreen);
    EXPECT_EQ(displayState.width, mode.width);
    EXPECT_EQ(displayState.height, mode.height);
    EXPECT_EQ(displayState.uiScale, uiScaleForWidth(mode.width));
    EXPECT_TRUE(displayState.layoutChanged);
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
        displayState.videoMode = &recorded;
        press(GLFW_KEY_F11);
        EXPECT_TRUE(windowReaches(c.windowX, c.windowY));
        press(GLFW_KEY_F11);
        EXPECT_EQ(displayState.width, c.width);
        EXPECT_EQ(displayState.height, c.height);
        EXPECT_EQ(displayState.uiScale, uiScaleForWidth(c.width));
        // Leave the window at the real screen size for the next case.
        displayState.videoMode = &mode;
        SetUp();
    }
}

TEST_F(KeysTest, F11DoesNothingWithoutAMonitor) {
    for (bool noMonitor : {true, false}) {
        SetUp();
        if (noMonitor) {
            displayState.monitor = nullptr;
        } else {
            displayState.videoMode = nullptr;
        }
        press(GLFW_KEY_F11);
        EXPECT_TRUE(displayState.fullscreen);
        EXPECT_EQ(displayState.width, mode.width);
        EXPECT_FALSE(displayState.layoutChanged);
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
        displayState.videoMode = &recorded;
        if (!c.holdsMonitor) {
            displayState.monitor = nullptr;
            displayState.videoMode = nullptr;
            displayState.fullscreen = false;
        }
        const DisplayState before = displayState;
        onMonitorChange(c.eventMonitor, c.event);
        switch (c.after) {
            case After::unchanged:
                EXPECT_EQ(displayState.monitor, before.monitor);
                EXPECT_EQ(displayState.videoMode, before.videoMode);
                EXPECT_EQ(displayState.fullscreen, before.fullscreen);
                break;
            case After::cleared:
                EXPECT_EQ(displayState.monitor, nullptr);
                EXPECT_EQ(displayState.videoMode, nullptr);
                EXPECT_FALSE(displayState.fullscreen)
                    << "GLFW has taken the window off the monitor";
                break;
            case After::primaryTaken:
                EXPECT_EQ(displayState.monitor, glfwGetPrimaryMonitor());
                EXPECT_EQ(displayState.videoMode, glfwGetVideoMode(glfwGetPrimaryMonitor()));
                EXPECT_FALSE(displayState.fullscreen);
                break;
        }
        EXPECT_EQ(displayState.width, before.width);
        EXPECT_EQ(displayState.height, before.height);
        EXPECT_FALSE(displayState.layoutChanged);
        displayState.videoMode = &mode;  // `recorded` ends with this turn
    }
}

// With its monitor unplugged F11 touches nothing (GLFW has freed the monitor and its mode);
// once a monitor is plugged in again, F11 goes fullscreen on it at its mode, and back.
TEST_F(KeysTest, F11FollowsTheMonitorThroughUnplugAndPlug) {
    onMonitorChange(monitor, GLFW_DISCONNECTED);
    const DisplayState unplugged = displayState;
    press(GLFW_KEY_F11);
    press(GLFW_KEY_F11);
    EXPECT_EQ(displayState.monitor, nullptr);
    EXPECT_FALSE(displayState.fullscreen);
    EXPECT_EQ(displayState.width, unplugged.width);
    EXPECT_EQ(displayState.height, unplugged.height);
    EXPECT_FALSE(displayState.layoutChanged);

    onMonitorChange(glfwGetPrimaryMonitor(), GLFW_CONNECTED);
    press(GLFW_KEY_F11);
    EXPECT_TRUE(displayState.fullscreen);
    EXPECT_EQ(glfwGetWindowMonitor(window), glfwGetPrimaryMonitor());
    EXPECT_EQ(displayState.width, mode.width);
    EXPECT_EQ(displayState.height, mode.height);
    EXPECT_TRUE(displayState.layoutChanged);
    press(GLFW_KEY_F11);
    EXPECT_FALSE(displayState.fullscreen);
    EXPECT_EQ(displayState.width, 640);
    EXPECT_TRUE(windowReaches((mode.width - 640) / 2, (mode.height - 480) / 2));
}

}  // namespace
