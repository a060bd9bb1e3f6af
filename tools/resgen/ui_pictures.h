#pragma once
// The interface pictures the screens load by name: bars, buttons, badges, stars, tab
// backgrounds and the notice. Flat shapes in the app's colours, labels in the app's font.
#include <string>
#include <vector>

#include "tools/resgen/picture_io.h"

namespace resgen {

struct NamedPicture {
    std::string name;  // bundle file name; ".jpg" ones are written as JPEG, the rest as PNG
    Picture picture;
};

// Empty when a picture could not be drawn (no font, no memory).
std::vector<NamedPicture> interfacePictures();

}  // namespace resgen
