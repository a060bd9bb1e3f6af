#pragma once
// Codec entry points behind Image (internal to the graphics library).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/graphics/Image.h"

namespace kit::codecs {

bool looksLikeJpeg(std::string_view data);
bool looksLikePng(std::string_view data);
bool looksLikeGif(std::string_view data);

// nullptr (and a log line) on any failure; never a partly decoded picture.
ImagePtr decodeJpeg(std::string_view data, double scale);
ImagePtr decodePng(std::string_view data, double scale);
std::vector<GifFrame> decodeGif(std::string_view data);

// RGBA rows of stride bytes (the fourth byte ignored); quality 0..100.
std::optional<std::string> encodeJpeg(const uint8_t* rgba, int width, int height, size_t stride, int quality);
// RGBA straight rows, packed.
std::optional<std::string> encodePng(const uint8_t* rgba, int width, int height);

// True when width x height is positive and within the pixel cap.
bool sizeAllowed(long long width, long long height);

}  // namespace kit::codecs
