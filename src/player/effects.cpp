// Every effect of a pattern cell, in the order of its number: what it does on the first tick
// of a row (start...) next to what it does on every tick (run...), then the table that
// processRow and applyTickEffects dispatch through. An effect with nothing to do in one half
// has startNothing or runNothing there.
#include "effects.h"

#include <array>

#include "sequencer.h"

namespace {

// Effect numbers of a pattern cell.
enum : uint8_t {
    effectArpeggio = 0x0,
    effectPortaUp = 0x1,
    effectPortaDown = 0x2,
    effectTonePorta = 0x3,
    effectVibrato = 0x4,
    effectTonePortaSlide = 0x5,
    effectVibratoSlide = 0x6,
    effectTremolo = 0x7,
    effectSampleOffset = 0x9,
    effectVolumeSlide = 0xA,
    effectPositionJump = 0xB,
    effectSetVolume = 0xC,
    effectPatternBreak = 0xD,
    effectExtended = 0xE,
    effectSpeed = 0xF,
};

// Sub-effects of effect E (the parameter's high nibble).
enum : uint8_t {
    extendedFinePortaUp = 0x1,
    extendedFinePortaDown = 0x2,
    extendedVibratoWave = 0x4,
    extendedFinetune = 0x5,
    extendedPatternLoop = 0x6,
    extendedTremoloWave = 0x7,
    extendedRetrigger = 0x9,
    extendedFineVolumeUp = 0xA,
    extendedFineVolumeDown = 0xB,
    extendedNoteCut = 0xC,
    extendedNoteDelay = 0xD,
    extendedPatternDelay = 0xE,
};

void startNothing(ModulePlayer&, Channel&, FirstTick&) {}
void runNothing(ModulePlayer&, Channel&, int32_t) {}

// The slides act between ticks: on every tick but the row's first.
bool isFirstTick(int32_t tick) { return tick == 0; }

// Up to 64 at most; a volume already above 64 (a sample's default) lands on 64 too.
void raiseVolume(Channel& channel, int32_t amount) {
    channel.volume = static_cast<int16_t>(limitVolume(channel.volume + amount));
}

// Down to 0 at least, and no further: a default above 64 lowered by a little stays above 64
// (the mix limits what sounds), so this is not limitVolume.
void lowerVolume(Channel& channel, int32_t amount) {
    const int32_t lowered = channel.volume - amount;
    channel.volume = static_cast<int16_t>(lowered < 0 ? 0 : lowered);
}

// Up by the high nibble when there is one (the low nibble is then ignored), else down.
void slideVolume(Channel& channel, uint8_t param) {
    if (param > 15)
        raiseVolume(channel, param >> 4);
    else
        lowerVolume(channel, param);
}

// Moves the period towards the target by `speed`, stopping exactly on it.
void slideTowardsTarget(Channel& channel, int32_t speed) {
    if (channel.portaTarget > channel.period) {
        channel.period += speed;
        if (channel.period > channel.portaTarget) channel.period = channel.portaTarget;
    } else if (channel.portaTarget < channel.period) {
        channel.period -= speed;
        if (channel.period < channel.portaTarget) channel.period = channel.portaTarget;
    }
}

// Speed x and depth y of a parameter xy, each remembered when 0; the first tick evaluates the
// oscillator at its current phase.
void startOscillator(Oscillator& oscillator, uint8_t param, uint32_t& randomSeed) {
    if (param > 15) oscillator.speed = param >> 4;
    if (param & 15) oscillator.depth = param & 15;
    evaluateOscillator(oscillator, randomSeed);
}

// Ticks after the first move the phase before evaluating.
void advanceOscillator(Oscillator& oscillator, uint32_t& randomSeed) {
    oscillator.phase = static_cast<uint8_t>(oscillator.phase + oscillator.speed);
    evaluateOscillator(oscillator, randomSeed);
}

// Pattern delays in several channels of one row multiply: eight EEF at speed 6 would ask for
// 6 x 16^8 ticks, past the 32-bit range. A row is held at most maxRowTicks ticks (over 20
// minutes at the start tempo), far beyond anything a song means.
constexpr int64_t maxRowTicks = 1 << 16;

int32_t limitRowTicks(int64_t ticks) {
    return static_cast<int32_t>(ticks < maxRowTicks ? ticks : maxRowTicks);
}

// 0xy arpeggio: note, x semitones up, y semitones up, one tick each, counted from the row's
// first tick through a whole delayed row. The product is unsigned and the shift logical.
void runArpeggio(ModulePlayer&, Channel& channel, int32_t tick) {
    const int32_t phase = tick % 3;
    if (phase == 0) {
        channel.period = channel.notePeriod;
        return;
    }
    const int32_t semitones = phase == 1 ? channel.param >> 4 : channel.param & 15;
    const uint32_t product =
        static_cast<uint32_t>(channel.notePeriod) * static_cast<uint32_t>(semitoneTable[semitones]);
    channel.period = static_cast<int32_t>(product >> 16);
}

// 1xx portamento up, without a lower end here: the tick step holds the period at 0.
void runPortaUp(ModulePlayer&, Channel& channel, int32_t tick) {
    if (isFirstTick(tick)) return;
    channel.period -= channel.param;
}

// 2xx portamento down, without an upper end here: the tick step holds it at maxPeriod.
void runPortaDown(ModulePlayer&, Channel& channel, int32_t tick) {
    if (isFirstTick(tick)) return;
    channel.period += channel.param;
}

// 3xx tone portamento: the cell's note becomes the target instead of sounding (NoteStart::glide);
// a parameter of 0 slides at the remembered speed.
void startTonePorta(ModulePlayer&, Channel& channel, FirstTick& start) {
    if (start.param != 0) channel.portaSpeed = start.param;
    channel.portaTarget = channel.notePeriod;
}

void runTonePorta(ModulePlayer&, Channel& channel, int32_t tick) {
    if (isFirstTick(tick)) return;
    slideTowardsTarget(channel, channel.param != 0 ? channel.param : channel.portaSpeed);
}

// 4xy vibrato of the step, never of the period.
void startVibrato(ModulePlayer& player, Channel& channel, FirstTick& start) {
    startOscillator(channel.vibrato, start.param, player.randomSeed);
}

void runVibrato(ModulePlayer& player, Channel& channel, int32_t tick) {
    if (isFirstTick(tick)) return;
    advanceOscillator(channel.vibrato, player.randomSeed);
}

// 5xy tone portamento at the remembered speed, with a volume slide by the parameter. The
// volume slides first, then the period.
void startTonePortaSlide(ModulePlayer&, Channel& channel, FirstTick&) {
    channel.portaTarget = channel.notePeriod;
}

void runTonePortaSlide(ModulePlayer&, Channel& channel, int32_t tick) {
    if (isFirstTick(tick)) return;
    slideVolume(channel, channel.param);
    slideTowardsTarget(channel, channel.portaSpeed);
}

// 6xy vibrato with the remembered speed and depth, with a volume slide by the parameter. The
// vibrato moves first, then the volume.
void startVibratoSlide(ModulePlayer& player, Channel& channel, FirstTick&) {
    evaluateOscillator(channel.vibrato, player.randomSeed);
}

void runVibratoSlide(ModulePlayer& player, Channel& channel, int32_t tick) {
    if (isFirstTick(tick)) return;
    advanceOscillator(channel.vibrato, player.randomSeed);
    slideVolume(channel, channel.param);
}

// 7xy tremolo: vibrato's rules, on the mix volume, never on the volume.
void startTremolo(ModulePlayer& player, Channel& channel, FirstTick& start) {
    startOscillator(channel.tremolo, start.param, player.randomSeed);
}

void runTremolo(ModulePlayer& player, Channel& channel, int32_t tick) {
    if (isFirstTick(tick)) return;
    advanceOscillator(channel.tremolo, player.randomSeed);
}

// 9xx sample offset, xx x 256 bytes. Only a row whose note sounds moves the position or the
// memory; 900 starts at the remembered offset.
void startSampleOffset(ModulePlayer&, Channel& channel, FirstTick& start) {
    if (!start.noteSounds) return;
    if (start.param != 0) channel.offsetMemory = start.param;
    channel.position = channel.offsetMemory * 256u;
}

// Axy volume slide.
void runVolumeSlide(ModulePlayer&, Channel& channel, int32_t tick) {
    if (isFirstTick(tick)) return;
    slideVolume(channel, channel.param);
}

// Bxx position jump, taken at the end of the row; an order past the song is order 0. It leaves
// nextRow alone, so a D of the same row still picks the row.
void startPositionJump(ModulePlayer& player, Channel&, FirstTick& start) {
    player.nextOrder = wrapOrder(player, start.param);
}

// Cxx set volume, at most 64.
void startSetVolume(ModulePlayer&, Channel& channel, FirstTick& start) {
    channel.volume = static_cast<int16_t>(limitVolume(start.param));
}

// A pattern break's row is written in decimal digits; 0x64 and above mean row 0. The digits
// are not checked, so 0x5E and 0x5F would name rows 64 and 65, which lie outside the pattern:
// those continue at row 63 instead, so every cell read stays inside the pattern data.
int32_t breakRow(uint8_t param) {
    if (param >= 0x64) return 0;
    const int32_t row = (param >> 4) * 10 + (param & 15);
    return row < rowsPerPattern ? row : rowsPerPattern - 1;
}

// Dxy pattern break to row xy of the next order, unless an earlier channel has chosen the order.
void startPatternBreak(ModulePlayer& player, Channel&, FirstTick& start) {
    if (player.nextOrder < 0)
        player.nextOrder = wrapOrder(player, player.orderIndex.load(std::memory_order_relaxed) + 1);
    player.nextRow = breakRow(start.param);
}

// E1x fine portamento up, once.
void startFinePortaUp(ModulePlayer&, Channel& channel, FirstTick& start) {
    channel.period -= start.param & 15;
}

// E2x fine portamento down, once.
void startFinePortaDown(ModulePlayer&, Channel& channel, FirstTick& start) {
    channel.period += start.param & 15;
}

// E4x vibrato waveform; above 3 the phase survives new notes.
void startVibratoWave(ModulePlayer&, Channel& channel, FirstTick& start) {
    channel.vibrato.waveform = start.param & 7;
}

// E6x pattern loop: E60 marks the loop start, E6x with x > 0 plays back to it x more times.
// All channels share one loop, which spans patterns. Were every E6x of a row counted, a second
// one would undo the first (E61 twice: the first arms the loop and jumps, the second clears the
// count) and every pass would find the row in the same state, for ever. So a row counts only
// its first channel's E6x with x > 0; a loop start is the same row whichever channel sets it.
void startPatternLoop(ModulePlayer& player, Channel&, FirstTick& start) {
    const int32_t count = start.param & 15;
    if (count == 0) {
        player.loopRow = player.row.load(std::memory_order_relaxed);
        return;
    }
    if (start.loopCounted) return;
    start.loopCounted = true;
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

// E7x tremolo waveform.
void startTremoloWave(ModulePlayer&, Channel& channel, FirstTick& start) {
    channel.tremolo.waveform = start.param & 7;
}

// E9x retrigger every x ticks after the first; E90 never retriggers. The period stays.
void runRetrigger(ModulePlayer&, Channel& channel, int32_t tick) {
    const int32_t x = channel.param & 15;
    if (isFirstTick(tick) || x == 0 || tick % x != 0) return;
    channel.position = 0;
    channel.fraction = 0;
}

// EAx and EBx fine volume slides, once.
void startFineVolumeUp(ModulePlayer&, Channel& channel, FirstTick& start) {
    raiseVolume(channel, start.param & 15);
}

void startFineVolumeDown(ModulePlayer&, Channel& channel, FirstTick& start) {
    lowerVolume(channel, start.param & 15);
}

// ECx note cut from tick x on (EC0 on the row's first tick), again on every later tick.
void runNoteCut(ModulePlayer&, Channel& channel, int32_t tick) {
    if (tick >= (channel.param & 15)) channel.volume = 0;
}

// EDx note delay: the note starts on tick x (NoteStart::delayed held it back). With no note in
// the cell this restarts the previous one; the oscillator phases are not reset.
void runNoteDelay(ModulePlayer&, Channel& channel, int32_t tick) {
    if (tick != (channel.param & 15)) return;
    channel.position = 0;
    channel.fraction = 0;
    channel.period = channel.notePeriod;
}

// EEx pattern delay: the row lasts x + 1 times as long, its effects running all through it.
void startPatternDelay(ModulePlayer& player, Channel&, FirstTick& start) {
    player.rowTicks = limitRowTicks(int64_t{player.rowTicks} * ((start.param & 15) + 1));
}

// Fxx: speed below 32, tempo from 32; F00 is ignored, so the song never stops. A speed change
// keeps the factor of a pattern delay made earlier in the row.
void startSpeed(ModulePlayer& player, Channel&, FirstTick& start) {
    const uint8_t param = start.param;
    if (param == 0) return;
    if (param < 32) {
        player.rowTicks = limitRowTicks(int64_t{player.rowTicks / player.speed} * param);
        player.speed = param;
    } else {
        player.samplesPerTick = static_cast<int32_t>(player.sampleRate * 125u / param / 50u);
    }
}

// One flat table: effects 0 to F in slots 0 to 15 (slot 14 is unused), the E sub-effects in
// slots 16 to 31. Effects 8, E0, E3, E8 and EF do nothing.
constexpr std::size_t extendedSlot(uint8_t subEffect) { return 16 + subEffect; }

constexpr std::array<EffectRules, 32> makeEffectTable() {
    std::array<EffectRules, 32> table{};
    table.fill({startNothing, runNothing, NoteStart::trigger});
    table[effectArpeggio] = {startNothing, runArpeggio, NoteStart::trigger};
    table[effectPortaUp] = {startNothing, runPortaUp, NoteStart::trigger};
    table[effectPortaDown] = {startNothing, runPortaDown, NoteStart::trigger};
    table[effectTonePorta] = {startTonePorta, runTonePorta, NoteStart::glide};
    table[effectVibrato] = {startVibrato, runVibrato, NoteStart::trigger};
    table[effectTonePortaSlide] = {startTonePortaSlide, runTonePortaSlide, NoteStart::glide};
    table[effectVibratoSlide] = {startVibratoSlide, runVibratoSlide, NoteStart::trigger};
    table[effectTremolo] = {startTremolo, runTremolo, NoteStart::trigger};
    table[effectSampleOffset] = {startSampleOffset, runNothing, NoteStart::trigger};
    table[effectVolumeSlide] = {startNothing, runVolumeSlide, NoteStart::trigger};
    table[effectPositionJump] = {startPositionJump, runNothing, NoteStart::trigger};
    table[effectSetVolume] = {startSetVolume, runNothing, NoteStart::trigger};
    table[effectPatternBreak] = {startPatternBreak, runNothing, NoteStart::trigger};
    table[effectSpeed] = {startSpeed, runNothing, NoteStart::trigger};
    table[extendedSlot(extendedFinePortaUp)] = {startFinePortaUp, runNothing, NoteStart::trigger};
    table[extendedSlot(extendedFinePortaDown)] = {startFinePortaDown, runNothing,
                                                  NoteStart::trigger};
    table[extendedSlot(extendedVibratoWave)] = {startVibratoWave, runNothing, NoteStart::trigger};
    table[extendedSlot(extendedFinetune)] = {startNothing, runNothing, NoteStart::finetuned};
    table[extendedSlot(extendedPatternLoop)] = {startPatternLoop, runNothing, NoteStart::trigger};
    table[extendedSlot(extendedTremoloWave)] = {startTremoloWave, runNothing, NoteStart::trigger};
    table[extendedSlot(extendedRetrigger)] = {startNothing, runRetrigger, NoteStart::trigger};
    table[extendedSlot(extendedFineVolumeUp)] = {startFineVolumeUp, runNothing, NoteStart::trigger};
    table[extendedSlot(extendedFineVolumeDown)] = {startFineVolumeDown, runNothing,
                                                   NoteStart::trigger};
    table[extendedSlot(extendedNoteCut)] = {startNothing, runNoteCut, NoteStart::trigger};
    table[extendedSlot(extendedNoteDelay)] = {startNothing, runNoteDelay, NoteStart::delayed};
    table[extendedSlot(extendedPatternDelay)] = {startPatternDelay, runNothing, NoteStart::trigger};
    return table;
}

constexpr std::array<EffectRules, 32> effectTable = makeEffectTable();

}  // namespace

const EffectRules& rulesFor(uint8_t effect, uint8_t param) {
    return effectTable[effect == effectExtended ? extendedSlot(param >> 4) : effect];
}

void restoreAfterArpeggio(Channel& channel) {
    if (channel.effect == effectArpeggio && channel.param != 0) channel.period = channel.notePeriod;
}
