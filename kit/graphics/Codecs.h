#pragma once
// Codec entry points behind Image (internal to the graphics library).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/graphics/Image.h"

namespace kit::codecs {

bool looksLikeJpeg(std::string_view data);
bool looksLikePng(std::string_view data);
bool looksLikeGif(std::string_view data);

// nullptr (and a log line) on any failure; never a partly decoded picture. A picture of more
// than maxPixels is reduced while it decodes by the smallest whole factor that fits it (at
// the given scale, so it also measures that much less in points).
ImagePtr decodeJpeg(std::string_view data, double scale, uint64_t maxPixels = Image::kMaxPixels);
ImagePtr decodePng(std::string_view data, double scale, uint64_t maxPixels = Image::kMaxPixels);
// At most maxFrames frames, the first ones.
std::vector<GifFrame> decodeGif(std::string_view data, size_t maxFrames = SIZE_MAX);
// GIF pixels decoded by the calling thread so far (tests count the decoding work).
uint64_t decodedGifPixels();

// The smallest whole factor that brings width x height within maxPixels (1 when it fits).
int reductionFactor(long long width, long long height, uint64_t maxPixels);

// Averages rows of straight RGBA by a whole factor on both axes into out (packed rows of
// (width + factor - 1) / factor pixels): every output pixel is the mean of the block under it,
// colours weighted by their alpha. Rows come top first, one at a time.
class RowReducer {
public:
    RowReducer(int width, int height, int factor, uint8_t* out);
    void addRow(const uint8_t* rgba);

private:
    void flush();
    int width_, height_, factor_, outWidth_;
    int y_ = 0, rowsInBlock_ = 0;
    uint8_t* out_;
    std::vector<uint64_t> sums_;  // per output pixel: red, green, blue (times alpha), alpha
};

// RGBA rows of stride bytes (the fourth byte ignored); quality 0..100.
std::optional<std::string> encodeJpeg(const uint8_t* rgba, int width, int height, size_t stride, int quality);
// RGBA straight rows, packed.
std::optional<std::string> encodePng(const uint8_t* rgba, int width, int height);

// True when width x height is positive and within the pixel cap.
bool sizeAllowed(long long width, long long height);

}  // namespace kit::codecs
