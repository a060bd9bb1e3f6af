/*
 * Saves images into a PhotoAlbum and checks what its listing, URLs, metadata and file numbering
 * give back. Most tests use the shared album, which under TempHome sits in Media/Album of the
 * temporary home; one uses a private album in a subfolder. Each save gets the next four-digit id,
 * and its metadata is stored in an IMG_ JSON file beside the picture. Unreadable or inconsistent
 * metadata files are left out of the listing. Asynchronous writes report through a callback run on
 * the main RunLoop, which the tests pump until it fires.
 */
#include <gtest/gtest.h>

#include "kit/foundation/Files.h"
#include "kit/foundation/RunLoop.h"
#include "kit/graphics/Image.h"
#include "kit/media/PhotoAlbum.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"
#include "tests/support/TimeScale.h"

using namespace kit;

namespace {

// Encodes a uniform RGBA image, every byte 180, as JPEG at quality 0.8.
std::string jpeg(int w, int h) {
    return *Image::createRGBA(w, h, std::vector<uint8_t>(size_t(w) * h * 4, 180))->jpegData(0.8);
}

class PhotoAlbumTest : public ::testing::Test {
protected:
    razoz::test::TempHome home;
    razoz::test::LogCapture quiet_;
};

}  // namespace

TEST_F(PhotoAlbumTest, PhotosKeepTheirBytesSizeAndPosition) {
    auto& album = PhotoAlbum::shared();
    EXPECT_EQ(album.folder(), files::join(home.path(), "Media/Album"));
    EXPECT_TRUE(album.assets().empty());

    const std::string first = jpeg(8, 6);
    // The position is latitude, longitude and altitude; the checks below read back the first and
    // third.
    auto a = album.saveImageData(first, AlbumPosition{-33.86, 151.2, -4.5});
    auto b = album.saveImageData(*Image::createRGBA(2, 2, std::vector<uint8_t>(16, 9))->pngData());
    ASSERT_TRUE(a && b);
    // Ids count up per save, and the URL carries both the id and the format's extension: JPG for
    // the JPEG, PNG for the PNG.
    EXPECT_EQ(a->url, "assets-library://asset/asset.JPG?id=0001&ext=JPG");
    EXPECT_EQ(b->url, "assets-library://asset/asset.PNG?id=0002&ext=PNG");

    auto all = album.assets();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].id, "0001");
    EXPECT_EQ(all[0].pixelWidth, 8);
    EXPECT_EQ(all[0].pixelHeight, 6);
    ASSERT_TRUE(all[0].position);
    EXPECT_DOUBLE_EQ(all[0].position->latitude, -33.86);
    EXPECT_DOUBLE_EQ(all[0].position->altitude, -4.5);
    EXPECT_FALSE(all[1].position);
    // The stored bytes are exactly the caller's, not re-encoded.
    EXPECT_EQ(album.imageData(all[0]), first);
    ASSERT_TRUE(album.assetForURL(b->url));
    EXPECT_EQ(album.assetForURL(b->url)->id, "0002");
}

TEST_F(PhotoAlbumTest, BadDataAndDamagedEntriesAreLeftOut) {
    PhotoAlbum album(files::join(home.path(), "album"));
    // Bytes that do not decode are refused, leaving the folder absent or empty.
    EXPECT_FALSE(album.saveImageData("not a picture"));
    EXPECT_FALSE(files::exists(album.folder()) && !files::list(album.folder()).empty());

    ASSERT_TRUE(album.saveImageData(jpeg(4, 4)));
    // A metadata file that does not read, one naming a path outside, one without its picture.
    files::writeAtomic(files::join(album.folder(), "IMG_0007.json"), "{broken");
    files::writeAtomic(files::join(album.folder(), "IMG_0008.json"),
                       R"({"id":"0008","file":"../../etc/passwd"})");
    files::writeAtomic(files::join(album.folder(), "IMG_0009.json"), R"({"id":"0009","file":"IMG_0009.JPG"})");
    auto all = album.assets();
    // Of the four metadata files, only the real save's is listed.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].id, "0001");
    // Numbers go on after the highest file present, so nothing is overwritten.
    auto next = album.saveImageData(jpeg(4, 4));
    ASSERT_TRUE(next);
    // IMG_0009.json is the highest number on disk even though its entry is not listed, so the next
    // id is 0010.
    EXPECT_EQ(next->id, "0010");
}

TEST_F(PhotoAlbumTest, AsynchronousWriteReportsOnTheCallersLoop) {
    auto& album = PhotoAlbum::shared();
    std::optional<std::string> url;
    std::string error = "pending";
    // The callback gets either a URL or an error string; "pending" marks that it has not run yet,
    // and runUntil pumps the main loop for up to a scaled ten seconds.
    album.writeImageDataToSavedPhotosAlbum(jpeg(3, 3), AlbumPosition{1, 2, 3},
                                           [&](std::optional<std::string> u, std::string e) {
                                               url = std::move(u);
                                               error = std::move(e);
                                           });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return error != "pending"; }, razoz::test::scaled(10)));
    ASSERT_TRUE(url);
    EXPECT_EQ(error, "");
    ASSERT_TRUE(album.assetForURL(*url));

    bool failed = false;
    album.writeImageDataToSavedPhotosAlbum("junk", std::nullopt, [&](std::optional<std::string> u, std::string e) {
        // A failure is reported as no URL together with a non-empty message.
        failed = !u && !e.empty();
    });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return failed; }, razoz::test::scaled(10)));
}

TEST_F(PhotoAlbumTest, AnAlbumSetToFailStoresNothingAndReportsAnError) {
    auto& album = PhotoAlbum::shared();
    ASSERT_TRUE(album.saveImageData(jpeg(2, 2)));
    // The shared album keeps this flag, so it is switched off again before any assertion can end
    // the test early.
    album.setFailsWrites(true);
    EXPECT_FALSE(album.saveImageData(jpeg(2, 2)));
    bool done = false;
    std::optional<std::string> url = "unset";
    std::string error;
    album.writeImageDataToSavedPhotosAlbum(jpeg(2, 2), std::nullopt, [&](std::optional<std::string> u, std::string e) {
        url = std::move(u);
        error = std::move(e);
        done = true;
    });
    const bool finished = RunLoop::main().runUntil([&] { return done; }, razoz::test::scaled(10));
    album.setFailsWrites(false);
    ASSERT_TRUE(finished);
    EXPECT_FALSE(url);
    EXPECT_FALSE(error.empty());
    // Only the one photo saved before the flag was set is listed.
    EXPECT_EQ(album.assets().size(), 1u);
    // Switched back, the album takes photos again.
    EXPECT_TRUE(album.saveImageData(jpeg(2, 2)));
    EXPECT_EQ(album.assets().size(), 2u);
}
