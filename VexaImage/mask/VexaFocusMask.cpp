/*
 * Builds alpha masks in packed RGBA buffers (rows of width*4 bytes) and mixes a sharp buffer with
 * a blurred one. A linear mask is made in three stages. linearBandMask draws a horizontal band as
 * ARGB words as wide as the diagonal. rotateMaskBuffer turns it into its bounding box by
 * fixed-point inverse mapping. linearMask then ANDs the turned band's alpha into the target,
 * offset so that the band's centre lands on the given point. circleMask overwrites alpha instead,
 * and mixByMask reads the alpha left in the blurred buffer.
 */
#include "VexaImage/mask/VexaFocusMask.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "VexaImage/base/VexaImage.h"

namespace vexa {

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000u;
// Positions of the rotation are stepped in 1/100000 of a pixel.
constexpr int64_t kUnit = 100000;

// Floor division for b > 0. floorDiv(-1, 100000) is -1 where plain division gives 0, so a position
// just before the first pixel is skipped rather than read as pixel 0.
int64_t floorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

bool bufferFits(const unsigned char* bytes, int width, int height) {
    return bytes != nullptr && bufferSizeFor(width, height, 32) != 0;
}

}  // namespace

MaskBuffer linearBandMask(int width, int height, int inner, int outer) {
    MaskBuffer band;
    if (bufferSizeFor(width, height, 32) == 0) return band;
    inner = clampInt(inner, -kMaxBandLength, kMaxBandLength);
    outer = clampInt(outer, -kMaxBandLength, kMaxBandLength);
    try {
        band.pixels.assign(static_cast<size_t>(width) * height, 0);
    } catch (const std::bad_alloc&) {
        return band;
    }
    band.width = width;
    band.height = height;
    for (int i = 0; i < height; ++i) {
        int alpha = 0;
        // With outer 10, rows 0..9 get 255, 229, ..., 25, and rows from outer to inner+outer stay
        // 0. The ramp back mirrors the same values. An outer of 0 or below makes both conditions
        // false, so no division by zero happens.
        if (i < outer) alpha = (outer - i) * 255 / outer;
        else if (i > inner + outer && i < inner + 2 * outer) alpha = (i - inner - outer) * 255 / outer;
        const uint32_t value = static_cast<uint32_t>(clampInt(alpha, 0, 255)) << 24;
        for (int x = 0; x < width; ++x) band.pixels[static_cast<size_t>(i) * width + x] = value;
    }
    return band;
}

MaskBuffer rotateMaskBuffer(const MaskBuffer& band, double angle) {
    MaskBuffer out;
    const int w = band.width;
    const int h = band.height;
    if (w <= 0 || h <= 0 || band.pixels.size() != static_cast<size_t>(w) * h || !std::isfinite(angle)) return out;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // Bounding box of the turned rectangle: 100 x 20 turned by 90 degrees gives 20 x 100.
    const int w2 = static_cast<int>(std::lround(std::fabs(w * c) + std::fabs(h * s)));
    const int h2 = static_cast<int>(std::lround(std::fabs(w * s) + std::fabs(h * c)));
    if (bufferSizeFor(w2, h2, 32) == 0) return out;
    try {
        out.pixels.assign(static_cast<size_t>(w2) * h2, kOpaqueBlack);
    } catch (const std::bad_alloc&) {
        return out;
    }
    out.width = w2;
    out.height = h2;
    const int64_t cf = std::llround(c * kUnit);
    const int64_t sf = std::llround(s * kUnit);
    // Centres in units: (w2 / 2, h2 / 2) of the result meets (w / 2, h / 2) of the source.
    const int64_t ox = static_cast<int64_t>(w) * kUnit / 2;
    const int64_t oy = static_cast<int64_t>(h) * kUnit / 2;
    for (int y = 0; y < h2; ++y) {
        // Doubling keeps pixel centres on integers: for h2 = 4 the rows give -3, -1, 1, 3, and the
        // /2 after rotating returns to source units.
        const int64_t dy = 2 * y + 1 - h2;  // doubled offset of the pixel centre
        for (int x = 0; x < w2; ++x) {
            const int64_t dx = 2 * x + 1 - w2;
            // Turned back by the angle.
            const int64_t sx = (cf * dx + sf * dy) / 2 + ox;
            const int64_t sy = (-sf * dx + cf * dy) / 2 + oy;
            const int64_t px = floorDiv(sx, kUnit);
            const int64_t py = floorDiv(sy, kUnit);
            // Outside the source the opaque black fill stays; its alpha of 255 leaves the target
            // alpha unchanged when ANDed.
            if (px < 0 || py < 0 || px >= w || py >= h) continue;
            out.pixels[static_cast<size_t>(y) * w2 + x] = band.pixels[static_cast<size_t>(py) * w + px];
        }
    }
    return out;
}

int linearMask(unsigned char* bytes, int width, int height, int inner, int outer, float angle, int cenx, int ceny) {
    if (!bufferFits(bytes, width, height)) return 0;
    const int l = checkedInt(std::sqrt(static_cast<double>(width) * width + static_cast<double>(height) * height));
    // The band's lengths are the tool's, within the photo's diagonal either way.
    inner = clampInt(inner, -l, l);
    outer = clampInt(outer, -l, l);
    // A centre beyond kMaxSide outside the photo leaves the band out of reach anyway.
    cenx = clampInt(cenx, -kMaxSide, 2 * kMaxSide);
    ceny = clampInt(ceny, -kMaxSide, 2 * kMaxSide);
    // The band is inner+2*outer rows tall. A height of 0 or below is refused and the call returns
    // 0.
    const MaskBuffer band = linearBandMask(l, inner + 2 * outer, inner, outer);
    if (band.pixels.empty()) return 0;
    // The angle arrives in degrees; the rotation works in radians.
    const MaskBuffer turned = rotateMaskBuffer(band, static_cast<double>(angle) * M_PI / 180.0);
    if (turned.pixels.empty()) return 0;
    // For width 100, turned width 150 and cenx 50, offX is 25+50-50 = 25, so x 50 reads column 75,
    // the centre of the turned band.
    const int offX = (turned.width - width) / 2 + width / 2 - cenx;
    const int offY = (turned.height - height) / 2 + height / 2 - ceny;
    for (int y = 0; y < height; ++y) {
        const int64_t by = static_cast<int64_t>(y) + offY;
        if (by < 0 || by >= turned.height) continue;
        for (int x = 0; x < width; ++x) {
            const int64_t bx = static_cast<int64_t>(x) + offX;
            if (bx < 0 || bx >= turned.width) continue;
            const uint32_t v = turned.pixels[static_cast<size_t>(by) * turned.width + static_cast<size_t>(bx)];
            bytes[(static_cast<size_t>(y) * width + x) * 4 + 3] &= static_cast<unsigned char>(v >> 24);
        }
    }
    return 1;
}

int circleMask(unsigned char* bytes, int width, int height, int radius1, int radius2, int cenx, int ceny) {
    std::printf("circleMask w:%d h:%d r1:%d r2:%d x:%d y:%d\n", width, height, radius1, radius2, cenx, ceny);
    if (!bufferFits(bytes, width, height)) return 0;
    // Differences stay in range; every pixel is beyond a radius1 below kMaxSide either way.
    cenx = clampInt(cenx, -kMaxSide, 2 * kMaxSide);
    ceny = clampInt(ceny, -kMaxSide, 2 * kMaxSide);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float dx = static_cast<float>(x - cenx);
            const float dy = static_cast<float>(y - ceny);
            // The distance is rounded up. With radius1 5, a distance of 4.2 becomes 5 and stays 0,
            // while 5.01 becomes 6 and gets 255.
            const float d = std::ceil(std::sqrt(dx * dx + dy * dy));
            bytes[(static_cast<size_t>(y) * width + x) * 4 + 3] = d > static_cast<float>(radius1) ? 255 : 0;
        }
    }
    return 1;
}

int mixByMask(unsigned char* sharp, const unsigned char* blurred, int width, int height) {
    // blurred must hold width*height RGBA pixels in the same layout.
    if (!bufferFits(sharp, width, height) || blurred == nullptr) return 0;
    const size_t n = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < n; ++i) {
        unsigned char* s = sharp + i * 4;
        const unsigned char* b = blurred + i * 4;
        const int a = b[3];
        // Each term is truncated on its own: a 128, blurred 200 and sharp 100 give 100 + 49 = 149.
        for (int c = 0; c < 3; ++c) s[c] = static_cast<unsigned char>(b[c] * a / 255 + s[c] * (255 - a) / 255);
        s[3] = 255;
    }
    return 1;
}

}  // namespace vexa
