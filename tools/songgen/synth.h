// Turns a sample recipe into signed 8-bit sample bytes.
//
// The result must be the same bytes on every machine (the committed module is compared with a
// fresh build), so the synthesis uses only IEEE addition, multiplication and division (no libm
// transcendental functions, whose last bit may differ between C libraries) and a fixed-seed
// integer noise generator. The target is compiled with -ffp-contract=off for the same reason.
#pragma once

#include <cstdint>
#include <vector>

#include "song_source.h"

std::vector<int8_t> synthesiseSample(const SampleRecipe& recipe);

// The deterministic maths the synthesis is built on, exposed for tests.
double portableSine(double x);
double portableExp(double x);
