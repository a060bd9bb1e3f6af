#pragma once
// Material pictures as the screens ask for them. A downloaded material file is an outside
// picture: it decodes on the picture door's threads and its answer comes on the asking
// thread's loop. Bundle pictures are the app's own and load at once.
#include <functional>
#include <string>
#include <vector>

#include "kit/graphics/Image.h"

namespace kit {
class PictureAsks;
}

namespace material_pictures {

// One place a picture may come from: a material file (its path) or a bundle picture (its
// name), given a quarter turn when `turned`.
struct Place {
    bool file = false;
    std::string name;
    bool turned = false;
};
// Places tried in order; the first that gives a picture wins.
using Places = std::vector<Place>;
using Done = std::function<void(const kit::ImagePtr&)>;

// The places dealImagePart::get_img_by_key looks in for a name, in its order.
Places ofKey(const std::string& name);
// True when a place is a file: the picture comes from the door, not at once.
bool needsDoor(const Places& places);

// Tries the places in order. A bundle picture found before any file answers at once, inside
// this call; a file is asked for under the slot, and a new ask for the slot (or a cancel)
// drops this one. done gets nullptr when no place gives a picture. Main thread.
void ask(kit::PictureAsks& asks, Places places, Done done, const std::string& slot);

// The same, decoded on the calling thread (a worker's pipeline step; never the main thread).
kit::ImagePtr loadNow(const Places& places);

// What a worker finds before the door is asked: the picture of a bundle place that comes
// before any file (read on the calling thread), else the places from the first file on, to
// hand to ask(). Both empty when no place gives a picture.
struct Found {
    kit::ImagePtr picture;
    Places rest;
};
Found bundleBeforeFiles(const Places& places);

}  // namespace material_pictures
