/*
 * Cuts text into lines of words and converts single words to numbers under strict rules. The
 * splitter walks each line once with two flags, inside quotes and inside a word, which decide
 * whether a space, a quote or a # has a special meaning. The number readers report failure by
 * returning false and leave the caller's value untouched.
 */
#include "word_lines.h"

#include <cerrno>
#include <cstdlib>

std::vector<WordLine> splitWordLines(const std::string& text) {
    std::vector<WordLine> lines;
    int number = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        number += 1;
        WordLine line{number, {}, {}};
        std::string word;
        bool inQuotes = false, inWord = false;
        for (size_t i = start; i < end; ++i) {
            char c = text[i];
            if (c == '"') {
                inQuotes = !inQuotes;
                // A quote starts a word even if nothing follows, so "" yields an empty word.
                inWord = true;
            } else if (!inQuotes && !inWord && c == '#') {
                break;
            } else if (!inQuotes && (c == ' ' || c == '\t' || c == '\r')) {
                // Carriage return counts as a separator, so files with Windows line endings parse
                // the same.
                if (inWord) line.words.push_back(word);
                word.clear();
                inWord = false;
            } else {
                word += c;
                inWord = true;
            }
            line.raw += c;
        }
        if (inWord) line.words.push_back(word);
        // Skipped lines were still counted, so numbers match the source text.
        if (!line.words.empty()) lines.push_back(line);
        if (end == text.size()) break;
        start = end + 1;
    }
    return lines;
}

bool readInt(const std::string& word, int low, int high, int* value) {
    if (word.empty()) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an old error would look like a new
    // one.
    errno = 0;
    long v = std::strtol(word.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < low || v > high) return false;
    *value = static_cast<int>(v);
    return true;
}

bool readDouble(const std::string& word, double low, double high, double* value) {
    if (word.empty()) return false;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(word.c_str(), &end);
    // Written as a negated range test so that NaN, which strtod accepts as text, is rejected too.
    if (errno != 0 || *end != '\0' || !(v >= low && v <= high)) return false;
    *value = v;
    return true;
}
