// The PulseAudio playback stream, its write callback and the audio thread.
//
// The plain main loop has no protection against calls from another thread, so the audio thread
// holds audioOutput.lock for the whole iteration except while it sleeps in poll (see
// pollUnlocked). The main thread takes the lock around its few stream calls. Callbacks run inside
// dispatch, with the lock already held by whichever thread iterates.
#include "audio/audio_output.h"

#include <poll.h>
#include <pthread.h>
#include <pulse/pulseaudio.h>
#include <sched.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "audio/inheriting_mutex.h"
#include "audio/played_clock.h"

namespace {

// The output's state. The audio thread and the main thread share it: `lock` guards what the
// fields say it guards, and the fields set at start are written before the thread exists.
struct AudioOutput {
    pa_mainloop* mainloop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    pthread_t thread{};
    AudioFill fill = nullptr;      // set at start, before the stream exists
    void* fillUser = nullptr;      // passed to every fill call
    bool running = false;          // set once the stream is ready, just before the thread starts
    bool iterationFailed = false;  // set under `lock` when the audio thread gives up the loop
    int64_t framesWritten = 0;     // under `lock`: the stream's write index in frames
    pa_operation* timingRequest = nullptr;  // under `lock`: the last timing report asked for
    pa_time_event* timingTimer = nullptr;   // asks for the reports (onTimingTimer)
    pa_usec_t timingDrift = 0;              // under `lock`: the drifting part of the next interval
    // The frame the sink plays, from the server's timing reports (the audio thread notes them);
    // read without the lock.
    PlayedClock playedClock;
    // Serialises main-thread stream calls against the main loop. The audio thread runs at
    // real-time priority and the main thread does not: the lock lends the waiting audio
    // thread's priority to a main thread that holds it, so a preempted frame loop cannot keep
    // the audio thread waiting.
    InheritingMutex lock;
};

AudioOutput audioOutput;

constexpr pa_sample_spec sampleSpec = {PA_SAMPLE_S16LE, audioFrameRate, audioChannelCount};
constexpr uint32_t bytesPerFrame = sizeof(int16_t) * audioChannelCount;

// A 100 ms target keeps the server's write requests at a few KB. Asking for the smallest
// possible buffer instead makes the server grant 4-byte buffers that underflow constantly.
// PipeWire's PulseAudio server grants 70 % of the target and sizes its graph's quanta to it:
// at 50 ms it asked for more when 14 ms were left, so an answer later than one 512-frame
// quantum ran the stream dry, which a busy machine does; at 100 ms it asks when 47 ms are left
// and runs 1024-frame quanta, which leaves two quanta (46 ms) to answer. The latency this
// costs, measured: about 82 ms on PulseAudio (38 ms at 50 ms), 70 ms on PipeWire (37 ms).
constexpr uint32_t targetLatencyBytes = audioFrameRate / 10 * bytesPerFrame;  // 17640
constexpr pa_buffer_attr bufferAttributes = {
    .maxlength = static_cast<uint32_t>(-1),
    .tlength = targetLatencyBytes,
    .prebuf = 0,  // manual start: playback begins at the uncork and never pauses on underrun
    .minreq = static_cast<uint32_t>(-1),
    .fragsize = 0,
};
constexpr pa_stream_flags_t streamFlags = static_cast<pa_stream_flags_t>(
    PA_STREAM_START_CORKED | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE |
    PA_STREAM_ADJUST_LATENCY);  // 0x200B

// Releases the iteration lock while the thread sleeps in poll, so the main thread can make its
// stream calls; everything else of the iteration (prepare, dispatch) runs with the lock held.
int pollUnlocked(struct pollfd* fds, unsigned long count, int timeoutMs, void*) {
    audioOutput.lock.unlock();
    int result = poll(fds, count, timeoutMs);
    audioOutput.lock.lock();
    return result;
}

// The playing test for callers that already hold the lock. A stream whose server went away is
// in the failed state, and pa_stream_is_corked answers it with an error: not playing.
bool isPlayingLocked() {
    if (!audioOutput.running || audioOutput.iterationFailed) return false;
    return pa_stream_is_corked(audioOutput.stream) == 0;
}

// Timing reports are asked for on a timer of their own, never while one is still on its way.
// The server's main thread also asks for the stream's data, and on a machine too busy to answer
// at once requests would pile up there. The interval runs from 60 to 110 ms and drifts by a
// golden-ratio step each time, so that the moments asked at drift against the server's cycle:
// PipeWire's reports lie on the sink's line only when asked late in a cycle, and its write
// requests, which follow the cycle, would have every report come at its start (played_clock.h).
// Libpulse asks by itself only every 1.5 s once a stream runs; the played clock wants a window
// of several a second. Needs the lock.
constexpr pa_usec_t timingIntervalFloor = 60000;
constexpr pa_usec_t timingIntervalDrift = 50000;
constexpr pa_usec_t timingDriftStep = 30902;  // the drift's range over the golden ratio

void requestTimingReport(pa_stream* stream) {
    pa_operation*& pending = audioOutput.timingRequest;
    if (pending != nullptr) {
        if (pa_operation_get_state(pending) == PA_OPERATION_RUNNING) return;
        pa_operation_unref(pending);
    }
    pending = pa_stream_update_timing_info(stream, nullptr, nullptr);
}

// Has the fill function render up to byteCount bytes, in whole frames, straight into the
// server's buffer and hands it back. Needs the lock.
void writeFrames(pa_stream* stream, std::size_t byteCount) {
    void* buffer = nullptr;
    std::size_t grantedBytes = byteCount;
    if (pa_stream_begin_write(stream, &buffer, &grantedBytes) != 0 || !buffer) return;
    int32_t frameCount = static_cast<int32_t>(grantedBytes / bytesPerFrame);
    std::memset(buffer, 0, static_cast<std::size_t>(frameCount) * bytesPerFrame);
    audioOutput.fill(static_cast<int16_t*>(buffer), frameCount, audioOutput.fillUser);
    pa_stream_write(stream, buffer, grantedBytes, nullptr, 0, PA_SEEK_RELATIVE);
    audioOutput.framesWritten += frameCount;
    noteWrittenFrames(audioOutput.playedClock, audioOutput.framesWritten);
}

// The server's buffer holds 100 ms; a thread at normal priority on a machine whose cores are
// all busy can be kept off the CPU longer than that, and the sink then plays silence in the
// middle of the song. So the audio thread asks for round-robin real-time scheduling, one step
// below the priority a desktop's sound server runs at (5), where the system permits it. Where
// it does not, the thread simply stays at normal priority. The thread sleeps in poll between
// requests and stops rather than spin when the loop fails, so it cannot hog a core.
constexpr int audioThreadRealtimePriority = 4;

void raiseAudioThreadPriority() {
    sched_param parameters{};
    parameters.sched_priority = audioThreadRealtimePriority;
    pthread_setschedparam(pthread_self(), SCHED_RR, &parameters);  // refused without privilege
}

// The stream's write callback: has the fill function render the requested frames straight into
// the server's buffer.
void onStreamWrite(pa_stream* stream, std::size_t byteCount, void*) {
    if (byteCount == 0 || !stream) return;
    // Runs inside dispatch: the iterating thread already holds the lock.
    if (!isPlayingLocked()) return;
    writeFrames(stream, byteCount);
}

// A report says how far the server has read the stream and how long its sink takes to play what
// it read, as of the moment stamped in it (the server's wall clock when it answered). The age
// of that stamp places the report on the monotonic clock. A report of a stream that does not
// play (corked, or before the uncork reached the server) describes no playback: it is skipped,
// and the clock starts afresh at the first report once the stream plays.
void onTimingReport(pa_stream* stream, void*) {
    const pa_timing_info* info = pa_stream_get_timing_info(stream);
    if (info == nullptr || info->read_index_corrupt) return;
    if (!info->playing || !isPlayingLocked()) {
        restartPlayedClock(audioOutput.playedClock);
        return;
    }
    const int64_t time =
        monotonicMicroseconds() - static_cast<int64_t>(pa_timeval_age(&info->timestamp));
    const int64_t frame = info->read_index / static_cast<int64_t>(bytesPerFrame) -
                          static_cast<int64_t>(info->sink_usec * sampleSpec.rate / PA_USEC_PER_SEC);
    noteTimingReport(audioOutput.playedClock, time, frame);
}

// The timer's tick: a report for a playing stream, and the next tick a drifted interval on. A
// failed stream reports nothing more, and the timer stops (it fires once per restart), so a
// thread whose server has gone sleeps for good. Runs inside dispatch, with the lock held.
void onTimingTimer(pa_mainloop_api*, pa_time_event* timer, const struct timeval*, void*) {
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(audioOutput.stream))) return;
    if (isPlayingLocked()) requestTimingReport(audioOutput.stream);
    audioOutput.timingDrift = (audioOutput.timingDrift + timingDriftStep) % timingIntervalDrift;
    pa_context_rttime_restart(audioOutput.context, timer,
                              pa_rtclock_now() + timingIntervalFloor + audioOutput.timingDrift);
}

// The stream ran dry: the clock restarts at the next report.
void onStreamUnderflow(pa_stream*, void*) { restartPlayedClock(audioOutput.playedClock); }

// The stream changed state: a failed one forgets the clock.
void onStreamState(pa_stream* stream, void*) {
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) forgetPlayedClock(audioOutput.playedClock);
}

// When the sound server dies, the context and stream fail and drop their sockets; the blocking
// iteration then sleeps in poll on the loop's wake-up pipe alone, so the thread costs nothing.
// An iteration that fails must not be repeated: after a failing poll the next one fails again
// at once without reaching pollUnlocked (a spin with the lock held, which would block the main
// thread's isPlaying for good), and after a quit libpulse aborts the process on the next one.
// So the thread stops on the first failure and releases the lock; nothing is fed after that
// and isPlaying answers false.
void* audioThreadMain(void*) {
    raiseAudioThreadPriority();
    std::lock_guard<InheritingMutex> guard(audioOutput.lock);
    while (audioOutput.running) {
        if (pa_mainloop_iterate(audioOutput.mainloop, 1, nullptr) < 0) {
            audioOutput.iterationFailed = true;
            forgetPlayedClock(audioOutput.playedClock);
            break;
        }
    }
    return nullptr;
}

// Leaves the output down after a failed bring-up step.
void bringDown() {
    if (audioOutput.context) pa_context_disconnect(audioOutput.context);
    pa_mainloop_free(audioOutput.mainloop);
    audioOutput.mainloop = nullptr;
    audioOutput.context = nullptr;
    audioOutput.stream = nullptr;
    audioOutput.timingTimer = nullptr;
}

// Iterates until the context is ready (true) or has failed (false).
bool waitForContext() {
    for (;;) {
        pa_context_state_t state = pa_context_get_state(audioOutput.context);
        if (state == PA_CONTEXT_READY) return true;
        if (!PA_CONTEXT_IS_GOOD(state)) return false;
        pa_mainloop_iterate(audioOutput.mainloop, 1, nullptr);
    }
}

// Iterates until the stream is ready (true) or has failed (false).
bool waitForStream() {
    for (;;) {
        pa_stream_state_t state = pa_stream_get_state(audioOutput.stream);
        if (state == PA_STREAM_READY) return true;
        if (!PA_STREAM_IS_GOOD(state)) return false;
        pa_mainloop_iterate(audioOutput.mainloop, 1, nullptr);
    }
}

// Which side of the sink its timing reports stray to, from the server's name: PipeWire's
// PulseAudio server calls itself "PulseAudio (on PipeWire 0.3.65)" (played_clock.h says why
// its reports lead). A server that does not answer is taken for PulseAudio.
struct ServerAnswer {
    bool arrived = false;
    ReportError reportError = ReportError::late;
};

void onServerInfo(pa_context*, const pa_server_info* info, void* userData) {
    ServerAnswer& answer = *static_cast<ServerAnswer*>(userData);
    if (info != nullptr && info->server_name != nullptr &&
        std::strstr(info->server_name, "PipeWire") != nullptr) {
        answer.reportError = ReportError::leads;
    }
    answer.arrived = true;
}

ReportError askReportError() {
    ServerAnswer answer;
    pa_operation* operation =
        pa_context_get_server_info(audioOutput.context, onServerInfo, &answer);
    if (operation == nullptr) return answer.reportError;
    while (!answer.arrived && pa_operation_get_state(operation) == PA_OPERATION_RUNNING) {
        if (pa_mainloop_iterate(audioOutput.mainloop, 1, nullptr) < 0) break;
    }
    pa_operation_unref(operation);
    return answer.reportError;
}

// Every step up to a ready, corked stream; false leaves whatever exists for bringDown.
bool bringUp() {
    pa_mainloop* mainloop = audioOutput.mainloop;
    pa_mainloop_set_poll_func(mainloop, pollUnlocked, nullptr);
    audioOutput.context = pa_context_new(pa_mainloop_get_api(mainloop), nullptr);
    if (!audioOutput.context) return false;
    // Without a server the connect fails at once and the context may never change state.
    if (pa_context_connect(audioOutput.context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0) {
        return false;
    }
    if (!waitForContext()) return false;
    const ReportError reportError = askReportError();
    audioOutput.stream = pa_stream_new(audioOutput.context, "Playback", &sampleSpec, nullptr);
    if (!audioOutput.stream) return false;
    pa_stream_set_write_callback(audioOutput.stream, onStreamWrite, nullptr);
    resetPlayedClock(audioOutput.playedClock, audioFrameRate, reportError);
    pa_stream_set_latency_update_callback(audioOutput.stream, onTimingReport, nullptr);
    pa_stream_set_underflow_callback(audioOutput.stream, onStreamUnderflow, nullptr);
    pa_stream_set_state_callback(audioOutput.stream, onStreamState, nullptr);
    if (pa_stream_connect_playback(audioOutput.stream, nullptr, &bufferAttributes, streamFlags,
                                   nullptr, nullptr) < 0) {
        return false;
    }
    if (!waitForStream()) return false;
    audioOutput.timingTimer = pa_context_rttime_new(
        audioOutput.context, pa_rtclock_now() + timingIntervalFloor, onTimingTimer, nullptr);
    return audioOutput.timingTimer != nullptr;
}

}  // namespace

void startAudioOutput(AudioFill fill, void* user) {
    audioOutput.fill = fill;
    audioOutput.fillUser = user;
    audioOutput.mainloop = pa_mainloop_new();
    if (!audioOutput.mainloop) return;
    // The main thread iterates during bring-up, so it holds the lock that pollUnlocked drops.
    std::lock_guard<InheritingMutex> guard(audioOutput.lock);
    if (!bringUp()) {
        bringDown();
        return;
    }
    audioOutput.running = true;
    pthread_create(&audioOutput.thread, nullptr, audioThreadMain, nullptr);
}

bool isPlaying() {
    if (!audioOutput.running) return false;
    std::lock_guard<InheritingMutex> guard(audioOutput.lock);
    return isPlayingLocked();
}

bool playedFrame(int64_t& frame) {
    if (!audioOutput.running) return false;
    return estimatePlayedFrame(audioOutput.playedClock, monotonicMicroseconds(), frame);
}

void startPlayback() {
    if (!audioOutput.running) return;
    std::lock_guard<InheritingMutex> guard(audioOutput.lock);
    if (isPlayingLocked()) return;
    // Every write request so far found the stream corked and was dropped, so the buffer is
    // empty. Uncorking it empty would let the sink read silence past the
    // stream's start and discard the first frames written after it; fill the buffer first.
    std::size_t writableBytes = pa_stream_writable_size(audioOutput.stream);
    if (writableBytes != static_cast<std::size_t>(-1) && writableBytes > 0) {
        writeFrames(audioOutput.stream, writableBytes);
    }
    pa_stream_cork(audioOutput.stream, 0, nullptr, nullptr);  // the operation is not kept
    // The audio thread may be asleep in poll: wake it so the request is sent at once.
    pa_mainloop_wakeup(audioOutput.mainloop);
}
