#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace quorvel::bench {

// The durations of single frames (or single steps), in milliseconds, for the
// medians and percentiles a benchmark reports beside its own mean.
class FrameTimes {
public:
    void Add(double ms) { ms_.push_back(ms); }
    bool empty() const { return ms_.empty(); }

    // The value below which `fraction` of the frames lie (0.5 the median).
    double Percentile(double fraction) const {
        if (ms_.empty()) {
            return 0.0;
        }
        std::vector<double> sorted = ms_;
        std::sort(sorted.begin(), sorted.end());
        const auto at = static_cast<size_t>(fraction * static_cast<double>(sorted.size() - 1) + 0.5);
        return sorted[std::min(at, sorted.size() - 1)];
    }
    double Median() const { return Percentile(0.5); }

private:
    std::vector<double> ms_;
};

// Times one call in milliseconds of wall time.
template <typename Step>
double MillisecondsOf(Step&& step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The counters every anchored benchmark reports: the subject's and the anchor's
// median frame, measured in the same run, their ratio and the subject's p90.
inline void ReportAgainstAnchor(benchmark::State& state, const FrameTimes& subject, const FrameTimes& anchor) {
    state.counters["median_ms"] = subject.Median();
    state.counters["p90_ms"] = subject.Percentile(0.9);
    state.counters["anchor_ms"] = anchor.Median();
    state.counters["ratio"] = anchor.Median() > 0.0 ? subject.Median() / anchor.Median() : 0.0;
}

}  // namespace quorvel::bench
