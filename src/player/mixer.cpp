// The sample mixer: interleaves sequencer ticks with the output frames and adds every channel's
// sample into the stereo output.
//
// The frames between two ticks are mixed channel by channel into a block of accumulators, so
// the per-frame work for a channel is one load, one multiply and one add: the left and right
// contributions travel packed in one 64-bit value (left + right x 2^32), and the number of
// frames before a sample reaches its end is worked out once per run instead of tested per
// frame. The result equals mixing frame by frame: the same products, summed in 32-bit range.
#include "module_player.h"
#include "sequencer.h"

#include <bit>
#include <cstring>

namespace {

constexpr int32_t blockFrames = 256;

// The accumulators are read back as pairs of 32-bit halves, low half first.
static_assert(std::endian::native == std::endian::little,
              "the mixer assumes a little-endian machine");

struct PanWeights {
    int32_t nearWeight;  // on the channel's own side
    int32_t farWeight;   // on the other side, one third of nearWeight
};

// The weights are divided by the number of channels on the busier side: half the channels
// when the count is even. With an odd count the busier side has one more channel than half,
// and dividing by that count keeps both sums (and the 16-bit output) in range. One channel
// alone is silent.
PanWeights derivePanWeights(int32_t channelCount) {
    if (channelCount < 2) return PanWeights{0, 0};
    const int32_t busierSide = (channelCount + 1) / 2;
    return PanWeights{0x20000 / busierSide, 0xAAAA / busierSide};
}

// Mixes `frameCount` frames of one channel into `mix`, moving its play position.
void mixChannel(Channel& channel, int64_t packedWeight, int64_t* mix, int32_t frameCount) {
    const int8_t* data = channel.sampleData;
    const uint32_t end = channel.end;
    const uint32_t loopLength = channel.loopLength;
    const uint64_t step = channel.step;
    uint64_t position =
        static_cast<uint64_t>(channel.position) << 16 | static_cast<uint32_t>(channel.fraction);
    int32_t frame = 0;
    while (frame < frameCount) {
        uint64_t whole = position >> 16;
        if (whole >= end) {
            if (loopLength == 0) break;  // a finished one-shot sample: nothing moves
            // Back into the loop by whole loop lengths (the loop never exceeds the end).
            const uint64_t loopStart = end - loopLength;
            whole = loopStart + (whole - loopStart) % loopLength;
            position = whole << 16 | (position & 0xFFFF);
        }
        // Frames whose position stays before the end.
        int64_t run = frameCount - frame;
        if (step != 0) {
            const uint64_t toEnd = (static_cast<uint64_t>(end) << 16) - position;
            const uint64_t untilEnd = (toEnd + step - 1) / step;
            if (untilEnd < static_cast<uint64_t>(run)) run = static_cast<int64_t>(untilEnd);
        }
        int64_t* out = mix + frame;
        if (packedWeight == 0) {
            position += step * static_cast<uint64_t>(run);
        } else {
            // The 16.16 position split into a byte index and a fraction held in the top 16 bits
            // of a 32-bit word, so that the fraction's carry moves the index (add with carry).
            std::size_t index = static_cast<std::size_t>(position >> 16);
            uint32_t fraction = static_cast<uint32_t>(position & 0xFFFF) << 16;
            const uint32_t stepFraction = static_cast<uint32_t>(step & 0xFFFF) << 16;
            const std::size_t stepWhole = static_cast<std::size_t>(step >> 16);
#pragma GCC unroll 8
            for (int64_t i = 0; i < run; ++i) {
                out[i] += data[index] * packedWeight;
                const bool carry = __builtin_add_overflow(fraction, stepFraction, &fraction);
                index += stepWhole + carry;
            }
            position = static_cast<uint64_t>(index) << 16 | fraction >> 16;
        }
        frame += static_cast<int32_t>(run);
    }
    channel.position = static_cast<uint32_t>(position >> 16);
    channel.fraction = static_cast<int32_t>(position & 0xFFFF);
}

// Four 32-bit lanes: the low and high halves of two accumulators, and eight 16-bit samples
// (GCC vector extensions, which become SSE2 on x86-64 and NEON on AArch64).
typedef int32_t Lanes __attribute__((vector_size(16)));
typedef uint32_t UnsignedLanes __attribute__((vector_size(16)));
typedef int16_t Samples __attribute__((vector_size(16)));

// Left and right sums of two accumulators, each divided by 65536 rounding towards zero.
Lanes divideSums(const int64_t* mix) {
    Lanes sums;
    std::memcpy(&sums, mix, sizeof sums);  // left 0, right 0, left 1, right 1
    const Lanes swapped = __builtin_shufflevector(sums, sums, 1, 0, 3, 2);
    const Lanes borrow = (Lanes)((UnsignedLanes)swapped >> 31) & Lanes{0, 1, 0, 1};
    const Lanes exact = sums + borrow;
    return (exact + ((exact >> 31) & 0xFFFF)) >> 16;
}

// Both sums of an accumulator fit 32 bits: its low half is the left sum, and its high half is
// the right sum less the borrow that a negative left sum took from it. Each sum is divided by
// 65536 rounding towards zero and stored as a 16-bit sample; four frames per step.
void convertSums(const int64_t* mix, int16_t* out, int32_t frameCount) {
    int32_t i = 0;
    for (; i + 4 <= frameCount; i += 4) {
        const Samples first = (Samples)divideSums(mix + i);
        const Samples second = (Samples)divideSums(mix + i + 2);
        // The low 16 bits of each lane (little-endian: the even halves), which hold the
        // whole quotient since it lies in the 16-bit range.
        const Samples samples = __builtin_shufflevector(first, second, 0, 2, 4, 6, 8, 10, 12, 14);
        std::memcpy(out + 2 * i, &samples, sizeof samples);
    }
    for (; i < frameCount; ++i) {
        const uint64_t sums = static_cast<uint64_t>(mix[i]);
        const int32_t left = static_cast<int32_t>(static_cast<uint32_t>(sums));
        const int32_t right = static_cast<int32_t>(static_cast<uint32_t>(sums >> 32) +
                                                   (static_cast<uint32_t>(sums) >> 31));
        out[2 * i] = static_cast<int16_t>(left / 65536);
        out[2 * i + 1] = static_cast<int16_t>(right / 65536);
    }
}

// Frames of one tick (or part of one) into out.
void mixBlock(ModulePlayer& player, PanWeights weights, int16_t* out, int32_t frameCount) {
    int64_t mix[blockFrames];
    std::memset(mix, 0, sizeof(int64_t) * frameCount);
    for (int32_t j = 0; j < player.channelCount; ++j) {
        Channel& channel = player.channels[j];
        if (channel.sampleData == nullptr) continue;
        const bool leansLeft = (j & 3) == 0 || (j & 3) == 3;
        const int64_t left =
            channel.mixVolume * (leansLeft ? weights.nearWeight : weights.farWeight);
        const int64_t right =
            channel.mixVolume * (leansLeft ? weights.farWeight : weights.nearWeight);
        mixChannel(channel, left + right * (int64_t{1} << 32), mix, frameCount);
    }
    convertSums(mix, out, frameCount);
}

}  // namespace

void mixFrames(ModulePlayer& player, int16_t* out, int32_t frameCount) {
    const PanWeights weights = derivePanWeights(player.channelCount);
    int32_t done = 0;
    while (done < frameCount) {
        // samplesToTick counts the frames left in the current tick; at 0 the next frame runs
        // a tick, and the tick's frames are counted from samplesPerTick as it stands after it.
        if (player.samplesToTick == 0) {
            sequencerTick(player);
            player.samplesToTick = player.samplesPerTick;
        }
        int32_t span = frameCount - done;
        if (span > player.samplesToTick) span = player.samplesToTick;
        if (span > blockFrames) span = blockFrames;
        mixBlock(player, weights, out + 2 * done, span);
        player.samplesToTick -= span;
        done += span;
    }
}
