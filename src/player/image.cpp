// Reading the module image: the signature, the order table and the instrument table.
// The image is read in place; the player keeps pointers into it for the whole run.
#include "module_player.h"
#include "player_tables.h"

#include <new>

std::atomic<ModulePlayer*> activePlayer{nullptr};

namespace {

constexpr uint32_t startSampleRate = 44100;
constexpr uint32_t startPitchConstant = 0x500000;
constexpr int32_t startSamplesPerTick = 882;
constexpr int32_t startSpeed = 6;

uint32_t readBigEndian16(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) << 8 | bytes[1];
}

uint32_t smaller(uint32_t a, uint32_t b) { return a < b ? a : b; }

// Sample data follows the patterns.
std::size_t sampleDataOffset(int32_t patternCount, int32_t channelCount) {
    return static_cast<std::size_t>(patternDataOffset) +
           static_cast<std::size_t>(patternCount) * channelCount * rowsPerPattern * cellBytes;
}

// Derives one instrument from its header. `cursor` is the sample's first byte, `available` the
// number of image bytes from there on. A sample whose data or loop reaches past the end of the
// image is played with its end cut to the image (reads never leave it), and a loop longer than
// the play end is cut to the play end, so the mixer's loop wrap always lands inside the sample.
// A complete module, like the shipped one, is not affected by either limit.
Instrument deriveInstrument(const uint8_t* header, const int8_t* cursor, std::size_t available) {
    const uint32_t length = readBigEndian16(header + headerLengthOffset);
    const uint32_t loopStart = readBigEndian16(header + headerLoopStartOffset);
    const uint32_t loopLength = readBigEndian16(header + headerLoopLengthOffset);
    const uint32_t loopEnd = (loopStart + loopLength) & 0xFFFF;

    uint32_t endWords;
    uint32_t loopWords;
    if (loopEnd <= 1) {  // no loop (loop start 0, loop length 0 or 1)
        endWords = length;
        loopWords = 0;
    } else if (length >= loopEnd) {  // a looped sample is cut at its loop end
        endWords = loopEnd;
        loopWords = loopLength;
    } else {  // the loop reaches past the sample: start it at half the stored loop start
        const uint32_t half = loopStart / 2;
        endWords = (loopEnd - half) & 0xFFFF;
        loopWords = (loopEnd - 2 * half) & 0xFFFF;
    }
    endWords = smaller(endWords, static_cast<uint32_t>(smaller(available / 2, 0xFFFF)));
    loopWords = smaller(loopWords, endWords);
    return Instrument{cursor, static_cast<uint16_t>(endWords), static_cast<uint16_t>(loopWords)};
}

}  // namespace

int32_t identifyChannelCount(const uint8_t signature[4]) {
    const uint8_t s0 = signature[0], s1 = signature[1], s2 = signature[2], s3 = signature[3];
    if ((s0 == 'M' && s1 == '.' && s2 == 'K' && s3 == '.') ||
        (s0 == 'M' && s1 == '!' && s2 == 'K' && s3 == '!'))
        return 4;
    if (s0 == 'F' && s1 == 'L' && s2 == 'T') return static_cast<int32_t>(s3) - '0';
    if (s1 == 'C' && s2 == 'H' && s3 == 'N') return static_cast<int32_t>(s0) - '0';
    if (s2 == 'C' && s3 == 'H') return (s0 & 15) * 10 + (s1 & 15);
    return 0;
}

// Refuses (returns false) an image too short for its header or its pattern data, besides an
// unsupported channel count. Sample data cut short by the image's end is played up to that end.
// A song length above the 128 order-table entries plays those 128 entries.
bool fillModulePlayer(ModulePlayer& filled, const uint8_t* image, std::size_t imageSize) {
    if (image == nullptr || imageSize < static_cast<std::size_t>(patternDataOffset)) return false;
    const int32_t channelCount = identifyChannelCount(image + signatureOffset);
    if (channelCount < 1 || channelCount > 31) return false;

    int32_t highestPattern = 0;
    for (int32_t i = 0; i < orderTableEntries; ++i)
        if (image[orderTableOffset + i] > highestPattern)
            highestPattern = image[orderTableOffset + i];
    const int32_t patternCount = highestPattern + 1;
    if (sampleDataOffset(patternCount, channelCount) > imageSize) return false;

    ModulePlayer& player = *new (&filled) ModulePlayer{};  // every field zero, pointers null
    player.channelCount = channelCount;
    player.sampleRate = startSampleRate;
    player.pitchConstant = startPitchConstant;
    const int32_t songLength = image[songLengthOffset];
    player.songLength = songLength < orderTableEntries ? songLength : orderTableEntries;
    player.orderTable = image + orderTableOffset;
    player.patternCount = patternCount;
    player.patternData = image + patternDataOffset;
    player.sampleHeaders = image + sampleHeadersOffset;

    // Samples 1 to 31 back to back, each by its header length.
    std::size_t cursor = sampleDataOffset(player.patternCount, player.channelCount);
    const int8_t* imageBytes = reinterpret_cast<const int8_t*>(image);
    for (int32_t i = 0; i < instrumentCount; ++i) {
        const uint8_t* header = player.sampleHeaders + i * sampleHeaderBytes;
        const std::size_t start = cursor < imageSize ? cursor : imageSize;
        player.instruments[i] = deriveInstrument(header, imageBytes + start, imageSize - start);
        cursor += 2 * static_cast<std::size_t>(readBigEndian16(header + headerLengthOffset));
    }

    player.samplesPerTick = startSamplesPerTick;
    player.speed = startSpeed;
    player.rowTicks = startSpeed;
    return true;
}

bool initModulePlayer(ModulePlayer& player, const uint8_t* image, std::size_t imageSize) {
    activePlayer.store(nullptr, std::memory_order_release);
    if (!fillModulePlayer(player, image, imageSize)) return false;
    activePlayer.store(&player,
                       std::memory_order_release);  // the last store: the record is whole
    return true;
}
