#include "Classes/posting/FriendWrapper.h"

#include "Classes/posting/DBOper.h"
#include "kit/foundation/Files.h"
#include "kit/graphics/OutsidePicture.h"

namespace {
std::string at(const std::map<std::string, std::string>& row, const char* key) {
    auto it = row.find(key);
    return it == row.end() ? std::string() : it->second;
}
}  // namespace

bool FriendWrapper::boolValue(const std::string& text) {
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
    FriendWrapper copy(other.friend_uid, other.friend_name, other.friend_uri, other.is_selected);
    copy.friend_url = other.friend_url;
    copy.has_image = other.has_image;
    return copy;
}

std::vector<kit::ImagePtr> FriendWrapper::getImages() const { return {tick(), avatar()}; }

kit::ImagePtr FriendWrapper::tick() const {
    return kit::Image::named(is_selected ? "share_alpha_checked.png" : "share_alpha_unchecked.png");
}

kit::ImagePtr FriendWrapper::avatar() const { return avatarOf(friend_uri); }

kit::ImagePtr FriendWrapper::avatarOf(const std::string& uri) {
    kit::ImagePtr avatar;
    if (auto path = kit::files::safeJoin(DBOper::getZorazImgFolder(), uri))
        if (kit::files::exists(*path)) avatar = kit::decodeOutsidePictureFile(*path, kit::kOutsideIconPixels);
    return avatar ? avatar : kit::Image::named("friend.jpg");
}
