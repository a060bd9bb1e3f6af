/*
 * This file holds the skin-smoothing core. It builds a skin mask by thresholding a chroma byte
 * with Otsu's method, keeps detail as a high-pass image, blurs with an edge-preserving filter
 * guided by the mask, and merges the result to soften the seam at the skin's edge. smoothSkinWith
 * runs these steps on three clones of the input in a fixed order and copies the result back, so
 * the input is written only at the end. lightSmooth is the cheaper pass: a surface blur at the
 * Otsu level, a light Gaussian, and the original laid back. Sizes from smoothSkinParams grow in
 * steps with the smaller image side.
 */
#include <algorithm>
#include <cstdint>
#include <vector>

#include "VexaImage/beautify/VexaBeautify.h"
#include "VexaImage/beautify/VexaSkinSteps.h"
#include "VexaImage/blend/VexaBlend.h"
#include "VexaImage/blur/VexaBlur.h"

namespace vexa {

namespace {

bool sameSize(const _VexaImage* a, const _VexaImage* b) {
    return isRGBA32(a) && isRGBA32(b) && a->nWidth == b->nWidth && a->nHeight == b->nHeight;
}

unsigned char* rowOf(const _VexaImage* image, int y) {
    return image->pData + static_cast<size_t>(y) * image->nBytesPerRow;
}

}  // namespace

int otsuThreshold(const _VexaImage* image) {
    if (!isRGBA32(image)) return -1;
    int64_t bins[256] = {};
    for (int y = 0; y < image->nHeight; ++y) {
        const unsigned char* p = rowOf(image, y);
        // Pixels are binned by the grey (R + G + B) / 3, from 0 to 255; alpha is ignored.
        for (int x = 0; x < image->nWidth; ++x, p += 4) ++bins[(p[0] + p[1] + p[2]) / 3];
    }
    // In place, so each bin already sees its smoothed lower neighbours: mass drifts upward.
    for (int i = 0; i < 256; ++i) {
        int64_t sum = 0;
        // The window covers five bins with clamped edges, so bin 0 counts itself three times; each
        // average rounds half up.
        for (int j = i - 2; j <= i + 2; ++j) sum += bins[std::clamp(j, 0, 255)];
        bins[i] = static_cast<int64_t>(static_cast<double>(sum) / 5.0 + 0.5);
    }
    int64_t total = 0, weighted = 0;
    for (int i = 0; i < 256; ++i) {
        total += bins[i];
        weighted += i * bins[i];
    }
    // The threshold stays at 1 if no split has mass on both sides, for example an image of one
    // flat colour or an image with no pixels.
    int threshold = 1;
    double best = -1;
    int64_t below = 0, belowWeighted = 0;
    // Each split k from 0 to 254 is tried, with bins up to k forming the lower class. Leading
    // empty bins are skipped, and the loop stops once all the mass lies below the split.
    for (int k = 0; k < 255; ++k) {
        below += bins[k];
        if (below == 0) continue;
        if (below == total) break;
        belowWeighted += k * bins[k];
        const double c = static_cast<double>(below), rest = static_cast<double>(total - below);
        const double d = static_cast<double>(belowWeighted) / c - static_cast<double>(weighted - belowWeighted) / rest;
        // This is the between-class variance scaled by the total squared: the two class counts
        // times the squared gap of their means. Only the argmax matters, so the scale does not.
        const double v = c * rest * d * d;
        if (v > best) {
            best = v;
            threshold = k;
        }
    }
    return threshold;
}

int skinChromaByte(int red, int green, int blue) {
    // The weights sum to zero, so any grey gives about 128. Pure red gives 239.99..., which
    // truncates to 239, lies above 165, and folds to (64 - 239) & 0xFF = 81.
    const int cr = checkedInt(0.439215 * red - 0.367789 * green - 0.071426 * blue + 128);
    return cr > 165 ? (64 - cr) & 0xFF : cr;
}

int cutOutSkin(_VexaImage* image) {
    if (!isRGBA32(image)) return 0;
    ScopedImage chroma;
    if (cloneImage(chroma.get(), image) == 0) return 0;
    for (int y = 0; y < chroma->nHeight; ++y) {
        unsigned char* p = rowOf(chroma.get(), y);
        for (int x = 0; x < chroma->nWidth; ++x, p += 4) {
            const auto v = static_cast<unsigned char>(skinChromaByte(p[0], p[1], p[2]));
            // The chroma is written into all three colour bytes, so Otsu's grey average equals it
            // exactly.
            p[0] = p[1] = p[2] = v;
        }
    }
    const int threshold = otsuThreshold(chroma.get());
    for (int y = 0; y < image->nHeight; ++y) {
        unsigned char* p = rowOf(image, y);
        const unsigned char* q = rowOf(chroma.get(), y);
        for (int x = 0; x < image->nWidth; ++x, p += 4, q += 4) {
            // Pixels with chroma above the threshold become all-zero, alpha included;
            // mergeSmoothedSkin reads that alpha of 0 as skin.
            if (q[0] > threshold) p[0] = p[1] = p[2] = p[3] = 0;
        }
    }
    return 1;
}

int highPassRect(_VexaImage* image, const _VexaImage* blurred, int x, int y, int w, int h, double divisor,
                 int offset) {
    if (!isRGBA32(image) || !isRGBA32(blurred)) return 0;
    // Inclusive edges, kept inside both images.
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    // This is computed in 64 bits so x + w cannot overflow. x1 is the last column: x 0 and w 99 on
    // a 100-wide image cover columns 0 to 99.
    const int x1 = static_cast<int>(std::min<int64_t>({int64_t{x} + w, image->nWidth - 1, blurred->nWidth - 1}));
    const int y1 = static_cast<int>(std::min<int64_t>({int64_t{y} + h, image->nHeight - 1, blurred->nHeight - 1}));
    for (int row = y0; row <= y1; ++row) {
        unsigned char* p = rowOf(image, row) + static_cast<size_t>(x0) * 4;
        const unsigned char* q = rowOf(blurred, row) + static_cast<size_t>(x0) * 4;
        for (int col = x0; col <= x1; ++col, p += 4, q += 4) {
            // The difference is divided around the offset. With divisor 2 and offset 128, base 200
            // over blurred 100 gives 178, and a flat area gives 128.
            for (int c = 0; c < 3; ++c) p[c] = byteFromFloat(offset + (p[c] - q[c]) / divisor);
        }
    }
    return 1;
}

int highPass(_VexaImage* image, const _VexaImage* blurred, double divisor, int offset) {
    if (!sameSize(image, blurred)) return 0;
    // It passes width - 1 and height - 1 because the rect's edges are inclusive.
    return highPassRect(image, blurred, 0, 0, image->nWidth - 1, image->nHeight - 1, divisor, offset);
}

int mergeSmoothedSkin(_VexaImage* smoothed, const _VexaImage* cutout, const _VexaImage* original) {
    if (!sameSize(smoothed, cutout) || !sameSize(smoothed, original)) return 0;
    const int w = smoothed->nWidth, h = smoothed->nHeight;
    // This reads the cutout's alpha. Neighbours are probed only for interior pixels, where m ± 2
    // and k ± 2 stay inside the image.
    auto isSkin = [&](int m, int k) { return rowOf(cutout, k)[m * 4 + 3] == 0; };
    auto anyNeighbourNotSkin = [&](int m, int k) {
        for (int d = 1; d <= 2; ++d) {
            if (!isSkin(m - d, k) || !isSkin(m + d, k) || !isSkin(m, k - d) || !isSkin(m, k + d)) return true;
        }
        return false;
    };
    auto anyNeighbourSkin = [&](int m, int k) {
        for (int d = 1; d <= 2; ++d) {
            if (isSkin(m - d, k) || isSkin(m + d, k) || isSkin(m, k - d) || isSkin(m, k + d)) return true;
        }
        return false;
    };
    for (int k = 0; k < h; ++k) {
        unsigned char* s = rowOf(smoothed, k);
        const unsigned char* cut = rowOf(cutout, k);
        const unsigned char* orig = rowOf(original, k);
        for (int m = 0; m < w; ++m) {
            unsigned char* p = s + m * 4;
            const unsigned char* c = cut + m * 4;
            const unsigned char* o = orig + m * 4;
            // The interior leaves a margin of three on the left and top and two on the right and
            // bottom, which is enough for the distance-2 probes.
            const bool interior = m >= 3 && m + 2 < w && k >= 3 && k + 2 < h;
            // A kept pixel takes the original at the margin. With no skin within two steps along
            // its row and column, it takes the cutout, which in smoothSkinWith equals the original
            // there. Next to skin, it is half cutout and half smoothed.
            if (!isSkin(m, k)) {
                if (!interior) {
                    for (int i = 0; i < 3; ++i) p[i] = o[i];
                } else if (!anyNeighbourSkin(m, k)) {
                    for (int i = 0; i < 3; ++i) p[i] = c[i];
                } else {
                    for (int i = 0; i < 3; ++i) p[i] = byteFromFloat(0.5 * c[i] + 0.5 * p[i]);
                }
            } else if (interior && anyNeighbourNotSkin(m, k)) {
                for (int i = 0; i < 3; ++i) p[i] = byteFromFloat(0.5 * p[i] + 0.5 * o[i]);
            }
        }
    }
    return 1;
}

SmoothSkinParams smoothSkinParams(int width, int height) {
    // Bands go by the smaller side: 800x600 gives {10, 20, 1.5}, and 1920x1080 gives {18, 30,
    // 2.4}.
    const int m = std::min(width, height);
    if (m <= 320) return {10, 15, 1.5f};
    if (m <= 640) return {10, 20, 1.5f};
    if (m <= 960) return {14, 25, 2.0f};
    return {18, 30, 2.4f};
}

namespace skin {

int smoothSkinWith(_VexaImage* image, BlendModeCode detailMode, int originalOpacity) {
    if (!isRGBA32(image)) return 0;
    const SmoothSkinParams params = smoothSkinParams(image->nWidth, image->nHeight);
    ScopedImage detail, blurred, skin;
    // If any of the three clones fails, the call returns 0 and the input stays untouched.
    if (!cloneImage(detail.get(), image) || !cloneImage(blurred.get(), image) || !cloneImage(skin.get(), image)) {
        return 0;
    }
    cutOutSkin(skin.get());
    // The high pass must read the plain Gaussian before surfaceBlurPair changes the blurred copy,
    // so this order matters.
    gaussianBlurAuto(blurred.get(), 7, params.sigma, 5);
    highPass(detail.get(), blurred.get(), 2.0, 128);
    surfaceBlurPair(blurred.get(), skin.get(), params.radius, params.threshold);
    // In linear light the detail comes back almost exactly: a high-pass byte of 128 + e/2 gives d
    // + 2(128 + e/2) - 255 = d + e + 1, so e 50 adds 51.
    blendLayer(blurred.get(), detail.get(), kChannelsColour, detailMode, 255);
    // The untouched image is laid over at originalOpacity of 255; smoothSkin's 70 returns about
    // 27% of it.
    blendLayer(blurred.get(), image, kChannelsColour, kBlendNormal, originalOpacity);
    mergeSmoothedSkin(blurred.get(), skin.get(), image);
    copyImagePixels(image, blurred.get());
    return 1;
}

int lightSmooth(_VexaImage* image, int radius, int amount, float sigma, bool radiusOne, int opacity) {
    if (!isRGBA32(image)) return 0;
    ScopedImage copy;
    if (cloneImage(copy.get(), image) == 0) return 0;
    // The Otsu level is taken from the copy, before the surface blur changes the image.
    const int level = otsuThreshold(copy.get());
    surfaceBlur(image, radius, amount, level, 45);
    if (radiusOne) {
        gaussianBlurAuto(image, 7, sigma, 1);
    } else {
        gaussianBlurSigma(image, 7, sigma);
    }
    // Only the colour bits of kChannelsAll matter to blendLayer, which stores the base alpha back.
    // Opacity 98 keeps about 38% of the original.
    blendLayer(image, copy.get(), kChannelsAll, kBlendNormal, opacity);
    return 1;
}

}  // namespace skin

// Linear light restores the detail, and 70 of 255 of the original is laid back.
int smoothSkin(_VexaImage* image) { return skin::smoothSkinWith(image, kBlendLinearLight, 70); }

int smoothSkinVivid(_VexaImage* image) { return skin::smoothSkinWith(image, kBlendVividLight, 70); }

}  // namespace vexa
