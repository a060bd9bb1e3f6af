// Recording one statistics event while the log file already holds 0, 1 MiB or just under
// 2 MiB, against the bound: appending the same line to the same file with plain calls.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "Classes/ExceptionReportting/Reporting.h"
#include "bench/support/AppHost.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Paths.h"

namespace {


std::string sizeLabel(int64_t bytes) {
    return bytes == 0 ? "empty log" : std::to_string((bytes + 1023) / 1024) + " KiB log";
}

// A log of whole event lines, size bytes long.
std::string logOf(int64_t size) {
    const std::string line = "event_id=109001&event_time=1362139200&\r\n";
    std::string log;
    while (int64_t(log.size()) < size) log += line;
    log.resize(size_t(size));
    if (size >= 2) log.replace(log.size() - 2, 2, "\r\n");
    return log;
}

// Each recorded event starts from the same log: its size is cut back untimed.
void resetLog(const std::string& file, int64_t size) {
    if (::truncate(file.c_str(), off_t(size)) != 0) std::abort();
}

void BM_EventLog_Ours(benchmark::State& state) {
    bench::BenchHome home;
    auto client = Reporting::create();
    const std::string file = client->getWritableFilename();
    kit::files::writeAtomic(file, logOf(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        resetLog(file, state.range(0));
        state.ResumeTiming();
        benchmark::DoNotOptimize(client->pushEvent(109001, ""));
    }
    state.SetLabel(sizeLabel(state.range(0)));
}

void BM_EventLog_Append(benchmark::State& state) {
    bench::BenchHome home;
    auto client = Reporting::create();
    const std::string file = client->getWritableFilename();
    kit::files::writeAtomic(file, logOf(state.range(0)));
    const std::string line = "event_id=109001&event_time=1362139200&\r\n";
    for (auto _ : state) {
        state.PauseTiming();
        resetLog(file, state.range(0));
        state.ResumeTiming();
        const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        benchmark::DoNotOptimize(::write(fd, line.data(), line.size()));
        ::close(fd);
    }
    state.SetLabel(sizeLabel(state.range(0)));
}

}  // namespace

BENCHMARK(BM_EventLog_Ours)->Arg(0)->Arg(1 << 20)->Arg((2 << 20) - 64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EventLog_Append)->Arg(0)->Arg(1 << 20)->Arg((2 << 20) - 64)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
