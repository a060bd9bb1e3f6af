#pragma once
// An @-friend: one row of the friend database as the picker and the composer use it.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kit/graphics/Image.h"

namespace kit {
class PictureAsks;
}

class FriendWrapper {
public:
    FriendWrapper() = default;
    // A row: "uid", "name", "img_uri", "img_url", "beSelected", "has_img".
    explicit FriendWrapper(const std::map<std::string, std::string>& row);
    // id, name, avatar file name, ticked.
    FriendWrapper(std::string uid, std::string name, std::string uri, bool selected)
        : friend_name(std::move(name)), friend_uid(std::move(uid)), friend_uri(std::move(uri)), is_selected(selected) {}
    // A copy of id, name, file name, URL, tick and avatar flag.
    static FriendWrapper initWithFriendWrapper(const FriendWrapper& other);

    std::map<std::string, std::string> toDictionary() const { return {{"uid", friend_uid}, {"name", friend_name}}; }
    std::map<std::string, std::string> toDictionary(const std::string& partner) const {
        return {{"uid", friend_uid}, {"name", friend_name}, {"partner_name", partner}};
    }

    using Shape = std::function<kit::ImagePtr(const kit::ImagePtr&)>;
    using Images = std::function<void(const std::vector<kit::ImagePtr>&)>;
    // The tick ("share_alpha_checked.png" or "share_alpha_unchecked.png") and the avatar from
    // the avatar folder, or "friend.jpg" when that file does not read as a picture. The file is
    // read off the main thread: `done` hears the two once it is, through `asks` (under `slot`).
    void getImages(kit::PictureAsks& asks, Images done, const std::string& slot = "images") const;
    kit::ImagePtr tick() const;
    // The avatar file of that name (within an icon's budget), shaped off the main thread by
    // `shape` (named for sharing), or "friend.jpg" shaped here; done comes through `asks`.
    static void askAvatar(kit::PictureAsks& asks, const std::string& uri, Shape shape, const std::string& shapeName,
                          std::function<void(const kit::ImagePtr&)> done, const std::string& slot);
    std::vector<std::string> getText() const { return {friend_name}; }

    // The platform's boolean reading of a text: a leading non-zero digit, "Y", "y", "T" or "t".
    static bool boolValue(const std::string& text);

    std::string partner_name;  // "VEXA", "devo", "qq" or "renren"
    std::string friend_name;
    std::string friend_uid;
    std::string friend_uri;
    std::string friend_url;
    bool is_selected = false;
    bool save_selected = false;
    bool has_image = false;
    bool has_been_selected = false;
};
