#include "Classes/base/ImageResample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "kit/graphics/AreaResample.h"
#include "kit/graphics/PixelConvert.h"
#include "kit/graphics/TurnCopy.h"

using namespace kit;

namespace {

// Beyond this side the copy's addressing could overflow.
constexpr int kMaxSide = 1 << 16;

using Addressing = kit::resample::Axes;

// One stored pixel as the canvas keeps it: B G R A in memory, premultiplied.
struct Swizzle {
    int b, g, r, a;  // source byte of each output byte; a < 0: opaque
    uint32_t operator()(const uint8_t* p) const {
        const uint32_t alpha = a < 0 ? 255u : p[a];
        return uint32_t(p[b]) | uint32_t(p[g]) << 8 | uint32_t(p[r]) << 16 | alpha << 24;
    }
};

int pixelsFor(double points) {
    if (!(points > 0) || !std::isfinite(points)) return 0;
    return int(std::ceil(points - 1e-4));  // as image contexts round
}

}  // namespace

ImagePtr ImageResample::drawOriented(const ImagePtr& image, Size canvas, const Rect& dest) {
    if (!image) return nullptr;
    const PixelFormat& f = image->format();
    const auto layout = pixels::layoutOf(f);
    if (!layout || layout->bytesPerPixel != 4 || f.grey || (layout->hasAlpha && !layout->premultiplied)) return nullptr;
    const int o = static_cast<int>(image->orientation());
    if (o < 0 || o > 7) return nullptr;
    const int cw = pixelsFor(canvas.width), ch = pixelsFor(canvas.height);
    const int sw = image->pixelWidth(), sh = image->pixelHeight();
    if (cw <= 0 || ch <= 0 || cw >= kMaxSide || ch >= kMaxSide || sw >= kMaxSide || sh >= kMaxSide) return nullptr;
    const Rect d = dest.standardized();
    if (!std::isfinite(d.x()) || !std::isfinite(d.y()) || !(d.width() > 0) || !(d.height() > 0)) return nullptr;

    const Addressing at = kit::resample::axesOf(image->orientation());
    // Source pixels along the canvas's x and y.
    const int alongX = at.swap ? sh : sw, alongY = at.swap ? sw : sh;
    // Enlarging is left to the drawing engine's filter (area averaging would show blocks).
    const double tolerance = 1e-6;
    if (d.width() > alongX * (1 + tolerance) || d.height() > alongY * (1 + tolerance)) return nullptr;
    // Past this reduction a row's fixed-point share gets too coarse: the engine draws it.
    if (double(alongX) / d.width() > 256 || double(alongY) / d.height() > 256) return nullptr;

    PixelFormat out;
    out.alpha = AlphaInfo::PremultipliedFirst;
    out.order = ByteOrder::Little32;
    out.bytesPerRow = size_t(cw) * 4;
    const uint8_t* const src = image->bytes();
    const size_t stride = image->bytesPerRow();

    const bool opaque = !layout->hasAlpha;
    const Swizzle swizzle{layout->b, layout->g, layout->r, opaque ? -1 : layout->a};

    // 1:1 at a whole-pixel offset, covering the whole canvas (a turn, or a crop): a copy of
    // the stored pixels under the canvas in the order the orientation reads, which writes
    // every pixel, so the storage needs no clearing first.
    const double ox = -d.x(), oy = -d.y();  // the canvas's place in the oriented picture
    if (d.width() == alongX && d.height() == alongY && ox == std::floor(ox) && oy == std::floor(oy) && ox >= 0 &&
        oy >= 0 && ox + cw <= alongX && oy + ch <= alongY) {
        // The stored rectangle under the canvas: canvas x runs along stored u, or v when the
        // sides swap, backwards where the orientation reverses it.
        const int wx = int(ox), wy = int(oy);
        const int along0 = at.swap ? (at.reverseV ? alongX - wx - cw : wx) : (at.reverseU ? alongX - wx - cw : wx);
        const int across0 = at.swap ? (at.reverseU ? alongY - wy - ch : wy) : (at.reverseV ? alongY - wy - ch : wy);
        const int u0 = at.swap ? across0 : along0, v0 = at.swap ? along0 : across0;
        const int su = at.swap ? ch : cw, sv = at.swap ? cw : ch;
        // Already the canvas's picture, pixel for pixel and format for format: it is the result.
        if (u0 == 0 && v0 == 0 && su == sw && sv == sh && !at.swap && !at.reverseU && !at.reverseV &&
            image->format() == out && image->scale() == 1.0 && image->orientation() == ImageOrientation::Up)
            return image;
        const uint8_t* const window = src + size_t(v0) * stride + size_t(u0) * 4;
        const bool rgba = layout->r == 0 && layout->g == 1 && layout->b == 2 && layout->a == 3;
        const bool bgra = layout->b == 0 && layout->g == 1 && layout->r == 2 && layout->a == 3;
        return Image::createFilled(cw, ch, out, [&](uint8_t* dst) {
            uint32_t* const words = reinterpret_cast<uint32_t*>(dst);
            if (rgba || bgra) {
                kit::resample::copyTurned(window, stride, su, sv, at, {rgba, opaque}, words);
                return;
            }
            // Other layouts: into canvas words first, then moved as those.
            std::vector<uint32_t> packed(size_t(su) * size_t(sv));
            for (int v = 0; v < sv; ++v)
                for (int u = 0; u < su; ++u)
                    packed[size_t(v) * size_t(su) + size_t(u)] = swizzle(window + size_t(v) * stride + size_t(u) * 4);
            kit::resample::copyTurned(reinterpret_cast<const uint8_t*>(packed.data()), size_t(su) * 4, su, sv, at, {},
                                      words);
        });
    }

    bool drawn = false;
    ImagePtr scaled = Image::createFilled(cw, ch, out, [&](uint8_t* dst) {
        drawn = kit::resample::areaAverage(*image, at, d, cw, ch, kit::resample::Edges::Covered, dst, out.bytesPerRow);
        if (!drawn) std::memset(dst, 0, out.bytesPerRow * size_t(ch));
    });
    return drawn ? scaled : nullptr;
}
