/*
 * Two in-place edits of a pixel record. One is a de-purple pass that runs a fixed chain of
 * saturation changes on 32-bit records. The other is a mirror that swaps whole rows or single
 * pixels of any record that recordFits accepts.
 */
#include "VexaImage/VexaSpareLooks.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "VexaImage/VexaKernels.h"

namespace vexa {

int filterDePurple(_VexaImage* image) {
    if (!isRGBA32(image)) return 0;
    // Each call works on the pixels the previous one left, so the five steps must run in this
    // order.
    adjustSaturationBlues(image, -20);
    saturationBandBlues(image, -100);
    saturationBandMagentas(image, -100);
    adjustSaturationReds(image, -20);
    saturationBandReds(image, -30);
    return 1;
}

int flipImage(_VexaImage* image, int flag) {
    if (image == nullptr || !recordFits(image)) return 0;
    const int w = image->nWidth, h = image->nHeight;
    const int bpp = image->nBitsPerPixel / 8;
    const size_t rowBytes = static_cast<size_t>(w) * bpp;
    if (flag != 0) {
        // Only width * bytes-per-pixel of each row passes through this buffer, so stride padding
        // is never moved. With h = 4, rows 0 and 3 trade places, then rows 1 and 2.
        std::vector<unsigned char> row(rowBytes);
        for (int y = 0; y < h / 2; ++y) {
            unsigned char* top = image->pData + static_cast<ptrdiff_t>(y) * image->nBytesPerRow;
            unsigned char* bottom = image->pData + static_cast<ptrdiff_t>(h - 1 - y) * image->nBytesPerRow;
            std::memcpy(row.data(), top, rowBytes);
            std::memcpy(top, bottom, rowBytes);
            std::memcpy(bottom, row.data(), rowBytes);
        }
        return 1;
    }
    for (int y = 0; y < h; ++y) {
        unsigned char* row = image->pData + static_cast<ptrdiff_t>(y) * image->nBytesPerRow;
        // Each swap moves one whole pixel of bpp bytes, so the channel order inside a pixel is
        // kept.
        for (int x = 0; x < w / 2; ++x) {
            std::swap_ranges(row + static_cast<ptrdiff_t>(x) * bpp, row + static_cast<ptrdiff_t>(x + 1) * bpp,
                             row + static_cast<ptrdiff_t>(w - 1 - x) * bpp);
        }
    }
    return 1;
}

}  // namespace vexa
