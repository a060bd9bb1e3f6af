#include "VexaImage/VexaAdjust.h"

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

int adjustBrightnessContrastSaturation(_VexaImage* image, int brightness, int contrast, float saturation) {
    if (!isRGBA32(image)) return 0;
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
