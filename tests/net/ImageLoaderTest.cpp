// The asynchronous picture loader: one download per address shared by its observers, the
// memory cache, cancelling per observer, failures, and reports on the main thread.
#include <gtest/gtest.h>


#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "kit/foundation/RunLoop.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/net/ImageLoader.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/FlatPng.h"
#include "tests/support/TempHome.h"
#include "tests/support/TimeScale.h"

namespace {

using razoz::test::CannedReply;

// Records which addresses were reported as loaded or failed. offMain stays true once any report
// arrives off the main thread, so one stray report is enough to fail the check.
struct Watcher : kit::ImageLoaderObserver {
    std::vector<std::string> loaded, failed;
    bool offMain = false;
    void imageLoaderDidLoad(const std::string& url, const kit::ImagePtr& image) override {
        offMain |= !kit::RunLoop::isMainThread();
        // A load reported with a null image counts neither as loaded nor as failed, so a wait on
        // loaded would time out instead.
        if (image) loaded.push_back(url);
    }
    void imageLoaderDidFail(const std::string& url) override {
        offMain |= !kit::RunLoop::isMainThread();
        failed.push_back(url);
    }
};

// Encodes a 4 x 3 opaque white picture (4 * 3 * 4 = 48 bytes of RGBA) as PNG; the first test
// checks its width of 4 after the round trip.
std::string png() {
    auto image = kit::Image::createRGBA(4, 3, std::vector<uint8_t>(48, 255));
    return *image->pngData();
}

// Each test gets a fresh home, server and loader. Members are destroyed in reverse order, so the
// loader goes before the server it talks to.
struct ImageLoaderTest : ::testing::Test {
    razoz::test::TempHome home;
    razoz::test::FixtureServer server;
    kit::ImageLoader loader;
    // Turns the main loop until pred holds or the scaled budget runs out, and returns whether pred
    // held. Observer state changes only while this pumps, which is why every check waits through
    // it.
    bool pumpUntil(const std::function<bool()>& pred) {
        return kit::RunLoop::main().runUntil(pred, razoz::test::scaled(20));  // budget-sized decodes among them
    }
};

TEST_F(ImageLoaderTest, ObserversShareOneDownloadAndTheCacheAnswersAfter) {
    // The 0.1 s delay keeps the download in flight while all three asks arrive, so they join one
    // request.
    server.route("GET", "/a.png", CannedReply::text(png()).withContentType("image/png").delayed(0.1));
    const std::string url = server.url("/a.png");
    auto first = std::make_shared<Watcher>(), second = std::make_shared<Watcher>();
    // A null result means the picture is not cached yet and a download is pending or joined; a
    // non-null one is the cached picture, returned at once.
    EXPECT_FALSE(loader.imageForURL(url, first));
    EXPECT_FALSE(loader.imageForURL(url, second));
    EXPECT_FALSE(loader.imageForURL(url, first));  // asked twice, told once
    ASSERT_TRUE(pumpUntil([&] { return first->loaded.size() == 1 && second->loaded.size() == 1; }));
    EXPECT_EQ(server.requestCount("/a.png"), 1u);
    EXPECT_EQ(loader.startedCount(), 1u);
    EXPECT_FALSE(first->offMain);
    auto cached = loader.imageForURL(url, first);
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->pixelWidth(), 4);
    EXPECT_EQ(server.requestCount("/a.png"), 1u);
    EXPECT_EQ(loader.activeCount(), 0u);
}

TEST_F(ImageLoaderTest, CancellingIsPerObserverAndTheLastOneStopsTheDownload) {
    server.route("GET", "/slow.png", CannedReply::text(png()).withContentType("image/png").delayed(0.2));
    const std::string url = server.url("/slow.png");
    auto stays = std::make_shared<Watcher>(), leaves = std::make_shared<Watcher>();
    loader.imageForURL(url, stays);
    loader.imageForURL(url, leaves);
    // Drops only `leaves` from this address. `stays` still keeps the download alive and receives
    // its picture.
    loader.cancelLoadForURL(url, leaves.get());
    ASSERT_TRUE(pumpUntil([&] { return !stays->loaded.empty(); }));
    EXPECT_TRUE(leaves->loaded.empty());

    server.route("GET", "/other.png", CannedReply::text(png()).withContentType("image/png").delayed(0.2));
    const std::string other = server.url("/other.png");
    loader.imageForURL(other, leaves);
    // `leaves` is the only observer of `other`, so dropping it everywhere stops that download at
    // once. The server is then drained and the loop turned ten more times, so a late report would
    // have had the chance to arrive.
    loader.cancelAllFor(leaves.get());
    EXPECT_EQ(loader.activeCount(), 0u);
    ASSERT_TRUE(pumpUntil([&] { return server.inFlight() == 0; }));
    for (int i = 0; i < 10; ++i) kit::RunLoop::main().runOnce();
    EXPECT_TRUE(leaves->loaded.empty());
    EXPECT_FALSE(loader.cachedImage(other));
}

TEST_F(ImageLoaderTest, RepliesThatAreNoPictureFailAndAreNotKept) {
    server.route("GET", "/missing.png", CannedReply::text("no", 404));
    server.route("GET", "/page.png", CannedReply::text("<html>not a picture</html>").withContentType("image/png"));
    // A valid PNG body cut after 20 bytes is a third kind of failure, alongside the 404 and the
    // page that only claims to be a PNG.
    server.route("GET", "/cut.png", CannedReply::text(png()).withContentType("image/png").cut(20));
    auto w = std::make_shared<Watcher>();
    for (const char* path : {"/missing.png", "/page.png", "/cut.png"}) loader.imageForURL(server.url(path), w);
    EXPECT_FALSE(loader.imageForURL("", w));
    ASSERT_TRUE(pumpUntil([&] { return w->failed.size() == 3; }));
    EXPECT_TRUE(w->loaded.empty());
    for (const char* path : {"/missing.png", "/page.png", "/cut.png"}) EXPECT_FALSE(loader.cachedImage(server.url(path)));
}

TEST_F(ImageLoaderTest, PicturesComeWithinTheBudgetAndTheCacheWithinItsBytes) {
    // A declared 4000 x 4000 picture comes reduced to the loader's budget.
    server.route("GET", "/huge.png", CannedReply::text(razoz::test::flatPng(4000, 4000)).withContentType("image/png"));
    auto w = std::make_shared<Watcher>();
    loader.imageForURL(server.url("/huge.png"), w);
    ASSERT_TRUE(pumpUntil([&] { return w->loaded.size() + w->failed.size() == 1; }));
    const kit::ImagePtr huge = loader.cachedImage(server.url("/huge.png"));
    ASSERT_TRUE(huge);
    EXPECT_LE(uint64_t(huge->pixelWidth()) * uint64_t(huge->pixelHeight()), kit::kOutsidePicturePixels);

    // Pictures as large as the budget, one more than the cache holds: the oldest, the huge one,
    // goes; then the least recently asked for.
    const uint32_t side = uint32_t(std::sqrt(double(kit::kOutsidePicturePixels)));
    server.route("GET", "/full.png", CannedReply::text(razoz::test::flatPng(side, side)).withContentType("image/png"));
    // fits is how many full pictures the default cache holds. For example, a 10 MB cache and 4 MB
    // pictures give fits = 2.
    const size_t fullBytes = size_t(side) * side * 4, fits = kit::ImageLoader::kDefaultMemoryBytes / fullBytes;
    ASSERT_GE(fits, 2u);
    // The huge picture plus fits full ones must overflow the cache, so storing the last full one
    // has to evict the huge one.
    ASSERT_GT(huge->byteCount() + fits * fullBytes, kit::ImageLoader::kDefaultMemoryBytes);
    // The differing query gives each load its own cache entry, while the one route answers them
    // all.
    auto full = [&](size_t i) { return server.url("/full.png?" + std::to_string(i)); };
    for (size_t i = 0; i < fits; ++i) {
        loader.imageForURL(full(i), w);
        // Waiting for each load to finish fixes the insertion order, and the eviction order the
        // checks below depend on.
        ASSERT_TRUE(pumpUntil([&] { return loader.activeCount() == 0; }));
        ASSERT_TRUE(loader.cachedImage(full(i)));
        ASSERT_EQ(loader.cachedImage(full(i))->byteCount(), fullBytes);
        EXPECT_LE(loader.memoryBytes(), kit::ImageLoader::kDefaultMemoryBytes);
    }
    EXPECT_FALSE(loader.cachedImage(server.url("/huge.png")));
    EXPECT_EQ(loader.memoryBytes(), fits * fullBytes);
    // Asking for full(0) again makes it the most recently used, so the next load evicts full(1)
    // instead, as the loop below checks.
    ASSERT_TRUE(loader.cachedImage(full(0)));  // asked for again: the newest now
    loader.imageForURL(full(fits), w);
    ASSERT_TRUE(pumpUntil([&] { return loader.activeCount() == 0; }));
    EXPECT_EQ(loader.memoryBytes(), fits * fullBytes);
    for (size_t i = 0; i <= fits; ++i) EXPECT_EQ(bool(loader.cachedImage(full(i))), i != 1) << i;
    loader.clearMemory();

    // Room for three pictures of 40 x 40: the oldest go, whatever their count.
    const size_t pictureBytes = 40 * 40 * 4;
    // The limit is 3.5 pictures: 40 * 40 * 4 = 6400 bytes each, so 22400 bytes. Three fit in 19200
    // but four do not, so after five loads only p2, p3 and p4 remain.
    kit::ImageLoader small(3 * pictureBytes + pictureBytes / 2);
    for (int i = 0; i < 5; ++i) {
        const std::string path = "/p" + std::to_string(i) + ".png";
        server.route("GET", path, CannedReply::text(razoz::test::flatPng(40, 40)).withContentType("image/png"));
        small.imageForURL(server.url(path), w);
        ASSERT_TRUE(pumpUntil([&] { return small.activeCount() == 0; }));
        EXPECT_LE(small.memoryBytes(), 3 * pictureBytes + pictureBytes / 2);
    }
    EXPECT_EQ(small.memoryBytes(), 3 * pictureBytes);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(bool(small.cachedImage(server.url("/p" + std::to_string(i) + ".png"))), i >= 2) << i;

    // One picture larger than the whole limit is shown but not kept.
    kit::ImageLoader tiny(pictureBytes / 2);
    // A separate loader with a 3200-byte limit starts empty and downloads p0 again. Its 6400 bytes
    // exceed the whole limit, so nothing is kept.
    tiny.imageForURL(server.url("/p0.png"), w);
    ASSERT_TRUE(pumpUntil([&] { return tiny.activeCount() == 0; }));
    EXPECT_EQ(tiny.memoryBytes(), 0u);
}

}  // namespace
