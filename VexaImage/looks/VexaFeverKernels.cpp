/*
 * Per-pixel mixes of a photo with a second layer of the same size. eachPixelPair walks both
 * records row by row, each with its own row stride, and hands a lambda each pair of 4-byte pixels.
 * Each lambda writes only the photo's first three bytes, so the photo's alpha is kept.
 */
#include <algorithm>

#include "VexaImage/looks/LookSteps.h"
#include "VexaImage/looks/VexaLooks.h"

namespace vexa {

namespace {

// Runs fn(p, q) over every pixel pair; refuses a layer of another size rather than read
// outside it.
template <typename Fn>
int eachPixelPair(_VexaImage* image, const _VexaImage* layer, Fn fn) {
    if (!look::samePhotoSize(image, layer)) return 0;
    for (int y = 0; y < image->nHeight; ++y) {
        unsigned char* p = image->pData + static_cast<size_t>(y) * image->nBytesPerRow;
        const unsigned char* q = layer->pData + static_cast<size_t>(y) * layer->nBytesPerRow;
        for (int x = 0; x < image->nWidth; ++x, p += 4, q += 4) fn(p, q);
    }
    return 1;
}

}  // namespace

int addLayerProduct(_VexaImage* image, const _VexaImage* layer) {
    return eachPixelPair(image, layer, [](unsigned char* p, const unsigned char* q) {
        const int a = q[3];
        // 65025 is 255 * 255, so this adds p scaled by both the layer byte and its alpha. For
        // example, p = 200, q = 255, a = 255 gives 200 + 200 = 400, clipped to 255; a = 0 leaves p
        // as it is.
        for (int c = 0; c < 3; ++c) p[c] = static_cast<unsigned char>(std::min(255, p[c] + a * p[c] * q[c] / 65025));
    });
}

int addLayerByAlpha(_VexaImage* image, const _VexaImage* layer) {
    return eachPixelPair(image, layer, [](unsigned char* p, const unsigned char* q) {
        const int a = q[3];
        for (int c = 0; c < 3; ++c) p[c] = static_cast<unsigned char>(std::min(255, p[c] + a * q[c] / 255));
    });
}

int mixLayerByBrightness(_VexaImage* image, const _VexaImage* layer) {
    return eachPixelPair(image, layer, [](unsigned char* p, const unsigned char* q) {
        const int s = p[0] + p[1] + p[2];
        const int d0 = 2 * s / 3;
        // d is roughly three quarters of 2s / 3, that is about half of s. For example, grey 100
        // gives s = 300, d0 = 200 and d = 50 + 100 = 150, so the pixel takes 150/255 of the layer.
        const int d = std::min(255, d0 / 4 + d0 / 2);
        for (int c = 0; c < 3; ++c) p[c] = static_cast<unsigned char>((d * q[c] + (255 - d) * p[c]) / 255);
    });
}

int mixLayerByGrey(_VexaImage* image, const _VexaImage* layer) {
    return eachPixelPair(image, layer, [](unsigned char* p, const unsigned char* q) {
        const int d = (p[0] + p[1] + p[2]) / 3;
        // A black pixel (d = 0) keeps its own colour and a white one (d = 255) takes the layer's,
        // so brighter pixels lean further toward the layer.
        for (int c = 0; c < 3; ++c) p[c] = static_cast<unsigned char>(((255 - d) * p[c] + q[c] * d) / 255);
    });
}

}  // namespace vexa
