// Small synthetic modules that start the module-player fuzzer off in the interesting corners:
// every effect and sub-effect, pattern jumps and loops, loops that reach past their samples,
// odd and large channel counts, and images cut short. They are assembled in code at run time,
// so no binary corpus is kept in the repository.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SeedModule {
    std::string name;            // file name in the generated corpus
    std::vector<uint8_t> image;  // the module bytes, exactly as the player is handed them
};

// Every seed, in a fixed order with fixed contents (the generator is deterministic).
std::vector<SeedModule> buildSeedModules();
