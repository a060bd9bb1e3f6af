#pragma once
// Pictures the codec tests write with the libraries themselves, in the forms a service may
// send: any PNG colour type, depth, gamma and interlace; baseline, progressive or one
// component per scan JPEGs of any sampling; GIFs of many frames.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace razoz::test {

struct PngLayout {
    int width = 1;
    int height = 1;
    int colorType = 6;  // libpng's: 0 grey, 2 RGB, 4 grey and alpha, 6 RGBA
    int bitDepth = 8;
    bool interlaced = false;
    std::optional<double> gamma = std::nullopt;  // a gAMA chunk
    int compression = 6;
};
// row(y) gives the packed samples of a row (16-bit ones big-endian); the same rows are given
// for every pass of an interlaced picture.
std::string writePng(const PngLayout& layout, const std::function<std::vector<uint8_t>(int y)>& row);

// One-bit grey rows (`row(y)` gives each packed row), deflated as far as it goes: a picture of
// 8000 x 8000 pixels in a few kilobytes.
std::string greyPng(int width, int height, const std::function<std::vector<uint8_t>(int y)>& row,
                    bool interlaced = false);

struct JpegLayout {
    int width = 1;
    int height = 1;
    int components = 3;  // 1 grey, 3 colour
    int lumaH = 2;       // sampling of the first component (the others 1): 1 x 1 is 4:4:4
    int lumaV = 2;
    enum class Scans { Baseline, Progressive, OneComponentEach } scans = Scans::Baseline;
};
// RGB rows (grey takes the red): row(y, rgb) fills width x 3 bytes.
std::string writeJpeg(const JpegLayout& layout, const std::function<void(int y, uint8_t* rgb)>& row);
// An RGB JPEG of the given size: red on the left half, blue on the right.
std::string halvesJpeg(int width, int height);
// The same JPEG with its frame header declaring another size (its scans unchanged).
std::string withDeclaredSize(std::string jpeg, int width, int height);

// The same GIF with its one frame given `count` times: header, screen and a two-colour
// table take 19 bytes, the trailer one.
std::string repeatedFrame(const std::string& gif, int count);

}  // namespace razoz::test
