#pragma once
// The interface pictures the screens load by name: bars, buttons, badges, stars, tab
// backgrounds and the notice. Flat shapes in the app's colours, labels in the app's font.
#include <functional>
#include <string>
#include <vector>

#include "tools/resgen/picture_io.h"

typedef struct _cairo cairo_t;

namespace resgen {

struct NamedPicture {
    std::string name;  // bundle file name; ".jpg" ones are written as JPEG, the rest as PNG
    Picture picture;
};

// A picture drawn by a painter onto a cleared surface of its pixel size.
struct PackPicture {
    using Painter = std::function<bool(cairo_t*)>;
    std::string name;
    int width, height;
    bool opaque;
    Painter painter;
};
// The material packs' panel and centre pictures.
std::vector<PackPicture> materialPackPictures();
// The built-in frames' whole pictures by aspect and their plain form.
std::vector<PackPicture> builtInFramePictures();

// Empty when a picture could not be drawn (no font, no memory).
std::vector<NamedPicture> interfacePictures();

}  // namespace resgen
