#pragma once
// Pictures to files a person can open.
#include <string>

#include "kit/graphics/Image.h"

namespace kit {

// The picture with its orientation applied to the pixels (label Up, same scale); the same
// picture when it is already up.
ImagePtr uprightImage(const ImagePtr& image);
// Writes the upright picture as PNG, atomically; false (and a log line) on failure.
bool writePngFile(const ImagePtr& image, const std::string& path);

}  // namespace kit
