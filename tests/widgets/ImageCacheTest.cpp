#include <gtest/gtest.h>

#include "Classes/base/ImageCache.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Files.h"
#include "kit/net/DiskCache.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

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

}  // namespace

TEST_F(ImageCacheTest, StoredUnderTheUrlAndNoOtherText) {
    ASSERT_TRUE(ImageCache::cacheImageImageData(kUrl, png(6, 4)));
    auto img = ImageCache::getImageByCache(kUrl);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->pixelWidth(), 6);
    EXPECT_FALSE(ImageCache::getImageByCache(kUrl + "?"));
    EXPECT_FALSE(ImageCache::getImageByCache("HTTP://127.0.0.1/avatar/42.jpg"));
    // The key is the lower-case MD5 of the text.
    EXPECT_EQ(ImageCache::keyFor(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_TRUE(DiskCache::shared().contains(ImageCache::keyFor(kUrl)));
}

TEST_F(ImageCacheTest, ClearedEntriesAreGone) {
    ImageCache::cacheImageImageData(kUrl, png(2, 2));
    ImageCache::clearCacheImage(kUrl);
    EXPECT_FALSE(ImageCache::getImageByCache(kUrl));
    ImageCache::clearCacheImage("never stored");  // harmless
}

TEST_F(ImageCacheTest, SourceFileMovesIntoTheCache) {
    const std::string source = home.path() + "/new_avatar.png";
    ASSERT_TRUE(files::writeAtomic(source, png(5, 5)));
    ASSERT_TRUE(ImageCache::cacheImageSourcePath(kUrl, source));
    EXPECT_FALSE(files::exists(source));
    auto img = ImageCache::getImageByCache(kUrl);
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
    EXPECT_TRUE(ImageCache::getImageByCache(kUrl));
    clock.advance(seconds(2));
    EXPECT_FALSE(ImageCache::getImageByCache(kUrl));
}

TEST_F(ImageCacheTest, BytesThatAreNotAPictureReadAsNothing) {
    ImageCache::cacheImageImageData(kUrl, "<html>error</html>");
    EXPECT_FALSE(ImageCache::getImageByCache(kUrl));
}
