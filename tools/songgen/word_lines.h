// Line and token helpers shared by the two readable-source parsers.
#pragma once

#include <string>
#include <vector>

// A source line with its comment removed, split into whitespace-separated words; a word in
// double quotes may hold spaces (the quotes are dropped).
struct WordLine {
    int number;  // 1-based
    std::vector<std::string> words;
    std::string raw;  // the line without its comment
};

// Every line that has at least one word. A '#' that starts a word (outside quotes) starts a
// comment, so note names such as F#2 keep their sharp.
std::vector<WordLine> splitWordLines(const std::string& text);

// Strict number readers: the whole word must be a number in [low, high].
bool readInt(const std::string& word, int low, int high, int* value);
bool readDouble(const std::string& word, double low, double high, double* value);
