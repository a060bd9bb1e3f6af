// The opacity mix computes in our own loop what a canvas makes when one picture is drawn over
// another at an opacity: it must give the drawing engine's bytes exactly, for every opacity
// and every pair of pixels, see-through ones included.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kit/graphics/BitmapContext.h"
#include "kit/graphics/ImageContext.h"
#include "kit/graphics/OpacityMix.h"

using namespace kit;

namespace {

// What the canvas makes: src drawn, then over drawn over it at alpha, both filling a y-down
// canvas of src's size.
ImagePtr canvasMix(const ImagePtr& src, const ImagePtr& over, double alpha) {
    const int w = src->pixelWidth(), h = src->pixelHeight();
    auto ctx = BitmapContext::create(w, h);
    ctx->translateCTM(0, h);
    ctx->scaleCTM(1, -1);
    const Rect whole(0, 0, w, h);
    ctx->drawImageOriented(whole, src);
    ctx->setAlpha(alpha);
    ctx->drawImageOriented(whole, over);
    return ctx->makeImage();
}

std::vector<uint8_t> bytesOf(const ImagePtr& image) {
    return std::vector<uint8_t>(image->bytes(), image->bytes() + image->bytesPerRow() * size_t(image->pixelHeight()));
}

// Premultiplied pixels from a generator; `see` picks the alpha of each pixel.
ImagePtr premultiplied(int w, int h, uint32_t seed, bool seeThrough) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    uint32_t state = seed;
    for (size_t i = 0; i < px.size(); i += 4) {
        state = state * 1664525u + 1013904223u;
        const unsigned a = seeThrough ? (state >> 24) : 255;
        for (int c = 0; c < 3; ++c) {
            state = state * 1664525u + 1013904223u;
            px[i + c] = uint8_t((state >> 24) * a / 255);
        }
        px[i + 3] = uint8_t(a);
    }
    return Image::createRGBA(w, h, std::move(px));
}

// Every value of one channel under every value of the other: a 256 x 256 grey pair.
std::pair<ImagePtr, ImagePtr> everyGreyPair() {
    std::vector<uint8_t> under(256 * 256 * 4), over(256 * 256 * 4);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            uint8_t* u = &under[(size_t(y) * 256 + x) * 4];
            uint8_t* o = &over[(size_t(y) * 256 + x) * 4];
            u[0] = u[1] = u[2] = uint8_t(x);
            o[0] = o[1] = o[2] = uint8_t(y);
            u[3] = o[3] = 255;
        }
    return {Image::createRGBA(256, 256, std::move(under)), Image::createRGBA(256, 256, std::move(over))};
}

}  // namespace

TEST(OpacityMix, GivesTheCanvasBytesForEveryGreyPairAtTheEditorsOpacities) {
    const auto [under, over] = everyGreyPair();
    for (const double alpha : {0.5, 1.0, 0.25, 0.75, 0.02, 0.011, 0.999, 1.0 / 3}) {
        const ImagePtr mixed = mixedOver(under, over, alpha);
        ASSERT_TRUE(mixed) << alpha;
        EXPECT_TRUE(bytesOf(mixed) == bytesOf(canvasMix(under, over, alpha))) << alpha;
        EXPECT_EQ(mixed->format(), (PixelFormat{8, 32, AlphaInfo::PremultipliedLast, ByteOrder::Default, 256 * 4, false}));
    }
}

TEST(OpacityMix, GivesTheCanvasBytesForSeeThroughPicturesAtEveryOpacityStep) {
    // Odd sizes leave tails beside the wide loops.
    const ImagePtr under = premultiplied(37, 11, 7, true), over = premultiplied(37, 11, 99, true);
    const ImagePtr opaqueOver = premultiplied(37, 11, 5, false);
    int differing = 0;
    for (int step = 0; step <= 1000; ++step) {
        const double alpha = step / 1000.0;
        for (const ImagePtr& top : {over, opaqueOver}) {
            const ImagePtr mixed = mixedOver(under, top, alpha);
            ASSERT_TRUE(mixed);
            differing += bytesOf(mixed) != bytesOf(canvasMix(under, top, alpha));
        }
    }
    EXPECT_EQ(differing, 0);
}

TEST(OpacityMix, PicturesTheLoopDoesNotCoverAreLeftToTheCanvas) {
    const ImagePtr under = premultiplied(8, 6, 1, false);
    EXPECT_FALSE(mixedOver(under, premultiplied(8, 5, 2, false), 0.5));  // another size
    EXPECT_FALSE(mixedOver(under, under->withScaleAndOrientation(1, ImageOrientation::Down), 0.5));
    EXPECT_FALSE(mixedOver(under->withScaleAndOrientation(2, ImageOrientation::Up), under, 0.5));
    PixelFormat straight;
    straight.alpha = AlphaInfo::Last;
    EXPECT_FALSE(mixedOver(under, Image::create(8, 6, straight, std::vector<uint8_t>(8 * 6 * 4, 9)), 0.5));
    EXPECT_FALSE(mixedOver(nullptr, under, 0.5));
}

namespace {

// What an image context makes of `under` drawn, then `over` over it.
ImagePtr contextOver(const ImagePtr& under, const ImagePtr& over) {
    const Size size = under->size();
    ImageContextScope scope(size);
    ImageContext::drawImage(under, {0, 0, size.width, size.height});
    ImageContext::drawImage(over, {0, 0, over->size().width, over->size().height});
    return scope.image();
}

// The same pixels in the engine's byte order.
ImagePtr nativeOf(const ImagePtr& image) {
    const int w = image->pixelWidth(), h = image->pixelHeight();
    PixelFormat native{8, 32, AlphaInfo::PremultipliedFirst, ByteOrder::Little32, size_t(w) * 4, false};
    std::vector<uint8_t> px = bytesOf(image);
    for (size_t i = 0; i < px.size(); i += 4) std::swap(px[i], px[i + 2]);
    return Image::create(w, h, native, std::move(px));
}

}  // namespace

TEST(DrawnOver, GivesTheContextBytesForEitherByteOrderAndSeeThroughPixels) {
    // Odd sizes leave tails beside the wide loops; a see-through top shows the lower picture.
    const ImagePtr under = premultiplied(37, 11, 3, false), seeThroughUnder = premultiplied(37, 11, 4, true);
    const ImagePtr over = premultiplied(37, 11, 8, true), opaqueOver = premultiplied(37, 11, 9, false);
    const auto [greyUnder, greyOver] = everyGreyPair();
    struct Pair {
        ImagePtr under, over;
        const char* what;
    };
    const Pair pairs[] = {
        {under, over, "RGBA under see-through RGBA"},
        {seeThroughUnder, over, "see-through both"},
        {under, opaqueOver, "an opaque top"},
        {under, nativeOf(over), "an engine-order top"},
        {nativeOf(seeThroughUnder), over, "an engine-order bottom"},
        {nativeOf(under), nativeOf(over), "both in engine order"},
        {greyUnder, greyOver, "every grey pair"},
    };
    for (const Pair& p : pairs) {
        const ImagePtr drawn = drawnOver(p.under, p.over);
        const ImagePtr reference = contextOver(p.under, p.over);
        ASSERT_TRUE(drawn && reference) << p.what;
        EXPECT_EQ(drawn->format(), reference->format()) << p.what;
        EXPECT_TRUE(bytesOf(drawn) == bytesOf(reference)) << p.what;
    }
}

TEST(DrawnOver, PicturesTheContextWouldResampleOrConvertAreLeftToIt) {
    const ImagePtr under = premultiplied(8, 6, 1, false);
    EXPECT_FALSE(drawnOver(under, premultiplied(8, 5, 2, false)));
    EXPECT_FALSE(drawnOver(under, under->withScaleAndOrientation(1, ImageOrientation::Left)));
    EXPECT_FALSE(drawnOver(under->withScaleAndOrientation(2, ImageOrientation::Up), under));
    PixelFormat straight;
    straight.alpha = AlphaInfo::First;
    straight.order = ByteOrder::Little32;
    EXPECT_FALSE(drawnOver(under, Image::create(8, 6, straight, std::vector<uint8_t>(8 * 6 * 4, 9))));
    EXPECT_FALSE(drawnOver(nullptr, under));
}
