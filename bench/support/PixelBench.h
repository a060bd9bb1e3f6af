#pragma once
// The photo sizes every pixel benchmark uses, and a record viewed as an OpenCV matrix.
#include <opencv2/core.hpp>

#include "VexaImage/base/VexaImage.h"

namespace bench {

struct PhotoSize {
    int width, height;
};
constexpr PhotoSize kSizes[] = {{640, 853}, {2048, 1536}};

// A copy, so the OpenCV side never shares pixels with ours.
inline cv::Mat matOf(const vexa::ScopedImage& img) {
    return cv::Mat(img->nHeight, img->nWidth, CV_8UC4, img->pData, static_cast<size_t>(img->nBytesPerRow)).clone();
}

}  // namespace bench
