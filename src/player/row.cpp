// Tick 0 of a row: notes, instruments and the effects that act once per row.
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
                static_cast<int32_t>((b[0] & 0x0F) << 8 | b[1]),
                static_cast<uint8_t>(b[2] & 0x0F), b[3]};
}

const uint8_t* sampleHeader(const ModulePlayer& player, int32_t instrument) {
    return player.sampleHeaders + instrument * sampleHeaderBytes;
}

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

void takeOscillatorParam(Oscillator& oscillator, uint8_t param) {
    if (param > 15) oscillator.speed = param >> 4;
    if (param & 15) oscillator.depth = param & 15;
}

// All channels share one pattern loop. Were every E6x of a row counted, a second one would
// undo the first (E61 twice: the first arms the loop and jumps, the second clears the count)
// and each pass would repeat the row's effects in the same state, for ever. So only the first
// channel's E6x with a count is counted in a row; the loop start (E60) is the same row
// whichever channel sets it.
void loopPattern(ModulePlayer& player, int32_t count, bool& loopCounted) {
    const int32_t row = player.row.load(std::memory_order_relaxed);
    if (count == 0) {
        player.loopRow = row;
        return;
    }
    if (loopCounted) return;
    loopCounted = true;
    if (player.loopCount == 0) {
        player.loopCount = count;
    } else if (player.loopCount >= 2) {
        player.loopCount -= 1;
    } else {
        player.loopCount = 0;
        return;
    }
    player.nextOrder = player.orderIndex.load(std::memory_order_relaxed);
    player.nextRow = player.loopRow;
}

// Pattern delays in several channels of one row multiply: eight EEF at speed 6 would ask for
// 6 x 16^8 ticks, past the 32-bit range. A row is held at most maxRowTicks ticks (over 20
// minutes at the start tempo), far beyond anything a song means.
constexpr int64_t maxRowTicks = 1 << 16;

int32_t limitRowTicks(int64_t ticks) {
    return static_cast<int32_t>(ticks < maxRowTicks ? ticks : maxRowTicks);
}

void startExtended(ModulePlayer& player, Channel& channel, uint8_t param, bool& loopCounted) {
    const int32_t x = param & 15;
    switch (param >> 4) {
        case extendedFinePortaUp: channel.period -= x; break;
        case extendedFinePortaDown: channel.period += x; break;
        case extendedVibratoWave: channel.vibrato.waveform = param & 7; break;
        case extendedPatternLoop: loopPattern(player, x, loopCounted); break;
        case extendedTremoloWave: channel.tremolo.waveform = param & 7; break;
        case extendedFineVolumeUp: {
            const int32_t raised = channel.volume + x;
            channel.volume = static_cast<int16_t>(raised > maxVolume ? maxVolume : raised);
            break;
        }
        case extendedFineVolumeDown: {
            const int32_t lowered = channel.volume - x;
            channel.volume = static_cast<int16_t>(lowered < 0 ? 0 : lowered);
            break;
        }
        case extendedPatternDelay: player.rowTicks = limitRowTicks(int64_t{player.rowTicks} * (x + 1)); break;
        default: break;  // the rest act on later ticks, on the note, or not at all
    }
}

// A pattern break's row is written in decimal digits; 0x64 and above mean row 0. The digits
// are not checked, so 0x5E and 0x5F would name rows 64 and 65, which lie outside the pattern:
// those continue at row 63 instead, so every cell read stays inside the pattern data.
int32_t breakRow(uint8_t param) {
    if (param >= 0x64) return 0;
    const int32_t row = (param >> 4) * 10 + (param & 15);
    return row < rowsPerPattern ? row : rowsPerPattern - 1;
}

void setSpeedOrTempo(ModulePlayer& player, uint8_t param) {
    if (param == 0) return;  // the song never stops
    if (param < 32) {
        player.rowTicks = limitRowTicks(int64_t{player.rowTicks / player.speed} * param);  // keeps a pattern delay
        player.speed = param;
    } else {
        player.samplesPerTick = static_cast<int32_t>(player.sampleRate * 125u / param / 50u);
    }
}

void startEffect(ModulePlayer& player, Channel& channel, const Cell& cell, bool noteSounds, bool& loopCounted) {
    const uint8_t param = cell.param;
    switch (cell.effect) {
        case effectTonePorta:
            if (param != 0) channel.portaSpeed = param;
            channel.portaTarget = channel.notePeriod;
            break;
        case effectVibrato:
            takeOscillatorParam(channel.vibrato, param);
            evaluateOscillator(channel.vibrato, player.randomSeed);
            break;
        case effectTonePortaSlide: channel.portaTarget = channel.notePeriod; break;
        case effectVibratoSlide: evaluateOscillator(channel.vibrato, player.randomSeed); break;
        case effectTremolo:
            takeOscillatorParam(channel.tremolo, param);
            evaluateOscillator(channel.tremolo, player.randomSeed);
            break;
        case effectSampleOffset:
            if (noteSounds) {
                if (param != 0) channel.offsetMemory = param;
                channel.position = channel.offsetMemory * 256u;
            }
            break;
        case effectPositionJump: player.nextOrder = wrapOrder(player, param); break;
        case effectSetVolume: channel.volume = static_cast<int16_t>(param > maxVolume ? maxVolume : param); break;
        case effectPatternBreak:
            if (player.nextOrder < 0)
                player.nextOrder = wrapOrder(player, player.orderIndex.load(std::memory_order_relaxed) + 1);
            player.nextRow = breakRow(param);
            break;
        case effectExtended: startExtended(player, channel, param, loopCounted); break;
        case effectSpeed: setSpeedOrTempo(player, param); break;
        default: break;  // 0, 1, 2, 6's slide, 8 and A act on later ticks or not at all
    }
}

}  // namespace

void processRow(ModulePlayer& player) {
    player.nextOrder = -1;
    const int32_t order = player.orderIndex.load(std::memory_order_relaxed);
    const int32_t row = player.row.load(std::memory_order_relaxed);
    const int32_t pattern = player.orderTable[order];
    bool loopCounted = false;
    for (int32_t c = 0; c < player.channelCount; ++c) {
        Channel& channel = player.channels[c];
        channel.tremolo.value = 0;
        channel.vibrato.value = 0;
        const Cell cell = readCell(player, pattern, row, c);

        // The row after an arpeggio starts from the note's own period.
        if (channel.effect == effectArpeggio && channel.param != 0) channel.period = channel.notePeriod;

        if (cell.instrument != 0) takeInstrument(player, channel, cell.instrument);

        bool noteSounds = false;
        if (cell.period != 0) {
            const bool setsFinetune = cell.effect == effectExtended && (cell.param >> 4) == extendedFinetune;
            const int32_t finetune = setsFinetune
                                         ? (cell.param & 15)
                                         : (sampleHeader(player, channel.instrument)[headerFinetuneOffset] & 15);
            channel.notePeriod = (cell.period * finetuneTable[finetune]) >> 16;
            noteSounds = channel.notePeriod != 0;
            const bool glides = cell.effect == effectTonePorta || cell.effect == effectTonePortaSlide;
            const bool delayed = cell.effect == effectExtended && (cell.param >> 4) == extendedNoteDelay;
            if (!glides && !delayed) triggerNote(channel);
        }

        if (cell.effect != 0 || cell.param != 0) startEffect(player, channel, cell, noteSounds, loopCounted);
        channel.effect = cell.effect;
        channel.param = cell.param;
    }
}
