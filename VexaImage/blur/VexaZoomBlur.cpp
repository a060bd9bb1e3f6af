/*
 * Zoom blur of an RGBA32 record: each pixel inside the clipped rectangle becomes the mean of all
 * four channels sampled along the line from it to where a scale factor k about (cx, cy) would move
 * it. With outward nonzero k is below 1 and the line runs toward the centre; with outward 0 its
 * reciprocal is used and the line runs away. Samples are read from a clone, so earlier writes do
 * not feed later pixels.
 */
#include <cmath>
#include <cstdint>

#include "VexaImage/blur/VexaBlur.h"

namespace vexa {

int zoomMotionBlur(_VexaImage* image, int x0, int y0, int width, int height, int cx, int cy, int length,
                   int outward) {
    if (!isRGBA32(image)) return 0;
    const int w = image->nWidth;
    const int h = image->nHeight;
    // 0..255 keeps the factor positive, so its reciprocal exists.
    int len = clampInt(length, 0, 255);
    if (len == 0) len = 1;
    const double halfW = w / 2;
    const double halfH = h / 2;
    const double d = std::sqrt(halfW * halfW + halfH * halfH);
    if (d == 0.0) return 1;  // a 1 x 1 image has no distance to zoom over
    // With a 600 x 800 record d is 500; length 128 gives k = (500 - 250) / 500 = 0.5, or 2 when
    // outward is 0.
    double k = (d - std::trunc(len * d / 256)) / d;
    if (outward == 0) k = 1.0 / k;

    // Only the part of the rectangle inside the image is written.
    const int64_t xEnd = static_cast<int64_t>(x0) + (width > 0 ? width : 0);
    const int64_t yEnd = static_cast<int64_t>(y0) + (height > 0 ? height : 0);
    const int xs = x0 < 0 ? 0 : x0;
    const int ys = y0 < 0 ? 0 : y0;
    const int xe = static_cast<int>(xEnd > w ? w : xEnd);
    const int ye = static_cast<int>(yEnd > h ? h : yEnd);
    if (xs >= xe || ys >= ye) return 1;

    ScopedImage copy;
    if (cloneImage(copy.get(), image) == 0) return 0;
    const _VexaImage* src = copy.get();
    const int64_t limitX = static_cast<int64_t>(w);
    const int64_t limitY = static_cast<int64_t>(h);
    for (int y = ys; y < ye; ++y) {
        const int64_t ry = static_cast<int64_t>(y) - cy;
        const int64_t dy = checkedInt(k * static_cast<double>(ry)) - ry;
        unsigned char* dst = image->pData + static_cast<ptrdiff_t>(y) * image->nBytesPerRow;
        for (int x = xs; x < xe; ++x) {
            const int64_t rx = static_cast<int64_t>(x) - cx;
            const int64_t dx = checkedInt(k * static_cast<double>(rx)) - rx;
            const double dist = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
            // At least 3 samples, stepped in 1/1024-pixel fixed point; sampling stops at the first
            // one outside the image.
            int64_t n = checkedInt(dist + 1.0);
            if (n < 3) n = 3;
            const int64_t stepX = dx * 1024 / n;
            const int64_t stepY = dy * 1024 / n;
            int64_t px = static_cast<int64_t>(x) * 1024;
            int64_t py = static_cast<int64_t>(y) * 1024;
            uint32_t sum[4] = {0, 0, 0, 0};
            uint32_t taken = 0;
            for (int64_t i = 0; i < n; ++i) {
                const int64_t sx = px >> 10;
                const int64_t sy = py >> 10;
                if (sx < 0 || sy < 0 || sx >= limitX || sy >= limitY) break;
                const unsigned char* s =
                    src->pData + static_cast<ptrdiff_t>(sy) * src->nBytesPerRow + static_cast<ptrdiff_t>(sx) * 4;
                for (int c = 0; c < 4; ++c) sum[c] += s[c];
                ++taken;
                px += stepX;
                py += stepY;
            }
            unsigned char* o = dst + static_cast<ptrdiff_t>(x) * 4;
            // The first sample is the pixel itself, which lies inside the image, so taken is at
            // least 1.
            for (int c = 0; c < 4; ++c) o[c] = static_cast<unsigned char>(sum[c] / taken);
        }
    }
    return 1;
}

}  // namespace vexa
