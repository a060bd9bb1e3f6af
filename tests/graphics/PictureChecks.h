#pragma once
// What the picture tests share: one pixel read back, and a fixture that keeps the log's lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kit/graphics/Image.h"
#include "tests/support/QuietLog.h"

namespace razoz::test {

// RGBA premultiplied, as stored (orientation not applied).
inline std::vector<uint8_t> pixelAt(const kit::ImagePtr& img, int x, int y) {
    auto rgba = img->rgbaPremultipliedBytes();
    const uint8_t* p = &rgba[(size_t(y) * img->pixelWidth() + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace razoz::test
