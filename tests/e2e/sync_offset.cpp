// How far the picture is from the sound on the opening's four hits, from what the servers did.
//   sync_offset CAPTURE.raw REFERENCE.wav ARRIVALS LATENCIES CHANGES POSITIONS [--check]
// CAPTURE and ARRIVALS come from fifo_clock on the pipe sink's FIFO, LATENCIES from
// sink_latency_probe on that sink, CHANGES from screen_watch, POSITIONS from
// `modrender --positions`, REFERENCE from `modrender --wav`.
//
// Heard: the moment the sink's own clock plays a frame, which is what a device behind it would
// play at that moment. Each hit is found in the capture by its sound: the reference's frames
// from the hit on, where they stand bit for bit nearest to the place the alignment of the two
// on their first non-zero frames predicts (a stream underrun may put silence in between). When
// an underrun replaced the hit itself with silence, the predicted place stands, marked "lost".
// The sink writes a block into the FIFO and counts it as played once its clock has run through it: the latency it reports is the
// time until the last frame it has written is played. So for an answer during which no block
// arrived, (the moment of the answer + the latency) is when the sink plays the last frame that
// had arrived, and subtracting that frame over 44100 gives the moment it plays capture frame 0
// (its clock runs at 44100 frames a second of the system clock). The median over the answers
// around the hits is used; its error is half the median round trip plus half the spread
// between the quartiles.
// Shown: screen_watch saw each colour change between two readings; the change is placed in the
// middle of that interval, with half its width as the error. A hit's flash is the change
// nearest to the moment it is heard, within half the time between two hits; the opening shows
// nothing else, so any further change up to the last hit is a flash too many.
//
// Prints each hit and a summary line "median MS worst MS error MS" (median of the signed
// offsets shown - heard, the largest magnitude, and the largest error of one hit, shown and
// heard together). Exit status 1: a flash shown besides the four hits, or with --check, the
// median beyond one 60 Hz frame or the worst hit beyond 25 ms. 3: unusable inputs (no capture
// around the hits, no screen change). 4: a hit's flash was not shown near it (a frame loop kept
// off the CPU for longer than a row), so nothing is measured.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr double framesPerSecond = 44100;
constexpr int hitRows[4] = {56, 58, 60, 62};
constexpr double medianLimitMs = 1000.0 / 60;
constexpr double worstLimitMs = 25;
constexpr int64_t windowNs = 2000000000;  // answers this close to the hits fix the clock
constexpr int64_t usableRoundTripNs = 2000000;
// The hits are two rows (about 160 ms) apart: a flash further than half that from its hit is
// taken for no flash at all.
constexpr double flashWindowNs = 80e6;

struct Arrival {
    int64_t nanoseconds;
    int64_t endFrame;  // frames arrived so far, this block included
};

struct Latency {
    int64_t before;
    int64_t after;
    int64_t microseconds;
};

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
    while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + count);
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
            if (std::memcmp(capture.data() + 4 * candidate, reference + 4 * frame, 4 * matchFrames) == 0)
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
    while (std::fscanf(file, "%lld %lld", &nanoseconds, &bytes) == 2) arrivals.push_back(Arrival{nanoseconds, bytes / 4});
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

// The change that shows a hit heard at `heardNs`: the one nearest to it within half the time
// between two hits; -1 when the screen did not change in that window.
int findFlash(const std::vector<Change>& changes, double heardNs) {
    int best = -1;
    for (int i = 0; i < static_cast<int>(changes.size()); ++i) {
        const double distance = std::fabs(middle(changes[i]) - heardNs);
        if (distance <= flashWindowNs && (best < 0 || distance < std::fabs(middle(changes[best]) - heardNs)))
            best = i;
    }
    return best;
}

// Frames of order 0 at which the hit rows start.
std::vector<int64_t> readHitFrames(const char* path) {
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr) unusable("cannot read the row positions");
    std::vector<int64_t> frames(4, -1);
    long long frame = 0;
    int order = 0, row = 0;
    while (std::fscanf(file, "%lld %d %d", &frame, &order, &row) == 3) {
        for (int i = 0; i < 4; ++i)
            if (order == 0 && row == hitRows[i] && frames[i] < 0) frames[i] = frame;
    }
    std::fclose(file);
    if (std::count(frames.begin(), frames.end(), -1) != 0) unusable("a hit row is missing");
    return frames;
}

struct SinkClock {
    double frameZeroNs;  // when the sink plays capture frame 0
    double errorNs;
};

// Frames that had arrived during [from, to], or -1 when a block arrived within a millisecond
// of that interval (the reader notes a block a little after the sink wrote it).
int64_t framesArrivedDuring(const std::vector<Arrival>& arrivals, int64_t from, int64_t to) {
    int64_t frames = 0;
    for (const Arrival& arrival : arrivals) {
        if (arrival.nanoseconds >= from - 1000000 && arrival.nanoseconds <= to + 1000000) return -1;
        if (arrival.nanoseconds < from) frames = arrival.endFrame;
    }
    return frames;
}

SinkClock fitSinkClock(const std::vector<Arrival>& arrivals, const std::vector<Latency>& latencies,
                       double aroundNs) {
    std::vector<double> frameZero, roundTrips;
    for (const Latency& answer : latencies) {
        if (std::fabs(answer.before - aroundNs) > windowNs || answer.after - answer.before > usableRoundTripNs)
            continue;
        const int64_t frames = framesArrivedDuring(arrivals, answer.before, answer.after);
        if (frames < 0) continue;
        const double answered = (answer.before + answer.after) / 2.0;
        frameZero.push_back(answered + answer.microseconds * 1e3 - frames * 1e9 / framesPerSecond);
        roundTrips.push_back(static_cast<double>(answer.after - answer.before));
    }
    if (frameZero.size() < 8) unusable("too few answers of the sink around the hits");
    std::sort(frameZero.begin(), frameZero.end());
    std::sort(roundTrips.begin(), roundTrips.end());
    const std::size_t n = frameZero.size();
    return SinkClock{frameZero[n / 2], roundTrips[n / 2] / 2 + (frameZero[3 * n / 4] - frameZero[n / 4]) / 2};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7 && !(argc == 8 && std::strcmp(argv[7], "--check") == 0)) {
        std::fprintf(stderr,
                     "usage: sync_offset CAPTURE.raw REFERENCE.wav ARRIVALS LATENCIES CHANGES POSITIONS [--check]\n");
        return 3;
    }
    const std::vector<uint8_t> capture = readBytes(argv[1]);
    const std::vector<uint8_t> reference = readBytes(argv[2]);
    if (reference.size() <= 44) unusable("empty reference");
    const int64_t captureShift =
        firstNonZeroFrame(capture.data(), capture.size()) - firstNonZeroFrame(reference.data() + 44, reference.size() - 44);
    const std::vector<Arrival> arrivals = readArrivals(argv[3]);
    const std::vector<Latency> latencies = readLatencies(argv[4]);
    const std::vector<Change> changes = readChangesAfterBlack(argv[5]);
    const std::vector<int64_t> hitFrames = readHitFrames(argv[6]);
    const SinkClock sink = fitSinkClock(arrivals, latencies, static_cast<double>(changes[0].to));

    std::vector<double> offsets;
    double worst = 0, error = 0, lastHeard = 0;
    int notShown = 0;
    for (int i = 0; i < 4; ++i) {
        const int64_t expected = hitFrames[i] + captureShift;
        const int64_t found = findInCapture(capture, reference.data() + 44, hitFrames[i], expected);
        const double heard = sink.frameZeroNs + (found < 0 ? expected : found) * 1e9 / framesPerSecond;
        lastHeard = heard;
        const int flash = findFlash(changes, heard);
        if (flash < 0) {
            std::printf("row %d: not shown\n", hitRows[i]);
            ++notShown;
            continue;
        }
        const double offsetMs = (middle(changes[flash]) - heard) / 1e6;
        const double errorMs = (changes[flash].to - changes[flash].from) / 2e6 + sink.errorNs / 1e6;
        std::printf("row %d: shown - heard %+7.2f ms (+- %.2f), colour %06x%s\n", hitRows[i], offsetMs, errorMs,
                    changes[flash].colour, found < 0 ? ", lost in an underrun" : "");
        offsets.push_back(offsetMs);
        worst = std::max(worst, std::fabs(offsetMs));
        error = std::max(error, errorMs);
    }
    // The opening changes the screen on its hits alone: one change per hit up to the last one.
    const auto upToLastHit = std::count_if(changes.begin(), changes.end(), [&](const Change& change) {
        return middle(change) <= lastHeard + flashWindowNs;
    });
    const int extraFlashes = static_cast<int>(upToLastHit) - (4 - notShown);
    if (extraFlashes > 0) std::printf("flashes shown besides the hits: %d\n", extraFlashes);
    if (notShown > 0) {
        std::printf("not measured: %d of the four flashes not shown\n", notShown);
        return extraFlashes > 0 ? 1 : 4;
    }
    std::sort(offsets.begin(), offsets.end());
    const double median = (offsets[1] + offsets[2]) / 2;
    std::printf("median %.2f ms worst %.2f ms error %.2f ms\n", median, worst, error);
    if (extraFlashes > 0) return 1;
    if (argc == 8 && (std::fabs(median) > medianLimitMs || worst > worstLimitMs)) return 1;
    return 0;
}
