// PNG pictures for framegrab and the golden-frame references.
#pragma once

#include <string>

#include "show_replay.h"

// False when the file cannot be written.
bool writePng(const std::string& path, const RgbaPicture& picture);

// An empty picture (width 0) when the file is missing or not a PNG.
RgbaPicture readPng(const std::string& path);
