#pragma once
// Shared main of the benchmarks that pair our operation (BM_X_Ours) with a yardstick
// (BM_X_OpenCV, the bare library calls it is built from as BM_X_Base, or another):
// runs them single-threaded and prints ours/yardstick per pair.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <optional>
#include <opencv2/core.hpp>
#include <string>
#include <utility>
#include <vector>

#include "kit/foundation/Allocator.h"

namespace bench {

// Runs body once untimed, so every output buffer it creates exists before the timed loop
// (our side allocates its outputs up front), then times it.
template <class Body>
void timedAfterWarmUp(benchmark::State& state, Body&& body) {
    body();
    for (auto _ : state) body();
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // Repetitions of one benchmark count by their best run: the least disturbed by others.
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration) continue;
            const auto [it, fresh] = times_.emplace(r.benchmark_name(), r.GetAdjustedRealTime());
            if (!fresh && r.GetAdjustedRealTime() < it->second) it->second = r.GetAdjustedRealTime();
        }
    }
    // One block per yardstick that has pairs (BM_X_<Yardstick> beside BM_X_Ours): OpenCV's
    // nearest operation, the bare library calls our operation is made of, or any other.
    void printRatios() const {
        std::map<std::string, std::vector<std::pair<std::string, double>>> blocks;
        for (const auto& [name, ours] : times_) {
            const auto at = name.find("_Ours");
            if (at == std::string::npos) continue;
            const std::string prefix = name.substr(0, at + 1), rest = name.substr(at + 5);
            for (const auto& [other, theirs] : times_) {
                if (other == name || theirs <= 0 || other.size() <= prefix.size() + rest.size()) continue;
                if (other.compare(0, prefix.size(), prefix) != 0) continue;
                if (other.compare(other.size() - rest.size(), rest.size(), rest) != 0) continue;
                const std::string yardstick = other.substr(prefix.size(), other.size() - prefix.size() - rest.size());
                if (yardstick.find_first_of("_/") != std::string::npos) continue;
                blocks[yardstick].emplace_back(name.substr(3, at - 3).append(rest), ours / theirs);
            }
        }
        for (const auto& [yardstick, rows] : blocks) {
            std::printf("\nratio ours/%s (single thread):\n", yardstick.c_str());
            for (const auto& [label, ratio] : rows) std::printf("  %-28s %6.2f\n", label.c_str(), ratio);
        }
    }
    // The best time of one benchmark, in its own time unit.
    std::optional<double> bestTime(const std::string& name) const {
        const auto it = times_.find(name);
        if (it == times_.end()) return std::nullopt;
        return it->second;
    }

private:
    std::map<std::string, double> times_;
};

// `after` prints what a program adds below the ratios (a budget, say).
inline int runWithRatios(int argc, char** argv, void (*after)(const RatioReporter&) = nullptr) {
    kit::tuneAllocator();  // as the app sets it at start-up
    cv::setNumThreads(1);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    if (after) after(reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
