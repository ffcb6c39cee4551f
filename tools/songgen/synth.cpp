/*
 * Builds a sample as doubles of arbitrary scale and converts it to signed bytes in the last step.
 * An empty waveShape selects the drum path, which runs a gliding sine and filtered noise through
 * per-sample state; otherwise a periodic wave is computed, centred and smoothed. Both paths take
 * sines and exponentials from the two series functions here. Because the final step scales to the
 * recipe's peak, levels inside a recipe matter only relative to each other, except where drive
 * bends them.
 */
#include "synth.h"

#include <cmath>

namespace {

constexpr double pi = 3.14159265358979323846;

// 32-bit linear congruential generator: white noise in [-1, 1).
double nextNoise(uint32_t* state) {
    *state = *state * 1664525u + 1013904223u;
    // The upper 16 bits are used because the low bits of such a generator repeat after short
    // periods. A value of 0 maps to -1, 32768 to 0 and 65535 to just below 1.
    return static_cast<double>((*state >> 16) & 0xFFFFu) / 32768.0 - 1.0;
}

// The level falls to about 37% after the given seconds. Zero or less means no decay and also
// avoids the division.
double decayAt(double t, double seconds) { return seconds > 0 ? portableExp(-t / seconds) : 1.0; }

std::vector<double> synthesiseWave(const SampleRecipe& r) {
    const int n = r.lengthBytes;
    std::vector<double> out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // With n = 64 and 2 cycles, i = 40 gives 1.25, so p is 0.25, a quarter into the second
        // cycle. The cast comes first so that the division is not done in integers.
        double cyclePos = static_cast<double>(i) * r.cycles / n;
        double p = cyclePos - std::floor(cyclePos);
        double v = 0;
        if (r.waveShape == "pulse") {
            v = p < r.pulseDuty ? 1.0 : -1.0;
        } else if (r.waveShape == "saw") {
            v = 1.0 - 2.0 * p;
        } else if (r.waveShape == "triangle") {
            v = p < 0.5 ? -1.0 + 4.0 * p : 3.0 - 4.0 * p;
        } else {
            // Any shape name not matched above is built from harmonics; entry 0 is the
            // fundamental.
            for (size_t k = 0; k < r.harmonics.size(); ++k)
                v += r.harmonics[k] * portableSine(2.0 * pi * static_cast<double>(k + 1) * p);
        }
        out[static_cast<size_t>(i)] = v;
    }
    // A looped waveform should swing around zero, so that a note starts and stops without a
    // step and the full byte range is usable.
    double mean = 0;
    for (double v : out) mean += v;
    mean /= n;
    // A pulse with duty 0.25 has mean -0.5, so its levels 1 and -1 become 1.5 and -0.5.
    for (double& v : out) v -= mean;
    // Circular 1-2-1 smoothing rounds the corners of pulse and saw shapes (a gentle low-pass
    // that stays seamless across the loop point).
    for (int pass = 0; pass < r.smoothPasses; ++pass) {
        // The copy makes both neighbours come from the previous pass; in place, the left one would
        // already be smoothed.
        std::vector<double> prev = out;
        for (int i = 0; i < n; ++i) {
            // Adding n - 1 instead of subtracting 1 keeps the index from going negative at i = 0,
            // where it wraps to the last sample.
            double left = prev[static_cast<size_t>((i + n - 1) % n)];
            double right = prev[static_cast<size_t>((i + 1) % n)];
            out[static_cast<size_t>(i)] =
                0.25 * left + 0.5 * prev[static_cast<size_t>(i)] + 0.25 * right;
        }
    }
    return out;
}

std::vector<double> synthesiseDrum(const SampleRecipe& r) {
    const int n = r.lengthBytes;
    std::vector<double> out(static_cast<size_t>(n));
    uint32_t seed = r.noiseSeed;
    double phase = 0, lastNoise = 0, highpassed = 0, lowpassed = 0;
    for (int i = 0; i < n; ++i) {
        double t = i / r.rateHz;
        double s = 0;
        if (r.toneStartHz > 0) {
            s += r.toneLevel * portableSine(phase) * decayAt(t, r.toneDecaySeconds);
            // The pitch closes in on the end frequency exponentially: from 200 Hz to 50 Hz, about
            // 105 Hz is left after one toneGlideSeconds.
            double hz =
                r.toneEndHz + (r.toneStartHz - r.toneEndHz) * portableExp(-t / r.toneGlideSeconds);
            // The phase is accumulated rather than computed as frequency times time, so the
            // changing pitch causes no jumps in the sine.
            phase += 2.0 * pi * hz / r.rateHz;
        }
        if (r.noiseLevel > 0) {
            double white = nextNoise(&seed);
            double v = white;
            if (r.highpass > 0) {
                // The filter responds to the change in the noise, so lastNoise must still hold the
                // previous value here and is updated only afterwards.
                highpassed = r.highpass * (highpassed + white - lastNoise);
                v = highpassed;
            }
            lastNoise = white;
            if (r.lowpass > 0) {
                // Moves the given fraction of the way to the input, so smaller coefficients sound
                // duller. With both filters on, it works on the high-pass output.
                lowpassed += r.lowpass * (v - lowpassed);
                v = lowpassed;
            }
            s += r.noiseLevel * v * decayAt(t, r.noiseDecaySeconds);
        }
        // Full level stays at 1 while quieter parts are lifted: with drive 1, 0.5 becomes 1.0 /
        // 1.5, about 0.67.
        if (r.drive > 0) s = s * (1.0 + r.drive) / (1.0 + r.drive * std::fabs(s));
        int fromEnd = n - i;
        // With fadeOutBytes 4 the last factors are 3/4, 2/4, 1/4 and 0, so the sound ends at
        // exactly zero. With 0 the branch is not entered, as fromEnd is at least 1.
        if (fromEnd <= r.fadeOutBytes) s *= static_cast<double>(fromEnd - 1) / r.fadeOutBytes;
        out[static_cast<size_t>(i)] = s;
    }
    return out;
}

}  // namespace

double portableSine(double x) {
    // Reduce to [-pi, pi], then fold into [-pi/2, pi/2] where the series converges fast.
    double turns = std::floor(x / (2.0 * pi) + 0.5);
    double r = x - turns * (2.0 * pi);
    // sin(pi - r) equals sin(r), so folding leaves the result unchanged.
    if (r > pi / 2) r = pi - r;
    if (r < -pi / 2) r = -pi - r;
    double r2 = r * r, term = r, sum = r;
    for (int k = 1; k <= 10; ++k) {
        // Each Taylor term is derived from the one before, giving -r^3/6, then r^5/120, without
        // separate factorials.
        term = -term * r2 / ((2.0 * k) * (2.0 * k + 1.0));
        sum += term;
    }
    return sum;
}

double portableExp(double x) {
    // exp(x) = exp(x / 2^k) ^ (2^k), with the series on an argument below 1/2 in magnitude.
    int halvings = 0;
    // -3 is halved three times to -0.375, and the sum is later squared three times to undo it. The
    // limit of 60 ends the loop for infinite input.
    while (std::fabs(x) > 0.5 && halvings < 60) {
        x *= 0.5;
        halvings += 1;
    }
    double term = 1, sum = 1;
    for (int k = 1; k <= 14; ++k) {
        term = term * x / k;
        sum += term;
    }
    for (int i = 0; i < halvings; ++i) sum *= sum;
    return sum;
}

std::vector<int8_t> synthesiseSample(const SampleRecipe& recipe) {
    std::vector<double> shape =
        recipe.waveShape.empty() ? synthesiseDrum(recipe) : synthesiseWave(recipe);
    double largest = 0;
    for (double v : shape) largest = std::fabs(v) > largest ? std::fabs(v) : largest;
    std::vector<int8_t> bytes(shape.size());
    for (size_t i = 0; i < shape.size(); ++i) {
        // With largest 2.0 and peak 120, a value of -1.0 becomes -60. An all-zero shape yields
        // zero bytes instead of a division by zero.
        long v = largest > 0 ? std::lround(shape[i] * recipe.peak / largest) : 0;
        bytes[i] = static_cast<int8_t>(v < -128 ? -128 : (v > 127 ? 127 : v));
    }
    return bytes;
}
