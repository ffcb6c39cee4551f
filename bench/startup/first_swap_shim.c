/* Preloaded by the start-up benchmark only: wraps glfwSwapBuffers so that the first presented
 * frame writes the wall-clock time (ns) and the process's peak RSS so far to the file named by
 * FIRST_SWAP_FILE, and, when FIRST_SWAP_EXIT is set, ends the process right after that frame. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef struct GLFWwindow GLFWwindow;

static long peakRssKb(void) {
    FILE* status = fopen("/proc/self/status", "r");
    if (!status) return -1;
    char line[256];
    long kb = -1;
    while (fgets(line, sizeof line, status)) {
        if (strncmp(line, "VmHWM:", 6) == 0) kb = strtol(line + 6, NULL, 10);
    }
    fclose(status);
    return kb;
}

void glfwSwapBuffers(GLFWwindow* window) {
    static void (*realSwap)(GLFWwindow*) = NULL;
    static int swaps = 0;
    if (!realSwap) realSwap = (void (*)(GLFWwindow*))dlsym(RTLD_NEXT, "glfwSwapBuffers");
    realSwap(window);
    if (swaps++ != 0) return;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const char* path = getenv("FIRST_SWAP_FILE");
    if (path) {
        FILE* out = fopen(path, "w");
        if (out) {
            fprintf(out, "%lld %ld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec,
                    peakRssKb());
            fclose(out);
        }
    }
    if (getenv("FIRST_SWAP_EXIT")) _exit(0);
}
