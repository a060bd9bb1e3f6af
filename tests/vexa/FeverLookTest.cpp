/*
 * Checks the fever looks at two levels. Single-pixel tests fix the exact output of each blend
 * kernel and check that the kernels reject mismatched layers. Another group covers where the glow
 * sits and how the radial and blending layer images are drawn. The last group runs every named
 * fever look through the shared photo helpers: size, alpha and null handling, a skipped mix when
 * there is no shader, and that each look equals its stage run with the shader stretched to the
 * photo.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "VexaImage/face/ImageFilter.h"
#include "VexaImage/face/ImageUtil.h"
#include "VexaImage/looks/LookGeometry.h"
#include "VexaImage/looks/LookPictures.h"
#include "VexaImage/looks/VexaLooks.h"
#include "tests/vexa/LookTestPhotos.h"

using namespace looktest;

namespace {

// Builds a 1x1 four-byte image holding the given red, green, blue and alpha, so that a single
// kernel result can be read straight from pData.
vexa::ScopedImage onePixel(int r, int g, int b, int a) {
    vexa::ScopedImage img = vexa::ScopedImage::create(1, 1);
    img->pData[0] = static_cast<unsigned char>(r);
    img->pData[1] = static_cast<unsigned char>(g);
    img->pData[2] = static_cast<unsigned char>(b);
    img->pData[3] = static_cast<unsigned char>(a);
    return img;
}

using Kernel = int (*)(vexa::_VexaImage*, const vexa::_VexaImage*);

}  // namespace

// The base pixel is a grey level with alpha 77 and the layer is fixed at 200,100,50. For the
// product kernel, for example, 50 + 200*50/255 = 89 and the result scales with layer alpha. For
// the alpha kernel, 200*128/255 = 100 over black, clamped at 255. Grey 200 and 255 both return the
// layer itself for the brightness kernel.
TEST(FeverKernels, MixTheLayerAsStated) {
    struct Case {
        const char* what;
        Kernel kernel;
        int grey;
        int layerAlpha;
        std::vector<int> want;
    };
    const Case cases[] = {
        {"brightness over 50", vexa::mixLayerByBrightness, 50, 255, {94, 64, 50}},
        {"brightness over 100", vexa::mixLayerByBrightness, 100, 255, {158, 100, 70}},
        {"brightness over 200", vexa::mixLayerByBrightness, 200, 255, {200, 100, 50}},
        {"brightness over 255", vexa::mixLayerByBrightness, 255, 255, {200, 100, 50}},
        {"brightness ignores alpha", vexa::mixLayerByBrightness, 50, 0, {94, 64, 50}},
        {"grey over 50", vexa::mixLayerByGrey, 50, 255, {79, 59, 50}},
        {"grey over 255", vexa::mixLayerByGrey, 255, 255, {200, 100, 50}},
        {"product over 50", vexa::addLayerProduct, 50, 255, {89, 69, 59}},
        {"product over 50, alpha 128", vexa::addLayerProduct, 50, 128, {69, 59, 54}},
        {"product saturates", vexa::addLayerProduct, 250, 255, {255, 255, 255}},
        {"by alpha over black", vexa::addLayerByAlpha, 0, 128, {100, 50, 25}},
        {"by alpha saturates", vexa::addLayerByAlpha, 200, 255, {255, 255, 250}},
    };
    // A fresh pair of images for every case keeps one kernel's in-place write from leaking into
    // the next case.
    for (const Case& c : cases) {
        vexa::ScopedImage img = onePixel(c.grey, c.grey, c.grey, 77);
        vexa::ScopedImage layer = onePixel(200, 100, 50, c.layerAlpha);
        ASSERT_EQ(c.kernel(img.get(), layer.get()), 1) << c.what;
        EXPECT_EQ((std::vector<int>{img->pData[0], img->pData[1], img->pData[2]}), c.want) << c.what;
        EXPECT_EQ(img->pData[3], 77) << c.what << ": alpha is kept";
    }
}

// Each kernel must return 0 for a missing image, a layer one column narrower or wider, and a
// 24-bit base, and it must leave the base bytes as they were.
TEST(FeverKernels, RefuseMissingOddOrOtherSizedLayers) {
    const Kernel kernels[] = {vexa::addLayerProduct, vexa::addLayerByAlpha, vexa::mixLayerByBrightness,
                              vexa::mixLayerByGrey};
    for (Kernel kernel : kernels) {
        vexa::ScopedImage img = vexa::ScopedImage::create(3, 2);
        for (int i = 0; i < 24; ++i) img->pData[i] = 40;
        vexa::ScopedImage small = vexa::ScopedImage::create(2, 2);
        vexa::ScopedImage wide = vexa::ScopedImage::create(4, 2);
        for (int i = 0; i < 16; ++i) small->pData[i] = 255;
        for (int i = 0; i < 32; ++i) wide->pData[i] = 255;
        EXPECT_EQ(kernel(img.get(), small.get()), 0);
        EXPECT_EQ(kernel(img.get(), wide.get()), 0);
        EXPECT_EQ(kernel(img.get(), nullptr), 0);
        EXPECT_EQ(kernel(nullptr, small.get()), 0);
        // This switches the base to 24 bits per pixel after the size checks, so the same-sized
        // layer that follows is refused only for its depth.
        img->nBitsPerPixel = 24;
        vexa::ScopedImage same = vexa::ScopedImage::create(3, 2);
        EXPECT_EQ(kernel(img.get(), same.get()), 0);
        // All four refusals in this pass together must leave the 24 bytes at their starting value
        // of 40.
        EXPECT_EQ(Bytes(img->pData, img->pData + 24), Bytes(24, 40));
    }
}

// The x position is two thirds of the width, truncated: 640*2/3 = 426 and 480*2/3 = 320. The y
// position is half the height, and the radius is the larger of the two sides.
TEST(FeverLayers, GlowSitsTwoThirdsAcrossWithTheLongerSideAsRadius) {
    const auto landscape = vexa::look::feverGlowPlacement(640, 480);
    EXPECT_EQ(landscape.x, 426);
    EXPECT_EQ(landscape.y, 240);
    EXPECT_EQ(landscape.radius, 640);
    const auto portrait = vexa::look::feverGlowPlacement(480, 640);
    EXPECT_EQ(portrait.x, 320);
    EXPECT_EQ(portrait.y, 320);
    EXPECT_EQ(portrait.radius, 640);
}

// The radial overload takes a centre (40,20), a radius of 10 and gradient stops. Any pixel farther
// than the radius gets the last stop, fully opaque.
TEST(FeverLayers, RadialImageHoldsTheLastStopBeyondItsRadius) {
    const kit::ImagePtr size = solid(60, 40, 0, 0, 0);
    const uint32_t colors[] = {0xFFFF0000, 0xFF0000FF};
    const float locations[] = {0.0f, 1.0f};
    const kit::ImagePtr glow = ImageFilter::drawColorFever(size, 40, 20, 10, colors, locations, 2);
    ASSERT_TRUE(glow);
    EXPECT_EQ(glow->pixelWidth(), 60);
    const auto centre = pixelOf(glow, 40, 20);
    EXPECT_GE(centre[0], 225);
    EXPECT_LE(centre[2], 30);
    // The two corners and (40,35) all lie outside the radius of 10; the last one is 15 rows below
    // the centre.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{59, 39}, std::pair{40, 35}}) {
        const auto far = pixelOf(glow, x, y);
        EXPECT_EQ(far, (std::vector<int>{0, 0, 255, 255})) << x << "," << y;
    }
    // This single-colour overload reads 0x80FF8000 as alpha in the top byte, then red, green and
    // blue. That is why the expected values are red 255, green about 128 and alpha about 128.
    const auto flat = pixelOf(ImageFilter::drawColorFever(size, 0x80FF8000u), 7, 7);
    EXPECT_NEAR(flat[0], 255, 2);
    EXPECT_NEAR(flat[1], 128, 2);
    EXPECT_NEAR(flat[3], 128, 1);
    EXPECT_EQ(ImageFilter::drawColorFever(nullptr, 0xFFFFFFFFu), nullptr);
}

// The shader's alpha decides where the gradient colour lands, and the two blending variants treat
// its clear half differently.
TEST(FeverLayers, BlendingImageFollowsTheShadersAlpha) {
    // Left half opaque, right half clear.
    Bytes px(20 * 10 * 4, 0);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            uint8_t* p = &px[(y * 20 + x) * 4];
            p[0] = p[1] = p[2] = p[3] = 255;
        }
    }
    const kit::ImagePtr shader = kit::Image::createRGBA(20, 10, std::move(px));
    const uint32_t colors[] = {0xFF00FF00, 0xFF00FF00};
    const float locations[] = {0.0f, 1.0f};
    // The confined variant copies the gradient only where the shader is opaque, so at x=15 the
    // alpha stays 0.
    const kit::ImagePtr confined = ImageFilter::createBlendingImage(shader, colors, locations, 2);
    EXPECT_EQ(pixelOf(confined, 3, 5), (std::vector<int>{0, 255, 0, 255}));
    EXPECT_EQ(pixelOf(confined, 15, 5)[3], 0);
    // The New variant paints the gradient across the whole frame, including where the shader is
    // clear.
    const kit::ImagePtr over = ImageFilter::createBlendingImageNew(shader, colors, locations, 2);
    EXPECT_EQ(pixelOf(over, 15, 5), (std::vector<int>{0, 255, 0, 255}));
}

namespace {

using FeverLook = kit::ImagePtr (*)(const kit::ImagePtr&, const kit::ImagePtr&);

// Pairs each fever look with its stage function and the picture name it loads as a shader, so
// every test below loops over the same set.
struct NamedFever {
    const char* name;
    FeverLook look;
    FeverLook stage;
    const char* shader;
};

// Most looks share kFire. Red 2, red 3 and green 2 use their own fire pictures.
const NamedFever kFevers[] = {
    {"yellow", ImageFilter::colorFeverYellow, ImageFilter::addColorFeverYellow, vexa::pictures::kFire},
    {"yellow 2", ImageFilter::colorFeverYellow2, ImageFilter::addColorFeverYellow2, vexa::pictures::kFire},
    {"red", ImageFilter::colorFeverRed, ImageFilter::addColorFeverRed, vexa::pictures::kFire},
    {"red 2", ImageFilter::colorFeverRed2, ImageFilter::addColorFeverRed2, vexa::pictures::kFire3},
    {"red 3", ImageFilter::colorFeverRed3, ImageFilter::addColorFeverRed3, vexa::pictures::kFire2},
    {"grey", ImageFilter::colorFeverGray, ImageFilter::addColorFeverGray, vexa::pictures::kFire},
    {"green", ImageFilter::colorFeverGreen, ImageFilter::addColorFeverGreen, vexa::pictures::kFire},
    {"green 2", ImageFilter::colorFeverGreen2, ImageFilter::addColorFeverGreen2, vexa::pictures::kFire4},
};

}  // namespace

// Both a landscape and a portrait size are tried so that a width/height swap inside a look would
// show up.
TEST(FeverLooks, KeepSizeAndAlphaAndPassNil) {
    for (const NamedFever& f : kFevers) {
        const kit::ImagePtr shader = kit::Image::named(f.shader);
        ASSERT_TRUE(shader) << f.shader;
        for (auto [w, h] : {std::pair{37, 23}, std::pair{23, 37}}) {
            const kit::ImagePtr in = photo(w, h);
            const kit::ImagePtr out = f.look(in, shader);
            ASSERT_TRUE(out) << f.name;
            EXPECT_EQ(out->pixelWidth(), w) << f.name;
            EXPECT_EQ(out->pixelHeight(), h) << f.name;
            // Every output pixel must be fully opaque, and the output must differ somewhere from
            // the input, so the look did something.
            EXPECT_EQ(alphaOf(out), Bytes(static_cast<size_t>(w) * h, 255)) << f.name;
            EXPECT_GT(maxDifference(bytesOf(out), bytesOf(in)), 0) << f.name;
        }
        // A null photo must yield null from both the look and its stage.
        EXPECT_EQ(f.look(nullptr, shader), nullptr) << f.name;
        EXPECT_EQ(f.stage(nullptr, shader), nullptr) << f.name;
    }
}

// With a null shader each stage returns the photo's bytes unchanged.
TEST(FeverLooks, NilShaderSkipsTheMixing) {
    const kit::ImagePtr in = photo(17, 13);
    for (const NamedFever& f : kFevers) {
        const kit::ImagePtr out = f.stage(in, nullptr);
        ASSERT_TRUE(out) << f.name;
        EXPECT_EQ(bytesOf(out), bytesOf(in)) << f.name;
    }
    // The grey look greys the photo before its (skipped) stage.
    const Bytes grey = bytesOf(ImageFilter::colorFeverGray(in, nullptr));
    // Only red, green and blue equality is asserted; alpha is not compared here.
    for (size_t i = 0; i < grey.size(); i += 4) {
        ASSERT_EQ(grey[i], grey[i + 1]);
        ASSERT_EQ(grey[i], grey[i + 2]);
    }
}

// The look must match its stage byte for byte once the shader is scaled to the photo size with
// ScaleSize.
TEST(FeverLooks, LookEqualsItsStageWithTheShaderStretched) {
    const kit::ImagePtr in = photo(30, 20);
    const kit::ImagePtr shader = kit::Image::named(vexa::pictures::kFire);
    const kit::ImagePtr stretched = ImageUtil::ScaleSize(shader, in->size());
    EXPECT_EQ(bytesOf(ImageFilter::colorFeverYellow(in, shader)),
              bytesOf(ImageFilter::addColorFeverYellow(in, stretched)));
    EXPECT_EQ(bytesOf(ImageFilter::colorFeverGreen(in, shader)),
              bytesOf(ImageFilter::addColorFeverGreen(in, stretched)));
    // A stage handed a shader of another size stretches it rather than blend a corner of it.
    EXPECT_EQ(bytesOf(ImageFilter::addColorFeverGreen2(in, shader)),
              bytesOf(ImageFilter::addColorFeverGreen2(in, stretched)));
}

// A flat grey 40 frame makes any red lift at the centre easy to detect, while the size and full
// alpha must carry through.
TEST(HotRed, LightensTowardRedAndKeepsTheFrame) {
    const kit::ImagePtr in = solid(21, 15, 40, 40, 40);
    const kit::ImagePtr out = ImageFilter::hotRed(in);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->pixelWidth(), 21);
    EXPECT_EQ(out->pixelHeight(), 15);
    const auto centre = pixelOf(out, 10, 7);
    EXPECT_GT(centre[0], 60) << "lighten with 0x73FF0000 at the centre";
    EXPECT_EQ(centre[3], 255);
    EXPECT_EQ(ImageFilter::hotRed(nullptr), nullptr);
}
