// Pictures drawn smaller: averaged by our own code instead of sampled by the engine's filter,
// they must show what the engine's box filter showed, within a few levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <cairo.h>

#include "kit/graphics/BitmapContext.h"
#include "kit/graphics/PixelConvert.h"

using namespace kit;

namespace {

constexpr int kW = 300, kH = 200;  // the picture as shown
constexpr int kCanvas = 160;

// A smooth, photo-like picture as shown upright; translucent towards the bottom when asked.
std::vector<uint8_t> shownPixels(bool translucent) {
    std::vector<uint8_t> px(size_t(kW) * kH * 4);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint8_t* p = &px[(size_t(y) * kW + x) * 4];
            const int a = translucent ? 255 - y * 200 / kH : 255;
            const int c[3] = {x * 255 / (kW - 1), y * 255 / (kH - 1), 128 + int(90 * std::sin(x * 0.03 + y * 0.05))};
            for (int k = 0; k < 3; ++k) p[k] = uint8_t(c[k] * a / 255);
            p[3] = uint8_t(a);
        }
    return px;
}

// The stored pixel (u, v) of a picture labelled o, which shows at (x, y) upright.
std::pair<int, int> shownAt(ImageOrientation o, int u, int v, int w, int h) {
    switch (o) {
        case ImageOrientation::Right: return {w - 1 - v, u};
        case ImageOrientation::DownMirrored: return {u, h - 1 - v};
        default: return {u, v};
    }
}

// The same picture stored under the label, in the format asked.
ImagePtr stored(const std::vector<uint8_t>& shown, ImageOrientation o, AlphaInfo alpha) {
    const bool swap = o == ImageOrientation::Right;
    const int sw = swap ? kH : kW, sh = swap ? kW : kH;
    std::vector<uint8_t> px(size_t(sw) * sh * 4);
    for (int v = 0; v < sh; ++v)
        for (int u = 0; u < sw; ++u) {
            const auto [x, y] = shownAt(o, u, v, kW, kH);
            std::copy_n(&shown[(size_t(y) * kW + x) * 4], 4, &px[(size_t(v) * sw + u) * 4]);
            if (alpha == AlphaInfo::NoneSkipLast) px[(size_t(v) * sw + u) * 4 + 3] = uint8_t(u * 7);  // never read
        }
    PixelFormat f;
    f.alpha = alpha;
    return Image::create(sw, sh, f, std::move(px), 1.0, o);
}

struct Case {
    const char* name;
    ImageOrientation orientation = ImageOrientation::Up;
    Rect rect;                   // where the picture lands, in the top-left space
    double turn = 0;             // radians, about the canvas centre
    std::optional<Rect> clip{};  // in the same space
    bool translucent = false;    // over an opaque blue canvas
    bool skipAlpha = false;      // stored without alpha
    bool throughYUp = false;     // drawImage in the bottom-left space instead
};

// Places the upright picture's pixel space on a top-left canvas as the case says.
void place(cairo_t* cr, const Case& c) {
    if (c.clip) {
        cairo_rectangle(cr, c.clip->x(), c.clip->y(), c.clip->width(), c.clip->height());
        cairo_clip(cr);
    }
    cairo_translate(cr, kCanvas / 2.0, kCanvas / 2.0);
    cairo_rotate(cr, c.turn);
    cairo_translate(cr, -kCanvas / 2.0 + c.rect.x(), -kCanvas / 2.0 + c.rect.y());
    cairo_scale(cr, c.rect.width() / kW, c.rect.height() / kH);
}

// Per canvas pixel: wholly inside the picture's (clipped) area. The engine rasterises a
// turned edge a little differently when it fills with a picture at once.
std::vector<bool> whollyInside(const Case& c) {
    cairo_surface_t* canvas = cairo_image_surface_create(CAIRO_FORMAT_A8, kCanvas, kCanvas);
    cairo_t* cr = cairo_create(canvas);
    place(cr, c);
    cairo_rectangle(cr, 0, 0, kW, kH);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(canvas);
    std::vector<bool> inside(size_t(kCanvas) * kCanvas);
    const uint8_t* data = cairo_image_surface_get_data(canvas);
    for (int y = 0; y < kCanvas; ++y)
        for (int x = 0; x < kCanvas; ++x)
            inside[size_t(y) * kCanvas + x] = data[size_t(y) * cairo_image_surface_get_stride(canvas) + x] == 255;
    cairo_surface_destroy(canvas);
    return inside;
}

// The engine with its own filter, as pictures were drawn before: the upright picture through
// the same placement.
std::vector<uint8_t> engineDrawn(const Case& c, const std::vector<uint8_t>& shown) {
    std::vector<uint8_t> native(size_t(kW) * kH * 4);
    pixels::rgbaPremultipliedToNative(shown.data(), native.data(), size_t(kW) * kH);
    cairo_surface_t* picture =
        cairo_image_surface_create_for_data(native.data(), CAIRO_FORMAT_ARGB32, kW, kH, kW * 4);
    cairo_surface_t* canvas = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kCanvas, kCanvas);
    cairo_t* cr = cairo_create(canvas);
    if (c.translucent) {
        cairo_set_source_rgba(cr, 0, 0, 1, 1);
        cairo_paint(cr);
    }
    place(cr, c);
    cairo_set_source_surface(cr, picture, 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_rectangle(cr, 0, 0, kW, kH);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(canvas);
    std::vector<uint8_t> rgba(size_t(kCanvas) * kCanvas * 4);
    const uint8_t* data = cairo_image_surface_get_data(canvas);
    for (int y = 0; y < kCanvas; ++y)
        pixels::nativeToRGBAPremultiplied(data + size_t(y) * cairo_image_surface_get_stride(canvas),
                                          &rgba[size_t(y) * kCanvas * 4], kCanvas);
    cairo_surface_destroy(canvas);
    cairo_surface_destroy(picture);
    return rgba;
}

std::vector<uint8_t> ours(const Case& c, const std::vector<uint8_t>& shown) {
    auto ctx = BitmapContext::create(kCanvas, kCanvas);
    if (c.translucent) {
        ctx->setFillColor(Color::blue());
        ctx->fillRect(Rect(0, 0, kCanvas, kCanvas));
    }
    // A top-left space, as views draw in.
    ctx->translateCTM(0, kCanvas);
    ctx->scaleCTM(1, -1);
    if (c.clip) ctx->clipToRect(*c.clip);
    ctx->translateCTM(kCanvas / 2.0, kCanvas / 2.0);
    ctx->rotateCTM(c.turn);
    ctx->translateCTM(-kCanvas / 2.0, -kCanvas / 2.0);
    const ImagePtr picture =
        stored(shown, c.orientation, c.skipAlpha ? AlphaInfo::NoneSkipLast : AlphaInfo::PremultipliedLast);
    if (c.throughYUp) {
        // Back to the bottom-left space: the rect's top edge is where the first row goes.
        ctx->translateCTM(0, c.rect.y() + c.rect.maxY());
        ctx->scaleCTM(1, -1);
        ctx->drawImage(c.rect, picture);
    } else {
        ctx->drawImageOriented(c.rect, picture);
    }
    return ctx->makeImage()->rgbaPremultipliedBytes();
}

// The largest difference of a component among the pixels counted, and where.
std::pair<int, std::string> largestDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                                              const std::vector<bool>* counted = nullptr) {
    int worst = 0;
    std::string where;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (const int d = std::abs(int(a[i]) - int(b[i])); d > worst && (!counted || (*counted)[i / 4])) {
            worst = d;
            const size_t px = i / 4;
            where = std::to_string(px % kCanvas) + "," + std::to_string(px / kCanvas) + " channel " +
                    std::to_string(i % 4);
        }
    return {worst, where};
}

}  // namespace

TEST(ReducedPicture, ShowsWhatTheEnginesFilterShowed) {
    const Case cases[] = {
        {"half size, whole pixels", ImageOrientation::Up, Rect(4, 6, 150, 100)},
        {"a third, fractional place", ImageOrientation::Up, Rect(3.3, 2.7, 100, 66.7)},
        {"labelled a quarter turn", ImageOrientation::Right, Rect(10.5, 20, 120, 80)},
        {"labelled mirrored upside down", ImageOrientation::DownMirrored, Rect(0, 0, 90, 60)},
        {"mostly clipped away", ImageOrientation::Up, Rect(-40, -30, 210, 140), 0, Rect(12.5, 20, 50, 40)},
        {"translucent over blue", ImageOrientation::Up, Rect(8, 8, 140, 93.3), 0, std::nullopt, true},
        {"stored without alpha", ImageOrientation::Up, Rect(1.5, 1.5, 111, 74), 0, std::nullopt, false, true},
        {"through the bottom-left space", ImageOrientation::Up, Rect(5, 7, 120, 80), 0, std::nullopt, false, false,
         true},
        {"turned a little", ImageOrientation::Up, Rect(20, 30, 120, 80), 0.2},
        {"turned and labelled", ImageOrientation::Right, Rect(30, 40, 90, 60), -0.3},
        {"turned, clipped, translucent", ImageOrientation::Up, Rect(20, 30, 120, 80), 0.1, Rect(30, 30, 60, 70), true},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> shown = shownPixels(c.translucent);
        const std::vector<uint8_t> got = ours(c, shown), want = engineDrawn(c, shown);
        // Along the axes every pixel, edges included; turned, the pixels inside the edges.
        const std::vector<bool> inside = whollyInside(c);
        const auto [worst, where] = largestDifference(got, want, c.turn == 0 ? nullptr : &inside);
        EXPECT_LE(worst, 3) << c.name << " at " << where;
    }
}

TEST(ReducedPicture, FlatColourStaysExactAndEdgesCarryTheirCover) {
    // 997 x 601 onto 100 x 60.3 at a whole-pixel origin: every whole pixel keeps the colour
    // exactly; the last row is three tenths covered, so three tenths as strong.
    std::vector<uint8_t> px(size_t(997) * 601 * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = 200;
        px[i + 1] = 100;
        px[i + 2] = 50;
        px[i + 3] = 255;
    }
    auto ctx = BitmapContext::create(110, 70);
    ctx->translateCTM(0, 70);
    ctx->scaleCTM(1, -1);
    ctx->drawImageOriented(Rect(2, 3, 100, 60.3), Image::createRGBA(997, 601, std::move(px)));
    const std::vector<uint8_t> rgba = ctx->makeImage()->rgbaPremultipliedBytes();
    auto pixel = [&](int x, int y) {
        const uint8_t* p = &rgba[(size_t(y) * 110 + x) * 4];
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    for (int y = 3; y < 63; ++y)
        for (int x = 2; x < 102; ++x) ASSERT_EQ(pixel(x, y), (std::vector<int>{200, 100, 50, 255})) << x << "," << y;
    const std::vector<int> edge = pixel(50, 63);
    EXPECT_NEAR(edge[3], 0.3 * 255, 1);
    EXPECT_NEAR(edge[0], 0.3 * 200, 1);
    EXPECT_EQ(pixel(50, 64), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(pixel(1, 30), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(pixel(102, 30), (std::vector<int>{0, 0, 0, 0}));
}
