#pragma once
// The demo service's pictures as PNG, JPEG or GIF bytes, drawn with the bundle generators'
// artwork, so the downloads look like the built-in items. Same bytes on every run.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

typedef struct _cairo cairo_t;

namespace razoz::devserver {

// Empty when the picture could not be drawn or encoded.
std::string paintPng(int width, int height, const std::function<bool(cairo_t*)>& painter);
std::string paintJpeg(int width, int height, const std::function<bool(cairo_t*)>& painter);
// Straight RGBA pixels of an opaque drawing; empty when it could not be drawn.
std::vector<uint8_t> paintRgba(int width, int height, const std::function<bool(cairo_t*)>& painter);
// A looping GIF of `frames` frames shown `hundredths` each; `painter` draws frame i.
std::string paintGif(int width, int height, int frames, int hundredths,
                     const std::function<bool(cairo_t*, int)>& painter);

// A number that stays the same for one name on every run: the seed of that name's picture.
uint32_t pictureSeed(std::string_view name);

// A meal photo of the given size whose table, and dish unless given, follow from the name.
std::string mealJpeg(int width, int height, std::string_view name, int dish = -1);
// A member's portrait: one face per member id, whichever service shows it.
std::string portraitJpeg(int side, std::string_view memberId);
std::string portraitPng(int side, std::string_view memberId);

}  // namespace razoz::devserver
