// songgen: builds the song module from its readable sources.
//
//   songgen SONG_TEXT SAMPLE_RECIPES OUTPUT_MODULE
//
// The output depends only on the two input files, so running it again reproduces the committed
// assets/song/song.mod byte for byte.
#include <cstdio>
#include <fstream>
#include <iterator>

#include "song_source.h"
#include "write_module.h"

namespace {

// Replaces the contents of text; binary mode keeps the bytes as they are in the file, carriage
// returns included.
bool readText(const char* path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: songgen SONG_TEXT SAMPLE_RECIPES OUTPUT_MODULE\n");
        return 2;
    }
    std::string songText, recipeText;
    // Both inputs are read before either is parsed, so an unreadable recipe file is reported ahead
    // of a mistake in the song.
    for (int i : {1, 2}) {
        if (!readText(argv[i], i == 1 ? &songText : &recipeText)) {
            std::fprintf(stderr, "songgen: cannot read %s\n", argv[i]);
            return 1;
        }
    }
    SongSource song;
    std::vector<SampleRecipe> recipes;
    ParseError error{};
    if (!parseSong(songText, &song, &error)) {
        std::fprintf(stderr, "%s:%d: %s\n", argv[1], error.line, error.message.c_str());
        return 1;
    }
    if (!parseRecipes(recipeText, &recipes, &error)) {
        std::fprintf(stderr, "%s:%d: %s\n", argv[2], error.line, error.message.c_str());
        return 1;
    }
    std::vector<uint8_t> image;
    std::string why;
    // The module is built whole in memory before the output is opened, so a rejected song or
    // recipe leaves an existing output file untouched.
    if (!writeModule(song, recipes, &image, &why)) {
        std::fprintf(stderr, "songgen: %s\n", why.c_str());
        return 1;
    }
    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()),
              static_cast<std::streamsize>(image.size()));
    // A failed open also leaves the stream in a failed state, and the write then does nothing, so
    // this one test covers both.
    if (!out) {
        std::fprintf(stderr, "songgen: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
