// How far the picture is from the sound on the opening's hits and the main scene's entry,
// from what the servers did.
//   sync_offset CAPTURE.raw REFERENCE.wav ARRIVALS LATENCIES CHANGES POSITIONS
// CAPTURE and ARRIVALS come from fifo_clock on the pipe sink's FIFO, LATENCIES from
// sink_latency_probe on that sink, CHANGES from screen_watch, POSITIONS from
// `modrender --positions`, REFERENCE from `modrender --wav`.
//
// Heard: the moment the sink's own clock plays a frame, which is what a device behind it would
// play at that moment. The hits are order 0's flash rows (scenes/flash_rows.h), the entry is
// row 0 of order 1. Each is found in the capture by its sound: the reference's frames from its row
// start on, where they stand bit for bit nearest to the place the alignment of the two on their
// first non-zero frames predicts (a stream underrun may put silence in between). When an
// underrun replaced the row start itself with silence, the predicted place stands, marked
// "lost".
// When the sink plays capture frame 0 (its clock runs at 44100 frames a second of the system
// clock) is read from its latency answers and the moments its blocks left it, within 2 s of
// the hits: sink_clock.h describes the two readings and why the later one is the sink's.
// Shown: screen_watch saw each colour change between two readings; the change is placed in the
// middle of that interval, with half its width as the error. The screen is found on its own,
// without looking at the sound: after it has gone black, the opening changes its colour once on
// each hit, and the next change is the main scene's first frame. So the first changes after black,
// one for each hit, are the flashes and the next one the entry, paired in order with the hits and
// the entry as heard. A flash shown twice, one too many or one missing shifts every pairing after
// it and shows as offsets far off the targets.
//
// Prints each moment, shown - heard, and a summary line "median MS worst MS error MS" (median of
// the flashes' signed offsets, the largest magnitude of all moments, and the largest error of
// one moment, shown and heard together). Exit status 0: the flashes' median within 8 ms and every
// moment within one 60 Hz refresh (16.7 ms), or the limits SYNC_LIMITS gives; 1: a target missed,
// or a moment not shown at all (the screen changed fewer times than there are moments); 3: unusable
// inputs (no capture around the hits, the screen never went black).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "scenes/flash_rows.h"
#include "sink_clock.h"

namespace {

using sink_clock::Arrival;
using sink_clock::framesPerSecond;
using sink_clock::Latency;
using sink_clock::SinkClock;

// The moments judged: order 0's hits (the opening's flash rows), then the main scene's entry on
// order 1's first row.
struct Moment {
    int order;
    int row;
    std::string name;
};
const std::vector<Moment> moments = [] {
    std::vector<Moment> judged;
    for (int row : openingFlashRows)
        judged.push_back({0, row, "hit on row " + std::to_string(row)});
    judged.push_back({1, 0, "main scene's entry"});
    return judged;
}();
const int momentCount = static_cast<int>(moments.size());
constexpr int flashCount = static_cast<int>(openingFlashRows.size());
// The targets, unless SYNC_LIMITS="MEDIAN_MS WORST_MS" says otherwise (the desktops whose
// pictures the program cannot yet time that closely: tests/e2e/CMakeLists.txt).
double medianLimitMs = 8;
double worstLimitMs = 1000.0 / 60;

void readLimits() {
    const char* limits = std::getenv("SYNC_LIMITS");
    if (limits == nullptr) return;
    if (std::sscanf(limits, "%lf %lf", &medianLimitMs, &worstLimitMs) != 2) {
        std::fprintf(stderr, "sync_offset: SYNC_LIMITS is not \"MEDIAN_MS WORST_MS\"\n");
        std::exit(3);
    }
}
constexpr int64_t windowNs = 2000000000;  // answers and blocks this close to the hits fix the clock

struct Change {
    int64_t from;
    int64_t to;
    unsigned colour;
};

[[noreturn]] void unusable(const char* what) {
    std::fprintf(stderr, "sync_offset: %s\n", what);
    std::exit(3);
}

std::vector<uint8_t> readBytes(const char* path) {
    std::vector<uint8_t> bytes;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) unusable("cannot read an input file");
    uint8_t chunk[65536];
    std::size_t count;
    while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + count);
    std::fclose(file);
    return bytes;
}

int64_t firstNonZeroFrame(const uint8_t* data, std::size_t byteCount) {
    for (std::size_t frame = 0; frame < byteCount / 4; ++frame) {
        uint32_t value;
        std::memcpy(&value, data + frame * 4, 4);
        if (value != 0) return static_cast<int64_t>(frame);
    }
    unusable("silent audio");
}

// The capture frame where the reference's frames from `frame` on stand, nearest to `expected`;
// -1 when they are nowhere near.
int64_t findInCapture(const std::vector<uint8_t>& capture, const uint8_t* reference, int64_t frame,
                      int64_t expected) {
    constexpr int64_t matchFrames = 512;
    constexpr int64_t searchFrames = 5 * 44100;
    const int64_t captureFrames = static_cast<int64_t>(capture.size() / 4);
    for (int64_t distance = 0; distance <= searchFrames; ++distance) {
        for (const int64_t candidate : {expected - distance, expected + distance}) {
            if (candidate < 0 || candidate + matchFrames > captureFrames) continue;
            if (std::memcmp(capture.data() + 4 * candidate, reference + 4 * frame,
                            4 * matchFrames) == 0)
                return candidate;
        }
    }
    return -1;
}

// Blocks as they left the sink.
std::vector<Arrival> readArrivals(const char* path) {
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr) unusable("cannot read the arrival times");
    std::vector<Arrival> arrivals;
    long long nanoseconds = 0, bytes = 0;
    while (std::fscanf(file, "%lld %lld", &nanoseconds, &bytes) == 2)
        arrivals.push_back(Arrival{nanoseconds, bytes / 4});
    std::fclose(file);
    return arrivals;
}

std::vector<Latency> readLatencies(const char* path) {
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr) unusable("cannot read the sink's latencies");
    std::vector<Latency> latencies;
    long long before = 0, after = 0, microseconds = 0;
    while (std::fscanf(file, "%lld %lld %lld", &before, &after, &microseconds) == 3)
        latencies.push_back(Latency{before, after, microseconds});
    std::fclose(file);
    return latencies;
}

// The changes after the first black reading: the opening's flashes and what follows them.
std::vector<Change> readChangesAfterBlack(const char* path) {
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr) unusable("cannot read the screen changes");
    std::vector<Change> changes;
    long long from = 0, to = 0;
    unsigned colour = 0;
    bool sawBlack = false;
    while (std::fscanf(file, "%lld %lld %x", &from, &to, &colour) == 3) {
        if (sawBlack) changes.push_back(Change{from, to, colour});
        if (colour == 0) sawBlack = true;
    }
    std::fclose(file);
    if (changes.empty()) unusable("the screen did not change after going black");
    return changes;
}

double middle(const Change& change) { return (change.from + change.to) / 2.0; }

// Frames at which the moments' rows first start.
std::vector<int64_t> readMomentFrames(const char* path) {
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr) unusable("cannot read the row positions");
    std::vector<int64_t> frames(momentCount, -1);
    long long frame = 0;
    int order = 0, row = 0;
    while (std::fscanf(file, "%lld %d %d", &frame, &order, &row) == 3) {
        for (int i = 0; i < momentCount; ++i)
            if (order == moments[i].order && row == moments[i].row && frames[i] < 0)
                frames[i] = frame;
    }
    std::fclose(file);
    if (std::count(frames.begin(), frames.end(), -1) != 0) unusable("a judged row is missing");
    return frames;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(
            stderr,
            "usage: sync_offset CAPTURE.raw REFERENCE.wav ARRIVALS LATENCIES CHANGES POSITIONS\n");
        return 3;
    }
    readLimits();
    const std::vector<uint8_t> capture = readBytes(argv[1]);
    const std::vector<uint8_t> reference = readBytes(argv[2]);
    if (reference.size() <= 44) unusable("empty reference");
    const int64_t captureShift = firstNonZeroFrame(capture.data(), capture.size()) -
                                 firstNonZeroFrame(reference.data() + 44, reference.size() - 44);
    const std::vector<Arrival> arrivals = readArrivals(argv[3]);
    const std::vector<Latency> latencies = readLatencies(argv[4]);
    const std::vector<Change> changes = readChangesAfterBlack(argv[5]);
    const std::vector<int64_t> momentFrames = readMomentFrames(argv[6]);
    const int64_t around = changes[0].to;
    SinkClock sink{};
    if (!sink_clock::fitSinkClock(arrivals, latencies, around - windowNs, around + windowNs, sink))
        unusable("too few answers of the sink, or blocks out of it, around the hits");
    std::printf("the sink's clock: %s\n",
                sink.fromHandOver ? "its blocks' hand-over (later than its latency answers)"
                                  : "its latency answers");

    std::vector<double> offsets;
    double worst = 0, error = 0;
    for (int i = 0; i < momentCount; ++i) {
        const int64_t expected = momentFrames[i] + captureShift;
        const int64_t found =
            findInCapture(capture, reference.data() + 44, momentFrames[i], expected);
        const double heard =
            sink.frameZeroNs + (found < 0 ? expected : found) * 1e9 / framesPerSecond;
        if (i >= static_cast<int>(changes.size())) {
            std::printf("%s: not shown (the screen changed %zu times after going black)\n",
                        moments[i].name.c_str(), changes.size());
            continue;
        }
        const Change& change = changes[i];
        const double offsetMs = (middle(change) - heard) / 1e6;
        const double errorMs = (change.to - change.from) / 2e6 + sink.errorNs / 1e6;
        std::printf("%s: shown - heard %+7.2f ms (+- %.2f), colour %06x%s\n",
                    moments[i].name.c_str(), offsetMs, errorMs, change.colour,
                    found < 0 ? ", lost in an underrun" : "");
        offsets.push_back(offsetMs);
        worst = std::max(worst, std::fabs(offsetMs));
        error = std::max(error, errorMs);
    }
    if (offsets.empty()) return 1;
    std::vector<double> sorted(offsets.begin(),
                               offsets.begin() + std::min<std::size_t>(offsets.size(), flashCount));
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    const double median = n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    std::printf("median %.2f ms worst %.2f ms error %.2f ms\n", median, worst, error);
    bool missed = static_cast<int>(offsets.size()) < momentCount;
    if (std::fabs(median) > medianLimitMs) {
        std::printf("missed: the flashes' median %+.2f ms is beyond %.0f ms\n", median,
                    medianLimitMs);
        missed = true;
    }
    for (int i = 0; i < static_cast<int>(offsets.size()); ++i) {
        if (std::fabs(offsets[i]) > worstLimitMs) {
            std::printf("missed: %s %+.2f ms is beyond %.1f ms\n", moments[i].name.c_str(),
                        offsets[i], worstLimitMs);
            missed = true;
        }
    }
    return missed ? 1 : 0;
}
