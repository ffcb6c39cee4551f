#include "replay_driver.h"

#include <GLES3/gl3.h>

#include <cstdlib>

namespace {

#if defined(__x86_64__)
constexpr bool pinnedToSse41 = true;
#else
constexpr bool pinnedToSse41 = false;
#endif

}  // namespace

std::optional<ReplayDriver> parseReplayDriver(const std::string& name) {
    for (ReplayDriver driver :
         {ReplayDriver::llvmpipe, ReplayDriver::softpipe, ReplayDriver::zink}) {
        if (name == replayDriverName(driver)) return driver;
    }
    return std::nullopt;
}

const char* replayDriverName(ReplayDriver driver) {
    switch (driver) {
        case ReplayDriver::llvmpipe:
            return "llvmpipe";
        case ReplayDriver::softpipe:
            return "softpipe";
        case ReplayDriver::zink:
            return "zink";
    }
    return "?";
}

void pinReplayDriver(ReplayDriver driver) {
    // Mesa reads these once, when the first context is made. Software rendering even where the
    // X server has a GPU's driver; under zink, the Vulkan device is then lavapipe, which shares
    // llvmpipe's code generation and so its processor features.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    if (pinnedToSse41) setenv("GALLIUM_OVERRIDE_CPU_CAPS", "sse4.1", 1);
    if (driver == ReplayDriver::zink) {
        setenv("MESA_LOADER_DRIVER_OVERRIDE", "zink", 1);
        unsetenv("GALLIUM_DRIVER");
    } else {
        setenv("GALLIUM_DRIVER", replayDriverName(driver), 1);
        unsetenv("MESA_LOADER_DRIVER_OVERRIDE");
    }
}

RendererMatch matchRenderer(ReplayDriver driver, const std::string& renderer) {
    if (renderer.rfind(replayDriverName(driver), 0) != 0) return RendererMatch::otherDriver;
    if (driver == ReplayDriver::softpipe || !pinnedToSse41) return RendererMatch::pinned;
    return renderer.find("128 bits") != std::string::npos ? RendererMatch::pinned
                                                          : RendererMatch::otherPath;
}

std::string currentRenderer() {
    const GLubyte* renderer = glGetString(GL_RENDERER);
    return renderer == nullptr ? std::string() : reinterpret_cast<const char*>(renderer);
}
