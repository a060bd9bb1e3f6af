/*
 * Tests the per-thread stack of drawing contexts. begin and end open and close image contexts that
 * are sized in points at a scale. push and pop lend an existing bitmap context, image() snapshots
 * only an image context, and drawImage draws into whichever context is current. Local helpers read
 * premultiplied RGBA pixels and build, for each orientation, a stored bitmap that must come out as
 * the same upright picture when drawn. The last test writes such a bitmap as a PNG and reads it
 * back.
 */
#include <gtest/gtest.h>

#include <thread>

#include "kit/foundation/Files.h"
#include "kit/graphics/ImageContext.h"
#include "kit/graphics/Snapshot.h"
#include "tests/support/TempHome.h"

using namespace kit;

namespace {

using Px = std::array<int, 4>;

// Pixels are read row by row at four bytes each, so (x, y) starts at byte (y * pixelWidth + x) *
// 4; in an 8-pixel-wide image, (1, 1) starts at byte 36. Nothing checks bounds, so callers must
// stay inside the pixel size.
Px pixel(const ImagePtr& img, int x, int y) {
    auto rgba = img->rgbaPremultipliedBytes();
    const uint8_t* p = &rgba[(size_t(y) * img->pixelWidth() + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

const Px kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};

// 3 x 2 upright picture with four differently coloured corners (middle column black).
std::vector<Px> uprightCorners() {
    const Px k{0, 0, 0, 255};
    return {kRed, k, kGreen,  //
            kBlue, k, kWhite};
}

// The stored bitmap that shows `upright` (w x h) when labelled with the orientation: stored
// pixel (u, v) is the upright pixel the orientation moves it to, written out case by case.
ImagePtr storedFor(ImageOrientation o, const std::vector<Px>& upright, int w, int h) {
    const bool swapped = o == ImageOrientation::Left || o == ImageOrientation::Right ||
                         o == ImageOrientation::LeftMirrored || o == ImageOrientation::RightMirrored;
    // Orientations that turn by a quarter store the bitmap with width and height exchanged: a 3 x
    // 2 upright picture labelled Left is stored as 2 x 3, yet its size in points stays 3 x 2.
    const int sw = swapped ? h : w, sh = swapped ? w : h;
    std::vector<uint8_t> px(size_t(sw) * sh * 4);
    for (int v = 0; v < sh; ++v)
        for (int u = 0; u < sw; ++u) {
            int x = 0, y = 0;
            switch (o) {
                case ImageOrientation::Up: x = u; y = v; break;
                case ImageOrientation::Down: x = w - 1 - u; y = h - 1 - v; break;
                case ImageOrientation::Left: x = v; y = h - 1 - u; break;          // stored turned clockwise
                case ImageOrientation::Right: x = w - 1 - v; y = u; break;         // stored turned anticlockwise
                case ImageOrientation::UpMirrored: x = w - 1 - u; y = v; break;
                case ImageOrientation::DownMirrored: x = u; y = h - 1 - v; break;
                case ImageOrientation::LeftMirrored: x = v; y = u; break;          // transposed
                case ImageOrientation::RightMirrored: x = w - 1 - v; y = h - 1 - u; break;
            }
            // Each stored pixel looks up the upright picture, which uses width w. For Right with w
            // = 3, stored (u 0, v 0) maps to x 2, y 0, the green top-right corner.
            const Px& c = upright[size_t(y) * w + x];
            for (int k = 0; k < 4; ++k) px[(size_t(v) * sw + u) * 4 + k] = uint8_t(c[k]);
        }
    // Scale 1 keeps points equal to pixels, so the tests can compare by pixel.
    return Image::createRGBA(sw, sh, std::move(px))->withScaleAndOrientation(1.0, o);
}

}  // namespace

TEST(ImageContext, TopLeftOriginAtAScale) {
    // Size {4, 3} at scale 2 gives an 8 x 6 pixel bitmap that is not opaque. Rects are in points
    // with a top-left origin.
    ImageContext::begin({4, 3}, false, 2.0);
    BitmapContext* ctx = ImageContext::current();
    ASSERT_TRUE(ctx);
    EXPECT_EQ(ctx->width(), 8);
    EXPECT_EQ(ctx->height(), 6);
    ctx->setFillColor(Color::red());
    ctx->fillRect(Rect(0, 0, 1, 1));  // points: the top-left 2 x 2 pixels
    ImagePtr img = ImageContext::image();
    ImageContext::end();
    EXPECT_EQ(ImageContext::current(), nullptr);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->scale(), 2.0);
    EXPECT_EQ(img->size(), (Size{4, 3}));
    EXPECT_EQ(pixel(img, 1, 1), kRed);
    // Pixel (2, 2) lies outside the 2 x 2 block that was filled, and a context that is not opaque
    // starts clear, so its alpha is 0.
    EXPECT_EQ(pixel(img, 2, 2)[3], 0);
}

TEST(ImageContext, SizesRoundUpAndEmptySizesMakeNoContext) {
    // Pixel counts are ceilings, so a width a hair under 50 still gets 50 pixels and 10.2 gets 11.
    ImageContext::begin({49.99999999, 10.2});
    EXPECT_EQ(ImageContext::current()->width(), 50);
    EXPECT_EQ(ImageContext::current()->height(), 11);
    // A zero width makes no context, but it still takes one end: the end below goes back to the 50
    // x 11 context instead of closing it.
    ImageContext::begin({0, 10});
    EXPECT_EQ(ImageContext::current(), nullptr);
    EXPECT_EQ(ImageContext::image(), nullptr);
    // With no current context, drawImage draws nothing and raises no error.
    ImageContext::drawImage(Image::createRGBA(1, 1, {0, 0, 0, 255}), Rect(0, 0, 1, 1));  // harmless
    ImageContext::end();
    EXPECT_EQ(ImageContext::current()->width(), 50);  // the outer context is current again
    ImageContext::end();
    // An end with nothing left to close leaves the stack as it is.
    ImageContext::end();  // unmatched: ignored
    EXPECT_EQ(ImageContext::current(), nullptr);
}

TEST(ImageContext, OpaqueContextsStartBlack) {
    // An opaque context starts as opaque black, not clear.
    ImageContextScope scope({2, 2}, true);
    EXPECT_EQ(pixel(scope.image(), 1, 1), (Px{0, 0, 0, 255}));
}

TEST(ImageContext, PushedContextsAreCurrentUntilPopped) {
    auto own = BitmapContext::create(2, 2);
    ImageContextScope scope({1, 1});
    // A pushed context becomes current, but image() returns null for it, and only pop removes it;
    // end leaves it in place.
    ImageContext::push(*own);
    EXPECT_EQ(ImageContext::current(), own.get());
    EXPECT_EQ(ImageContext::image(), nullptr);  // not an image context
    ImageContext::end();                        // does not pop a pushed context
    EXPECT_EQ(ImageContext::current(), own.get());
    ImageContext::pop();
    EXPECT_EQ(ImageContext::current(), scope.context());
}

TEST(ImageContext, EachThreadHasItsOwnStack) {
    ImageContextScope mine({1, 1});
    std::vector<ImagePtr> results(4);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([i, &results] {
            // A new thread starts with an empty stack even while the main thread has a context
            // open.
            EXPECT_EQ(ImageContext::current(), nullptr);
            for (int round = 0; round < 20; ++round) {
                ImageContext::begin({double(i + 1), 1});
                // The red channel is i * 60 (180 for thread 3), so each thread's result can be
                // told apart at the check below.
                ImageContext::current()->setFillColor(Color::fromWords(i * 60, 0, 0));
                ImageContext::current()->fillRect(Rect(0, 0, i + 1, 1));
                // The image is taken before end; only the last round's image is kept.
                results[i] = ImageContext::image();
                ImageContext::end();
            }
        });
    for (auto& t : threads) t.join();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(results[i]->pixelWidth(), i + 1);
        // Pixel (i, 0) is the last column of an image that is i + 1 wide.
        EXPECT_EQ(pixel(results[i], i, 0), (Px{i * 60, 0, 0, 255}));
    }
    EXPECT_EQ(ImageContext::current(), mine.context());
}

TEST(ImageContext, DrawImageHonoursAllEightOrientations) {
    const auto upright = uprightCorners();
    for (int o = 0; o < 8; ++o) {
        const auto orientation = ImageOrientation(o);
        ImagePtr stored = storedFor(orientation, upright, 3, 2);
        EXPECT_EQ(stored->size(), (Size{3, 2})) << o;
        ImageContextScope scope({3, 2});
        // drawImage applies the orientation label, so every case must reproduce the upright
        // corners.
        ImageContext::drawImage(stored, Rect(0, 0, 3, 2));
        ImagePtr shown = scope.image();
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(pixel(shown, x, y), upright[size_t(y) * 3 + x]) << "orientation " << o << " at " << x << "," << y;
        // The same through the snapshot helper.
        ImagePtr fixed = uprightImage(stored);
        EXPECT_EQ(fixed->orientation(), ImageOrientation::Up);
        // uprightImage must give the same bytes as drawing into a context.
        EXPECT_EQ(fixed->rgbaPremultipliedBytes(), shown->rgbaPremultipliedBytes()) << o;
    }
}

TEST(ImageContext, DrawImageWithBlendModeAndAlpha) {
    ImageContextScope scope({1, 1});
    scope.context()->setFillColor(Color::white());
    scope.context()->fillRect(Rect(0, 0, 1, 1));
    // Copy replaces the white rather than blending with it. Red at alpha 0.5, stored
    // premultiplied, reads as 128, 0, 0, 128.
    ImageContext::drawImage(Image::createRGBA(1, 1, {255, 0, 0, 255}), Rect(0, 0, 1, 1), BlendMode::Copy, 0.5);
    EXPECT_EQ(pixel(scope.image(), 0, 0), (Px{128, 0, 0, 128}));
    // The state is restored after the draw.
    EXPECT_EQ(scope.context()->blendMode(), BlendMode::Normal);
}

TEST(Snapshot, WritesAnUprightPngThatReadsBack) {
    razoz::test::TempHome home;
    ImagePtr stored = storedFor(ImageOrientation::Right, uprightCorners(), 3, 2);
    const std::string path = home.path() + "/shot.png";
    // The Right-labelled 2 x 3 bitmap is written upright: it reads back 3 pixels wide, with red at
    // the top left and white at the bottom right.
    ASSERT_TRUE(writePngFile(stored, path));
    ImagePtr back = Image::fromFile(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixelWidth(), 3);
    EXPECT_EQ(pixel(back, 0, 0), kRed);
    EXPECT_EQ(pixel(back, 2, 1), kWhite);
    // Writing fails both for a null image and for a folder that does not exist.
    EXPECT_FALSE(writePngFile(nullptr, path));
    EXPECT_FALSE(writePngFile(stored, home.path() + "/no/such/folder/shot.png"));
}
