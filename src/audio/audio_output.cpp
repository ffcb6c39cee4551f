// The PulseAudio playback stream, its write callback and the audio thread.
//
// The plain main loop has no protection against calls from another thread, so the audio thread
// holds audioOutput.lock for the whole iteration except while it sleeps in poll (see
// pollUnlocked) or between connection attempts. The main thread takes the lock around its few
// stream calls. Callbacks run inside dispatch, with the lock already held by whichever thread
// iterates.
//
// The audio thread's life: an attempt connects the context, asks the server's name and brings
// the stream up, all within attemptBoundMicroseconds (a server that accepts the connection and
// then does not answer, stopped or hung, counts as none); a stream that comes up is filled and
// uncorked if playback is wanted, then played until the context or the stream fails. Then
// everything of the attempt is released and, after retryPauseMicroseconds asleep, the next
// attempt begins. Only an iteration of the main loop that fails ends the thread (the output
// goes quiet).
#include "audio/audio_output.h"

#include <poll.h>
#include <pthread.h>
#include <pulse/pulseaudio.h>
#include <sched.h>
#include <time.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "audio/inheriting_mutex.h"
#include "audio/played_clock.h"

namespace {

// The output's state. The audio thread and the main thread share it: `lock` guards what the
// fields say it guards, and the fields set at start are written before the thread exists.
struct AudioOutput {
    pa_mainloop* mainloop = nullptr;  // made at start, kept for the process's life
    pa_context* context = nullptr;    // under `lock`: the current attempt's connection, or null
    pa_stream* stream = nullptr;      // under `lock`: its stream, or null
    pthread_t thread{};
    AudioFill fill = nullptr;      // set at start, before the thread exists
    void* fillUser = nullptr;      // passed to every fill call
    bool running = false;          // main thread: the audio thread was started
    bool iterationFailed = false;  // under `lock`: the main loop failed; the thread has ended
    bool playbackWanted = false;   // under `lock`: startPlayback was called
    bool attemptExpired = false;   // under `lock`: the attempt's bound passed before it was up
    bool absenceTold = false;      // audio thread: the waiting line was written for this absence
    int64_t framesWritten = 0;     // under `lock`: output frames written over every stream
    int64_t streamFirstFrame = 0;  // under `lock`: the output frame the current stream starts at
    ReportSide reportSide = ReportSide::late;  // under `lock`: the current server's, once known
    bool serverNamed = false;                  // under `lock`: its name has been answered
    pa_operation* timingRequest = nullptr;     // under `lock`: the last timing report asked for
    pa_time_event* timingTimer = nullptr;      // under `lock`: asks for the reports (onTimingTimer)
    pa_time_event* attemptTimer = nullptr;     // under `lock`: ends an attempt that takes too long
    pa_usec_t timingDrift = 0;  // under `lock`: the drifting part of the next interval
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

// A server answers a connection and a new stream within milliseconds, and within a few hundred
// on a machine whose cores are all busy; one that has not within this bound is taken for one
// that is stopped or hung, and tried again like a missing one.
constexpr pa_usec_t attemptBoundMicroseconds = 1500000;
// The pause between attempts: a server that comes (back) is heard within about a quarter of a
// second, and a missing one costs four failed connects a second.
constexpr long retryPauseMicroseconds = 250000;
// Said once on standard error while no server answers, again only after one has answered.
constexpr const char* waitingLine =
    "intro: no sound server answers; waiting for one (Escape ends intro)\n";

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

// The playing test for callers that already hold the lock: a stream exists and is uncorked. A
// stream whose server went away is in the failed state, and pa_stream_is_corked answers it with
// an error: not playing.
bool isPlayingLocked() {
    if (audioOutput.stream == nullptr || audioOutput.iterationFailed) return false;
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

// Fills the ready, corked stream's buffer and uncorks it. Every write request so far found the
// stream corked and was dropped, so the buffer is empty; uncorking it empty would let the sink
// read silence past the stream's start and discard the first frames written after it. Needs
// the lock.
void fillAndUncork() {
    pa_stream* stream = audioOutput.stream;
    std::size_t writableBytes = pa_stream_writable_size(stream);
    if (writableBytes != static_cast<std::size_t>(-1) && writableBytes > 0) {
        writeFrames(stream, writableBytes);
    }
    pa_operation* uncork = pa_stream_cork(stream, 0, nullptr, nullptr);
    if (uncork != nullptr) pa_operation_unref(uncork);  // not waited for
}

// The server's buffer holds 100 ms; a thread at normal priority on a machine whose cores are
// all busy can be kept off the CPU longer than that, and the sink then plays silence in the
// middle of the song. So the audio thread asks for round-robin real-time scheduling, one step
// below the priority a desktop's sound server runs at (5), where the system permits it. Where
// it does not, the thread simply stays at normal priority. The thread sleeps in poll between
// requests and between connection attempts, and stops rather than spin when the loop fails, so
// it cannot hog a core.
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
// and the clock starts afresh at the first report once the stream plays. The stream's read
// index counts from its own first frame, which is output frame streamFirstFrame.
void onTimingReport(pa_stream* stream, void*) {
    const pa_timing_info* info = pa_stream_get_timing_info(stream);
    if (info == nullptr || info->read_index_corrupt) return;
    if (!info->playing || !isPlayingLocked()) {
        restartPlayedClock(audioOutput.playedClock);
        return;
    }
    const int64_t time =
        monotonicMicroseconds() - static_cast<int64_t>(pa_timeval_age(&info->timestamp));
    const int64_t frame = audioOutput.streamFirstFrame +
                          info->read_index / static_cast<int64_t>(bytesPerFrame) -
                          static_cast<int64_t>(info->sink_usec * sampleSpec.rate / PA_USEC_PER_SEC);
    noteTimingReport(audioOutput.playedClock, time, frame);
}

// The timer's tick: a report for a playing stream, and the next tick a drifted interval on. A
// failed stream reports nothing more, and the timer stops (it fires once per restart); the
// attempt's end frees it. Runs inside dispatch, with the lock held.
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

void onAttemptExpired(pa_mainloop_api*, pa_time_event*, const struct timeval*, void*) {
    audioOutput.attemptExpired = true;
}

// Which side of the sink its timing reports stray to, from the server's name: PipeWire's
// PulseAudio server calls itself "PulseAudio (on PipeWire 0.3.65)" (played_clock.h says why
// its reports lead). A server that does not answer is taken for PulseAudio.
void onServerInfo(pa_context*, const pa_server_info* info, void*) {
    if (info != nullptr && info->server_name != nullptr &&
        std::strstr(info->server_name, "PipeWire") != nullptr) {
        audioOutput.reportSide = ReportSide::leads;
    }
    audioOutput.serverNamed = true;
}

// Where a step of the bring-up stands.
enum class Step { pending, done, failed };

Step contextStep() {
    const pa_context_state_t state = pa_context_get_state(audioOutput.context);
    if (state == PA_CONTEXT_READY) return Step::done;
    return PA_CONTEXT_IS_GOOD(state) ? Step::pending : Step::failed;
}

Step streamStep() {
    const pa_stream_state_t state = pa_stream_get_state(audioOutput.stream);
    if (state == PA_STREAM_READY) return Step::done;
    return PA_STREAM_IS_GOOD(state) ? Step::pending : Step::failed;
}

// The one wait of the bring-up: iterates until `step` is done (true) or has failed, the
// attempt's bound has passed or an iteration fails (false; the last also ends the thread).
bool waitFor(Step (*step)()) {
    for (;;) {
        const Step now = step();
        if (now != Step::pending) return now == Step::done;
        if (audioOutput.attemptExpired) return false;
        if (pa_mainloop_iterate(audioOutput.mainloop, 1, nullptr) < 0) {
            audioOutput.iterationFailed = true;
            return false;
        }
    }
}

// The server's name, within the attempt's bound; unanswered, the server is taken for PulseAudio.
Step serverNameStep() {
    if (audioOutput.serverNamed) return Step::done;
    return PA_CONTEXT_IS_GOOD(pa_context_get_state(audioOutput.context)) ? Step::pending
                                                                         : Step::failed;
}

// False when the connection failed meanwhile.
bool askServerName() {
    audioOutput.reportSide = ReportSide::late;
    audioOutput.serverNamed = false;
    pa_operation* operation =
        pa_context_get_server_info(audioOutput.context, onServerInfo, nullptr);
    if (operation == nullptr) return false;
    waitFor(serverNameStep);
    if (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) pa_operation_cancel(operation);
    pa_operation_unref(operation);
    return contextStep() == Step::done;
}

void freeTimer(pa_time_event*& timer) {
    if (timer != nullptr) pa_mainloop_get_api(audioOutput.mainloop)->time_free(timer);
    timer = nullptr;
}

// One attempt, up to a ready, corked stream (true; filled and uncorked when playback is
// wanted). False leaves whatever exists for endAttempt. The first attempt may have libpulse
// spawn a server, as a client's connect does; later ones do not ask again.
bool bringUp(bool firstAttempt) {
    audioOutput.attemptExpired = false;
    audioOutput.context = pa_context_new(pa_mainloop_get_api(audioOutput.mainloop), nullptr);
    if (!audioOutput.context) return false;
    const pa_context_flags_t flags = firstAttempt ? PA_CONTEXT_NOFLAGS : PA_CONTEXT_NOAUTOSPAWN;
    // Without a server the connect fails at once and the context may never change state.
    if (pa_context_connect(audioOutput.context, nullptr, flags, nullptr) < 0) return false;
    audioOutput.attemptTimer =
        pa_context_rttime_new(audioOutput.context, pa_rtclock_now() + attemptBoundMicroseconds,
                              onAttemptExpired, nullptr);
    if (!audioOutput.attemptTimer || !waitFor(contextStep)) return false;
    if (!askServerName()) return false;
    audioOutput.stream = pa_stream_new(audioOutput.context, "Playback", &sampleSpec, nullptr);
    if (!audioOutput.stream) return false;
    pa_stream_set_write_callback(audioOutput.stream, onStreamWrite, nullptr);
    // The new stream's clock starts afresh, its frames counted on from the last stream's.
    audioOutput.streamFirstFrame = audioOutput.framesWritten;
    resetPlayedClock(audioOutput.playedClock, audioFrameRate, audioOutput.reportSide,
                     audioOutput.streamFirstFrame);
    pa_stream_set_latency_update_callback(audioOutput.stream, onTimingReport, nullptr);
    pa_stream_set_underflow_callback(audioOutput.stream, onStreamUnderflow, nullptr);
    pa_stream_set_state_callback(audioOutput.stream, onStreamState, nullptr);
    if (pa_stream_connect_playback(audioOutput.stream, nullptr, &bufferAttributes, streamFlags,
                                   nullptr, nullptr) < 0) {
        return false;
    }
    if (!waitFor(streamStep)) return false;
    freeTimer(audioOutput.attemptTimer);
    audioOutput.timingTimer = pa_context_rttime_new(
        audioOutput.context, pa_rtclock_now() + timingIntervalFloor, onTimingTimer, nullptr);
    if (audioOutput.timingTimer == nullptr) return false;
    if (audioOutput.playbackWanted) fillAndUncork();
    return true;
}

// Releases everything of an attempt, its stream, context and timers, so that attempts after
// attempts keep nothing. The main loop stays.
void endAttempt() {
    freeTimer(audioOutput.attemptTimer);
    freeTimer(audioOutput.timingTimer);
    if (audioOutput.timingRequest != nullptr) {
        if (pa_operation_get_state(audioOutput.timingRequest) == PA_OPERATION_RUNNING) {
            pa_operation_cancel(audioOutput.timingRequest);
        }
        pa_operation_unref(audioOutput.timingRequest);
        audioOutput.timingRequest = nullptr;
    }
    if (audioOutput.stream != nullptr) {
        pa_stream_set_state_callback(audioOutput.stream, nullptr, nullptr);
        pa_stream_disconnect(audioOutput.stream);
        pa_stream_unref(audioOutput.stream);
        audioOutput.stream = nullptr;
    }
    if (audioOutput.context != nullptr) {
        pa_context_disconnect(audioOutput.context);
        pa_context_unref(audioOutput.context);
        audioOutput.context = nullptr;
    }
    forgetPlayedClock(audioOutput.playedClock);
}

// Iterates while the stream plays (or waits, corked) on a live connection. When the server
// dies or restarts, the context and the stream fail and the loop ends; an iteration that fails
// must not be repeated (after a failing poll the next one fails again at once without reaching
// pollUnlocked, a spin with the lock held; after a quit libpulse aborts the process on the next
// one), so it ends the thread.
void playWhileConnected() {
    while (PA_CONTEXT_IS_GOOD(pa_context_get_state(audioOutput.context)) &&
           PA_STREAM_IS_GOOD(pa_stream_get_state(audioOutput.stream))) {
        if (pa_mainloop_iterate(audioOutput.mainloop, 1, nullptr) < 0) {
            audioOutput.iterationFailed = true;
            return;
        }
    }
}

// The pause between attempts, without the lock; the waiting line is written here, off the
// lock, so that a standard error that blocks cannot hold the main thread's stream calls.
void pauseBeforeRetry(bool tellAbsence) {
    audioOutput.lock.unlock();
    if (tellAbsence) std::fputs(waitingLine, stderr);
    timespec pause{0, retryPauseMicroseconds * 1000};
    while (nanosleep(&pause, &pause) != 0) {
    }
    audioOutput.lock.lock();
}

void* audioThreadMain(void*) {
    raiseAudioThreadPriority();
    std::lock_guard<InheritingMutex> guard(audioOutput.lock);
    for (bool first = true;; first = false) {
        const bool answered = bringUp(first);
        if (answered) {
            audioOutput.absenceTold = false;
            playWhileConnected();
        }
        endAttempt();
        if (audioOutput.iterationFailed) break;
        const bool tellAbsence = !answered && !audioOutput.absenceTold;
        audioOutput.absenceTold = audioOutput.absenceTold || tellAbsence;
        pauseBeforeRetry(tellAbsence);
    }
    return nullptr;
}

}  // namespace

void startAudioOutput(AudioFill fill, void* user) {
    audioOutput.fill = fill;
    audioOutput.fillUser = user;
    audioOutput.mainloop = pa_mainloop_new();
    if (!audioOutput.mainloop) return;
    pa_mainloop_set_poll_func(audioOutput.mainloop, pollUnlocked, nullptr);
    audioOutput.running = true;
    if (pthread_create(&audioOutput.thread, nullptr, audioThreadMain, nullptr) != 0) {
        // No thread to connect: the output stays down, as without a server, and says nothing.
        audioOutput.running = false;
        pa_mainloop_free(audioOutput.mainloop);
        audioOutput.mainloop = nullptr;
    }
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
    audioOutput.playbackWanted = true;
    if (audioOutput.stream == nullptr || audioOutput.iterationFailed ||
        pa_stream_get_state(audioOutput.stream) != PA_STREAM_READY || isPlayingLocked()) {
        return;  // the audio thread fills and uncorks the next stream that comes up
    }
    fillAndUncork();
    // The audio thread may be asleep in poll: wake it so the request is sent at once.
    pa_mainloop_wakeup(audioOutput.mainloop);
}
