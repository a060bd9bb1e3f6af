// Every committed input of every fuzz target, seeds and past failures alike, goes through the
// target's entry again, so a fault once fixed stays fixed. A failing input aborts the run with
// its check and its file named.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/foundation/Files.h"
#include "tests/fuzz/FuzzTargets.h"

namespace fs = std::filesystem;
using razoz::fuzz::Target;

namespace {

// Input files of one folder in name order; dot files and READMEs are not inputs.
std::vector<fs::path> inputsIn(const fs::path& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        if (e.is_regular_file() && name[0] != '.' && name.rfind("README", 0) != 0) out.push_back(e.path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

size_t replay(const Target& target, const fs::path& dir) {
    const auto inputs = inputsIn(dir);
    for (const auto& path : inputs) {
        auto bytes = kit::files::read(path.string());
        EXPECT_TRUE(bytes) << path;
        if (!bytes) continue;
        // Said before the run: a failing input ends the process.
        std::fprintf(stderr, "replaying %s\n", path.c_str());
        target.entry(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
    }
    return inputs.size();
}

class FuzzReplay : public ::testing::TestWithParam<Target> {};

}  // namespace

TEST_P(FuzzReplay, CorpusAndPastFailuresPass) {
    const fs::path root = RAZOZ_FUZZ_DIR;
    EXPECT_GT(replay(GetParam(), root / "corpus" / GetParam().name), 0u) << "no seeds for " << GetParam().name;
    replay(GetParam(), root / "crashes" / GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(razoz::fuzz::kTargets),
                         [](const auto& info) { return std::string(info.param.name); });
