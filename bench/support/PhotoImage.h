#pragma once
// The app-side benches' photo as the app holds it (a kit image or its JPEG) and as OpenCV
// holds it.
#include <opencv2/core.hpp>

#include <cstdint>
#include <string>

#include "bench/support/PhotoBytes.h"
#include "kit/graphics/Image.h"

namespace bench {

// A photo-like opaque picture; `seed` makes two of a size differ.
inline kit::ImagePtr photoImage(int width, int height, unsigned seed) {
    return kit::Image::createRGBA(width, height, photoBytes(width, height, seed, seed));
}

// The same as a JPEG of the given quality (0 to 1).
inline std::string photoJpeg(int width, int height, double quality = 0.9) {
    return *kit::Image::createRGBA(width, height, photoBytes(width, height))->jpegData(quality);
}

// A copy, so the OpenCV side never shares pixels with ours.
inline cv::Mat matCopyOf(const kit::ImagePtr& image) {
    return cv::Mat(image->pixelHeight(), image->pixelWidth(), CV_8UC4, const_cast<uint8_t*>(image->bytes()),
                   image->bytesPerRow())
        .clone();
}

}  // namespace bench
