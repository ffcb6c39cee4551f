// Watches one pixel of an X screen and notes every change of its colour.
//   screen_watch X Y SECONDS
// Reads the root window's pixel at (X, Y) about every millisecond for SECONDS and prints
// "FROM TO RGB" for the first reading and for each reading whose colour differs from the one
// before: the colour changed between FROM, the CLOCK_MONOTONIC nanoseconds just before the
// previous reading was requested, and TO, just after this reading's answer came back (FROM is
// 0 on the first line). RGB is the new colour as six hex digits.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <time.h>

#include <cstdint>
#include <cstdio>

#include "base/monotonic_clock.h"
#include <cstdlib>

namespace {

void sleepMicroseconds(long microseconds) {
    timespec pause{0, microseconds * 1000};
    nanosleep(&pause, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: screen_watch X Y SECONDS\n");
        return 2;
    }
    const int x = std::atoi(argv[1]);
    const int y = std::atoi(argv[2]);
    const int64_t end = monotonicNanoseconds() + static_cast<int64_t>(std::atof(argv[3]) * 1e9);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "screen_watch: cannot open the display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    unsigned long previous = ~0ul;
    int64_t previousBefore = 0;
    while (monotonicNanoseconds() < end) {
        const int64_t before = monotonicNanoseconds();
        XImage* image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
        const int64_t after = monotonicNanoseconds();
        if (image == nullptr) return 1;
        const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
        XDestroyImage(image);
        if (pixel != previous) {
            std::printf("%lld %lld %06lx\n", static_cast<long long>(previousBefore),
                        static_cast<long long>(after), pixel);
            std::fflush(stdout);
            previous = pixel;
        }
        previousBefore = before;
        sleepMicroseconds(1000);
    }
    return 0;
}
