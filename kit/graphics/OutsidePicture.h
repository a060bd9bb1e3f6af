#pragma once
// Pictures from outside (replies and their disk copies), decoded for showing within a pixel
// budget, so that a small file declaring a huge picture never becomes one. The user's own
// photos and the editor's work go through Image::decode and keep their sizes.
#include <cstdint>
#include <string_view>

#include "kit/graphics/Image.h"

namespace kit {

// Budgets, a few times the screen's 640 x 1136 pixels at most: photos, posters and banners
// (2048 x 2048, 16 MiB decoded), and avatars, icons and thumbnails (1024 x 1024, 4 MiB).
inline constexpr uint64_t kOutsidePicturePixels = 4ull * 1024 * 1024;
inline constexpr uint64_t kOutsideIconPixels = 1024ull * 1024;
// A PNG is inflated whole however much it is reduced, so one declaring more pixels than a
// large photo (4096 x 4096) is refused before any row: a few kilobytes can declare 8000 x 8000.
inline constexpr uint64_t kOutsidePngPixels = 16ull * 1024 * 1024;

// A JPEG or PNG of more than maxPixels is reduced while it decodes by the smallest whole
// factor that fits, at the given scale: it measures that much less in points too, so that
// nothing drawn from it (a crop, a canvas of its size) is of the declared size either. A GIF
// gives its first frame and is refused when its screen is larger. Within the budget a
// picture decodes exactly as Image::decode gives it.
ImagePtr decodeOutsidePicture(std::string_view data, uint64_t maxPixels, double scale = 1.0);

}  // namespace kit
