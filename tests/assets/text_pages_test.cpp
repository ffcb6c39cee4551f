// The page texts as embedded: their bytes and line structure, which the page centring relies on,
// and the wording of the pages whose layout is fixed.
#include "asset_files.h"
#include "embedded_assets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Checks the page texts compiled into the program against fixed shapes and wording and against the
// page files. splitPage cuts a text at its line feeds, and the tests on line lengths and columns
// work on the lines it returns. It starts from one empty line, so N line feeds give N + 1 lines,
// an empty text gives one empty line, and a final line feed would leave an empty last line. The
// tests share no state and can run in any order.
std::vector<std::string> splitPage(const std::string& text) {
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n') {
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    return lines;
}

// Every text in assets/pages is a page, embedded byte for byte in the order of its number, and
// holds only what the font draws and the centring counts: printable bytes and line feeds between
// lines. (Whether a page fits the window is tests/scenes' text_pages_test.)
TEST(TextPages, EveryPageFileIsEmbeddedAsItsPrintableLines) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ASSET_DIR "/pages"))
        files += entry.path().extension() == ".txt";
    EXPECT_EQ(files, textPageCount);
    for (int page = 0; page < textPageCount; ++page) {
        ASSERT_NE(textPages[page], nullptr);
        const std::string text = textPages[page];
        EXPECT_EQ(text, readAssetText("pages/page" + std::to_string(page) + ".txt"))
            << "page " << page;
        for (char c : text) {
            EXPECT_TRUE(c == '\n' || (c >= 32 && c <= 126))
                << "page " << page << " holds byte " << int(c);
        }
        ASSERT_FALSE(text.empty()) << "page " << page;
        EXPECT_NE(text.back(), '\n') << "page " << page << " ends with a line feed";
    }
}

TEST(TextPages, FixedWordingOfTheOpeningAndClosingPages) {
    EXPECT_STREQ(
        textPages[0],
        "Tarvolin is proud to present\n\n   Quillpad Factory Image\n        November 2026");
    EXPECT_STREQ(textPages[6],
                 "I hope you like the new intro!\n\n    You may now press ESC\n or better yet.. "
                 "let it loop.");
}

TEST(TextPages, ReleaseAndCreditPagesKeepTheirColumns) {
    const std::vector<std::string> release = splitPage(textPages[1]);
    // Fatal, since the lines are indexed up to release[4] below.
    ASSERT_EQ(release.size(), 5u);
    EXPECT_EQ(release[0], "   RELEASE INFORMATION");
    EXPECT_EQ(release[1], std::string(25, '-'));
    const struct {
        const char* label;
        std::size_t length;
    } rows[] = {{"OS   : ", 23}, {"DE   : ", 21}, {"Linux: ", 12}};
    for (int i = 0; i < 3; ++i) {
        // rfind with position 0 can only match at the start of the line, so this is a prefix test.
        EXPECT_EQ(release[i + 2].rfind(rows[i].label, 0), 0u) << release[i + 2];
        EXPECT_EQ(release[i + 2].size(), rows[i].length) << release[i + 2];
    }
    // The kernel version: three numbers joined by dots.
    const std::string version = release[4].substr(7);
    int dots = 0;
    for (char c : version) {
        dots += c == '.';
        EXPECT_TRUE(c == '.' || (c >= '0' && c <= '9')) << version;
    }
    // Two dots, neither at an end nor side by side, leave three non-empty numbers. With the row
    // fixed at 12 characters and 7 taken by the label, the version has 5, so each number is a
    // single digit.
    EXPECT_EQ(dots, 2);
    EXPECT_NE(version.front(), '.');
    EXPECT_NE(version.back(), '.');
    EXPECT_EQ(version.find(".."), std::string::npos);

    const std::vector<std::string> credits = splitPage(textPages[2]);
    ASSERT_EQ(credits.size(), 6u);
    EXPECT_EQ(credits[0], "      INTRO CREDITS");
    EXPECT_EQ(credits[1], std::string(25, '-'));
    const char* labels[] = {"CODE  :", "FONT  :", "GFX   :", "MUSIC :"};
    for (int i = 0; i < 4; ++i) {
        const std::string& line = credits[i + 2];
        EXPECT_EQ(line.size(), 25u) << line;
        // Each label is 7 characters long, which makes line[7] the first column after it.
        EXPECT_EQ(line.rfind(labels[i], 0), 0u) << line;
        // At least one space after the label, and the handle runs to the right edge.
        EXPECT_EQ(line[7], ' ') << line;
        EXPECT_NE(line.back(), ' ') << line;
    }
}

TEST(TextPages, NameListsAreCentredAndJoinedByDashes) {
    const struct {
        int page;
        std::vector<std::string> heading;  // the lines above the lists, exactly
        std::vector<std::size_t> lengths;  // the list lines, with their leading spaces
    } pages[] = {
        {3, {"       Greetings to", ""}, {27, 24, 26}},
        {4, {"and to our friends in the", "   Linux mobile scene..", ""}, {25, 23}},
        {5, {"     Additional greetings to", ""}, {32, 30, 31, 29}},
    };
    for (const auto& expected : pages) {
        const std::vector<std::string> lines = splitPage(textPages[expected.page]);
        ASSERT_EQ(lines.size(), expected.heading.size() + expected.lengths.size())
            << "page " << expected.page;
        // Taken from the list lines alone; the heading does not count towards the width.
        std::size_t widest = 0;
        for (std::size_t length : expected.lengths) widest = std::max(widest, length);
        for (std::size_t i = 0; i < expected.heading.size(); ++i)
            EXPECT_EQ(lines[i], expected.heading[i]);
        for (std::size_t i = 0; i < expected.lengths.size(); ++i) {
            const std::string& line = lines[expected.heading.size() + i];
            EXPECT_EQ(line.size(), expected.lengths[i]) << line;
            EXPECT_NE(line.find(" - "), std::string::npos) << line;
            // Centred: the indent is half the room the names leave in the widest line.
            const std::size_t indent = line.find_first_not_of(' ');
            const std::size_t names = line.size() - indent;
            // The division rounds down, so an odd leftover column goes to the right. On page 3 the
            // widest line is 27: names of 21 characters get an indent of 3, which makes a line of
            // 24. The widest line itself must have no indent.
            EXPECT_EQ(indent, (widest - names) / 2) << line;
            EXPECT_NE(line.back(), ' ') << line;
        }
    }
}

}  // namespace
