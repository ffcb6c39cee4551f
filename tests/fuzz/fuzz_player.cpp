// libFuzzer entry point for the module player: any bytes, with their size, go to
// initModulePlayer, and an accepted module is then played for a few seconds through
// mixFrames. Built with AddressSanitizer and UndefinedBehaviorSanitizer, so any read outside
// the image, any overflow of the output and any undefined arithmetic stops the run.
//
// Beyond the sanitizers the entry point checks what must hold for every module:
//  - a refused module leaves activePlayer null, an accepted one publishes 1 to 31 channels;
//  - the song position stays valid (order index inside the song, row at most 65);
//  - every channel's mixVolume stays within 0 to 64, its period within 0 to maxPeriod, and a
//    channel whose step is 0 is mixed at volume 0;
//  - rendering in one call and in calls of assorted sizes gives the same samples, and a call
//    for 0 or fewer frames writes nothing.
// A broken rule prints what broke and aborts, which libFuzzer records as a crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "player/module_player.h"

namespace {

constexpr int32_t sampleRate = 44100;
constexpr int32_t renderedFrames = 2 * sampleRate;  // two seconds per pass, two passes
constexpr std::size_t outputValues = 2 * static_cast<std::size_t>(renderedFrames);
constexpr int32_t largestRow = 65;  // a break to 0x5F names row 65

// Call sizes for the split pass: single frames, tick-sized and odd sizes, and the sizes that
// must write nothing.
constexpr int32_t splitSizes[] = {1, 7, 441, 0, 882, 1000, 3, 4096, -5, 2, 3528, 63};

[[noreturn]] void failCheck(const char* what) {
    std::fprintf(stderr, "fuzz_player: %s\n", what);
    std::abort();
}

void checkPlayerState(const ModulePlayer& player) {
    const int32_t order = player.orderIndex.load(std::memory_order_relaxed);
    const int32_t row = player.row.load(std::memory_order_relaxed);
    const int32_t lastOrder = player.songLength > 0 ? player.songLength - 1 : 0;
    if (order < 0 || order > lastOrder) failCheck("orderIndex left the song");
    if (row < 0 || row > largestRow) failCheck("row out of range");
    for (int32_t c = 0; c < player.channelCount; ++c) {
        const Channel& channel = player.channels[c];
        if (channel.mixVolume < 0 || channel.mixVolume > 64) failCheck("mixVolume outside 0..64");
        if (channel.period < 0 || channel.period > maxPeriod)
            failCheck("period outside 0..maxPeriod");
        if (channel.step == 0 && channel.mixVolume != 0)
            failCheck("a channel with step 0 is mixed");
    }
}

// Initialises the player over the image and reports whether it was accepted, checking that
// acceptance and publication agree.
ModulePlayer fuzzedPlayer;

bool startPlayer(const uint8_t* image, std::size_t size) {
    const bool accepted = initModulePlayer(fuzzedPlayer, image, size);
    ModulePlayer* player = activePlayer.load(std::memory_order_acquire);
    if (!accepted) {
        if (player != nullptr) failCheck("refused module left activePlayer set");
        return false;
    }
    if (player == nullptr) failCheck("accepted module not published");
    if (player->channelCount < 1 || player->channelCount > 31)
        failCheck("channel count outside 1..31");
    checkPlayerState(*player);
    return true;
}

// The two passes' output. Static, so that no input pays for fresh pages of a large heap
// block; the global redzones still catch a write past either end.
int16_t wholeOutput[outputValues];
int16_t piecesOutput[outputValues];

void renderInOneCall(int16_t* out) {
    mixFrames(fuzzedPlayer, out, renderedFrames);
    checkPlayerState(fuzzedPlayer);
}

void renderInPieces(int16_t* out) {
    ModulePlayer& player = fuzzedPlayer;
    int32_t done = 0;
    for (int i = 0; done < renderedFrames; ++i) {
        const int32_t wanted = splitSizes[i % (sizeof splitSizes / sizeof splitSizes[0])];
        if (wanted <= 0) {
            int16_t guard[2] = {0x5A5A, 0x5A5A};
            mixFrames(player, guard, wanted);
            if (guard[0] != 0x5A5A || guard[1] != 0x5A5A) failCheck("mixFrames wrote for n <= 0");
            continue;
        }
        const int32_t frames = wanted < renderedFrames - done ? wanted : renderedFrames - done;
        mixFrames(player, out + 2 * done, frames);
        done += frames;
        checkPlayerState(player);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // An exactly sized heap copy whoever the caller is: a caller's buffer (a vector with spare
    // capacity in the replay tool, say) may have valid bytes after the last one, and ASan flags
    // a read past the end only when its redzone follows the last byte directly.
    std::unique_ptr<uint8_t[]> image(new uint8_t[size]);
    if (size > 0) std::memcpy(image.get(), data, size);

    if (!startPlayer(image.get(), size)) return 0;
    std::memset(wholeOutput, 0, sizeof wholeOutput);
    renderInOneCall(wholeOutput);

    if (!startPlayer(image.get(), size)) failCheck("module refused on the second initialisation");
    std::memset(piecesOutput, 0, sizeof piecesOutput);
    renderInPieces(piecesOutput);
    if (std::memcmp(wholeOutput, piecesOutput, sizeof wholeOutput) != 0)
        failCheck("split rendering differs from one call");
    return 0;
}
