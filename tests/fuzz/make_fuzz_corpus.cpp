// Writes the seed modules into a directory for the fuzzer, followed by copies of any module
// files named after it (the shipped song, for one).
//   make_fuzz_corpus OUT_DIR [MODULE...]
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "seed_modules.h"

namespace {

// Truncates an existing file, so a rerun leaves no tail of a longer earlier seed behind.
bool writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // A failed open is reported here too, since writing to a failed stream does nothing and leaves
    // its fail state set.
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_fuzz_corpus OUT_DIR [MODULE...]\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code error;
    // The return value is also false when the directory already exists, so only the error code
    // tells failure.
    std::filesystem::create_directories(dir, error);
    if (error) {
        std::fprintf(stderr, "make_fuzz_corpus: cannot create %s\n", argv[1]);
        return 1;
    }
    int written = 0;
    for (const SeedModule& seed : buildSeedModules()) {
        if (!writeFile(dir / seed.name, seed.image)) {
            std::fprintf(stderr, "make_fuzz_corpus: cannot write %s\n", seed.name.c_str());
            return 1;
        }
        ++written;
    }
    for (int i = 2; i < argc; ++i) {
        const std::filesystem::path source = argv[i];
        // Only the file name is kept, so a/x.mod and b/x.mod both land on dir/x.mod and the later
        // one stays. Without overwrite_existing, a second run into the same directory would stop
        // here.
        if (!std::filesystem::copy_file(source, dir / source.filename(),
                                        std::filesystem::copy_options::overwrite_existing, error)) {
            std::fprintf(stderr, "make_fuzz_corpus: cannot copy %s\n", argv[i]);
            return 1;
        }
        // Counts copies made, so an overwritten name counts twice.
        ++written;
    }
    std::printf("%d seed modules in %s\n", written, argv[1]);
    return 0;
}
