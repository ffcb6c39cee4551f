#include "base/fail.h"

#include <cstdio>
#include <cstdlib>

void fail(const char* what) {
    // stderr is unbuffered: the line is out before the process ends.
    std::fprintf(stderr, "intro: %s\n", what);
    std::exit(1);
}
