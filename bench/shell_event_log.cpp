// Recording one statistics event while the log file already holds 0, 1 MiB or just under
// 2 MiB (every event rewrites its whole file, on the main thread).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "Classes/shell/Reporting.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Paths.h"

namespace {

struct TempHome {
    std::string path;
    TempHome() {
        std::string tmpl = "/tmp/razoz-bench-XXXXXX";
        if (::mkdtemp(tmpl.data())) path = tmpl;
        kit::Paths::setHome(path);
        kit::Paths::ensureLayout();
    }
    ~TempHome() { kit::files::removeAll(path); }
};

void RecordEvent(benchmark::State& state) {
    TempHome home;
    auto client = Reporting::create();
    const std::string file = client->getWritableFilename();
    const std::string existing(static_cast<size_t>(state.range(0)), 'e');
    for (auto _ : state) {
        state.PauseTiming();
        kit::files::writeAtomic(file, existing);
        state.ResumeTiming();
        benchmark::DoNotOptimize(client->pushEvent(109001, ""));
    }
    state.SetLabel(std::to_string(state.range(0)) + " bytes before");
}

}  // namespace

BENCHMARK(RecordEvent)->Arg(0)->Arg(1 << 20)->Arg((2 << 20) - 64)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
