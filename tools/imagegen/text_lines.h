// Splits a source text into lines, keeping 1-based line numbers for error messages.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct SourceLine {
    int number = 0;
    std::string_view text;  // without the line break (and without a trailing carriage return)
};

std::vector<SourceLine> splitLines(std::string_view source);

// "line N: what" — the shape of every generator error.
std::string lineError(int number, const std::string& what);
