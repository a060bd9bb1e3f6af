#pragma once
// A served picture decoded for the checks on how it covers its box.
#include <string>
#include <vector>

#include "kit/graphics/Image.h"
#include "tests/resources/PictureCoverage.h"

namespace razoz::test {

struct ServedPicture {
    int width = 0, height = 0;  // 0 for bytes that do not decode
    std::vector<uint8_t> rgba;  // premultiplied
    Coverage coverage;
    uint8_t alphaAt(int x, int y) const { return rgba[(size_t(y) * size_t(width) + size_t(x)) * 4 + 3]; }
};

inline ServedPicture decodeServed(const std::string& bytes) {
    ServedPicture p;
    auto image = kit::Image::decode(bytes);
    if (!image) return p;
    p.width = image->pixelWidth();
    p.height = image->pixelHeight();
    p.rgba = image->rgbaPremultipliedBytes();
    p.coverage = coverageOf(p.rgba.data(), p.rgba.size() / 4);
    return p;
}

}  // namespace razoz::test
