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

// A text chunk: libpng's compression, -1 tEXt, 0 zTXt, 1 iTXt, 2 compressed iTXt.
struct PngText {
    std::string key;
    std::string text;
    int compression = -1;
};

struct PngLayout {
    int width = 1;
    int height = 1;
    int colorType = 6;  // libpng's: 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
    int bitDepth = 8;
    bool interlaced = false;
    std::optional<double> gamma = std::nullopt;  // a gAMA chunk
    int compression = 6;
    std::vector<uint8_t> palette = {};  // RGB triples
    std::vector<uint8_t> transparency = {};  // a tRNS chunk's bytes
    std::vector<PngText> texts = {};  // before the pixels
    std::string exif = {};  // an eXIf chunk before the pixels, when not empty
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
    // SpectralOnly: progressive, each band of coefficients in one scan at full precision
    // (no refinement scans), the DC of all components first.
    enum class Scans { Baseline, Progressive, OneComponentEach, SpectralOnly } scans = Scans::Baseline;
};
// RGB rows (grey takes the red): row(y, rgb) fills width x 3 bytes.
std::string writeJpeg(const JpegLayout& layout, const std::function<void(int y, uint8_t* rgb)>& row);
// An RGB JPEG of the given size: red on the left half, blue on the right.
std::string halvesJpeg(int width, int height);
// The same JPEG with its frame header declaring another size (its scans unchanged).
std::string withDeclaredSize(std::string jpeg, int width, int height);
// The same JPEG with its last scan (header and data) given `count` more times before its end.
std::string repeatedLastScan(const std::string& jpeg, int count);

// The same GIF with its one frame given `count` times: header, screen and a two-colour
// table take 19 bytes, the trailer one.
std::string repeatedFrame(const std::string& gif, int count);

}  // namespace razoz::test
