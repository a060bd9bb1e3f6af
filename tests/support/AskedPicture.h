#pragma once
// A picture asked of the picture door and waited for on the main run loop: what a screen asking
// the same would be shown. For tests that check what was stored or downloaded.
#include <cstdint>
#include <string>

#include "kit/graphics/OutsidePicture.h"
#include "kit/net/OutsidePictures.h"

namespace razoz::test {

// nullptr when the door answers with nothing; fails the test when no answer comes.
kit::ImagePtr askedPicture(const kit::PictureSource& source, uint64_t maxPixels = kit::kOutsidePicturePixels);
// The shared disk cache's entry under key.
inline kit::ImagePtr cachedPicture(const std::string& key, uint64_t maxPixels = kit::kOutsidePicturePixels) {
    return askedPicture(kit::PictureSource::fromCache(key), maxPixels);
}

}  // namespace razoz::test
