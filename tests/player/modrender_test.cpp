// The modrender tool, run as a program: exit statuses, --positions and --wav.
#include "player_harness.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

namespace {

// Starts modrender through a shell and holds its results against the player called in this
// process. Each test builds a module in memory, saves it to the test temp directory and passes the
// path on a command line. The positions and WAV tests then load the same module through the
// harness, so the expected rows and samples come from the player code and not from stored files.
struct ToolRun {
    int status;
    std::string output;
};

// The shell splits `arguments`, so paths in them must hold no spaces. A status of -1 means the
// pipe did not open or the command did not exit normally.
ToolRun runModrender(const std::string& arguments) {
    const std::string command = std::string(MODRENDER_PATH) + " " + arguments + " 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    ToolRun run{-1, ""};
    if (pipe == nullptr) return run;
    char buffer[4096];
    // Output is drained to its end before pclose, since a tool blocked on a full pipe would never
    // exit.
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, got);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = testing::TempDir() + name;
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // the tool opens the path.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
}

// Speed 3 on row 0, tempo 64 on row 5 and a break on row 9 make row lengths vary. The break
// parameter 0x10 reads as decimal 10, so order 1 is entered at row 10.
TestModule toolModule() {
    TestModule module;
    module.orders = {0, 1};
    addPattern(module);
    addPattern(module);
    module.samples.push_back(rampSample(64, 0, 64));
    setCell(module, 0, 0, 0, 1, 428, 0xF, 0x03);
    setCell(module, 0, 5, 1, 1, 300, 0xF, 0x40);
    setEffect(module, 0, 9, 2, 0xD, 0x10);
    return module;
}

TEST(Modrender, ExitStatuses) {
    const std::string good = writeFile("modrender_good.mod", buildModule(toolModule()));
    const std::string zeros = writeFile("modrender_zeros.mod", std::vector<uint8_t>(2000, 0));
    const struct {
        std::string arguments;
        int status;
    } cases[] = {
        {"--module " + good + " --frames 100", 0},
        {"--module " + good + " --seconds 0.5 --chunk 7", 0},
        {"--module " + zeros, 1},
        {"--module " + testing::TempDir() + "missing.mod", 2},
        {"--module " + good + " --frames 10 --seconds 1", 2},
        {"--module " + good + " --chunk 0", 2},
        {"--module " + good + " --frames -3", 2},
        {"--module", 2},
        {"--bogus", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(runModrender(c.arguments).status, c.status) << c.arguments;
}

TEST(Modrender, PrintsRowStartsAsThePlayerRunsThem) {
    const TestModule module = toolModule();
    const std::string path = writeFile("modrender_positions.mod", buildModule(module));
    // Must equal the --frames value below. The harness renders 432 frames a call and the tool
    // 1000, so a match also shows that block size does not move row starts.
    const int64_t frames = 200000;
    const ToolRun run =
        runModrender("--module " + path + " --frames 200000 --chunk 1000 --positions");
    ASSERT_EQ(run.status, 0);

    LoadedModule loaded = loadModule(module);
    ASSERT_NE(loaded.player, nullptr);
    std::string expected;
    for (const RowStart& r : collectRowStarts(*loaded.player, frames))
        expected += std::to_string(r.frame) + " " + std::to_string(r.order) + " " +
                    std::to_string(r.row) + "\n";
    // Keeps two empty outputs from passing as equal.
    EXPECT_GT(expected.size(), 100u);
    EXPECT_EQ(run.output, expected);
}

TEST(Modrender, WritesTheRenderedFramesAsWav) {
    const TestModule module = toolModule();
    const std::string path = writeFile("modrender_wav.mod", buildModule(module));
    const std::string wavPath = testing::TempDir() + "modrender_out.wav";
    ASSERT_EQ(
        runModrender("--module " + path + " --frames 30000 --chunk 333 --wav " + wavPath).status,
        0);
    std::ifstream file(wavPath, std::ios::binary);
    const std::vector<uint8_t> wav((std::istreambuf_iterator<char>(file)),
                                   std::istreambuf_iterator<char>());
    // Stops here on a wrong size, because the readers below index without bounds checks.
    ASSERT_EQ(wav.size(), 44u + 30000 * 4);
    auto le32 = [&](std::size_t at) {
        return wav[at] | wav[at + 1] << 8 | wav[at + 2] << 16 | uint32_t(wav[at + 3]) << 24;
    };
    auto le16 = [&](std::size_t at) { return static_cast<uint32_t>(wav[at] | wav[at + 1] << 8); };
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    // Counts what follows the first 8 bytes: 120044 - 8 = 120036.
    EXPECT_EQ(le32(4), 36u + 120000);
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le16(20), 1u);  // PCM
    EXPECT_EQ(le16(22), 2u);  // stereo
    EXPECT_EQ(le32(24), 44100u);
    EXPECT_EQ(le32(28), 176400u);
    EXPECT_EQ(le16(32), 4u);
    EXPECT_EQ(le16(34), 16u);
    EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
    EXPECT_EQ(le32(40), 120000u);

    LoadedModule loaded = loadModule(module);
    ASSERT_NE(loaded.player, nullptr);
    // Rendered in one call, against the tool's 90 chunks of 333 frames and a last one of 30.
    std::vector<int16_t> expected(2 * 30000);
    mixFrames(*loaded.player, expected.data(), 30000);
    std::vector<int16_t> actual(2 * 30000);
    for (std::size_t i = 0; i < actual.size(); ++i)
        actual[i] = static_cast<int16_t>(le16(44 + 2 * i));
    EXPECT_TRUE(actual == expected);
}

}  // namespace
