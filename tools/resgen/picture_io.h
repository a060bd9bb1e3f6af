#pragma once
// Writes generated pictures as PNG or JPEG files, each first to a temporary name beside
// the target and then renamed over it.
#include <cstdint>
#include <string>
#include <vector>

namespace resgen {

struct Picture {
    int width = 0;
    int height = 0;
    int channels = 3;  // 3: RGB, 4: RGBA (not premultiplied)
    std::vector<uint8_t> pixels;  // rows top to bottom, width * channels bytes each
};

// RGB or RGBA PNG.
bool writePng(const std::string& path, const Picture& picture);
// Baseline RGB JPEG; an RGBA picture loses its alpha.
bool writeJpeg(const std::string& path, const Picture& picture, int quality);

}  // namespace resgen
