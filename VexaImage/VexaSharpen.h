#pragma once
// Sharpen: each colour moves away from the mean of its eight neighbours by
// percent / (100 - percent) times the difference. The outermost rows and columns of the
// region are never changed.
#include "VexaImage/base/VexaImage.h"

namespace vexa {

struct SharpenTables {
    int positiveTable[256];
    int negativeTable[256];
    explicit SharpenTables(int percent);
};

// Row filters for 1 (grey), 2 (grey, alpha), 3 (RGB) and 4 (RGBA) byte pixels: the
// destination row from the source row, the negative values of the rows above, at and
// below, and the positive values of the row itself (one value per byte, from the tables).
void sharpenRowGrey(int width, const unsigned char* source, unsigned char* destination, const int* above, const int* at,
                    const int* below, const int* positiveAt);
void sharpenRowGreyAlpha(int width, const unsigned char* source, unsigned char* destination, const int* above,
                         const int* at, const int* below, const int* positiveAt);
void sharpenRowRgb(int width, const unsigned char* source, unsigned char* destination, const int* above, const int* at,
                   const int* below, const int* positiveAt);
void sharpenRowRgba(int width, const unsigned char* source, unsigned char* destination, const int* above, const int* at,
                    const int* below, const int* positiveAt);

// Sharpens the rectangle (clipped to both records) of source into destination. 0 when a
// record is missing or its pixel size has no row filter.
int sharpenRegion(_VexaImage* destination, const _VexaImage* source, int left, int top, int width, int height,
                  int percent);
// In place, through a clone of the record.
int sharpen(_VexaImage* image, int left, int top, int width, int height, int percent);

}  // namespace vexa
