// A member page's post handling on the main thread, each beside its yardstick in the same run:
// - a page of ten posts read with the post-list reader and placed into date and post rows,
//   against libxml2's bare whole-document parse of the same reply (the floor of any reader
//   built on it);
// - the square centre crops of 30 thumbnails of 640 x 480, against cv::cvtColor of the same
//   centre squares into pictures of their own in the drawing engine's byte order (blue first),
//   which is what our crop hands back: a copy with red and blue swapped, in one pass.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "Classes/accounts/UserViewController.h"
#include "Classes/base/ImageScale.h"
#include "Classes/community/model/BlogListReader.h"
#include "bench/support/PhotoBytes.h"
#include "bench/support/RatioMain.h"
#include "kit/foundation/Log.h"
#include "kit/graphics/Image.h"

namespace {

constexpr int kThumbnails = 30;

// Ten posts of two days with every field a page carries, as the service sends them.
const std::string& pageReply() {
    static const std::string reply = [] {
        std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><xml><result>0000</result><total>57</total>";
        for (int i = 0; i < 10; ++i) {
            const std::string n = std::to_string(4100 + i);
            const std::string day = i < 4 ? "2013-03-02" : "2013-03-01";
            x += "<state><id>" + n + "</id><content>在&lt;a href=\"resturant://12\"&gt;老街面馆&lt;/a&gt;，汤头浓郁，面条筋道。#面#第" +
                 n + "条</content><date>" + day + " 12:" + std::to_string(10 + i) + ":00</date><tag-time>" + day +
                 " 12:00:00</tag-time><image-url>http://img.invalid/p/" + n + ".jpg</image-url><source-url>http://img.invalid/s/" +
                 n + ".jpg</source-url><gif-url></gif-url><send-by>iphone</send-by><reply-num>3</reply-num><user-id>3000002</user-id>"
                 "<user-name>面条控</user-name><user-icon>http://img.invalid/0/3000002_64.jpg</user-icon><gps>31.230400,121.473700</gps>"
                 "<image-id>8" + n + "</image-id><vote-cnt>12</vote-cnt><topic-id>903</topic-id><topic-title>面</topic-title><from></from>"
                 "<thumb-url>http://img.invalid/t/" + n + ".jpg</thumb-url><location-name>黄浦区</location-name></state>";
        }
        return x + "</xml>";
    }();
    return reply;
}

void BM_UserPagePosts_Ours(benchmark::State& state) {
    const std::string& reply = pageReply();
    bench::timedAfterWarmUp(state, [&] {
        std::vector<MiniBlogPtr> posts;
        int total = 0;
        if (BlogListReader::parseBlogList(reply, posts, total) != 0 || posts.size() != 10) {
            state.SkipWithError("the page did not read");
            return;
        }
        std::vector<UserViewController::Row> rows;
        for (const auto& post : posts) UserViewController::placePost(rows, post);
        benchmark::DoNotOptimize(rows.data());
    });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(reply.size()));
}

void BM_UserPagePosts_Base(benchmark::State& state) {
    const std::string& reply = pageReply();
    bench::timedAfterWarmUp(state, [&] {
        xmlDocPtr doc = xmlReadMemory(reply.data(), int(reply.size()), nullptr, "UTF-8", XML_PARSE_NONET);
        if (!doc) state.SkipWithError("the page did not parse");
        xmlFreeDoc(doc);
    });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(reply.size()));
}

const std::vector<uint8_t>& thumbnailBytes() {
    static const std::vector<uint8_t> bytes = bench::photoBytes(640, 480);
    return bytes;
}

void BM_UserPageThumbnails_Ours(benchmark::State& state) {
    std::vector<kit::ImagePtr> thumbnails;
    for (int i = 0; i < kThumbnails; ++i) thumbnails.push_back(kit::Image::createRGBA(640, 480, thumbnailBytes()));
    bench::timedAfterWarmUp(state, [&] {
        for (const auto& t : thumbnails) {
            kit::ImagePtr square = ImageScale::cropCenterOfImage(t);
            if (!square || square->pixelWidth() != 480) state.SkipWithError("no square");
            benchmark::DoNotOptimize(square);
        }
    });
}

void BM_UserPageThumbnails_OpenCV(benchmark::State& state) {
    std::vector<cv::Mat> thumbnails;
    for (int i = 0; i < kThumbnails; ++i)
        thumbnails.push_back(cv::Mat(480, 640, CV_8UC4, const_cast<uint8_t*>(thumbnailBytes().data())).clone());
    bench::timedAfterWarmUp(state, [&] {
        for (const auto& t : thumbnails) {
            const int side = std::min(t.cols, t.rows);
            const cv::Rect centre((t.cols - side) / 2, (t.rows - side) / 2, side, side);
            cv::Mat square;
            cv::cvtColor(t(centre), square, cv::COLOR_RGBA2BGRA);
            benchmark::DoNotOptimize(square.data);
        }
    });
}

}  // namespace

BENCHMARK(BM_UserPagePosts_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UserPagePosts_Base)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UserPageThumbnails_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UserPageThumbnails_OpenCV)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    xmlInitParser();
    kit::Log::setLevel(kit::Log::Level::Warning);
    return bench::runWithRatios(argc, argv);
}
