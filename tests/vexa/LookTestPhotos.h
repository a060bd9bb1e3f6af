#pragma once
// Small photos built in code for the look tests, and their bytes read back.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "VexaImage/base/VexaImage.h"
#include "VexaImage/face/ImageUtil.h"
#include "kit/graphics/Image.h"

namespace looktest {

using Bytes = std::vector<uint8_t>;

// Opaque photo with smoothly varying colours and some noise (odd sizes by default).
inline kit::ImagePtr photo(int width = 37, int height = 23, uint32_t seed = 7) {
    Bytes px(static_cast<size_t>(width) * height * 4);
    uint32_t s = seed;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            s = s * 1664525u + 1013904223u;
            uint8_t* p = &px[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = static_cast<uint8_t>((x * 255 / width + (s >> 28)) & 0xFF);
            p[1] = static_cast<uint8_t>((y * 255 / height + (s >> 26)) & 0xFF);
            p[2] = static_cast<uint8_t>(((x + y) * 97 + (s >> 24)) & 0xFF);
            p[3] = 255;
        }
    }
    return kit::Image::createRGBA(width, height, std::move(px));
}

// Every pixel the same opaque colour.
inline kit::ImagePtr solid(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    Bytes px(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        // Premultiplied storage.
        px[i] = static_cast<uint8_t>(r * a / 255);
        px[i + 1] = static_cast<uint8_t>(g * a / 255);
        px[i + 2] = static_cast<uint8_t>(b * a / 255);
        px[i + 3] = a;
    }
    return kit::Image::createRGBA(width, height, std::move(px));
}

// The picture's straight-alpha bytes as the looks see them.
inline Bytes bytesOf(const kit::ImagePtr& image) {
    vexa::_VexaImage record;
    ImageUtil::UIImage2stImage(image, &record);
    if (record.pData == nullptr) return {};
    Bytes out(record.pData, record.pData + static_cast<size_t>(record.nBytesPerRow) * record.nHeight);
    ImageUtil::freeStImage(&record);
    return out;
}

inline std::vector<int> pixelOf(const kit::ImagePtr& image, int x, int y) {
    const Bytes b = bytesOf(image);
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(image->pixelWidth()) + x) * 4;
    return {b[at], b[at + 1], b[at + 2], b[at + 3]};
}

inline int maxDifference(const Bytes& a, const Bytes& b) {
    if (a.size() != b.size()) return 256;
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

// Alpha bytes of a picture.
inline Bytes alphaOf(const kit::ImagePtr& image) {
    const Bytes b = bytesOf(image);
    Bytes out;
    for (size_t i = 3; i < b.size(); i += 4) out.push_back(b[i]);
    return out;
}

}  // namespace looktest
