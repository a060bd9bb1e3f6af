#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "Classes/base/ImageCache.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/net/DiskCache.h"
#include "kit/net/HttpRequest.h"
#include "kit/net/OutsidePictures.h"
#include "tests/support/Background.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/FlatPng.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PoolHold.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"
#include "tests/widgets/WidgetFixtures.h"

using namespace kit;

namespace {

std::string png(int w, int h) {
    return *Image::createRGBA(w, h, std::vector<uint8_t>(size_t(w) * h * 4, 200))->pngData();
}

class ImageCacheTest : public ::testing::Test {
protected:
    razoz::test::TempHome home;
    ManualClock clock;
    razoz::test::LogCapture quiet_;
};

const std::string kUrl = "http://127.0.0.1/avatar/42.jpg";

// What a screen asking for the stored picture is handed.
ImagePtr stored(const std::string& urlOrPath) {
    PictureAsks asks;
    bool answered = false;
    ImagePtr got;
    ImageCache::getImageByCache(asks, urlOrPath, kOutsidePicturePixels, [&](const ImagePtr& image) {
        got = image;
        answered = true;
    });
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return answered; }, Clock::Duration(30.0)));
    return got;
}

}  // namespace

TEST_F(ImageCacheTest, StoredUnderTheUrlAndNoOtherText) {
    ASSERT_TRUE(ImageCache::cacheImageImageData(kUrl, png(6, 4)));
    auto img = stored(kUrl);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->pixelWidth(), 6);
    EXPECT_FALSE(stored(kUrl + "?"));
    EXPECT_FALSE(stored("HTTP://127.0.0.1/avatar/42.jpg"));
    // The key is the lower-case MD5 of the text.
    EXPECT_EQ(ImageCache::keyFor(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_TRUE(DiskCache::shared().contains(ImageCache::keyFor(kUrl)));
}

TEST_F(ImageCacheTest, ClearedEntriesAreGone) {
    ImageCache::cacheImageImageData(kUrl, png(2, 2));
    ImageCache::clearCacheImage(kUrl);
    EXPECT_FALSE(stored(kUrl));
    ImageCache::clearCacheImage("never stored");  // harmless
}

TEST_F(ImageCacheTest, SourceFileMovesIntoTheCache) {
    const std::string source = home.path() + "/new_avatar.png";
    ASSERT_TRUE(files::writeAtomic(source, png(5, 5)));
    ASSERT_TRUE(ImageCache::cacheImageSourcePath(kUrl, source));
    EXPECT_FALSE(files::exists(source));
    auto img = stored(kUrl);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->pixelWidth(), 5);
}

TEST_F(ImageCacheTest, ASourceThatIsNotAPictureStoresNothingAndStays) {
    const std::string source = home.path() + "/notes.txt";
    ASSERT_TRUE(files::writeAtomic(source, "not a picture"));
    EXPECT_FALSE(ImageCache::cacheImageSourcePath(kUrl, source));
    EXPECT_TRUE(files::exists(source));
    EXPECT_FALSE(DiskCache::shared().contains(ImageCache::keyFor(kUrl)));
    EXPECT_FALSE(ImageCache::cacheImageSourcePath(kUrl, home.path() + "/missing.png"));
}

TEST_F(ImageCacheTest, EntriesLiveThreeDays) {
    ImageCache::cacheImageImageData(kUrl, png(2, 2));
    clock.advance(seconds(259200 - 1));
    EXPECT_TRUE(stored(kUrl));
    clock.advance(seconds(2));
    EXPECT_FALSE(stored(kUrl));
}

TEST_F(ImageCacheTest, BytesThatAreNotAPictureReadAsNothing) {
    ImageCache::cacheImageImageData(kUrl, "<html>error</html>");
    EXPECT_FALSE(stored(kUrl));
}

// The main thread's way to a stored picture: decoded off the main thread within the budget
// asked for, handed back on the calling loop, and only while the asker lives. Nothing is
// decoded to tell whether something is stored.
TEST_F(ImageCacheTest, DecodedOffTheMainThreadWithinTheBudgetForALiveAsker) {
    razoz::test::ScreenDriver driver;
    ASSERT_TRUE(ImageCache::cacheImageImageData(kUrl, razoz::test::flatPng(3000, 3000)));
    EXPECT_TRUE(ImageCache::hasCacheImage(kUrl));
    EXPECT_FALSE(ImageCache::hasCacheImage(kUrl + "?"));

    auto asks = std::make_unique<PictureAsks>();
    ImagePtr got;
    bool replied = false, onMain = false;
    ImageCache::getImageByCache(*asks, kUrl, kOutsideIconPixels, [&](const ImagePtr& image) {
        got = image;
        replied = true;
        onMain = RunLoop::isMainThread();
    });
    EXPECT_FALSE(replied);
    ASSERT_TRUE(driver.pumpUntil([&] { return replied; }));
    EXPECT_TRUE(onMain);
    ASSERT_TRUE(got);
    EXPECT_LE(uint64_t(got->pixelWidth()) * uint64_t(got->pixelHeight()), kOutsideIconPixels);

    // Nothing stored gives nothing; a new ask for a slot replaces the one before it; an asker
    // gone by then hears nothing.
    bool missing = false;
    ImageCache::getImageByCache(*asks, kUrl + "?", kOutsideIconPixels, [&](const ImagePtr& image) { missing = !image; });
    ASSERT_TRUE(driver.pumpUntil([&] { return missing; }));
    int first = 0, second = 0;
    ImageCache::getImageByCache(*asks, kUrl, kOutsideIconPixels, [&](const ImagePtr&) { ++first; }, "cell");
    ImageCache::getImageByCache(*asks, kUrl, kOutsideIconPixels, [&](const ImagePtr&) { ++second; }, "cell");
    ASSERT_TRUE(driver.pumpUntil([&] { return second == 1; }));
    bool heard = false;
    ImageCache::getImageByCache(*asks, kUrl, kOutsideIconPixels, [&](const ImagePtr&) { heard = true; });
    asks.reset();
    driver.pumpUntil([] { return razoz::test::backgroundIdle(); });
    driver.pump();
    EXPECT_EQ(first, 0);
    EXPECT_FALSE(heard);
}

// A source file is taken by its header: the check decodes nothing.
TEST_F(ImageCacheTest, ASourceFileIsJudgedByItsHeader) {
    const std::string source = home.path() + "/header.png";
    ASSERT_TRUE(files::writeAtomic(source, razoz::test::pngHeaderOnly(64, 64)));
    EXPECT_TRUE(ImageCache::cacheImageSourcePath(kUrl, source));
    EXPECT_TRUE(ImageCache::hasCacheImage(kUrl));
    EXPECT_FALSE(stored(kUrl)) << "its body still decodes to nothing";
}

// A reply's body is stored, with the lifetime its screen gives, only when it decodes, and before
// the screen hears the picture; a reply that is no 200 asks nothing; an asker gone before the
// answer stores nothing and hears nothing.
TEST_F(ImageCacheTest, AReplyIsStoredForItsLifetimeOnlyWhenItsBodyIsAPicture) {
    razoz::test::FixtureServer server;
    razoz::test::ScreenDriver driver;
    using razoz::test::CannedReply;
    server.route("GET", "/pic.png", CannedReply::text(png(6, 4)).withContentType("image/png"));
    server.route("GET", "/busy.png", CannedReply::text("<html>busy</html>").withContentType("image/png"));
    server.route("GET", "/gone.png", CannedReply::text(png(6, 4), 404).withContentType("image/png"));
    auto reply = [&](const std::string& path) {
        auto r = HttpRequest::create(server.url(path));
        EXPECT_TRUE(r->startSynchronous());
        return r;
    };

    struct Case {
        const char* path;
        std::optional<double> lifetime;
        double lives;  // 0: nothing stored
    } cases[] = {
        {"/pic.png", std::nullopt, DiskCache::kDefaultTimeOut},
        {"/pic.png", DiskCache::kPictureTimeOut, DiskCache::kPictureTimeOut},
        {"/busy.png", DiskCache::kPictureTimeOut, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.lifetime.value_or(-1)));
        DiskCache::shared().clear();
        const std::string url = server.url(c.path);
        PictureAsks asks;
        bool answered = false, storedFirst = false;
        ImagePtr got;
        ASSERT_TRUE(ImageCache::cacheReplyPicture(asks, *reply(c.path), url, kOutsidePicturePixels, c.lifetime,
                                                  [&](const ImagePtr& image) {
                                                      got = image;
                                                      storedFirst = ImageCache::hasCacheImage(url);
                                                      answered = true;
                                                  }));
        ASSERT_TRUE(driver.pumpUntil([&] { return answered; }));
        if (c.lives == 0) {
            EXPECT_FALSE(got);
            EXPECT_FALSE(ImageCache::hasCacheImage(url));
            continue;
        }
        ASSERT_TRUE(got);
        EXPECT_EQ(got->pixelWidth(), 6);
        EXPECT_TRUE(storedFirst);
        clock.advance(seconds(c.lives - 1));
        EXPECT_TRUE(stored(url));
        clock.advance(seconds(2));
        EXPECT_FALSE(ImageCache::hasCacheImage(url));
    }

    const std::string url = server.url("/pic.png");
    int heard = 0;
    auto asks = std::make_unique<PictureAsks>();
    EXPECT_FALSE(ImageCache::cacheReplyPicture(*asks, *reply("/gone.png"), url, kOutsidePicturePixels, std::nullopt,
                                               [&](const ImagePtr&) { ++heard; }));
    EXPECT_EQ(asks->pendingCount(), 0u);
    ASSERT_TRUE(ImageCache::cacheReplyPicture(*asks, *reply("/pic.png"), url, kOutsidePicturePixels, std::nullopt,
                                              [&](const ImagePtr&) { ++heard; }));
    asks.reset();
    ASSERT_TRUE(driver.pumpUntil([] { return razoz::test::backgroundIdle(); }));
    driver.pump();
    EXPECT_EQ(heard, 0);
    EXPECT_FALSE(ImageCache::hasCacheImage(url));
}

// A reply's body goes to the disk on a worker, never on the main thread; until it is written,
// asks for the entry and rows measuring it get the reply's own bytes, never part of a file.
TEST_F(ImageCacheTest, AReplysBodyIsWrittenOffTheMainThreadAndReadableMeanwhile) {
    razoz::test::FixtureServer server;
    razoz::test::ScreenDriver driver;
    server.route("GET", "/pic.png", razoz::test::CannedReply::text(png(60, 40)).withContentType("image/png"));
    auto reply = HttpRequest::create(server.url("/pic.png"));
    ASSERT_TRUE(reply->startSynchronous());
    const std::string url = server.url("/pic.png"), key = ImageCache::keyFor(url);
    PictureAsks asks;
    ImagePtr got;
    std::optional<razoz::test::PoolHold> hold(std::in_place);  // no worker writes until let go
    ASSERT_TRUE(ImageCache::cacheReplyPicture(asks, *reply, url, kOutsidePicturePixels, std::nullopt,
                                              [&](const ImagePtr& image) { got = image; }));
    ASSERT_TRUE(driver.pumpUntil([&] { return got != nullptr; }));
    EXPECT_FALSE(DiskCache::shared().filePath(key));
    EXPECT_TRUE(DiskCache::shared().pendingData(key));
    EXPECT_TRUE(ImageCache::hasCacheImage(url));
    EXPECT_EQ(cachedPictureShownSize(key), std::optional<Size>(Size(60, 40)));
    const auto meanwhile = stored(url);
    ASSERT_TRUE(meanwhile);
    EXPECT_EQ(meanwhile->size(), Size(60, 40));
    hold.reset();
    DiskCache::shared().waitForBackgroundStores();
    const auto path = DiskCache::shared().filePath(key);
    ASSERT_TRUE(path);
    EXPECT_EQ(files::read(*path), std::optional<std::string>(reply->responseData()));
    EXPECT_FALSE(DiskCache::shared().pendingData(key));
}

// A reply's picture decodes as wished (no more pixels than it shows in, its size in points
// kept), while the disk cache keeps the body whole for whoever shows it larger.
TEST_F(ImageCacheTest, AReplysPictureDecodesAsWishedAndItsWholeBodyIsStored) {
    razoz::test::FixtureServer server;
    razoz::test::ScreenDriver driver;
    server.route("GET", "/big.png", razoz::test::CannedReply::text(png(600, 400)).withContentType("image/png"));
    auto reply = HttpRequest::create(server.url("/big.png"));
    ASSERT_TRUE(reply->startSynchronous());
    const std::string url = server.url("/big.png");
    PictureAsks asks;
    PictureWish wish;
    wish.shownPixels = Size(100, 100);
    ImagePtr got;
    ASSERT_TRUE(ImageCache::cacheReplyPicture(asks, *reply, url, wish, std::nullopt,
                                              [&](const ImagePtr& image) { got = image; }));
    ASSERT_TRUE(driver.pumpUntil([&] { return got != nullptr; }));
    EXPECT_EQ(got->size(), Size(600, 400));
    EXPECT_EQ(got->pixelWidth(), 150);  // covering 100 x 100, the shape kept
    EXPECT_EQ(got->pixelHeight(), 100);
    auto whole = stored(url);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->pixelWidth(), 600);
    EXPECT_EQ(whole->pixelHeight(), 400);
}
