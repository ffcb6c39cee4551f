// The show replayed deterministically and offscreen, as framegrab and the golden-frame tests
// see it: the real director draws frame after frame while a simulated clock advances 1/fps
// seconds per frame, and the real module player renders exactly the audio of that time into a
// scratch buffer, so the song position on frame k is that of k / fps seconds of delivered
// audio. The stream counts as playing throughout.
//
// A replay may start at a clock origin, as a program would that has already played that long:
// the clock on frame k reads origin + k / fps, and the song position is that of as much
// delivered audio. The song plays its first order once and then loops, so the player is brought
// there by playing into the loop once and skipping whole loops, never by rendering days of
// audio. The show sees nothing else: a clock and a song position, as from a program that long
// running.
//
// The show itself belongs to the caller; the replay starts it as the program does (startShow)
// and hands each frame its inputs.
// Main thread, with the context of openReplayTarget current.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gfx/screen_layout.h"
#include "player/module_player.h"
#include "scenes/frame_inputs.h"

struct Show;

// The replay's progress: the frame drawn last and the audio rendered for it.
struct ShowReplay {
    Show* show = nullptr;
    int32_t fps = 60;
    int64_t frame = -1;   // the frame drawn last; -1 before the first
    double origin = 0.0;  // the clock on frame 0, seconds
    // Audio frames the song has played by frame 0, and those the player rendered: the two
    // differ by whole loops of the song, which the player skips.
    int64_t audioOrigin = 0;
    int64_t audioSkipped = 0;
    int64_t audioRendered = 0;
    std::unique_ptr<ModulePlayer> player;  // the replay's own, over the embedded song
    std::vector<int16_t> scratch;          // one video frame's audio, thrown away
};

// The screen the replay draws on: its own size record, as it has no window. restartShow and
// resizeReplay set it and mark the layout changed; the next frame's inputs take the change.
struct ReplayScreen {
    ScreenLayout layout;
    bool layoutChanged = false;
};

extern ReplayScreen replayScreen;

// A frame's inputs at `time` on the replay's screen, its layout change taken, with the song
// playing at `orderIndex`, `row`.
FrameInputs takeReplayInputs(double time, int32_t orderIndex, int32_t row);

// RGBA bytes, rows top-down, alpha opaque.
struct RgbaPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;
};

// A hidden GLES 3.0 context drawing into a framebuffer object of maxWidth x maxHeight: every
// replay size up to that fits, drawn in its bottom-left corner as the viewport puts it.
// The first call opens it, later calls keep it. False when the driver gives no OpenGL ES 3.0
// context; other failures end the process (status 1) with a line on stderr naming `program`.
bool openReplayTarget(const char* program, int32_t maxWidth, int32_t maxHeight);

// The program's start-up from the viewport on (startShow: badge, main-scene resources, rise
// armed) into a fresh `show` at width x height, in whatever context is current. May be called
// again in the same process: it also puts back what an earlier show changed outside its record
// (clear colour, scissor test, the C library's rand sequence), so each start is that of a
// fresh program.
void restartShow(Show& show, int32_t width, int32_t height);

// restartShow, then a module player of the replay's own over the embedded song; no audio output.
// The clock starts at `origin` seconds, with the song played for as long.
ShowReplay startReplay(Show& show, int32_t width, int32_t height, int32_t fps, double origin = 0.0);

// The length of the song's loop in audio frames: from its first change to order 1 to the next.
int64_t songLoopFrames();

// A size change as the F11 key makes it between two frames: the new size and the viewport,
// with layoutChanged set for the next frame.
void resizeReplay(int32_t width, int32_t height);

// Draws the frames after the last one up to `frame` (not before the last one). Only `frame`
// is drawn in full; the frames before it go through every GL call and state change with a
// 1 x 1 viewport and scissor box, so the rasteriser skips almost all of their fragment work.
void stepReplayTo(ShowReplay& replay, int64_t frame);

// The frame number that shows the show at `seconds`, rounded to the nearest frame.
int64_t replayFrameAt(const ShowReplay& replay, double seconds);

// What the window would show now: the replay's screen size, read back from the target.
RgbaPicture readReplayPicture();
