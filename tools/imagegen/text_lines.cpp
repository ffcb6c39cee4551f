/*
 * Cuts a text into numbered views that point into the caller's characters, so that text must
 * outlive them.
 */
#include "text_lines.h"

std::vector<SourceLine> splitLines(std::string_view source) {
    std::vector<SourceLine> lines;
    int number = 1;
    std::size_t start = 0;
    // A final line feed adds no empty line: "a\n" gives one line, "a\n\nb" three.
    while (start < source.size()) {
        std::size_t end = source.find('\n', start);
        if (end == std::string_view::npos) end = source.size();
        std::string_view text = source.substr(start, end - start);
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        lines.push_back({number, text});
        ++number;
        start = end + 1;
    }
    return lines;
}

std::string lineError(int number, const std::string& what) {
    return "line " + std::to_string(number) + ": " + what;
}
