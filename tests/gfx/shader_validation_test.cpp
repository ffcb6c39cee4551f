// Every embedded stage through the Khronos reference compiler (glslangValidator, from
// glslang-tools) exactly as createProgram hands it to the driver: the version line in front of
// the stored source. Mesa accepts what a stricter GPU compiler may refuse; the reference
// compiler holds the text to the letter of GLSL ES 3.00, each stage alone and each program's
// two stages linked.
//
// The language lets a texture coordinate be lowp, so the reference compiler cannot see the
// one precision fault that matters here: lowp promises a relative precision of only 2^-8,
// which cannot address each texel of a texture a few hundred texels wide, and a driver that
// implements lowp to the letter samples neighbouring texels. The coordinate of every lookup is
// checked in the compiler's syntax tree, which gives each value its precision.
#include "gfx/shader_program.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "shader_sources.h"

namespace {

namespace fs = std::filesystem;

// The pairs createProgram is called with, named after their files in assets/shaders.
struct ProgramStages {
    const char* name;
    const char* vertexSource;
    const char* fragmentSource;
};

const ProgramStages programs[] = {
    {"texturedQuad", texturedQuadVertexSource, texturedQuadFragmentSource},
    {"textBatch", textBatchVertexSource, textBatchFragmentSource},
    {"floor", floorVertexSource, floorFragmentSource},
    {"background", backgroundVertexSource, backgroundFragmentSource},
};

// Test names and failure messages show the program's name.
void PrintTo(const ProgramStages& program, std::ostream* out) { *out << program.name; }

struct ToolRun {
    int status = -1;     // the exit status, -1 when it did not exit normally
    std::string output;  // standard output and error together
};

ToolRun runValidator(const std::string& arguments) {
    ToolRun run;
    const std::string command = "glslangValidator " + arguments + " 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, count);
    const int wait = pclose(pipe);
    if (WIFEXITED(wait)) run.status = WEXITSTATUS(wait);
    if (run.status == 127)
        run.output += "(glslangValidator is in glslang-tools: scripts/install-deps test)\n";
    return run;
}

// A fresh folder for one test's stage files, removed afterwards; the stage's extension tells the
// compiler its kind.
struct ScratchFolder {
    fs::path path;
    ScratchFolder() {
        std::string pattern = ::testing::TempDir() + "shader_validation.XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
};

// Writes the stage as createProgram compiles it.
std::string writeStage(const fs::path& folder, const std::string& fileName, const char* source) {
    const fs::path path = folder / fileName;
    std::ofstream(path) << shaderVersionLine << source;
    return path.string();
}

// Lookups whose coordinate is computed from a lowp value, from the syntax tree that
// `glslangValidator -i` prints: a location ("0:12", counting the version line), two spaces per
// level, then the node with its type and precision in parentheses. A lookup's children are the
// sampler, the coordinate, then any further arguments; the coordinate's whole subtree is looked
// at, so a lowp value anywhere in its arithmetic counts. One line per lookup, naming the first
// lowp node. textureSize is a query, not a lookup.
std::vector<std::string> findLowpCoordinates(const std::string& tree) {
    struct Node {
        std::size_t depth;
        std::string location;
        std::string text;
    };
    static const std::regex nodeLine(R"(^(\d+:[\d?]+)( +)(.*)$)");
    std::vector<Node> nodes;
    std::istringstream lines(tree);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch match;
        if (std::regex_match(line, match, nodeLine)) {
            nodes.push_back(
                {static_cast<std::size_t>(match.length(2)), match.str(1), match.str(3)});
        }
    }
    static const std::regex lookup(R"(^texture(?!Size)\w* \()");
    static const std::regex lowp(R"(\(.*\blowp\b)");
    std::vector<std::string> found;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (!std::regex_search(nodes[i].text, lookup)) continue;
        const std::size_t childDepth = nodes[i].depth + 2;
        int child = -1;
        for (std::size_t j = i + 1; j < nodes.size() && nodes[j].depth > nodes[i].depth; ++j) {
            if (nodes[j].depth == childDepth) ++child;
            if (child < 1) continue;
            if (child > 1) break;
            if (std::regex_search(nodes[j].text, lowp)) {
                found.push_back(nodes[i].location + " " + nodes[i].text + " <- " + nodes[j].text);
                break;
            }
        }
    }
    return found;
}

// The syntax tree of one stage as createProgram compiles it, after checking that it compiles.
std::string compileToTree(const fs::path& folder, const std::string& fileName, const char* source) {
    const ToolRun run = runValidator("-i " + writeStage(folder, fileName, source));
    EXPECT_EQ(run.status, 0) << fileName << ":\n" << run.output;
    return run.output;
}

class EmbeddedProgram : public ::testing::TestWithParam<ProgramStages> {};

TEST_P(EmbeddedProgram, StagesCompileAsGlslEs300AndLink) {
    const ProgramStages& program = GetParam();
    const ScratchFolder scratch;
    const fs::path& folder = scratch.path;
    ASSERT_FALSE(folder.empty()) << "no scratch folder";
    const std::string vertex =
        writeStage(folder, std::string(program.name) + ".vert", program.vertexSource);
    const std::string fragment =
        writeStage(folder, std::string(program.name) + ".frag", program.fragmentSource);
    for (const std::string& stage : {vertex, fragment}) {
        const ToolRun run = runValidator(stage);
        EXPECT_EQ(run.status, 0) << run.output;
    }
    const ToolRun linked = runValidator("-l " + vertex + " " + fragment);
    EXPECT_EQ(linked.status, 0) << linked.output;
}

TEST_P(EmbeddedProgram, NoTextureCoordinateIsLowp) {
    const ProgramStages& program = GetParam();
    const ScratchFolder scratch;
    const fs::path& folder = scratch.path;
    ASSERT_FALSE(folder.empty()) << "no scratch folder";
    const std::pair<std::string, const char*> stages[] = {
        {std::string(program.name) + ".vert", program.vertexSource},
        {std::string(program.name) + ".frag", program.fragmentSource},
    };
    for (const auto& [fileName, source] : stages) {
        const std::vector<std::string> lowp =
            findLowpCoordinates(compileToTree(folder, fileName, source));
        EXPECT_TRUE(lowp.empty()) << fileName << " reads a texture at a lowp coordinate:\n"
                                  << ::testing::PrintToString(lowp);
    }
}

INSTANTIATE_TEST_SUITE_P(Shaders, EmbeddedProgram, ::testing::ValuesIn(programs),
                         [](const ::testing::TestParamInfo<ProgramStages>& info) {
                             return info.param.name;
                         });

// A stage file that is in no program above would go unchecked.
TEST(ShaderFiles, EveryStageFileBelongsToAValidatedProgram) {
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(SHADER_SOURCE_DIR)) {
        const std::string extension = entry.path().extension().string();
        if (extension == ".vert" || extension == ".frag")
            files.insert(entry.path().filename().string());
    }
    std::set<std::string> validated;
    for (const ProgramStages& program : programs) {
        validated.insert(std::string(program.name) + ".vert");
        validated.insert(std::string(program.name) + ".frag");
    }
    EXPECT_EQ(files, validated);
}

// The rule against small stages whose answer is known, so that a change in how the compiler
// prints its tree cannot leave the rule finding nothing.
TEST(LowpCoordinateRule, FindsEveryLowpValueThatAddressesATexture) {
    struct Case {
        const char* what;
        const char* fragmentSource;
        std::size_t lowpLookups;
    };
    const Case cases[] = {
        {"coordinate varying under a lowp default",
         "precision lowp float;\nin vec2 t;\nuniform sampler2D s;\nout vec4 c;\n"
         "void main() { c = texture(s, t); }\n",
         1},
        {"lowp varying in the arithmetic of a highp stage, and texelFetch",
         "precision highp float;\nin lowp vec2 t;\nuniform sampler2D s;\nout vec4 c;\n"
         "void main() { c = textureLod(s, t * 2.0 + 0.25, 0.0) + texelFetch(s, ivec2(t), 0); }\n",
         2},
        {"mediump coordinate and a constant one under a lowp default; a size query",
         "precision lowp float;\nin mediump vec2 t;\nuniform sampler2D s;\nout vec4 c;\n"
         "void main() { c = texture(s, t) + texture(s, vec2(0.5)) + float(textureSize(s, 0).x); "
         "}\n",
         0},
    };
    const ScratchFolder scratch;
    const fs::path& folder = scratch.path;
    ASSERT_FALSE(folder.empty()) << "no scratch folder";
    for (const Case& c : cases) {
        const std::vector<std::string> lowp =
            findLowpCoordinates(compileToTree(folder, "case.frag", c.fragmentSource));
        EXPECT_EQ(lowp.size(), c.lowpLookups) << c.what << ":\n" << ::testing::PrintToString(lowp);
    }
}

}  // namespace
