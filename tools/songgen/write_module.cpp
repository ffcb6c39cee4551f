/*
 * Lays out the module in one byte vector: a fixed header, then the pattern cells, then the sample
 * data. The header and pattern area is allocated first, filled with zeros and written by offset,
 * and the samples are appended behind it. The sample headers carry lengths but no positions, so a
 * reader finds each sample by adding up the lengths before it, and the data order has to match the
 * slots.
 */
#include "write_module.h"

#include "synth.h"

namespace {

// 20 + 31 * 30 + 1 + 1 + 128 + 4 = 1084.
constexpr size_t headerBytes =
    1084;  // title, 31 sample headers, song length, restart, orders, signature

// Words are stored high byte first: 856 is 0x0358 and becomes 03 58.
void putWord(std::vector<uint8_t>* image, size_t at, int value) {
    (*image)[at] = static_cast<uint8_t>((value >> 8) & 0xFF);
    (*image)[at + 1] = static_cast<uint8_t>(value & 0xFF);
}

// Longer text is cut at room; shorter text is padded by the zeros already in the image.
void putText(std::vector<uint8_t>* image, size_t at, const std::string& text, size_t room) {
    for (size_t i = 0; i < text.size() && i < room; ++i)
        (*image)[at + i] = static_cast<uint8_t>(text[i]);
}

}  // namespace

bool writeModule(const SongSource& song, const std::vector<SampleRecipe>& recipes,
                 std::vector<uint8_t>* image, std::string* error) {
    if (song.orders.empty() || song.orders.size() > 128) {
        *error = "the song needs 1 to 128 orders";
        return false;
    }
    // A cell takes 4 bytes and a pattern 1024, so two patterns give 1084 + 2048 = 3132 bytes
    // before the samples.
    image->assign(headerBytes + song.patterns.size() * patternRows * songChannels * 4, 0);
    putText(image, 0, song.title, 20);

    for (int slot = 1; slot <= sampleSlots; ++slot) {
        size_t at = 20 + static_cast<size_t>(slot - 1) * 30;
        // Written before the recipes are searched, so a looped sample overwrites it and other
        // slots keep it.
        putWord(image, at + 28,
                1);  // an empty or one-shot sample is stored with loop length 1 word
        for (const SampleRecipe& r : recipes) {
            if (r.slot != slot) continue;
            putText(image, at, r.name, 22);
            // Lengths and loop points are counted in 2-byte words, so 8000 bytes are stored as
            // 4000. An even length keeps this count in step with the data appended below.
            putWord(image, at + 22, r.lengthBytes / 2);
            (*image)[at + 25] = static_cast<uint8_t>(r.volume);
            if (r.loopBytes > 0) {
                putWord(image, at + 26, r.loopStartBytes / 2);
                putWord(image, at + 28, r.loopBytes / 2);
            }
        }
    }

    (*image)[950] = static_cast<uint8_t>(song.orders.size());
    (*image)[951] = static_cast<uint8_t>(song.restart);
    for (size_t i = 0; i < song.orders.size(); ++i)
        (*image)[952 + i] = static_cast<uint8_t>(song.orders[i]);
    putText(image, 1080, "M.K.", 4);

    size_t at = headerBytes;
    for (const SongPattern& pattern : song.patterns) {
        for (int row = 0; row < patternRows; ++row) {
            for (int c = 0; c < songChannels; ++c) {
                // The instrument number is split over two bytes. Instrument 17 (0x11), period 428
                // (0x1AC), effect 12 and parameter 64 pack as 11 AC 1C 40.
                const SongCell& cell = pattern.cells[row][c];
                (*image)[at] =
                    static_cast<uint8_t>((cell.instrument & 0xF0) | ((cell.period >> 8) & 0x0F));
                (*image)[at + 1] = static_cast<uint8_t>(cell.period & 0xFF);
                (*image)[at + 2] =
                    static_cast<uint8_t>(((cell.instrument & 0x0F) << 4) | (cell.effect & 0x0F));
                (*image)[at + 3] = cell.param;
                at += 4;
            }
        }
    }

    // Sample data follows the patterns in slot order (the recipes are in ascending slot order).
    for (const SampleRecipe& r : recipes) {
        std::vector<int8_t> bytes = synthesiseSample(r);
        for (int8_t b : bytes) image->push_back(static_cast<uint8_t>(b));
    }
    return true;
}
