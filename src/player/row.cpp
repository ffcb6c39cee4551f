// Tick 0 of a row: each channel's cell, its instrument and note, then the first-tick half of
// its effect (effects.cpp).
#include "effects.h"
#include "sequencer.h"

namespace {

struct Cell {
    uint32_t instrument;  // 0 = none
    int32_t period;       // 0 = no note
    uint8_t effect;
    uint8_t param;
};

Cell readCell(const ModulePlayer& player, int32_t pattern, int32_t row, int32_t channel) {
    const int32_t index = (pattern * rowsPerPattern + row) * player.channelCount + channel;
    const uint8_t* b = player.patternData + static_cast<std::size_t>(index) * cellBytes;
    return Cell{static_cast<uint32_t>((b[0] & 0xF0) | (b[2] >> 4)),
                static_cast<int32_t>((b[0] & 0x0F) << 8 | b[1]), static_cast<uint8_t>(b[2] & 0x0F),
                b[3]};
}

const uint8_t* sampleHeader(const ModulePlayer& player, int32_t instrument) {
    return player.sampleHeaders + instrument * sampleHeaderBytes;
}

// Switches the sample under the running play position: position and fraction stay.
void takeInstrument(ModulePlayer& player, Channel& channel, uint32_t number) {
    if (number > instrumentCount) number = 1;
    const int32_t index = static_cast<int32_t>(number) - 1;
    const Instrument& instrument = player.instruments[index];
    channel.instrument = static_cast<uint8_t>(index);
    channel.sampleData = instrument.data;
    channel.end = instrument.endWords * 2u;
    channel.loopLength = instrument.loopWords * 2u;
    // Not clamped here: a default above 64 stays in `volume`; the mix limits what sounds.
    channel.volume = sampleHeader(player, index)[headerVolumeOffset];
}

void triggerNote(Channel& channel) {
    channel.period = channel.notePeriod;
    channel.position = 0;  // the fraction keeps its value
    if (channel.vibrato.waveform <= 3) channel.vibrato.phase = 0;
    if (channel.tremolo.waveform <= 3) channel.tremolo.phase = 0;
}

// Takes the cell's note as the channel's note period and starts it as the effect says.
// Returns whether the note sounds (its finetuned period is not 0).
bool takeNote(const ModulePlayer& player, Channel& channel, const Cell& cell, NoteStart start) {
    const int32_t finetune =
        start == NoteStart::finetuned
            ? (cell.param & 15)
            : (sampleHeader(player, channel.instrument)[headerFinetuneOffset] & 15);
    channel.notePeriod = (cell.period * finetuneTable[finetune]) >> 16;
    if (start == NoteStart::trigger || start == NoteStart::finetuned) triggerNote(channel);
    return channel.notePeriod != 0;
}

}  // namespace

void processRow(ModulePlayer& player) {
    player.nextOrder = -1;
    const int32_t order = player.orderIndex.load(std::memory_order_relaxed);
    const int32_t row = player.row.load(std::memory_order_relaxed);
    const int32_t pattern = player.orderTable[order];
    FirstTick start{};
    for (int32_t c = 0; c < player.channelCount; ++c) {
        Channel& channel = player.channels[c];
        channel.tremolo.value = 0;
        channel.vibrato.value = 0;
        const Cell cell = readCell(player, pattern, row, c);
        restoreAfterArpeggio(channel);
        if (cell.instrument != 0) takeInstrument(player, channel, cell.instrument);

        const EffectRules& rules = rulesFor(cell.effect, cell.param);
        start.param = cell.param;
        start.noteSounds = cell.period != 0 && takeNote(player, channel, cell, rules.note);
        if (cell.effect != 0 || cell.param != 0) rules.start(player, channel, start);
        channel.effect = cell.effect;
        channel.param = cell.param;
    }
}
