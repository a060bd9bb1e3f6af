#pragma once
// Shared main of the benchmarks that pair our operation (BM_X_Ours) with the nearest
// OpenCV one (BM_X_OpenCV) or with the bare library calls it is built from (BM_X_Base):
// runs them single-threaded and prints ours/yardstick per pair.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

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
    // One block per yardstick that has pairs: OpenCV's nearest operation, or the bare
    // library calls our operation is made of (what our own layers on top cost).
    void printRatios() const {
        for (const char* yardstick : {"OpenCV", "Base"}) {
            bool headed = false;
            for (const auto& [name, ours] : times_) {
                const auto at = name.find("_Ours");
                if (at == std::string::npos) continue;
                const std::string other = name.substr(0, at) + "_" + yardstick + name.substr(at + 5);
                const auto it = times_.find(other);
                if (it == times_.end() || it->second <= 0) continue;
                if (!headed) std::printf("\nratio ours/%s (single thread):\n", yardstick);
                headed = true;
                std::printf("  %-28s %6.2f\n", name.substr(3, at - 3).append(name.substr(at + 5)).c_str(),
                            ours / it->second);
            }
        }
    }

private:
    std::map<std::string, double> times_;
};

inline int runWithRatios(int argc, char** argv) {
    cv::setNumThreads(1);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
