// The corner badge: a 64 x 16 two-colour picture.
//
// Source text: lines starting with ';' are comments, blank lines are ignored; the remaining
// 16 lines are the rows, top first, each 64 characters: '#' white, '.' black.
#pragma once

#include "picture.h"

#include <string_view>

constexpr int badgeWidth = 64;
constexpr int badgeHeight = 16;

Picture1Result buildBadge(std::string_view source);
