// Styled text of the post cells: parse the markup, lay it out at the cell's width and size the
// label to it, against Pango laying out the same plain text in the same font, width and wrap.
// Cases: one 140-character post with three links, a 10 kB text, and a page of ten posts.
#include <benchmark/benchmark.h>

#include <pango/pango.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Classes/widgets/MyTextStyleSheet.h"
#include "Classes/widgets/StyledContentLabel.h"
#include "bench/support/PlainPango.h"
#include "bench/support/RatioMain.h"
#include "kit/foundation/Log.h"
#include "kit/graphics/TextInternals.h"
#include "kit/ui/StyledText.h"

namespace {

constexpr double kWidth = 300;
constexpr double kFontSize = 14;
constexpr size_t kPostChars = 140;
constexpr size_t kLongBytes = 10 * 1024;
constexpr int kPagePosts = 10;

// Prose the posts are cut from: Chinese with some Latin, no markup characters.
const std::string kProse =
    "周末去了老街那家早茶，虾饺皮薄馅大，叉烧包也很香，凤爪入味。排队大概半小时，"
    "服务员很快就上菜了。Price is fair, about 80 per person, and the tea is refilled without asking. "
    "推荐招牌肠粉和流沙包，甜品的双皮奶一般。环境有点吵，适合朋友聚会，不太适合谈事情。"
    "Parking is hard on weekends, take the metro line 2 and walk five minutes. "
    "下次想试试他们的烧鹅和煲仔饭，听说晚市更好吃。老板人很好，还送了一碟萝卜糕。";

size_t charCount(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// n characters of the prose from character `from` on, wrapping round.
std::string proseSlice(size_t from, size_t n) {
    std::vector<size_t> starts;  // byte offset of each character
    for (size_t i = 0; i < kProse.size(); ++i)
        if ((static_cast<unsigned char>(kProse[i]) & 0xC0) != 0x80) starts.push_back(i);
    std::string out;
    for (size_t k = 0; k < n; ++k) {
        const size_t c = (from + k) % starts.size();
        const size_t end = c + 1 < starts.size() ? starts[c + 1] : kProse.size();
        out.append(kProse, starts[c], end - starts[c]);
    }
    return out;
}

// The i-th post: prose around a user, a restaurant and a web link, 140 characters of text.
std::string postMarkup(int i) {
    const std::string n = std::to_string(i);
    const std::string user = "@吃货小" + n;
    const std::string place = "点都德(" + std::to_string(100 + i) + "店)";
    const std::string url = "https://razoz.example/r/" + std::to_string(1000 + i);
    const size_t linkChars = charCount(user) + charCount(place) + charCount(url);
    const size_t prose = kPostChars - linkChars;
    const size_t a = prose / 4, b = prose / 3, c = prose / 4, d = prose - a - b - c;
    size_t at = size_t(i) * 37;
    auto next = [&](size_t len) {
        std::string s = proseSlice(at, len);
        at += len;
        return s;
    };
    std::string m = next(a);
    m += "<a href=\"razoz://user/" + n + "\">" + user + "</a>";
    m += next(b);
    m += "<a href=\"razoz://restaurant/" + std::to_string(100 + i) + "\">" + place + "</a>";
    m += next(c);
    m += "<a href=\"" + url + "\">" + url + "</a>";
    m += next(d);
    return m;
}

// Posts one after another until the text is 10 kB.
std::string longMarkup() {
    std::string m;
    for (int i = 0; kit::StyledText::fromXHTMLOrText(m).plainText().size() < kLongBytes; ++i) {
        if (!m.empty()) m += ' ';
        m += postMarkup(i);
    }
    return m;
}

const std::string& markupFor(int which) {
    static const std::string post = postMarkup(0);
    static const std::string longText = longMarkup();
    return which == 0 ? post : longText;
}

const char* labelFor(int which) { return which == 0 ? "140-char post, 3 links" : "10 kB text"; }

void setUp() {
    kit::Log::setLevel(kit::Log::Level::Warning);
    MyTextStyleSheet::installIfNeeded();
}

// A post cell's label at the cell's width; the height is what sizeToFit finds.
std::shared_ptr<StyledContentLabel> makeLabel() {
    auto label = std::make_shared<StyledContentLabel>(kit::Rect(0, 0, kWidth, 20));
    label->setFont(kit::Font::systemFont(kFontSize));
    return label;
}

double parseLayoutFit(StyledContentLabel& label, const std::string& markup) {
    label.setHtml(markup);
    label.sizeToFit();
    return label.frame().height();
}

void BM_StyledText_Ours(benchmark::State& state) {
    setUp();
    const std::string& markup = markupFor(int(state.range(0)));
    auto label = makeLabel();
    parseLayoutFit(*label, markup);
    for (auto _ : state) benchmark::DoNotOptimize(parseLayoutFit(*label, markup));
    state.SetLabel(labelFor(int(state.range(0))));
}

void BM_StyledText_Pango(benchmark::State& state) {
    setUp();
    const std::string text = kit::StyledText::fromXHTMLOrText(markupFor(int(state.range(0)))).plainText();
    const bench::PlainPango pango(kFontSize, kWidth);
    pango.height(text);
    for (auto _ : state) benchmark::DoNotOptimize(pango.height(text));
    state.SetLabel(labelFor(int(state.range(0))));
}

// A screenful of post cells: ten labels, each given its post and sized to it.
void BM_PageOf10Posts_Ours(benchmark::State& state) {
    setUp();
    std::vector<std::string> posts;
    std::vector<std::shared_ptr<StyledContentLabel>> labels;
    for (int i = 0; i < kPagePosts; ++i) {
        posts.push_back(postMarkup(i));
        labels.push_back(makeLabel());
        parseLayoutFit(*labels.back(), posts.back());
    }
    for (auto _ : state) {
        double total = 0;
        for (int i = 0; i < kPagePosts; ++i) total += parseLayoutFit(*labels[size_t(i)], posts[size_t(i)]);
        benchmark::DoNotOptimize(total);
    }
    state.SetLabel("10 posts");
}

void BM_PageOf10Posts_Pango(benchmark::State& state) {
    setUp();
    std::vector<std::string> texts;
    for (int i = 0; i < kPagePosts; ++i) texts.push_back(kit::StyledText::fromXHTMLOrText(postMarkup(i)).plainText());
    const bench::PlainPango pango(kFontSize, kWidth);
    for (const auto& t : texts) pango.height(t);
    for (auto _ : state) {
        int total = 0;
        for (const auto& t : texts) total += pango.height(t);
        benchmark::DoNotOptimize(total);
    }
    state.SetLabel("10 posts");
}

BENCHMARK(BM_StyledText_Ours)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StyledText_Pango)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageOf10Posts_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageOf10Posts_Pango)->Unit(benchmark::kMillisecond);

// The page time against its budget, below the ratios (target for each ratio: at most 2).
void printPageBudget(const bench::RatioReporter& reporter) {
    if (auto page = reporter.bestTime("BM_PageOf10Posts_Ours"))
        std::printf("page of %d posts: %.3f ms (target < 16 ms)\n", kPagePosts, *page);
}

}  // namespace

int main(int argc, char** argv) { return bench::runWithRatios(argc, argv, printPageBudget); }
