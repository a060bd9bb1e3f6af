/*
 * Finds a picture from an ordered list of places and returns the first one that loads. Each place
 * is either a material-folder file or a bundle picture, and it may be marked to be turned. `ofKey`
 * builds up to two places, one from the name and one from its jpg/png twin. `ask` tries them one
 * at a time through `kit::PictureAsks`: bundle places are read inline, and each file ask continues
 * from its own callback. `loadNow` does the same walk on the calling thread. `bundleBeforeFiles`
 * splits off the bundle places that come before the first file, so a worker can handle them and
 * pass the rest to `ask`.
 */
#include "Classes/CameraNew/model/MaterialPictures.h"

#include <cstddef>
#include <utility>

#include "Classes/CameraNew/model/dealImagePart.h"
#include "Classes/CameraNew/model/dealImagePartInternal.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/net/OutsidePictures.h"

namespace material_pictures {

namespace {

// A null picture stays null. Otherwise it becomes `rotateImage` type 6, which is the shape every
// loader here uses for a turned place.
kit::ImagePtr turn(const kit::ImagePtr& picture) { return picture ? dealImagePart::rotateImage(picture, 6) : nullptr; }

// Only the last three characters are checked, so "a.jpg" gives "a.png". A name shorter than three
// characters, or with any other ending, gives empty, and `ofKey` then adds no second place.
std::string otherExtension(const std::string& name) {
    if (name.size() < 3) return {};
    const std::string tail = name.substr(name.size() - 3);
    if (tail == "jpg") return name.substr(0, name.size() - 3) + "png";
    if (tail == "png") return name.substr(0, name.size() - 3) + "jpg";
    return {};
}

// The material folder's file of the name, else the bundle's picture.
void addPlace(Places& places, const std::string& name) {
    // A material file takes its resolved path as the place's name. A name found in neither
    // location adds nothing, so the list can end up empty.
    if (auto path = deal_image_part::materialFile(name)) places.push_back({true, *path, false});
    else if (deal_image_part::bundleFile(name)) places.push_back({false, name, false});
}

kit::ImagePtr bundlePicture(const Place& place) {
    kit::ImagePtr picture = deal_image_part::loadBundle(place.name);
    return place.turned ? turn(picture) : picture;
}

// Only one file ask is outstanding at a time. Its callback resumes the walk at next + 1.
void askFrom(kit::PictureAsks& asks, std::shared_ptr<const Places> places, size_t next, Done done,
             const std::string& slot) {
    for (; next < places->size(); ++next) {
        const Place& place = (*places)[next];
        if (!place.file) {
            if (kit::ImagePtr picture = bundlePicture(place)) {
                // Clearing the slot before answering inline stops an earlier ask under the slot
                // from answering after this result.
                if (!slot.empty()) asks.cancel(slot);
                done(picture);
                return;
            }
            continue;
        }
        kit::PictureWish wish;
        wish.maxPixels = kit::kOutsidePicturePixels;
        if (place.turned) {
            wish.shape = turn;
            wish.shapeName = "quarter turn";
        }
        // Answers come only while asks lives, so the next try may use it.
        asks.ask(
            kit::PictureSource::fromFile(place.name), wish,
            [&asks, places, next, done, slot](const kit::ImagePtr& picture) {
                // A null answer moves on to the next place. The lambda's copy of the shared list
                // keeps the places alive between asks.
                if (picture) done(picture);
                else askFrom(asks, places, next + 1, done, slot);
            },
            slot);
        return;
    }
    // The walk reached the end, or the list was empty: done gets nullptr.
    if (!slot.empty()) asks.cancel(slot);
    done(nullptr);
}

}  // namespace

Places ofKey(const std::string& name) {
    Places places;
    addPlace(places, name);
    if (const std::string other = otherExtension(name); !other.empty()) addPlace(places, other);
    return places;
}

bool needsDoor(const Places& places) {
    for (const Place& p : places)
        if (p.file) return true;
    return false;
}

void ask(kit::PictureAsks& asks, Places places, Done done, const std::string& slot) {
    // The list is shared so the callbacks of later asks can still read it after this call returns.
    askFrom(asks, std::make_shared<const Places>(std::move(places)), 0, std::move(done), slot);
}

kit::ImagePtr loadNow(const Places& places) {
    for (const Place& place : places) {
        kit::ImagePtr picture = place.file ? deal_image_part::loadMaterial(place.name) : bundlePicture(place);
        // `bundlePicture` already turns bundle places, so only file places are turned here. Each
        // place is turned exactly once.
        if (place.file && place.turned) picture = turn(picture);
        if (picture) return picture;
    }
    return nullptr;
}

Found bundleBeforeFiles(const Places& places) {
    Found found;
    for (size_t i = 0; i < places.size(); ++i) {
        if (places[i].file) {
            // `rest` starts at the first file and keeps every place after it, bundle places
            // included, for `ask` to resolve.
            found.rest.assign(places.begin() + std::ptrdiff_t(i), places.end());
            return found;
        }
        // A bundle hit returns the picture and leaves `rest` empty.
        if ((found.picture = bundlePicture(places[i]))) return found;
    }
    return found;
}

}  // namespace material_pictures
