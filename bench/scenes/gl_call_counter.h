// GL calls counted since the counts were last reset, by function.
#pragma once

#include <cstdint>

// Plain 64-bit tallies that start at zero, so assigning a fresh GlCallCounts{} clears them
// together. Each field except total bears the name of the GL function it stands for.
struct GlCallCounts {
    int64_t total = 0;
    int64_t glActiveTexture = 0;
    int64_t glBindBuffer = 0;
    int64_t glBindTexture = 0;
    int64_t glBindVertexArray = 0;
    int64_t glBufferSubData = 0;
    int64_t glClear = 0;
    int64_t glClearColor = 0;
    int64_t glDisable = 0;
    int64_t glDrawElements = 0;
    int64_t glEnable = 0;
    int64_t glGetUniformLocation = 0;
    int64_t glScissor = 0;
    int64_t glUniform1f = 0;
    int64_t glUniform3fv = 0;
    int64_t glUniform4fv = 0;
    int64_t glUniformMatrix4fv = 0;
    int64_t glUseProgram = 0;
    int64_t glViewport = 0;
};

extern GlCallCounts glCallCounts;
