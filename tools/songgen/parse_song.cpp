// Reads the tracker text of the song:
//
//   title "name"                       at most 20 characters
//   orders 0 1 2 ...                   pattern number of each song position (1 to 128 of them)
//   restart 0                          the restart byte
//   pattern N                          patterns come in order 0, 1, 2, ... each with rows 00 to 63
//   RR | NNN II EPP | NNN II EPP | NNN II EPP | NNN II EPP
//
// A cell is a note (C-1 ... B-3, or ...), an instrument (01 to 31 in decimal, or ..) and an
// effect (three hex digits: the effect then its parameter, or ...).
#include <cctype>

#include "song_source.h"
#include "word_lines.h"

namespace {

// Each name is exactly two characters, so the octave digit of a note word sits at index 2. The
// position in this list is the semitone within the octave.
const char* const noteNames[12] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                   "F#", "G-", "G#", "A-", "A#", "B-"};

// Amiga periods of octaves 1 to 3 at finetune 0.
const int periodTable[36] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                             428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                             214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

// Returning false lets a caller record the error and leave in a single return statement.
bool fail(ParseError* error, int line, const std::string& message) {
    error->line = line;
    error->message = message;
    return false;
}

// Accepts both letter cases and gives -1 for anything else. The unsigned char cast is needed
// because toupper is undefined for negative char values.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The cell is zeroed first, so a dotted column simply keeps its 0. On failure, why describes only
// the bad word; parseSong adds the channel and line.
bool parseCell(const std::string& note, const std::string& instrument, const std::string& effect,
               SongCell* cell, std::string* why) {
    *cell = SongCell{0, 0, 0, 0};
    if (note != "...") {
        int period = notePeriod(note);
        if (period == 0) {
            *why = "unknown note '" + note + "' (use C-1 to B-3 or ...)";
            return false;
        }
        cell->period = static_cast<uint16_t>(period);
    }
    if (instrument != "..") {
        int number = 0;
        // readInt alone would take 1 or 001, so the length test enforces the two-column form. The
        // lower bound of 1 rejects 00, because 0 is how an absent instrument is stored.
        if (instrument.size() != 2 || !readInt(instrument, 1, sampleSlots, &number)) {
            *why = "bad instrument '" + instrument + "' (use 01 to 31 or ..)";
            return false;
        }
        cell->instrument = static_cast<uint8_t>(number);
    }
    if (effect != "...") {
        // Starting at -1 makes a word of the wrong length fail the same test as a bad digit.
        int digits[3] = {-1, -1, -1};
        if (effect.size() == 3)
            for (int i = 0; i < 3; ++i) digits[i] = hexDigit(effect[i]);
        if (digits[0] < 0 || digits[1] < 0 || digits[2] < 0) {
            *why = "bad effect '" + effect + "' (use three hex digits or ...)";
            return false;
        }
        cell->effect = static_cast<uint8_t>(digits[0]);
        // C40 gives effect 12 and parameter 4 * 16 + 0 = 64.
        cell->param = static_cast<uint8_t>(digits[1] * 16 + digits[2]);
    }
    return true;
}

}  // namespace

// The octave digit picks a row of twelve periods and the name picks the column: F#2 is (2 - 1) *
// 12 + 6 = 18, period 302. Letters must be upper case. No table entry is 0, so 0 can stand for an
// unknown name.
int notePeriod(const std::string& name) {
    if (name.size() != 3 || name[2] < '1' || name[2] > '3') return 0;
    for (int n = 0; n < 12; ++n)
        if (name.compare(0, 2, noteNames[n]) == 0) return periodTable[(name[2] - '1') * 12 + n];
    return 0;
}

// Makes one pass over the lines, with nextRow as the only state between them, then checks what can
// be known only at the end. The song is reset at the start and filled along the way, so after a
// failure it holds a partial result.
bool parseSong(const std::string& text, SongSource* song, ParseError* error) {
    *song = SongSource{};
    // 0 is a valid restart value, so -1 marks that no restart line has been seen.
    song->restart = -1;
    int nextRow = patternRows;  // rows of the current pattern read so far; 64 = none open
    // Errors found after the loop have no line of their own and are reported at the last line that
    // held words. It stays 0 when the text has none.
    int lastLine = 0;
    for (const WordLine& line : splitWordLines(text)) {
        const std::vector<std::string>& w = line.words;
        lastLine = line.number;
        // Reading w[0] needs no size test, because splitWordLines drops lines without words.
        if (w[0] == "title") {
            if (w.size() != 2 || w[1].size() > 20)
                return fail(error, line.number, "title takes one name of at most 20 characters");
            song->title = w[1];
        } else if (w[0] == "orders") {
            // The keyword counts as a word, so 128 positions make 129 words.
            if (w.size() < 2 || w.size() > 129)
                return fail(error, line.number, "orders takes 1 to 128 pattern numbers");
            // A second orders line replaces the first instead of extending it.
            song->orders.clear();
            for (size_t i = 1; i < w.size(); ++i) {
                int p = 0;
                if (!readInt(w[i], 0, 127, &p))
                    return fail(error, line.number, "bad pattern number '" + w[i] + "' in orders");
                song->orders.push_back(p);
            }
        } else if (w[0] == "restart") {
            if (w.size() != 2 || !readInt(w[1], 0, 127, &song->restart))
                return fail(error, line.number, "restart takes a number 0 to 127");
        } else if (w[0] == "pattern") {
            int number = 0;
            // A new pattern may start only when the previous one is full. The starting value of
            // nextRow lets the first pattern through, and any other value means a pattern was
            // already added, so size() - 1 in the message cannot wrap.
            if (nextRow != patternRows)
                return fail(error, line.number,
                            "pattern " + std::to_string(song->patterns.size() - 1) +
                                " ends at row " + std::to_string(nextRow) + ", it needs 64 rows");
            // The number must equal the count of patterns read so far. This keeps each pattern's
            // index in the vector equal to its number, which is what the orders refer to.
            if (w.size() != 2 || !readInt(w[1], 0, 127, &number) ||
                number != static_cast<int>(song->patterns.size()))
                return fail(error, line.number,
                            "expected 'pattern " + std::to_string(song->patterns.size()) +
                                "' (patterns come in order)");
            song->patterns.push_back(SongPattern{});
            nextRow = 0;
        } else {
            int row = 0;
            // A line without a known keyword has to be a row, so a misspelt keyword also ends up
            // here. The length test requires two characters, 05 and not 5.
            if (!readInt(w[0], 0, patternRows - 1, &row) || w[0].size() != 2)
                return fail(error, line.number, "unknown line starting with '" + w[0] + "'");
            // This comes before the order check so that a 65th row, when nextRow is already 64, is
            // reported as outside a pattern.
            if (nextRow == patternRows) return fail(error, line.number, "row outside a pattern");
            if (row != nextRow)
                return fail(error, line.number,
                            "expected row " + std::to_string(nextRow) + ", found " + w[0]);
            // The row number plus a bar and three columns for each of 4 channels makes 17 words.
            // One closing bar is tolerated as an 18th.
            size_t expected = 1 + songChannels * 4;
            if (w.size() != expected && !(w.size() == expected + 1 && w.back() == "|"))
                return fail(error, line.number,
                            "a row needs 4 cells: RR | NNN II EPP | ... (one per channel)");
            for (int c = 0; c < songChannels; ++c) {
                // Each channel takes four words after the row number: channel 2 has its bar at
                // word 9 and its note, instrument and effect at 10, 11 and 12.
                size_t at = 1 + static_cast<size_t>(c) * 4;
                if (w[at] != "|") return fail(error, line.number, "cells are separated by '|'");
                std::string why;
                if (!parseCell(w[at + 1], w[at + 2], w[at + 3],
                               &song->patterns.back().cells[row][c], &why))
                    return fail(error, line.number, "channel " + std::to_string(c) + ": " + why);
            }
            nextRow += 1;
        }
    }
    // Inside the loop a short pattern is noticed only when another one follows, so the last one is
    // checked here. With no patterns at all nextRow is still 64, and the count check below reports
    // that case.
    if (nextRow != patternRows)
        return fail(error, lastLine,
                    "the last pattern has only " + std::to_string(nextRow) + " rows");
    if (song->orders.empty()) return fail(error, lastLine, "no orders line");
    if (song->restart < 0) return fail(error, lastLine, "no restart line");
    int highest = 0;
    for (int p : song->orders) highest = p > highest ? p : highest;
    // Patterns are numbered without gaps, so a matching count proves that each order has its
    // pattern. Orders 0 1 3 need four patterns; pattern 2 must be written although it is not
    // played.
    if (static_cast<int>(song->patterns.size()) != highest + 1)
        return fail(error, lastLine,
                    "the orders use patterns 0 to " + std::to_string(highest) + " but " +
                        std::to_string(song->patterns.size()) + " are written");
    return true;
}
