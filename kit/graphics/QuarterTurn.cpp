/*
 * Turns and mirrors a bitmap by moving whole pixels, handing every case to resample::turnedCopy
 * with a set of axis flags. turnedClockwise reduces the quarter count and picks the flags;
 * uprightPixels reads the orientation label and undoes it, sending plain turns through
 * turnedClockwise and giving mirrored labels their own flags.
 */
#include "kit/graphics/QuarterTurn.h"

#include "kit/graphics/TurnCopy.h"

namespace kit {

ImagePtr turnedClockwise(const ImagePtr& image, int quarters) {
    // Any int maps to 0–3, negatives included: -1 gives ((-1 % 4) + 4) % 4 = 3, three clockwise
    // quarters.
    switch (((quarters % 4) + 4) % 4) {
        case 1: return resample::turnedCopy(image, {true, false, true});  // the left column becomes the top row
        case 2: return resample::turnedCopy(image, {false, true, true});
        case 3: return resample::turnedCopy(image, {true, true, false});
        default: return resample::turnedCopy(image, {});
    }
}

ImagePtr uprightPixels(const ImagePtr& image) {
    if (!image) return nullptr;
    switch (image->orientation()) {
        // The input pointer itself comes back, not a copy.
        case ImageOrientation::Up: return image;
        case ImageOrientation::Down: return turnedClockwise(image, 2);
        case ImageOrientation::Left: return turnedClockwise(image, 3);
        case ImageOrientation::Right: return turnedClockwise(image, 1);
        case ImageOrientation::UpMirrored: return resample::turnedCopy(image, {false, true, false});
        case ImageOrientation::DownMirrored: return resample::turnedCopy(image, {false, false, true});
        case ImageOrientation::LeftMirrored: return resample::turnedCopy(image, {true, false, false});  // transpose
        case ImageOrientation::RightMirrored: return resample::turnedCopy(image, {true, true, true});  // transverse
    }
    return image;
}

}  // namespace kit
