// The generator's readers of the tracker text and the sample recipes, its synthesis maths and
// the module it writes, on small inputs made here.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "song_file.h"
#include "song_source.h"
#include "synth.h"
#include "write_module.h"

namespace {

// The row number goes in front; each of the four 13-character cells holds note, instrument and
// effect, with dots for a field left blank.
const std::string emptyRow = " | ... .. ... | ... .. ... | ... .. ... | ... .. ...";

// A song text with the given patterns, all rows empty except those replaced in `rows`
// (keyed by pattern * 64 + row).
std::string songText(int patterns, const std::string& orders,
                     const std::map<int, std::string>& rows = {}) {
    std::string text = "title \"test\"  # a comment\norders " + orders + "\nrestart 0\n";
    for (int p = 0; p < patterns; ++p) {
        text += "pattern " + std::to_string(p) + "\n";
        for (int r = 0; r < 64; ++r) {
            const std::string number = (r < 10 ? "0" : "") + std::to_string(r);
            auto it = rows.find(p * 64 + r);
            text += number + (it == rows.end() ? emptyRow : it->second) + "\n";
        }
    }
    return text;
}

// The # inside F#2 must stay part of the note, while the # after the last cell starts a comment.
// Instruments are read as decimal, effects as hexadecimal in either case, and blank fields as 0.
TEST(SongText, ReadsNotesInstrumentsAndEffects) {
    SongSource song;
    ParseError error{};
    const std::string text = songText(
        2, "0 1 0",
        {{5, " | F#2 17 c40 | C-1 01 ... | B-3 .. 4A3 | ... .. B01   # sharp, then a comment"}});
    ASSERT_TRUE(parseSong(text, &song, &error)) << error.line << ": " << error.message;
    EXPECT_EQ(song.title, "test");
    EXPECT_EQ(song.orders, (std::vector<int>{0, 1, 0}));
    ASSERT_EQ(song.patterns.size(), 2u);
    const SongCell* row = song.patterns[0].cells[5];
    EXPECT_EQ(row[0].period, 302);
    EXPECT_EQ(row[0].instrument, 17);
    EXPECT_EQ(row[0].effect, 0xC);
    EXPECT_EQ(row[0].param, 0x40);
    EXPECT_EQ(row[1].period, 856);
    EXPECT_EQ(row[1].effect, 0);
    EXPECT_EQ(row[2].period, 113);
    EXPECT_EQ(row[2].instrument, 0);
    EXPECT_EQ(row[2].param, 0xA3);
    EXPECT_EQ(row[3].effect, 0xB);
}

TEST(SongText, RejectsMalformedTextAtTheRightLine) {
    // Line 4 is "pattern 0", so row R of pattern 0 is on line 5 + R.
    struct Case {
        const char* what;
        std::string text;
        int line;
    };
    const std::string good = songText(1, "0");
    std::string shortPattern = good.substr(0, good.rfind("63 |"));
    std::string skippedRow = good;
    skippedRow.erase(skippedRow.find("10 |"), emptyRow.size() + 3);
    // The missing-separator row still has four bars and four cells, so counting either is not
    // enough to reject it. Whether pattern 1 is written is known only at the end of the text, so
    // that case expects the last line, 68.
    const Case cases[] = {
        {"unknown note",
         songText(1, "0", {{3, " | H-2 01 ... | ... .. ... | ... .. ... | ... .. ..."}}), 8},
        {"octave 4",
         songText(1, "0", {{3, " | C-4 01 ... | ... .. ... | ... .. ... | ... .. ..."}}), 8},
        {"instrument 32",
         songText(1, "0", {{3, " | ... .. ... | C-2 32 ... | ... .. ... | ... .. ..."}}), 8},
        {"effect not hex",
         songText(1, "0", {{3, " | ... .. ... | ... .. ... | ... .. G00 | ... .. ..."}}), 8},
        {"three cells", songText(1, "0", {{3, " | ... .. ... | ... .. ... | ... .. ..."}}), 8},
        {"missing separator",
         songText(1, "0", {{3, " | ... .. ... ... .. ... | ... .. ... | ... .. ... |"}}), 8},
        {"row skipped", skippedRow, 15},
        {"pattern cut short", shortPattern, 67},
        {"orders name a pattern that is not written", songText(1, "0 1"), 68},
        {"title too long", "title \"twenty-one characters\"\n" + good, 1},
    };
    for (const Case& c : cases) {
        SongSource song;
        ParseError error{};
        EXPECT_FALSE(parseSong(c.text, &song, &error)) << c.what;
        EXPECT_EQ(error.line, c.line) << c.what << ": " << error.message;
    }
}

const std::string waveRecipe =
    "sample 3 \"wave\"\n  length 32\n  volume 40\n  loop 0 32\n  wave pulse 0.25\n  peak 100\n";
const std::string drumRecipe =
    "sample 5 \"drum\"\n  length 200\n  oneshot\n  rate C-2\n  tone 200 50 0.01\n  toneDecay 0.02\n"
    "  noise 9 0.5 0.01\n  fadeout 20\n";

TEST(SampleRecipes, ReadsWaveformAndDrumRecipes) {
    std::vector<SampleRecipe> recipes;
    ParseError error{};
    ASSERT_TRUE(parseRecipes(waveRecipe + drumRecipe, &recipes, &error))
        << error.line << ": " << error.message;
    ASSERT_EQ(recipes.size(), 2u);
    EXPECT_EQ(recipes[0].slot, 3);
    EXPECT_EQ(recipes[0].lengthBytes, 32);
    EXPECT_EQ(recipes[0].loopBytes, 32);
    EXPECT_EQ(recipes[0].waveShape, "pulse");
    EXPECT_EQ(recipes[1].loopBytes, 0);
    EXPECT_EQ(recipes[1].volume, 64);  // the default
    // C-2 has period 428, so the expected rate is about 8243 Hz.
    EXPECT_NEAR(recipes[1].rateHz, 44100.0 * 80 / 428, 1e-9);
}

TEST(SampleRecipes, RejectsRecipesThatCannotBeStored) {
    struct Case {
        const char* what;
        std::string text;
        int line;
    };
    // A fault within one line is reported there; a recipe that is wrong only as a whole is
    // reported at its sample line. The bad loop ends at 2 + 32 = 34, past the 32 bytes, and the
    // misspelt "lenght" is meant to be unknown.
    const Case cases[] = {
        {"odd length", "sample 1 \"a\"\n length 31\n loop 0 30\n wave saw\n", 2},
        {"loop past the end", "sample 1 \"a\"\n length 32\n loop 2 32\n wave saw\n", 1},
        {"no loop or oneshot", "sample 1 \"a\"\n length 32\n wave saw\n", 1},
        {"both wave and tone",
         "sample 1 \"a\"\n length 32\n oneshot\n wave saw\n tone 100 50 0.1\n", 1},
        {"slots out of order", waveRecipe + "sample 2 \"b\"\n", 7},
        {"unknown line", "sample 1 \"a\"\n lenght 32\n", 2},
        {"unknown wave", "sample 1 \"a\"\n length 32\n loop 0 32\n wave square\n", 4},
    };
    for (const Case& c : cases) {
        std::vector<SampleRecipe> recipes;
        ParseError error{};
        EXPECT_FALSE(parseRecipes(c.text, &recipes, &error)) << c.what;
        EXPECT_EQ(error.line, c.line) << c.what << ": " << error.message;
    }
}

TEST(Synthesis, PortableMathsMatchTheLibrary) {
    for (double x : {-40.0, -7.5, -3.0, -1.0, -0.25, 0.0, 0.3, 1.5, 3.1, 6.0, 100.0}) {
        EXPECT_NEAR(portableSine(x), std::sin(x), 1e-12) << x;
        // The exponential is checked only up to 1.5, with a tolerance relative to the result: at
        // -40 it is about 4e-18, so a fixed 1e-12 would accept zero.
        if (x <= 1.5) {
            EXPECT_NEAR(portableExp(x), std::exp(x), 1e-12 * std::exp(x)) << x;
        }
    }
}

TEST(Synthesis, ShapesReachTheirPeakAndEndCleanly) {
    std::vector<SampleRecipe> recipes;
    ParseError error{};
    ASSERT_TRUE(parseRecipes(waveRecipe + drumRecipe, &recipes, &error));
    const std::vector<int8_t> wave = synthesiseSample(recipes[0]);
    ASSERT_EQ(wave.size(), 32u);
    int largest = 0, sum = 0;
    for (int8_t b : wave) largest = std::max(largest, std::abs(static_cast<int>(b))), sum += b;
    EXPECT_EQ(largest, 100);
    EXPECT_LE(std::abs(sum), 16);  // a looped cycle swings around zero
    const std::vector<int8_t> drum = synthesiseSample(recipes[1]);
    ASSERT_EQ(drum.size(), 200u);
    EXPECT_EQ(drum.back(), 0);  // the fade leaves no step at the end of a one-shot
    // A second run must give the same bytes, noise included, or the generated module could differ
    // from one run to the next.
    EXPECT_EQ(synthesiseSample(recipes[1]), drum);
}

TEST(ModuleWriter, LaysOutHeadersCellsAndSampleData) {
    SongSource song;
    std::vector<SampleRecipe> recipes;
    ParseError error{};
    // Key 64 + 7 puts the note in pattern 1, which the orders play first, so the checks below can
    // tell stored pattern order from play order.
    ASSERT_TRUE(parseSong(
        songText(2, "1 0", {{64 + 7, " | A-2 17 A0F | ... .. ... | ... .. ... | ... .. ..."}}),
        &song, &error));
    ASSERT_TRUE(parseRecipes(waveRecipe + drumRecipe, &recipes, &error));
    std::vector<uint8_t> image;
    std::string why;
    ASSERT_TRUE(writeModule(song, recipes, &image, &why)) << why;
    ASSERT_EQ(image.size(), 1084u + 2 * 1024 + 32 + 200);
    EXPECT_EQ(std::string(image.begin(), image.begin() + 4), "test");
    EXPECT_EQ(image[950], 2);
    EXPECT_EQ(image[952], 1);
    EXPECT_EQ(std::string(image.begin() + 1080, image.begin() + 1084), "M.K.");
    // Slot 3 loops whole, slot 5 is one-shot (loop 0, one word), the rest are empty.
    const size_t slot3 = 20 + 2 * 30, slot5 = 20 + 4 * 30;
    // Lengths and loops are stored in 16-bit words: 32 bytes read back as 16, and 200 as 100.
    EXPECT_EQ(bigEndianWord(image, slot3 + 22), 16);
    EXPECT_EQ(image[slot3 + 25], 40);
    EXPECT_EQ(bigEndianWord(image, slot3 + 26), 0);
    EXPECT_EQ(bigEndianWord(image, slot3 + 28), 16);
    EXPECT_EQ(bigEndianWord(image, slot5 + 22), 100);
    EXPECT_EQ(bigEndianWord(image, slot5 + 28), 1);
    EXPECT_EQ(bigEndianWord(image, 20 + 22), 0);
    const ModuleCell cell = cellAt(image, 1, 7, 0);
    // 17 is 0x11, so it needs both halves of the split instrument number: the high digit sits in
    // byte 0 of the cell, the low one in byte 2.
    EXPECT_EQ(cell.instrument, 17);
    EXPECT_EQ(cell.period, 254);
    EXPECT_EQ(cell.effect, 0xA);
    EXPECT_EQ(cell.param, 0x0F);
    const std::vector<int8_t> wave = synthesiseSample(recipes[0]);
    // Sample data starts after both patterns, and slot 3 is the lowest used slot, so its 32 bytes
    // come first.
    EXPECT_EQ(static_cast<int8_t>(image[1084 + 2048]), wave[0]);
    EXPECT_EQ(static_cast<int8_t>(image[1084 + 2048 + 31]), wave[31]);
}

}  // namespace
