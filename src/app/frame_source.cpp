/*
 * Gathers what one picture is drawn from: the time, the screen and, while the stream plays and a
 * player is published, song positions. Each missing condition returns early with what is filled so
 * far. Positions come from the stream's played frame shifted by the look-aheads, through clocks
 * the caller must keep from one picture to the next.
 */
#include "app/frame_source.h"

#include <GLFW/glfw3.h>

#include <atomic>
#include <cstdint>
#include <optional>

#include "app/display_state.h"
#include "app/heard_clock.h"
#include "audio/audio_output.h"
#include "player/module_player.h"
#include "player/row_starts.h"

namespace {

// The rows heard while this picture and the next one are on the screen (showLookAheads), from
// the stream's played frame, the row starts the render path noted and the player's own position.
void sampleHeardPositions(const ModulePlayer& player, HeardClocks& clocks,
                          const RowStartRing& rowStarts, ShowLookAheads ahead,
                          FrameInputs& inputs) {
    int64_t played = 0;
    const std::optional<int64_t> playedNow =
        playedFrame(played) ? std::optional<int64_t>(played) : std::nullopt;
    const SongPosition own{player.orderIndex.load(std::memory_order_relaxed),
                           player.row.load(std::memory_order_relaxed)};
    // Both choices share one played frame and one fallback position, so they differ only in
    // look-ahead and clock. With a single clock, the farther look-ahead would hold the nearer one
    // at its frame.
    const SongPosition shown =
        chooseShowPosition(clocks.picture, ahead.picture, playedNow, rowStarts, own);
    const SongPosition next =
        chooseShowPosition(clocks.nextPicture, ahead.nextPicture, playedNow, rowStarts, own);
    inputs.orderIndex = shown.orderIndex;
    inputs.nextPictureRow = next.row;
}

}  // namespace

FrameInputs sampleFrameInputs(DisplayState& display, HeardClocks& clocks,
                              const RowStartRing& rowStarts, PictureOutlook outlook, double ahead) {
    FrameInputs inputs;
    inputs.time = glfwGetTime() + ahead;
    inputs.screen = display.screen;
    inputs.layoutChanged = takeLayoutChange(display);
    inputs.playing = isPlaying();
    if (!inputs.playing) return inputs;
    const ModulePlayer* player = activePlayer.load(std::memory_order_acquire);
    if (player == nullptr) return inputs;
    inputs.havePosition = true;
    // The played frame is that of now, while seenIn counts from the sampling moment: 0.030 with
    // `ahead` 0.010 looks 0.040 seconds on.
    sampleHeardPositions(*player, clocks, rowStarts,
                         showLookAheads(outlook.seenIn + ahead, outlook.refreshPeriod), inputs);
    return inputs;
}
