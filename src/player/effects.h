// The effects as the sequencer's two steps see them: for each effect number (and each
// sub-effect of effect E) what it does on the first tick of a row, what it does on every tick,
// and how it treats a note in the same cell. effects.cpp keeps the two halves of each effect
// side by side; processRow and applyTickEffects only look them up here.
#pragma once

#include "module_player.h"

// What the first tick of a row hands an effect. One record serves the whole row: `param` and
// `noteSounds` are the current channel's, `loopCounted` is shared by the row's channels.
struct FirstTick {
    uint8_t param;     // the cell's effect parameter
    bool noteSounds;   // the cell has a note whose finetuned period is not 0
    bool loopCounted;  // a pattern loop with a count has been counted in this row
};

// How a note in the cell starts next to the effect.
enum class NoteStart : uint8_t {
    trigger,    // at once, from the start of the sample
    finetuned,  // at once, with the finetune from the parameter's low nibble (E5x)
    glide,      // not restarted: the effect slides towards it (3, 5)
    delayed,    // started later by the every-tick half (EDx)
};

using StartEffect = void (*)(ModulePlayer& player, Channel& channel, FirstTick& start);
using RunEffect = void (*)(ModulePlayer& player, Channel& channel, int32_t tick);

struct EffectRules {
    StartEffect start;  // first tick of the row, after the cell's instrument and note
    RunEffect run;      // every tick of the row, tick 0 included
    NoteStart note;
};

// The rules of effect `effect` with parameter `param` (the parameter picks the E sub-effect).
const EffectRules& rulesFor(uint8_t effect, uint8_t param);

// The row after an arpeggio starts from the note's own period, whatever it holds now.
void restoreAfterArpeggio(Channel& channel);
