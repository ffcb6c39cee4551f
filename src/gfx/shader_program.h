// GL program objects built from the embedded GLSL stages. The stored sources carry no version
// line; createProgram puts "#version 300 es\n" in front of each stage. A build failure writes the
// driver's log to standard error and ends the process. Main thread, GL context current.
#pragma once

#include <GLES3/gl3.h>

#include "gfx/math.h"

struct ShaderProgram {
    GLuint vertexShader = 0;      // deleted right after linking
    GLuint fragmentShader = 0;    // deleted right after linking
    GLuint id = 0;                // the linked program, 0 = none
};

// Compiles both stages and links them into program.id. Does not return on failure: the
// process ends with status 1 after the diagnostics (a failed stage's source and compile log,
// or the link log) and one line naming what failed.
void createProgram(ShaderProgram& program, const char* vertexSource, const char* fragmentSource);

void useProgram(GLuint id);

// Uniform setters on the current program; the location is looked up on every call.
void setRgba(GLuint id, const float* rgba);
void setMat4(GLuint id, const char* name, const float* matrix);

inline void setRgba(GLuint id, Vec4 rgba) {
    const float values[4] = {rgba.x, rgba.y, rgba.z, rgba.w};
    setRgba(id, values);
}

inline void setMat4(GLuint id, const char* name, const Mat4& matrix) { setMat4(id, name, matrix.m); }
