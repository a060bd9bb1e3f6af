/*
 * Drives ImageUtil's movie writer and its helpers on small solid-colour PNG files written into a
 * scratch home. writeAndWait turns the writer's completion callback into a blocking bool by
 * passing a promise the callback fulfils. The tests read the movie back to check its size, its
 * frame times and the colour at a probe point. They also check that bad frame times or missing
 * frames give false and leave no file. A last test checks the pixel-buffer byte order and how
 * resizeOneImg fits a wide picture into a square box.
 */
#include <gtest/gtest.h>

#include <future>

#include "PictureFixture.h"
#include "VexaImage/face/ImageUtil.h"
#include "kit/foundation/Files.h"
#include "kit/media/MovieWriter.h"
#include "kit/media/PhotoAlbum.h"
#include "tests/support/TempHome.h"

namespace {

// Blocks until the writer calls back. The bool the callback passes is returned as is.
bool writeAndWait(const std::vector<std::string>& paths, const std::string& dest, float frameRate) {
    std::promise<bool> done;
    auto result = done.get_future();
    ImageUtil::writeImagesToMovieAtPath(paths, dest, kit::Size{32, 24}, frameRate,
                                        [&done](bool ok) { done.set_value(ok); });
    return result.get();
}

}  // namespace

TEST(MovieWriter, FramesAtTheirTimesWithTheirColoursAndInTheAlbum) {
    razoz::test::TempHome home;
    std::vector<std::string> paths;
    const picturetest::Rgba colours[] = {{240, 0, 0, 255}, {0, 240, 0, 255}, {0, 0, 240, 255}};
    for (int i = 0; i < 3; ++i) {
        paths.push_back(kit::files::join(home.path(), "f" + std::to_string(i) + ".png"));
        // Frames are 64 x 48 while the movie is 32 x 24, so every frame has to be scaled down on
        // the way in.
        ASSERT_TRUE(kit::files::writeAtomic(paths.back(), *picturetest::solid(64, 48, colours[i])->pngData()));
    }
    const std::string dest = kit::files::join(home.path(), "out.mov");
    ASSERT_TRUE(writeAndWait(paths, dest, 2.5f));  // above one second a frame works too
    // The probe at (16, 12) is the centre of the 32 x 24 movie, where each frame's solid colour is
    // sampled.
    const auto info = kit::readMovie(dest, {{16, 12}});
    ASSERT_TRUE(info);
    EXPECT_EQ(info->width, 32);
    EXPECT_EQ(info->height, 24);
    ASSERT_EQ(info->frameTimes.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // Frame i starts at 2.5 * i seconds: 0, 2.5 and 5.0 for the three frames.
        EXPECT_NEAR(info->frameTimes[i], 2.5 * i, 1e-6);
        // Each channel may differ by up to 24 levels from the PNG's colour, leaving room for
        // encoding to shift it a little.
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(info->probes[i][c], colours[i][c], 24) << i << "," << c;
    }
    // A successful write also adds the movie to the shared photo album, once.
    EXPECT_EQ(kit::PhotoAlbum::shared().moviePaths().size(), 1u);
}

TEST(MovieWriter, NoFrameTimeOrNoFramesLeavesNoFile) {
    razoz::test::TempHome home;
    const std::string frame = kit::files::join(home.path(), "f.png");
    ASSERT_TRUE(kit::files::writeAtomic(frame, *picturetest::solid(8, 8, {9, 9, 9, 255})->pngData()));
    const std::string dest = kit::files::join(home.path(), "out.mov");
    // A zero or negative frame time is refused, and so is a frame path with no file behind it.
    // None of the three leaves a file at dest.
    EXPECT_FALSE(writeAndWait({frame}, dest, 0.0f));
    EXPECT_FALSE(writeAndWait({frame}, dest, -1.0f));
    EXPECT_FALSE(writeAndWait({kit::files::join(home.path(), "missing.png")}, dest, 0.1f));
    EXPECT_FALSE(kit::files::exists(dest));
}

TEST(MovieWriter, PixelBuffersAreArgbAndPicturesFitTheBox) {
    const auto image = picturetest::solid(4, 2, {200, 100, 50, 255});
    auto buffer = ImageUtil::pixelBufferFromCGImage(image, kit::Size{8, 8});
    ASSERT_NE(buffer, nullptr);
    // The first four bytes hold alpha first and then red, green and blue: 255, 200, 100, 50 for
    // the colour 200, 100, 50 at alpha 255.
    EXPECT_EQ((std::vector<int>{buffer->data()[0], buffer->data()[1], buffer->data()[2], buffer->data()[3]}),
              (std::vector<int>{255, 200, 100, 50}));
    EXPECT_EQ(ImageUtil::pixelBufferFromCGImage(nullptr, kit::Size{8, 8}), nullptr);

    razoz::test::TempHome home;
    const std::string path = kit::files::join(home.path(), "wide.png");
    ASSERT_TRUE(kit::files::writeAtomic(path, *picturetest::solid(40, 10, {255, 255, 255, 255})->pngData()));
    // A 40 x 10 picture fitted into 20 x 20 is halved to 20 x 5 and centred, covering rows 7.5 to
    // 12.5. Row 1 is black padding and row 10 is picture.
    ASSERT_TRUE(ImageUtil::resizeOneImg(path, kit::Size{20, 20}));
    const auto fitted = kit::Image::fromFile(path);
    ASSERT_TRUE(fitted);
    EXPECT_EQ(fitted->pixelWidth(), 20);
    EXPECT_EQ(picturetest::at(fitted, 10, 1), (picturetest::Rgba{0, 0, 0, 255}));       // black band
    EXPECT_EQ(picturetest::at(fitted, 10, 10), (picturetest::Rgba{255, 255, 255, 255}));  // the picture
}
