// Holds played_clock_probe's readings against the sink.
//   played_clock_compare PROBE ARRIVALS LATENCIES CAPTURE.raw
// ARRIVALS and CAPTURE come from fifo_clock on the pipe sink's FIFO, LATENCIES from
// sink_latency_probe. The stream's frame 0 is the capture's first non-zero frame. The sink's
// clock is fixed as sync_offset fixes it (tests/e2e/sink_clock.h), over the whole run. Prints,
// for the estimate and for libpulse's interpolated time, reading - sink line (median, 1st and
// 99th percentile, extremes, in ms) over the readings from 1 s after the first answer on; and the
// estimate's largest lead over the frames the sink had written out by then (what a sink that
// reports no latency has consumed).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "sink_clock.h"

namespace {

constexpr double rate = 44100;

struct Row {
    long long a, b, c;
};

std::vector<Row> readRows(const char* path, int columns) {
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr) {
        std::fprintf(stderr, "played_clock_compare: cannot read %s\n", path);
        std::exit(2);
    }
    std::vector<Row> rows;
    Row row{};
    while ((columns == 2
                ? std::fscanf(file, "%lld %lld", &row.a, &row.b)
                : std::fscanf(file, "%lld %lld %lld", &row.a, &row.b, &row.c)) == columns) {
        rows.push_back(row);
    }
    std::fclose(file);
    return rows;
}

int64_t firstNonZeroFrame(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) std::exit(2);
    uint32_t frame = 0;
    int64_t index = 0;
    while (std::fread(&frame, 4, 1, file) == 1) {
        if (frame != 0) break;
        ++index;
    }
    std::fclose(file);
    return index;
}

double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

void printSpread(const char* name, const std::vector<double>& values) {
    if (values.empty()) {
        std::printf("%-10s no readings\n", name);
        return;
    }
    std::printf(
        "%-10s median %+7.2f  p1 %+7.2f  p99 %+7.2f  min %+7.2f  max %+7.2f ms (%zu readings)\n",
        name, percentile(values, 0.5), percentile(values, 0.01), percentile(values, 0.99),
        percentile(values, 0.0), percentile(values, 1.0), values.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: played_clock_compare PROBE ARRIVALS LATENCIES CAPTURE.raw\n");
        return 2;
    }
    const std::vector<Row> readings = readRows(argv[1], 3);
    const std::vector<Row> arrivals = readRows(argv[2], 2);   // ns, bytes so far
    const std::vector<Row> latencies = readRows(argv[3], 3);  // before ns, after ns, µs
    const int64_t origin = firstNonZeroFrame(argv[4]);
    // Frames out of the sink by `ns`, counted from the stream's first.
    auto outBy = [&](long long ns) {
        auto after = std::upper_bound(arrivals.begin(), arrivals.end(), ns,
                                      [](long long t, const Row& row) { return t < row.a; });
        return after == arrivals.begin() ? -origin : (after - 1)->b / 4 - origin;
    };
    std::vector<sink_clock::Arrival> blocks;
    for (const Row& arrival : arrivals) blocks.push_back({arrival.a, arrival.b / 4});
    std::vector<sink_clock::Latency> answers;
    for (const Row& answer : latencies) answers.push_back({answer.a, answer.b, answer.c});
    sink_clock::SinkClock sinkClock{};
    if (latencies.empty() || !sink_clock::fitSinkClock(blocks, answers, latencies.front().a,
                                                       latencies.back().b, sinkClock)) {
        std::fprintf(stderr, "played_clock_compare: too few latency answers or blocks\n");
        return 3;
    }
    // The sink's line in stream frames: the frame it plays at monotonic time 0.
    const double line = -sinkClock.frameZeroNs * rate / 1e9 - static_cast<double>(origin);
    std::printf("the sink's clock: %s\n", sinkClock.fromHandOver
                                              ? "its blocks' hand-over (later than its answers)"
                                              : "its latency answers");
    const long long from = latencies.front().a + 1000000000;
    std::vector<double> estimate, library, lead;
    for (const Row& reading : readings) {
        if (reading.a < from) continue;
        const double sink = line + rate * static_cast<double>(reading.a) / 1e9;
        if (reading.b >= 0) {
            estimate.push_back((static_cast<double>(reading.b) - sink) * 1000 / rate);
            lead.push_back(static_cast<double>(reading.b - outBy(reading.a)) * 1000 / rate);
        }
        if (reading.c >= 0)
            library.push_back((static_cast<double>(reading.c) - sink) * 1000 / rate);
    }
    std::printf("reading - sink line:\n");
    printSpread("estimate", estimate);
    printSpread("library", library);
    if (!lead.empty())
        std::printf("estimate - frames out of the sink: max %+.2f ms\n", percentile(lead, 1.0));
    return 0;
}
