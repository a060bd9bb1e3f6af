#include "VexaImage/VexaAdjust.h"

#include <algorithm>
#include <cmath>

#include "VexaImage/VexaClones.h"

namespace vexa {

namespace {

// Entries far beyond any real factor are capped so that three of them still add up
// inside an int; within -100..100 they are at most 1020.
int tableEntry(float v) { return clampInt(checkedInt(v), -(1 << 24), 1 << 24); }

}  // namespace

void buildSaturationLuts(SaturationLuts* luts, float saturation) {
    const double amount = saturation > 0 ? 3.0 * saturation : static_cast<double>(saturation);
    const float s = static_cast<float>(amount / 100 + 1);
    const float k = 1.0f - s;
    for (int i = 0; i < 256; ++i) {
        const float fi = static_cast<float>(i);
        luts->redToOther[i] = tableEntry(k * 0.3086f * fi);
        luts->redToRed[i] = tableEntry((s + k * 0.3086f) * fi);
        luts->greenToOther[i] = tableEntry(k * 0.6094f * fi);
        luts->greenToGreen[i] = tableEntry((s + k * 0.6094f) * fi);
        luts->blueToOther[i] = tableEntry(k * 0.082f * fi);
        luts->blueToBlue[i] = tableEntry((s + k * 0.082f) * fi);
    }
}

void buildContrastLut(uint8_t* lut, int contrast) {
    const float c = static_cast<float>(contrast) + 100.0f;
    for (int k = 0; k < 256; ++k) lut[k] = clampByte(checkedInt(static_cast<float>(k - 128) * c / 100.0f + 128.0f));
}

namespace {

// The tables' own float arithmetic per pixel: entry i of a saturation table is
// trunc(coefficient * i) and of the contrast table clamp(trunc((i - 128) * c / 100 + 128)),
// so computing them in lanes gives the same bytes as looking them up.
struct Coefficients {
    float redToOther, redToRed, greenToOther, greenToGreen, blueToOther, blueToBlue, contrast;
    int brightness;
};

// Plain ternaries: the loop below stays free of branches, so it vectorises.
inline int clamp8(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

VEXA_CLONES void adjustRow(unsigned char* __restrict p, int width,
                           const Coefficients& k) {
    const float cRO = k.redToOther, cRR = k.redToRed, cGO = k.greenToOther, cGG = k.greenToGreen;
    const float cBO = k.blueToOther, cBB = k.blueToBlue, cc = k.contrast;
    const int add = k.brightness;
    for (int x = 0; x < width; ++x) {
        const float r = static_cast<float>(clamp8(p[4 * x] + add));
        const float g = static_cast<float>(clamp8(p[4 * x + 1] + add));
        const float b = static_cast<float>(clamp8(p[4 * x + 2] + add));
        const int ro = static_cast<int>(cRO * r), go = static_cast<int>(cGO * g), bo = static_cast<int>(cBO * b);
        const int nr = clamp8(static_cast<int>(cRR * r) + go + bo);
        const int ng = clamp8(ro + static_cast<int>(cGG * g) + bo);
        const int nb = clamp8(ro + go + static_cast<int>(cBB * b));
        p[4 * x] =
            static_cast<unsigned char>(clamp8(static_cast<int>(static_cast<float>(nr - 128) * cc / 100.0f + 128.0f)));
        p[4 * x + 1] =
            static_cast<unsigned char>(clamp8(static_cast<int>(static_cast<float>(ng - 128) * cc / 100.0f + 128.0f)));
        p[4 * x + 2] =
            static_cast<unsigned char>(clamp8(static_cast<int>(static_cast<float>(nb - 128) * cc / 100.0f + 128.0f)));
    }
}

}  // namespace

int adjustBrightnessContrastSaturation(_VexaImage* image, int brightness, int contrast, float saturation) {
    if (!isRGBA32(image)) return 0;
    // Lanes when every product stays far inside the int range (any real setting); the
    // tables below otherwise, whose entries are clamped.
    const double amount = saturation > 0 ? 3.0 * saturation : static_cast<double>(saturation);
    const float s = static_cast<float>(amount / 100 + 1);
    if (std::isfinite(s) && std::fabs(s) < 1e4f && contrast > -100000 && contrast < 100000) {
        const float k = 1.0f - s;
        const Coefficients c{k * 0.3086f,
                             s + k * 0.3086f,
                             k * 0.6094f,
                             s + k * 0.6094f,
                             k * 0.082f,
                             s + k * 0.082f,
                             static_cast<float>(contrast) + 100.0f,
                             clampInt(brightness, -255, 255)};
        for (int y = 0; y < image->nHeight; ++y) {
            adjustRow(image->pData + static_cast<size_t>(y) * image->nBytesPerRow, image->nWidth, c);
        }
        return 1;
    }
    if (brightness != 0) {
        const int add = clampInt(brightness, -255, 255);  // same bytes, no overflow
        for (int y = 0; y < image->nHeight; ++y) {
            unsigned char* p = image->pData + static_cast<size_t>(y) * image->nBytesPerRow;
            for (int x = 0; x < image->nWidth; ++x, p += 4) {
                p[0] = clampByte(p[0] + add);
                p[1] = clampByte(p[1] + add);
                p[2] = clampByte(p[2] + add);
            }
        }
    }
    SaturationLuts luts;
    buildSaturationLuts(&luts, saturation);
    uint8_t lut[256];
    buildContrastLut(lut, contrast);
    for (int y = 0; y < image->nHeight; ++y) {
        unsigned char* p = image->pData + static_cast<size_t>(y) * image->nBytesPerRow;
        for (int x = 0; x < image->nWidth; ++x, p += 4) {
            const int r = p[0], g = p[1], b = p[2];
            p[0] = lut[clampByte(luts.redToRed[r] + luts.greenToOther[g] + luts.blueToOther[b])];
            p[1] = lut[clampByte(luts.redToOther[r] + luts.greenToGreen[g] + luts.blueToOther[b])];
            p[2] = lut[clampByte(luts.redToOther[r] + luts.greenToOther[g] + luts.blueToBlue[b])];
        }
    }
    return 1;
}

}  // namespace vexa
