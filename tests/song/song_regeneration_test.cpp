// The committed module is exactly what the generator makes from the readable sources.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "song_file.h"

TEST(SongRegeneration, GeneratorReproducesTheCommittedModule) {
    // The process id keeps test runs going on at once from writing to the same file.
    const std::filesystem::path out = std::filesystem::temp_directory_path() /
                                      ("song-regenerated-" + std::to_string(::getpid()) + ".mod");
    // A cross build runs the generator through its emulator (empty in a native build).
    const std::string emulator = SONGGEN_EMULATOR;
    // The quotes keep paths with spaces whole in the shell, and the trailing space parts the
    // emulator from the generator.
    const std::string runner = emulator.empty() ? "" : "\"" + emulator + "\" ";
    const std::string command = runner + "\"" + SONGGEN_PATH + "\" \"" + SONG_DIR +
                                "/song.txt\" \"" + SONG_DIR + "/samples.txt\" \"" + out.string() +
                                "\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::vector<uint8_t> regenerated = readFileBytes(out.string());
    // The bytes are already in memory, so the file goes before the checks that may end the test.
    std::filesystem::remove(out);
    const std::vector<uint8_t> committed = readShippedSong();
    // The loop below indexes both vectors up to the committed size, so unequal sizes must stop
    // here.
    ASSERT_EQ(regenerated.size(), committed.size());
    size_t firstDifference = 0;
    while (firstDifference < committed.size() &&
           regenerated[firstDifference] == committed[firstDifference])
        firstDifference += 1;
    EXPECT_EQ(firstDifference, committed.size())
        << "the committed module differs from the generator's output at byte " << firstDifference
        << "; rebuild it with the song_mod target";
}
