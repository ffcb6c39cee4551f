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

// One uniform of one program, the one way the program sets a uniform: the location is looked
// up once, when the program is built, and a value is uploaded only when its bits differ from
// the last upload, so a frame that sends the same value again makes no GL call. Every upload
// of this uniform must go through the record, or the record no longer knows what the program
// holds.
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
void setUniform(CachedUniform& uniform, Vec4 value);
void setUniform(CachedUniform& uniform, const Mat4& value);

// Points a sampler of the current program at a texture unit, once after linking: samplers keep
// their unit for good, so they need no record of the last upload.
void setSamplerUnit(const ShaderProgram& program, const char* name, GLint unit);
