// The restaurant page's costs: the post row height of 1,000 demo posts (their markup laid out
// at width 300) against Pango laying out the same texts plain; the photo row's picture (a
// cached 640 x 480 JPEG decoded, its centre cut and scaled to twice the 150 x 113 view) and the
// work's 480 x 480 square, each against OpenCV imdecode and an INTER_AREA resize of the same
// bytes. A page of ten posts is also timed against the frame budget of 16 ms.
#include <benchmark/benchmark.h>

#include <pango/pango.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/base/ImageScale.h"
#include "Classes/community/model/StringStyleContent.h"
#include "Classes/restaurant/FeedCellForOrlimo.h"
#include "Classes/widgets/MyTextStyleSheet.h"
#include "bench/support/PhotoImage.h"
#include "bench/support/PlainPango.h"
#include "bench/support/RatioMain.h"
#include "kit/foundation/Log.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/TextInternals.h"
#include "kit/ui/StyledText.h"
#include "tools/devserver/DemoGenerator.h"
#include "tools/devserver/FeedService.h"

namespace {

// Number of rows summed in each BM_PostRows_Ours iteration.
constexpr size_t kPosts = 1000;
// Rows in the page checked against the 16 ms budget.
constexpr int kPagePosts = 10;
// Layout width given to the Pango side.
constexpr double kWidth = 300;

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The row markup of 1,000 demo posts (the demo feed round again when it holds fewer).
const std::vector<std::string>& postMarkup() {
    // Built once, and the style sheet is installed before any markup is made. If the demo data
    // fails or the feed is empty, the result is empty. Otherwise posts repeat by index modulo the
    // feed size, so a 300-post feed gives posts 0-299 three times and 0-99 a fourth time.
    static const std::vector<std::string> markup = [] {
        kit::Log::setLevel(kit::Log::Level::Warning);
        MyTextStyleSheet::installIfNeeded();
        const std::string root = RAZOZ_SOURCE_DIR;
        auto data = razoz::devserver::generateDemoData(readFile(root + "/resources/sql/food.sql"),
                                                       readFile(root + "/resources/devserver/words.json"));
        std::vector<std::string> out;
        if (!data) return out;
        const auto feed = razoz::devserver::generateDemoFeed(*data);
        if (feed.posts.empty()) return out;
        for (size_t i = 0; out.size() < kPosts; ++i)
            out.push_back(StringStyleContent::createContentWithKwdFlag(true, feed.posts[i % feed.posts.size()].content,
                                                                       false));
        return out;
    }();
    return markup;
}

const std::vector<std::string>& plainTexts() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> out;
        // Same order and count as postMarkup, with the markup stripped, so Pango lays out the same
        // words without styles.
        for (const auto& m : postMarkup()) out.push_back(kit::StyledText::fromXHTMLOrText(m).plainText());
        return out;
    }();
    return texts;
}

// Sums the first count row heights, stopping early if fewer rows exist; an empty markup list sums
// to 0.
double rowHeights(size_t count) {
    double sum = 0;
    const auto& markup = postMarkup();
    for (size_t i = 0; i < count && i < markup.size(); ++i)
        sum += FeedCellForOrlimo::heightForCellWithWithImageUrlString("", nullptr, markup[i]);
    return sum;
}

void BM_PostRows_Ours(benchmark::State& state) {
    // Built before the loop, so generating the demo feed is not timed.
    postMarkup();
    for (auto _ : state) benchmark::DoNotOptimize(rowHeights(kPosts));
}

void BM_PostRows_Pango(benchmark::State& state) {
    const auto& texts = plainTexts();
    const bench::PlainPango pango(14, kWidth);
    for (auto _ : state) {
        long sum = 0;
        for (const auto& t : texts) sum += pango.height(t);
        benchmark::DoNotOptimize(sum);
    }
}

// The first ten rows, the same work BM_PostRows_Ours does for 1,000.
void BM_PostPage(benchmark::State& state) {
    postMarkup();
    for (auto _ : state) benchmark::DoNotOptimize(rowHeights(kPagePosts));
}

// A photo-like 640 x 480 JPEG.
const std::string& jpeg() {
    static const std::string bytes = bench::photoJpeg(640, 480);
    return bytes;
}

void BM_PhotoRowPicture_Ours(benchmark::State& state) {
    const std::string& bytes = jpeg();
    bench::timedAfterWarmUp(state, [&] {
        auto image = kit::Image::decode(bytes);
        // 300 x 226 is twice the 150 x 113 view.
        benchmark::DoNotOptimize(ImageScale::cropCenterAndScaleImageToSize(image, kit::Size(300, 226)));
    });
}

// The same picture cut to the view's shape, as the centre crop does, then scaled.
void BM_PhotoRowPicture_OpenCV(benchmark::State& state) {
    const std::string& bytes = jpeg();
    // A one-row byte matrix over the JPEG without copying, as imdecode expects.
    const cv::Mat encoded(1, int(bytes.size()), CV_8UC1, const_cast<char*>(bytes.data()));
    cv::Mat photo, out;
    bench::timedAfterWarmUp(state, [&] {
        photo = cv::imdecode(encoded, cv::IMREAD_COLOR);
        // The largest 300:226 rectangle. For 640 x 480: 480 * 300 / 226 = 637, so w = 637, h = 637
        // * 226 / 300 = 479, cut at (1, 0).
        const int w = std::min(photo.cols, photo.rows * 300 / 226);
        const int h = w * 226 / 300;
        cv::resize(photo(cv::Rect((photo.cols - w) / 2, (photo.rows - h) / 2, w, h)), out, cv::Size(300, 226), 0, 0,
                   cv::INTER_AREA);
        benchmark::DoNotOptimize(out.data);
    });
}

void BM_WorkSquare_Ours(benchmark::State& state) {
    const std::string& bytes = jpeg();
    bench::timedAfterWarmUp(state, [&] {
        auto image = kit::Image::decode(bytes);
        benchmark::DoNotOptimize(ImageScale::scaleToSize(ImageScale::cropCenterOfImage(image), kit::Size(480, 480)));
    });
}

void BM_WorkSquare_OpenCV(benchmark::State& state) {
    const std::string& bytes = jpeg();
    const cv::Mat encoded(1, int(bytes.size()), CV_8UC1, const_cast<char*>(bytes.data()));
    cv::Mat photo, out;
    bench::timedAfterWarmUp(state, [&] {
        photo = cv::imdecode(encoded, cv::IMREAD_COLOR);
        // For 640 x 480 the side is 480, cut at x = 80 from the centre.
        const int side = std::min(photo.cols, photo.rows);
        cv::resize(photo(cv::Rect((photo.cols - side) / 2, (photo.rows - side) / 2, side, side)), out,
                   cv::Size(480, 480), 0, 0, cv::INTER_AREA);
        benchmark::DoNotOptimize(out.data);
    });
}

BENCHMARK(BM_PostRows_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostRows_Pango)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhotoRowPicture_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhotoRowPicture_OpenCV)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorkSquare_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorkSquare_OpenCV)->Unit(benchmark::kMicrosecond);

// Prints nothing if BM_PostPage did not run; the time is in the page benchmark's milliseconds.
void pageBudget(const bench::RatioReporter& r) {
    if (auto t = r.bestTime("BM_PostPage"))
        std::printf("a page of %d posts: %.2f ms (budget 16 ms)%s\n", kPagePosts, *t,
                    *t <= 16 ? "" : "  OVER BUDGET");
}

}  // namespace

// pageBudget is passed in so the budget line is printed along with the ratios.
int main(int argc, char** argv) { return bench::runWithRatios(argc, argv, pageBudget); }
