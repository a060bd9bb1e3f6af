/*
 * Builds friends from database rows and copies them. Loads each friend's tick picture and avatar,
 * falling back to "friend.jpg" when the avatar file is missing or unreadable.
 */
#include "Classes/posting/FriendWrapper.h"

#include "Classes/posting/DBOper.h"
#include "kit/foundation/Files.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/net/OutsidePictures.h"

namespace {
// A missing column reads as empty text.
std::string at(const std::map<std::string, std::string>& row, const char* key) {
    auto it = row.find(key);
    return it == row.end() ? std::string() : it->second;
}
}  // namespace

bool FriendWrapper::boolValue(const std::string& text) {
    // For example, "", "  " and "0" give false; " 1", "+7", "yes" and "True" give true. A lone
    // sign reads as "0" and gives false.
    size_t i = text.find_first_not_of(" \t");
    if (i == std::string::npos) return false;
    char c = text[i];
    if (c == '+' || c == '-') c = i + 1 < text.size() ? text[i + 1] : '0';
    return (c >= '1' && c <= '9') || c == 'Y' || c == 'y' || c == 'T' || c == 't';
}

FriendWrapper::FriendWrapper(const std::map<std::string, std::string>& row)
    : friend_name(at(row, "name")),
      friend_uid(at(row, "uid")),
      friend_uri(at(row, "img_uri")),
      friend_url(at(row, "img_url")),
      has_image(boolValue(at(row, "has_img"))),
      has_been_selected(boolValue(at(row, "beSelected"))) {}

FriendWrapper FriendWrapper::initWithFriendWrapper(const FriendWrapper& other) {
    // partner_name, save_selected and has_been_selected are not copied and stay at their defaults.
    FriendWrapper copy(other.friend_uid, other.friend_name, other.friend_uri, other.is_selected);
    copy.friend_url = other.friend_url;
    copy.has_image = other.has_image;
    return copy;
}

void FriendWrapper::getImages(kit::PictureAsks& asks, Images done, const std::string& slot) const {
    askAvatar(
        asks, friend_uri, {}, {},
        [tick = tick(), done = std::move(done)](const kit::ImagePtr& avatar) { done({tick, avatar}); }, slot);
}

kit::ImagePtr FriendWrapper::tick() const {
    return kit::Image::named(is_selected ? "share_alpha_checked.png" : "share_alpha_unchecked.png");
}

void FriendWrapper::askAvatar(kit::PictureAsks& asks, const std::string& uri, Shape shape, const std::string& shapeName,
                              std::function<void(const kit::ImagePtr&)> done, const std::string& slot) {
    auto standIn = [shape] {
        auto image = kit::Image::named("friend.jpg");
        return image && shape ? shape(image) : image;
    };
    auto path = kit::files::safeJoin(DBOper::getZorazImgFolder(), uri);
    if (!path || !kit::files::exists(*path)) {
        asks.cancel(slot);  // an earlier file's answer must not follow this one
        done(standIn());
        return;
    }
    kit::PictureWish wish;
    wish.maxPixels = kit::kOutsideIconPixels;
    wish.shape = std::move(shape);
    wish.shapeName = shapeName;
    asks.ask(
        kit::PictureSource::fromFile(*path), wish,
        [standIn, done = std::move(done)](const kit::ImagePtr& avatar) { done(avatar ? avatar : standIn()); }, slot);
}
