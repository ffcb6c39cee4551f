// Reads the sample recipes:
//
//   sample N "name"          starts sample slot N (1 to 31, ascending); name at most 22 characters
//   length BYTES             even, at least 2
//   volume V                 default volume 0 to 64
//   oneshot | loop START LENGTH   in bytes, even, inside the sample
//   rate NOTE | rate HZ      playback rate the sound is designed for (drum sounds)
//   peak P                   largest magnitude of the finished bytes, 1 to 127
// Waveforms (looped single cycles):
//   wave pulse DUTY | wave saw | wave triangle | wave harmonics A1 A2 ...
//   cycles N                 cycles across the length (default 1)
//   smooth N                 passes of a circular 1-2-1 smoothing filter
// Drum and noise sounds:
//   tone START_HZ END_HZ GLIDE_S    sine whose pitch glides exponentially from START to END
//   toneDecay S / toneLevel L
//   noise SEED LEVEL DECAY_S        white noise (DECAY_S 0 = no decay)
//   highpass A / lowpass A          one-pole filter coefficients on the noise (0 to 1)
//   drive D                         soft saturation of the sum
//   fadeout BYTES                   linear fade to silence at the end
#include "song_source.h"
#include "word_lines.h"

namespace {

// Bytes per second the player steps through a sample at a given period: 44100 frames per second
// times a step of 0x500000 / period in 16.16 fixed point.
constexpr double playerRateConstant = 44100.0 * 80.0;

bool fail(ParseError* error, int line, const std::string& message) {
    error->line = line;
    error->message = message;
    return false;
}

SampleRecipe defaultRecipe(int slot, const std::string& name) {
    SampleRecipe r{};
    r.slot = slot;
    r.name = name;
    r.volume = 64;
    r.rateHz = playerRateConstant / 428.0;
    r.cycles = 1;
    r.toneLevel = 1.0;
    r.peak = 127;
    r.loopBytes = -1;  // not given yet
    return r;
}

bool checkRecipe(const SampleRecipe& r, int line, ParseError* error) {
    const std::string where = "sample " + std::to_string(r.slot) + ": ";
    if (r.lengthBytes == 0) return fail(error, line, where + "no length");
    if (r.loopBytes < 0) return fail(error, line, where + "say 'oneshot' or 'loop START LENGTH'");
    if (r.loopBytes > 0 && r.loopStartBytes + r.loopBytes > r.lengthBytes)
        return fail(error, line, where + "the loop reaches past the end of the sample");
    bool isWave = !r.waveShape.empty();
    bool isDrum = r.toneStartHz > 0 || r.noiseLevel > 0;
    if (isWave == isDrum)
        return fail(error, line, where + "give either a wave or a tone/noise recipe");
    return true;
}

}  // namespace

bool parseRecipes(const std::string& text, std::vector<SampleRecipe>* recipes, ParseError* error) {
    recipes->clear();
    int recipeLine = 0;
    for (const WordLine& line : splitWordLines(text)) {
        const std::vector<std::string>& w = line.words;
        const int n = line.number;
        auto args = [&](size_t count) { return w.size() == count + 1; };
        if (w[0] == "sample") {
            int slot = 0;
            if (!recipes->empty() && !checkRecipe(recipes->back(), recipeLine, error)) return false;
            if (w.size() != 3 || !readInt(w[1], 1, sampleSlots, &slot) || w[2].size() > 22)
                return fail(error, n,
                            "expected: sample N \"name\" (N 1 to 31, name at most 22 characters)");
            if (!recipes->empty() && slot <= recipes->back().slot)
                return fail(error, n, "samples must come in ascending slot order");
            recipes->push_back(defaultRecipe(slot, w[2]));
            recipeLine = n;
            continue;
        }
        if (recipes->empty()) return fail(error, n, "'" + w[0] + "' before the first sample line");
        SampleRecipe& r = recipes->back();
        bool ok = true;
        if (w[0] == "length") {
            ok = args(1) && readInt(w[1], 2, 131070, &r.lengthBytes) && r.lengthBytes % 2 == 0;
        } else if (w[0] == "volume") {
            ok = args(1) && readInt(w[1], 0, 64, &r.volume);
        } else if (w[0] == "oneshot") {
            ok = args(0);
            r.loopStartBytes = 0;
            r.loopBytes = 0;
        } else if (w[0] == "loop") {
            ok = args(2) && readInt(w[1], 0, 131070, &r.loopStartBytes) &&
                 readInt(w[2], 2, 131070, &r.loopBytes) && r.loopStartBytes % 2 == 0 &&
                 r.loopBytes % 2 == 0;
        } else if (w[0] == "rate") {
            int period = args(1) ? notePeriod(w[1]) : 0;
            if (period > 0)
                r.rateHz = playerRateConstant / period;
            else
                ok = args(1) && readDouble(w[1], 100, 100000, &r.rateHz);
        } else if (w[0] == "peak") {
            ok = args(1) && readInt(w[1], 1, 127, &r.peak);
        } else if (w[0] == "wave") {
            ok = w.size() >= 2;
            if (ok) r.waveShape = w[1];
            if (ok && w[1] == "pulse") {
                ok = args(2) && readDouble(w[2], 0.01, 0.99, &r.pulseDuty);
            } else if (ok && (w[1] == "saw" || w[1] == "triangle")) {
                ok = args(1);
            } else if (ok && w[1] == "harmonics") {
                ok = w.size() >= 3;
                r.harmonics.clear();
                for (size_t i = 2; ok && i < w.size(); ++i) {
                    double a = 0;
                    ok = readDouble(w[i], -10, 10, &a);
                    r.harmonics.push_back(a);
                }
            } else {
                ok = false;
            }
        } else if (w[0] == "cycles") {
            ok = args(1) && readInt(w[1], 1, 64, &r.cycles);
        } else if (w[0] == "smooth") {
            ok = args(1) && readInt(w[1], 0, 64, &r.smoothPasses);
        } else if (w[0] == "tone") {
            ok = args(3) && readDouble(w[1], 1, 20000, &r.toneStartHz) &&
                 readDouble(w[2], 1, 20000, &r.toneEndHz) &&
                 readDouble(w[3], 0.0001, 10, &r.toneGlideSeconds);
        } else if (w[0] == "toneDecay") {
            ok = args(1) && readDouble(w[1], 0.0001, 10, &r.toneDecaySeconds);
        } else if (w[0] == "toneLevel") {
            ok = args(1) && readDouble(w[1], 0, 10, &r.toneLevel);
        } else if (w[0] == "noise") {
            int seed = 0;
            ok = args(3) && readInt(w[1], 0, 2147483647, &seed) &&
                 readDouble(w[2], 0.0001, 10, &r.noiseLevel) &&
                 readDouble(w[3], 0, 10, &r.noiseDecaySeconds);
            r.noiseSeed = static_cast<uint32_t>(seed);
        } else if (w[0] == "highpass") {
            ok = args(1) && readDouble(w[1], 0, 1, &r.highpass);
        } else if (w[0] == "lowpass") {
            ok = args(1) && readDouble(w[1], 0, 1, &r.lowpass);
        } else if (w[0] == "drive") {
            ok = args(1) && readDouble(w[1], 0, 100, &r.drive);
        } else if (w[0] == "fadeout") {
            ok = args(1) && readInt(w[1], 0, 131070, &r.fadeOutBytes);
        } else {
            return fail(error, n, "unknown recipe line '" + w[0] + "'");
        }
        if (!ok) return fail(error, n, "bad '" + w[0] + "' line: " + line.raw);
    }
    if (recipes->empty()) return fail(error, 1, "no samples");
    return checkRecipe(recipes->back(), recipeLine, error);
}
