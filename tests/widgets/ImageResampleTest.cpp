/*
 * Checks ImageResample::drawOriented both against exact expected bytes and against the drawing
 * engine. The helpers build premultiplied noise in four byte layouts under each of the eight
 * orientation labels. Alongside each picture they record the upright RGBA it should show, so
 * one-to-one draws and whole-pixel crops can be compared byte for byte. Scaled draws are compared
 * with ImageContext output within a small tolerance. The last test lists inputs that drawOriented
 * declines by returning null: enlargement, straight alpha, grey, a null image and zero sizes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Classes/base/ImageResample.h"
#include "kit/graphics/ImageContext.h"

using namespace kit;

namespace {

// True for the four labels whose upright picture has its width and height exchanged relative to
// the stored pixels; noise uses this to size the shown buffer.
bool swaps(ImageOrientation o) {
    return o == ImageOrientation::Left || o == ImageOrientation::Right || o == ImageOrientation::LeftMirrored ||
           o == ImageOrientation::RightMirrored;
}

// Where stored pixel (u, v) shows in the upright w x h picture under each orientation label.
std::pair<int, int> shownAt(ImageOrientation o, int u, int v, int w, int h) {
    // Here w and h are the shown dimensions, not the stored ones. For example, a 3 x 2 store
    // labelled Left shows 2 x 3, so stored (0, 0) maps to (v, h - 1 - u) = (0, 2), the bottom-left
    // corner.
    switch (o) {
        case ImageOrientation::Up: return {u, v};
        case ImageOrientation::Down: return {w - 1 - u, h - 1 - v};
        case ImageOrientation::Left: return {v, h - 1 - u};
        case ImageOrientation::Right: return {w - 1 - v, u};
        case ImageOrientation::UpMirrored: return {w - 1 - u, v};
        case ImageOrientation::DownMirrored: return {u, h - 1 - v};
        case ImageOrientation::LeftMirrored: return {v, u};
        case ImageOrientation::RightMirrored: return {w - 1 - v, h - 1 - u};
    }
    // Reached only for a value outside the eight enumerators, which is then treated as Up.
    return {u, v};
}

// One byte layout under test: the position of red, green, blue and alpha within each 4-byte pixel,
// plus the PixelFormat that tells Image::create to read them that way.
struct Layout {
    const char* name;
    PixelFormat format;
    int r, g, b, a;  // byte of each component; a < 0: no alpha (shown opaque)
};

// Only the alpha placement and byte order are set; every other PixelFormat field keeps its
// default.
Layout layout(const char* name, AlphaInfo alpha, ByteOrder order, int r, int g, int b, int a) {
    PixelFormat f;
    f.alpha = alpha;
    f.order = order;
    return {name, f, r, g, b, a};
}

const std::vector<Layout>& layouts() {
    // Built once, on the first call. Alpha first in little-endian 32-bit order puts B, G, R, A in
    // memory, which is why that entry reads 2, 1, 0, 3.
    static const std::vector<Layout> all = {
        layout("RGBA premultiplied", AlphaInfo::PremultipliedLast, ByteOrder::Default, 0, 1, 2, 3),
        layout("RGBX (decoded JPEG)", AlphaInfo::NoneSkipLast, ByteOrder::Default, 0, 1, 2, -1),
        layout("BGRA premultiplied (canvas)", AlphaInfo::PremultipliedFirst, ByteOrder::Little32, 2, 1, 0, 3),
        layout("ARGB premultiplied", AlphaInfo::PremultipliedFirst, ByteOrder::Default, 1, 2, 3, 0),
    };
    return all;
}

// Premultiplied noise in the layout, with the upright RGBA the picture shows.
ImagePtr noise(const Layout& l, int sw, int sh, ImageOrientation o, std::vector<uint8_t>& shown, unsigned seed) {
    // sw x sh is the stored size, and the side-turning labels swap it for the shown size. For
    // example, a 37 x 23 store labelled Left shows 23 x 37.
    const int w = swaps(o) ? sh : sw, h = swaps(o) ? sw : sh;
    std::vector<uint8_t> px(size_t(sw) * sh * 4);
    shown.assign(size_t(w) * h * 4, 0);
    for (int v = 0; v < sh; ++v)
        for (int u = 0; u < sw; ++u) {
            // A linear congruential step. Each pixel advances the seed, so a given seed always
            // reproduces the same picture.
            seed = seed * 1664525u + 1013904223u;
            // The seed's top byte becomes alpha. A layout without alpha is shown opaque, so its
            // alpha is fixed at 255.
            const uint8_t alpha = l.a < 0 ? 255 : uint8_t(seed >> 24);
            uint8_t c[3];
            // Colours come from the seed's low three bytes, scaled by alpha / 255 so they are
            // premultiplied and never exceed alpha. For example, a raw 200 with alpha 128 stores
            // 200 * 128 / 255 = 100.
            for (int k = 0; k < 3; ++k) c[k] = uint8_t(((seed >> (8 * k)) & 0xFF) * alpha / 255);
            uint8_t* p = &px[(size_t(v) * sw + u) * 4];
            p[l.r] = c[0];
            p[l.g] = c[1];
            p[l.b] = c[2];
            if (l.a >= 0) p[l.a] = alpha;
            else p[3] = uint8_t(seed);  // skipped byte: never read
            // The same values go into shown at their upright position, always in R, G, B, A order,
            // which is the order rgbaPremultipliedBytes is compared against.
            const auto [x, y] = shownAt(o, u, v, w, h);
            uint8_t* q = &shown[(size_t(y) * w + x) * 4];
            q[0] = c[0];
            q[1] = c[1];
            q[2] = c[2];
            q[3] = alpha;
        }
    // Scale 1.0 makes points equal pixels. The orientation is attached as a label and is not
    // applied to the stored bytes.
    return Image::create(sw, sh, l.format, std::move(px), 1.0, o);
}

// The picture drawn by the drawing engine, as the path before this one did.
ImagePtr drawn(const ImagePtr& image, Size canvas, const Rect& dest) {
    // The scope provides a context of the canvas size, and its image is taken while the scope is
    // still alive.
    ImageContextScope scope(canvas);
    ImageContext::drawImage(image, dest);
    return scope.image();
}

int largestDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int worst = 0;
    // Only the overlap of the two buffers is compared, so a difference in length does not count
    // here; callers check sizes separately.
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

}  // namespace

TEST(ImageResample, OneToOneCopiesEveryPixelInEveryOrientationAndLayout) {
    // Sizes cover whole bands of 32, 16 and 8 rows, blocks of 8 and 4, and pixels left over on
    // both axes (the wide blocks, where the processor has them, leave the narrow ones the rest).
    const std::pair<int, int> sizes[] = {{37, 23}, {45, 63}, {45, 7}, {16, 36}, {3, 2}, {1, 1}};
    // Every layout, size and orientation: 4 x 6 x 8 = 192 draws.
    for (const Layout& l : layouts())
        for (auto [sw, sh] : sizes)
            for (int o = 0; o < 8; ++o) {
                const auto orientation = ImageOrientation(o);
                std::vector<uint8_t> shown;
                // The seed depends only on width and orientation, so the two 45-wide sizes start
                // from the same seed.
                const ImagePtr image = noise(l, sw, sh, orientation, shown, unsigned(sw * 31 + o));
                // size() is in shown points, already swapped for side-turning labels. The canvas
                // and destination therefore match the picture exactly and nothing is scaled.
                const Size size = image->size();
                const ImagePtr out = ImageResample::drawOriented(image, size, Rect(0, 0, size.width, size.height));
                ASSERT_TRUE(out) << l.name;
                // Whatever the input layout, the output is premultiplied, alpha-first, in
                // little-endian 32-bit order.
                EXPECT_EQ(out->format().alpha, AlphaInfo::PremultipliedFirst);
                EXPECT_EQ(out->format().order, ByteOrder::Little32);
                ASSERT_EQ(out->size(), size);
                // An exact match is required: a one-to-one draw must copy the pixels, not filter
                // them.
                EXPECT_EQ(out->rgbaPremultipliedBytes(), shown)
                    << l.name << " " << sw << "x" << sh << " orientation " << o;
            }
}

// A crop at a whole-pixel offset is the same copy of the pixels under the canvas, byte for
// byte what the drawing engine makes, in every orientation and layout.
TEST(ImageResample, OneToOneCropsCopyThePixelsUnderTheCanvas) {
    struct Window {
        int x, y, w, h;
    };
    // Each window is the canvas, given by its offset into the 45 x 37 shown picture and its size.
    // {0, 0, 45, 37} is the whole picture and {44, 36, 1, 1} is the last pixel alone.
    const Window windows[] = {{0, 0, 45, 37}, {8, 0, 37, 37}, {0, 5, 20, 30}, {44, 36, 1, 1}, {3, 17, 40, 9}};
    for (const Layout& l : layouts())
        for (int o = 0; o < 8; ++o) {
            const auto orientation = ImageOrientation(o);
            std::vector<uint8_t> shown;
            // Stored so that it shows 45 x 37 whatever the label.
            const bool side = swaps(orientation);
            // Side-turning labels store 37 x 45, so every orientation shows 45 x 37 and the same
            // windows apply.
            const ImagePtr image = noise(l, side ? 37 : 45, side ? 45 : 37, orientation, shown, unsigned(o * 7 + 3));
            ASSERT_EQ(image->size(), Size(45, 37));
            for (const Window& w : windows) {
                const Size canvas(w.w, w.h);
                // Placing the picture at minus the window's offset puts the window's top-left
                // corner at the canvas origin.
                const Rect dest(-w.x, -w.y, 45, 37);
                const ImagePtr out = ImageResample::drawOriented(image, canvas, dest);
                ASSERT_TRUE(out) << l.name;
                std::vector<uint8_t> want;
                // Expected bytes: w.h rows starting at the window's top, each w.w pixels wide from
                // its left edge, with 45 shown pixels per row.
                for (int y = 0; y < w.h; ++y)
                    want.insert(want.end(), shown.begin() + ((y + w.y) * 45 + w.x) * 4,
                                shown.begin() + ((y + w.y) * 45 + w.x + w.w) * 4);
                const std::string where = std::string(l.name) + " orientation " + std::to_string(o) + " window " +
                                          std::to_string(w.x) + "," + std::to_string(w.y);
                EXPECT_EQ(out->rgbaPremultipliedBytes(), want) << where;
                // The drawing engine must also agree byte for byte, not just the expected copy.
                EXPECT_EQ(out->rgbaPremultipliedBytes(), drawn(image, canvas, dest)->rgbaPremultipliedBytes())
                    << where;
            }
            // A window reaching past the picture, or off the pixel grid, is left to the engine's
            // other paths.
            const Rect beyond(-40, 0, 45, 37);
            // drawOriented may return null here. Only when it does produce a picture must that
            // picture match the engine's.
            if (const ImagePtr past = ImageResample::drawOriented(image, Size(10, 10), beyond)) {
                EXPECT_EQ(past->rgbaPremultipliedBytes(), drawn(image, Size(10, 10), beyond)->rgbaPremultipliedBytes())
                    << l.name;
            }
        }
}

TEST(ImageResample, ScaledStaysCloseToTheDrawingEngine) {
    // A smooth photo-like picture: area averages and the engine's filter agree closely.
    std::vector<uint8_t> px(size_t(300) * 200 * 4);
    // Red rises across, green rises down, and blue varies gently around 128 (from 79 to 202).
    // Every pixel is opaque, so averaging neighbours changes values only slightly.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            uint8_t* p = &px[(size_t(y) * 300 + x) * 4];
            p[0] = uint8_t(x * 255 / 299);
            p[1] = uint8_t(y * 255 / 199);
            p[2] = uint8_t(128 + (x - y) / 4);
            p[3] = 255;
        }
    const ImagePtr upright = Image::createRGBA(300, 200, px);
    struct Case {
        ImageOrientation o;
        Size canvas;
    };
    // Fractional canvases such as 66.67 leave a partly covered edge. Right and Left show the 300 x
    // 200 store as 200 x 300, so 47 x 71 is still a reduction on both axes.
    const Case cases[] = {{ImageOrientation::Up, {100, 66.67}},
                          {ImageOrientation::Right, {66.67, 100}},
                          {ImageOrientation::DownMirrored, {150, 100}},
                          {ImageOrientation::Left, {47, 71}}};
    for (const Case& c : cases) {
        // Relabels the same pixels; scale 1.0 keeps points equal to pixels.
        const ImagePtr image = upright->withScaleAndOrientation(1.0, c.o);
        const Rect whole(0, 0, c.canvas.width, c.canvas.height);
        const ImagePtr ours = ImageResample::drawOriented(image, c.canvas, whole);
        const ImagePtr engine = drawn(image, c.canvas, whole);
        ASSERT_TRUE(ours);
        ASSERT_EQ(ours->size(), engine->size());
        // Each byte may differ by at most 4 levels between the area average and the engine's
        // filter.
        EXPECT_LE(largestDifference(ours->rgbaPremultipliedBytes(), engine->rgbaPremultipliedBytes()), 4)
            << int(c.o) << " " << c.canvas.width << "x" << c.canvas.height;
    }
}

TEST(ImageResample, FlatColourStaysFlatAndEdgesCarryTheirCover) {
    // 997 x 601 onto 100 x 60.3: whole pixels keep the colour exactly; the last row is
    // three tenths covered, so three tenths as opaque.
    std::vector<uint8_t> px(size_t(997) * 601 * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = 200;
        px[i + 1] = 100;
        px[i + 2] = 50;
        px[i + 3] = 255;
    }
    PixelFormat rgbx;
    rgbx.alpha = AlphaInfo::NoneSkipLast;
    // A layout without alpha, so every source pixel is opaque and its fourth byte is skipped.
    const ImagePtr image = Image::create(997, 601, rgbx, px);
    const ImagePtr out = ImageResample::drawOriented(image, {100, 60.3}, Rect(0, 0, 100, 60.3));
    ASSERT_TRUE(out);
    // A height of 60.3 needs 61 pixel rows, the last of them only partly covered.
    ASSERT_EQ(out->pixelHeight(), 61);
    const std::vector<uint8_t> rgba = out->rgbaPremultipliedBytes();
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x) {
            const uint8_t* p = &rgba[(size_t(y) * 100 + x) * 4];
            ASSERT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{200, 100, 50, 255})) << x << "," << y;
        }
    // Pixel (50, 60) lies in the partial row. Because the output is premultiplied, the colour
    // shrinks along with alpha: about 0.3 * 255 = 76.5 for alpha and 0.3 * 200 = 60 for red.
    const uint8_t* edge = &rgba[(size_t(60) * 100 + 50) * 4];
    EXPECT_NEAR(edge[3], 0.3 * 255, 1);
    EXPECT_NEAR(edge[0], 0.3 * 200, 1);

    // Placed off the canvas by half its width (a centre crop): the overflow is cut evenly.
    const ImagePtr cropped = ImageResample::drawOriented(image, {50, 50}, Rect(-33, 0, 166, 100));
    ASSERT_TRUE(cropped);
    // The output is the canvas size, not the destination size.
    EXPECT_EQ(cropped->size(), (Size{50, 50}));
    const std::vector<uint8_t> c = cropped->rgbaPremultipliedBytes();
    // Only the first pixel is checked; it keeps the flat colour exactly.
    EXPECT_EQ((std::vector<int>{c[0], c[1], c[2], c[3]}), (std::vector<int>{200, 100, 50, 255}));
}

TEST(ImageResample, LeavesToTheEngineWhatItDoesNotTake) {
    const ImagePtr small = Image::createRGBA(4, 4, std::vector<uint8_t>(64, 255));
    EXPECT_FALSE(ImageResample::drawOriented(small, {8, 8}, Rect(0, 0, 8, 8)));  // enlarged
    PixelFormat straight;
    straight.alpha = AlphaInfo::Last;
    // Straight, non-premultiplied alpha is declined.
    EXPECT_FALSE(ImageResample::drawOriented(Image::create(4, 4, straight, std::vector<uint8_t>(64, 255)), {2, 2},
                                             Rect(0, 0, 2, 2)));
    PixelFormat grey;
    grey.alpha = AlphaInfo::None;
    grey.bitsPerPixel = 8;
    grey.grey = true;
    // A single-byte grey format is declined.
    EXPECT_FALSE(ImageResample::drawOriented(Image::create(4, 4, grey, std::vector<uint8_t>(16, 9)), {2, 2},
                                             Rect(0, 0, 2, 2)));
    EXPECT_FALSE(ImageResample::drawOriented(nullptr, {2, 2}, Rect(0, 0, 2, 2)));
    // A zero canvas width and a zero destination width are each declined.
    EXPECT_FALSE(ImageResample::drawOriented(small, {0, 2}, Rect(0, 0, 2, 2)));
    EXPECT_FALSE(ImageResample::drawOriented(small, {2, 2}, Rect(0, 0, 0, 2)));
}
