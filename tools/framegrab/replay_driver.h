// Which GL implementation draws a replay, fixed before its context is made. Mesa picks its
// driver from the environment and llvmpipe picks its code path from the processor's features:
// frames compared pixel for pixel must come from one driver on one path, whatever machine runs
// the comparison and whatever its caller has set.
#pragma once

#include <optional>
#include <string>

enum class ReplayDriver {
    llvmpipe,  // the reference: on x86-64 limited to SSE4.1, which every x86-64 machine has
    softpipe,  // Mesa's other software rasteriser
    zink,      // GL over Vulkan, with lavapipe as the Vulkan device
};

// "llvmpipe", "softpipe" or "zink"; nothing for any other name.
std::optional<ReplayDriver> parseReplayDriver(const std::string& name);
const char* replayDriverName(ReplayDriver driver);

// Sets Mesa's environment so that the context made next is `driver` on the pinned code path
// (SSE4.1 on x86-64: llvmpipe's own, and lavapipe's under zink), replacing what the caller set.
void pinReplayDriver(ReplayDriver driver);

// What the context made after pinReplayDriver turned out to be, from its GL_RENDERER:
// "llvmpipe (LLVM 15.0.6, 128 bits)", "softpipe", "zink (llvmpipe (LLVM 15.0.6, 128 bits))".
// On x86-64, llvmpipe and lavapipe name their 128-bit (SSE) vectors when pinned.
enum class RendererMatch {
    otherDriver,  // Mesa could not load the driver and fell back to another
    otherPath,    // the driver, but not on the pinned code path
    pinned,
};
RendererMatch matchRenderer(ReplayDriver driver, const std::string& renderer);

// GL_RENDERER of the current context.
std::string currentRenderer();
