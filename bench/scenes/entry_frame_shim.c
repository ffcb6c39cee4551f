/* Preloaded by entry_frames.sh only: times every presented frame of a running program and tells
 * the opening's frames from the main scene's, without any hook in the program.
 * - glfwSwapBuffers is wrapped: the end of each swap is stamped on CLOCK_MONOTONIC, so a
 *   frame's duration is swap to swap, as a viewer sees frames arrive.
 * - glClear and glDrawElements are wrapped: a frame counts as a main-scene frame when it draws
 *   after its clear. The opening only clears; whatever a program draws before a frame's clear
 *   (or before its first frame) is no part of any picture and does not count.
 * The frames are kept in memory and written to ENTRY_FRAMES_FILE when the program ends, or, with
 * ENTRY_FRAMES_MAIN=N, right after the N-th main-scene frame, which then ends the process. One
 * line a frame: index, milliseconds since the frame before ended (since the frame's clear for
 * the first frame, which has no frame before it), 1 for a main-scene frame or 0. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

typedef struct GLFWwindow GLFWwindow;
typedef unsigned int GLenum;
typedef unsigned int GLbitfield;
typedef int GLsizei;

enum { maxFrames = 1 << 16 };

static double frameMs[maxFrames];
static unsigned char frameIsMain[maxFrames];
static int frames = 0;
static int mainFrames = 0;
static int clearedThisFrame = 0;
static int drewAfterClear = 0;
static double lastSwapEnd = -1.0;
static double firstClear = -1.0;

static double nowMs(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec * 1e3 + (double)now.tv_nsec / 1e6;
}

static void writeFrames(void) {
    static int written = 0;
    const char* path = getenv("ENTRY_FRAMES_FILE");
    // Processes this one starts inherit the preload; one that presents nothing must not
    // overwrite the file.
    if (written || !path || frames == 0) return;
    written = 1;
    FILE* out = fopen(path, "w");
    if (!out) return;
    for (int i = 0; i < frames; ++i) fprintf(out, "%d %.3f %d\n", i, frameMs[i], frameIsMain[i]);
    fclose(out);
}

__attribute__((destructor)) static void writeAtExit(void) { writeFrames(); }

void glClear(GLbitfield mask) {
    static void (*realClear)(GLbitfield) = NULL;
    if (!realClear) realClear = (void (*)(GLbitfield))dlsym(RTLD_NEXT, "glClear");
    if (firstClear < 0.0) firstClear = nowMs();
    clearedThisFrame = 1;
    realClear(mask);
}

void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    typedef void (*Draw)(GLenum, GLsizei, GLenum, const void*);
    static Draw realDraw = NULL;
    if (!realDraw) realDraw = (Draw)dlsym(RTLD_NEXT, "glDrawElements");
    if (clearedThisFrame) drewAfterClear = 1;
    realDraw(mode, count, type, indices);
}

void glfwSwapBuffers(GLFWwindow* window) {
    static void (*realSwap)(GLFWwindow*) = NULL;
    if (!realSwap) realSwap = (void (*)(GLFWwindow*))dlsym(RTLD_NEXT, "glfwSwapBuffers");
    realSwap(window);
    const double end = nowMs();
    if (frames < maxFrames) {
        frameMs[frames] = end - (lastSwapEnd < 0.0 ? firstClear : lastSwapEnd);
        frameIsMain[frames] = (unsigned char)drewAfterClear;
        ++frames;
    }
    lastSwapEnd = end;
    if (drewAfterClear) ++mainFrames;
    clearedThisFrame = 0;
    drewAfterClear = 0;
    const char* stopAfter = getenv("ENTRY_FRAMES_MAIN");
    if (stopAfter && mainFrames >= atoi(stopAfter)) {
        writeFrames();
        _exit(0);
    }
}
