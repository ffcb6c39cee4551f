# Cross build for 64-bit ARM Linux from an x86-64 Debian machine, with the multiarch :arm64
# development packages installed (see scripts/cross-test-arm64). Programs built here, the
# build-time `embed` tool and the tests included, run on the host through qemu user mode.
#   cmake -S . -B build/arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# The :arm64 libraries live in the multiarch folders /usr/lib/aarch64-linux-gnu and
# /usr/include/aarch64-linux-gnu, next to the host's, so the search stays rooted at / and only
# the architecture folder changes. Restricting the root to /usr/aarch64-linux-gnu would hide them.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(PKG_CONFIG_EXECUTABLE /usr/bin/aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config for arm64")

# Run target programs (custom commands, test discovery, tests) through qemu. No binfmt is
# assumed, and no -L: the arm64 loader and libraries sit at their normal multiarch paths.
find_program(INTRO_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${INTRO_QEMU_AARCH64})
