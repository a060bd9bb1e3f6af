#pragma once
// How a picture covers its box, to tell a drawing from a flat tile or a two-tone card.
#include <cstddef>
#include <cstdint>
#include <set>

namespace razoz::test {

struct Coverage {
    double clear = 0;    // share of clear pixels
    double drawn = 0;    // share of pixels at least half opaque
    size_t colours = 0;  // distinct colours among the drawn pixels
};

// `rgba`: four bytes a pixel, alpha last (straight or premultiplied).
inline Coverage coverageOf(const uint8_t* rgba, size_t pixels) {
    Coverage c;
    if (pixels == 0) return c;
    std::set<uint32_t> colours;
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* p = rgba + i * 4;
        if (p[3] == 0) c.clear += 1;
        if (p[3] >= 128) {
            c.drawn += 1;
            colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        }
    }
    c.clear /= double(pixels);
    c.drawn /= double(pixels);
    c.colours = colours.size();
    return c;
}

}  // namespace razoz::test
