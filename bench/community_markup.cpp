// Post-text markup, which the feeds run on the main thread for every post they append: the
// short form over 1,000 generated posts (140 characters, 0-3 restaurant anchors and topic
// marks) and over worst cases (50 marks, 20 anchors, 10 kB and 40 kB of posts), against an
// ICU scan of the same texts for the form's two patterns, the floor any markup pass pays.
// Also the feed engine's addOtherDataArray for a page of ten posts (markup and heights),
// whose budget is one frame, 16 ms.
#include <benchmark/benchmark.h>

#include <unicode/regex.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Classes/community/BlogListViewController.h"
#include "Classes/community/model/StringStyleContent.h"
#include "bench/support/RatioMain.h"
#include "kit/foundation/Log.h"

namespace {

constexpr int kCorpusPosts = 1000;
constexpr double kFrameMs = 16;

const char* const kProse[] = {"今天和朋友来吃，味道真不错，", "排了半小时队，值得！", "环境一般，但是菜量很足。",
                              "服务员很热情，下次还来。", "这家的招牌菜一定要点，", "价格实惠，适合学生党。",
                              "Price is fair and the tea is refilled. "};
const char* const kTopics[] = {"火锅", "早餐", "甜品", "面", "小龙虾"};

std::string anchor(int i) {
    const std::string id = std::to_string(10000 + i);
    return "<a href=\"http://razoz.example/r/" + id + "\" title=\"老街面馆" + std::to_string(i % 10) + "\" para=\"" + id +
           "\" type=\"63\">老街面馆</a>";
}

std::string mark(int i) { return std::string("#") + kTopics[i % 5] + "#"; }

size_t charCount(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// The i-th post: i % 4 anchors and (i / 4) % 4 marks in prose, 140 visible characters.
std::string post(int i) {
    std::string text;
    const int anchors = i % 4, marks = (i / 4) % 4;
    for (int k = 0; k < anchors; ++k) text += anchor(i * 7 + k) + "，";
    for (int k = 0; k < marks; ++k) text += mark(i + k);
    for (int k = i; charCount(StringStyleContent::removeAllHtmlTag(text)) < 140; ++k) text += kProse[k % 7];
    return text;
}

std::vector<std::string> corpus() {
    std::vector<std::string> out;
    for (int i = 0; i < kCorpusPosts; ++i) out.push_back(post(i));
    return out;
}

std::string repeated(int count, std::string (*piece)(int)) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece(i) + kProse[i % 7];
    return text;
}

std::string ofSize(size_t bytes) {
    std::string text;
    for (int i = 0; text.size() < bytes; ++i) text += post(i);
    return text;
}

// The texts of one case, and its label.
const std::vector<std::string>& texts(int which) {
    static const std::vector<std::vector<std::string>> cases = {
        corpus(), {repeated(50, mark)}, {repeated(20, anchor)}, {ofSize(10 * 1024)}, {ofSize(40 * 1024)}};
    return cases[size_t(which)];
}

const char* labelOf(int which) {
    static const char* labels[] = {"1000 posts of 140 chars", "50 marks", "20 anchors", "10 kB", "40 kB"};
    return labels[which];
}

void setUp() { kit::Log::setLevel(kit::Log::Level::Warning); }

// Seconds per text, shown as time per post.
void perText(benchmark::State& state, size_t n) {
    state.counters["per_post"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel(labelOf(int(state.range(0))));
}

void BM_Markup_Ours(benchmark::State& state) {
    setUp();
    const auto& all = texts(int(state.range(0)));
    bench::timedAfterWarmUp(state, [&] {
        for (const std::string& t : all) benchmark::DoNotOptimize(StringStyleContent::createContentWithKwdFlag(true, t, true));
    });
    perText(state, all.size());
}

// The floor: every match of the anchor and the topic pattern found, nothing built.
void BM_Markup_IcuScan(benchmark::State& state) {
    setUp();
    const auto& all = texts(int(state.range(0)));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexPattern> anchors(icu::RegexPattern::compile(u"<a.*?</a>", 0, status));
    std::unique_ptr<icu::RegexPattern> marks(icu::RegexPattern::compile(u"#[^#]+#", 0, status));
    if (U_FAILURE(status)) {
        state.SkipWithError("patterns do not compile");
        return;
    }
    bench::timedAfterWarmUp(state, [&] {
        for (const std::string& t : all) {
            const icu::UnicodeString u = icu::UnicodeString::fromUTF8(t);
            for (const auto* p : {anchors.get(), marks.get()}) {
                UErrorCode s = U_ZERO_ERROR;
                std::unique_ptr<icu::RegexMatcher> m(p->matcher(u, s));
                int found = 0;
                while (m && m->find()) ++found;
                benchmark::DoNotOptimize(found);
            }
        }
    });
    perText(state, all.size());
}

void BM_AddOtherDataArray(benchmark::State& state) {
    setUp();
    auto feed = std::make_shared<BlogListViewController>();
    std::vector<MiniBlogPtr> page;
    for (int i = 0; i < 10; ++i) {
        auto p = MiniBlog::create();
        p->blogId = std::to_string(i);
        p->content = post(i * 13 + 3);
        page.push_back(std::move(p));
    }
    bench::timedAfterWarmUp(state, [&] {
        feed->addOtherDataArray(page);
        feed->removeOtherDataArray();
    });
}

BENCHMARK(BM_Markup_Ours)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Markup_IcuScan)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddOtherDataArray)->Unit(benchmark::kMillisecond);

void printBudget(const bench::RatioReporter& reporter) {
    if (auto ms = reporter.bestTime("BM_AddOtherDataArray"))
        std::printf("\naddOtherDataArray, a page of 10 posts: %.2f ms (budget %.0f ms)%s\n", *ms, kFrameMs,
                    *ms <= kFrameMs ? "" : "  OVER BUDGET");
}

}  // namespace

int main(int argc, char** argv) {
    // Heights ask the disk cache for pictures: a home of the benchmark's own, left in /tmp.
    char home[] = "/tmp/razoz-bench-XXXXXX";
    if (mkdtemp(home)) setenv("RAZOZ_HOME", home, 1);
    return bench::runWithRatios(argc, argv, printBudget);
}
