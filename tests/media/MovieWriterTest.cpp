/*
 * Writes short movies with AssetWriter, reads them back with readMovie, and hands them to a
 * PhotoAlbum to see whether they are accepted or refused. Each test works in its own TempHome, so
 * every file lands in a scratch folder. A last test checks that a SerialQueue runs its tasks in
 * posting order and finishes them before its destructor returns.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "kit/foundation/Files.h"
#include "kit/media/MovieWriter.h"
#include "kit/media/PhotoAlbum.h"
#include "tests/support/TempHome.h"

namespace {

// Fills a PixelBuffer with one colour: four bytes per pixel, with 255 first and then r, g, b.
std::shared_ptr<kit::PixelBuffer> solidArgb(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    auto buffer = kit::PixelBuffer::create(w, h);
    for (int i = 0; i < w * h; ++i) {
        uint8_t* p = buffer->data() + i * 4;
        p[0] = 255, p[1] = r, p[2] = g, p[3] = b;
    }
    return buffer;
}

}  // namespace

TEST(AssetWriter, WritesAQuickTimeMovieTheAlbumTakes) {
    razoz::test::TempHome home;
    const std::string path = kit::files::join(home.path(), "clip.mov");
    auto writer = kit::AssetWriter::create(path, 33, 18);  // rounded down to 32 x 18
    ASSERT_NE(writer, nullptr);
    // A frame's time is value divided by timescale: 0/600 here and 300/600 below, so the second
    // frame sits at 0.5 seconds.
    EXPECT_TRUE(writer->append(*solidArgb(33, 18, 250, 0, 0), 0, 600));
    EXPECT_FALSE(writer->append(*solidArgb(33, 18, 0, 0, 250), 0, 600));  // times must increase
    EXPECT_TRUE(writer->append(*solidArgb(33, 18, 0, 0, 250), 300, 600));
    ASSERT_TRUE(writer->finish());
    // {16, 9} is a probe point; probes[i] holds what frame i shows there, and the checks expect
    // the 250s written into the first and second frames.
    const auto info = kit::readMovie(path, {{16, 9}});
    ASSERT_TRUE(info);
    EXPECT_EQ(info->width, 32);
    EXPECT_EQ(info->height, 18);
    ASSERT_EQ(info->frameTimes.size(), 2u);
    EXPECT_NEAR(info->frameTimes[1], 0.5, 1e-6);
    EXPECT_GT(info->probes[0][0], 200);
    EXPECT_GT(info->probes[1][2], 200);

    kit::PhotoAlbum album(kit::files::join(home.path(), "album"));
    EXPECT_TRUE(album.videoAtPathIsCompatibleWithSavedPhotosAlbum(path));
    const auto url = album.saveVideoAtPath(path);
    ASSERT_TRUE(url);
    // The returned URL names a MOV extension.
    EXPECT_NE(url->find("ext=MOV"), std::string::npos);
    ASSERT_EQ(album.moviePaths().size(), 1u);
    EXPECT_TRUE(kit::movieIsReadable(album.moviePaths()[0]));
    // A saved video goes to moviePaths, not into the photo assets.
    EXPECT_TRUE(album.assets().empty());
}

TEST(AssetWriter, UnfinishedOrEmptyMoviesLeaveNoFile) {
    razoz::test::TempHome home;
    const std::string path = kit::files::join(home.path(), "empty.mov");
    {
        auto writer = kit::AssetWriter::create(path, 16, 16);
        ASSERT_NE(writer, nullptr);
        // finish with no frames fails, and the check below shows it leaves no file.
        EXPECT_FALSE(writer->finish());
    }
    EXPECT_FALSE(kit::files::exists(path));
    {
        auto writer = kit::AssetWriter::create(path, 16, 16);
        writer->append(*solidArgb(16, 16, 1, 2, 3), 0, 600);
    }  // dropped without finish
    EXPECT_FALSE(kit::files::exists(path));
    // A 1x1 size is refused, as is a path whose folder does not exist.
    EXPECT_EQ(kit::AssetWriter::create(path, 1, 1), nullptr);
    EXPECT_EQ(kit::AssetWriter::create(kit::files::join(home.path(), "no/such/dir.mov"), 16, 16), nullptr);

    kit::PhotoAlbum album(kit::files::join(home.path(), "album"));
    // A file that exists but is not a movie is refused both by the compatibility check and by the
    // save.
    ASSERT_TRUE(kit::files::writeAtomic(path, "not a movie"));
    EXPECT_FALSE(album.videoAtPathIsCompatibleWithSavedPhotosAlbum(path));
    EXPECT_FALSE(album.saveVideoAtPath(path));
}

TEST(SerialQueue, RunsTasksInOrderAndDrainsBeforeJoining) {
    std::vector<int> order;
    {
        kit::SerialQueue queue("mediaInputQueue");
        // The queue is destroyed at the next brace; the check after it needs all five tasks to
        // have run, in order, by then.
        for (int i = 0; i < 5; ++i) queue.post([&order, i] { order.push_back(i); });
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}
