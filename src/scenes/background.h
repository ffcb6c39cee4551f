// The animated distance-field background of the main scene: a full-window quad whose fragment
// shader does all the work. Main thread, GL context current.
#pragma once

#include <cstdint>

struct ShaderProgram;

struct BackgroundQuad {
    ShaderProgram* program = nullptr;
    uint32_t vao = 0;
    uint32_t vbo = 0;
    uint32_t ebo = 0;
    int32_t resWidth = 0;  // window size last sent in "res"
    int32_t resHeight = 0;
};

extern BackgroundQuad backgroundQuad;

void buildBackground();

// Sends the window size as "res" when it differs from the size last sent; true when it did.
bool sendBackgroundSize();

// Draws the quad for `sceneSeconds` since the main scene was entered.
void drawBackground(float sceneSeconds);
