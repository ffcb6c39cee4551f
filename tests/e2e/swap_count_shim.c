/* Preloaded by the frame_pace scenario and bench/scenes/process_cpu.sh: wraps glfwSwapBuffers
 * and keeps the number of presented frames in the file named by SWAP_COUNT_FILE, rewritten at
 * most ten times a second with the CLOCK_MONOTONIC time of the count ("COUNT SECONDS"), so that
 * a script can read how many frames a running program has presented so far. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef struct GLFWwindow GLFWwindow;

static double secondsNow(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

void glfwSwapBuffers(GLFWwindow* window) {
    static void (*realSwap)(GLFWwindow*) = NULL;
    static long long swaps = 0;
    static double lastWrite = 0.0;
    if (!realSwap) realSwap = (void (*)(GLFWwindow*))dlsym(RTLD_NEXT, "glfwSwapBuffers");
    realSwap(window);
    ++swaps;
    const double now = secondsNow();
    if (now - lastWrite < 0.1) return;
    lastWrite = now;
    const char* path = getenv("SWAP_COUNT_FILE");
    if (!path) return;
    /* Written beside and renamed over the file, so that a reader never sees it half written. */
    char partial[4096];
    if (snprintf(partial, sizeof partial, "%s.partial", path) >= (int)sizeof partial) return;
    FILE* out = fopen(partial, "w");
    if (!out) return;
    fprintf(out, "%lld %.6f\n", swaps, now);
    if (fclose(out) == 0) rename(partial, path);
}
