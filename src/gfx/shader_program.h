// GL program objects built from the embedded GLSL stages. The stored sources carry no version
// line; createProgram puts shaderVersionLine in front of each stage. A build failure writes the
// driver's log to standard error and ends the process. Main thread, GL context current.
#pragma once

#include <GLES3/gl3.h>

#include <cstdint>

#include "gfx/math.h"

// The first line of every stage as the driver compiles it, followed by the stored source.
inline constexpr char shaderVersionLine[] = "#version 300 es\n";

// The stages are deleted right after linking; only the linked program is kept.
struct ShaderProgram {
    GLuint id = 0;  // the linked program, 0 = none
};

// Compiles both stages and links them into program.id. Does not return on failure: the
// process ends with status 1 after the diagnostics (a failed stage's source and compile log,
// or the link log) and fail()'s line naming what failed.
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

// One uniform of one program for code that sets it every frame: the location is looked up
// once, and a value is uploaded only when its bits differ from the last upload, so a frame
// that sends the same value again makes no GL call. Every upload of this uniform must go
// through the record, or the record no longer knows what the program holds.
struct CachedUniform {
    GLint location = -1;     // -1: the program has no such uniform; setting it does nothing
    int32_t floatCount = 0;  // floats of `last` that hold the last upload; 0 = none yet
    float last[16] = {};
};

// Looks the uniform up by name in the linked program; nothing is uploaded yet.
CachedUniform findUniform(const ShaderProgram& program, const char* name);

// Upload to the current program (useProgram with the record's program first) when the value
// changed since the last upload through this record.
void setUniform(CachedUniform& uniform, float value);
void setUniform(CachedUniform& uniform, Vec3 value);
void setUniform(CachedUniform& uniform, Vec4 value);
void setUniform(CachedUniform& uniform, const Mat4& value);
