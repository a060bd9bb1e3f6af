#pragma once
// An @-friend: one row of the friend database as the picker and the composer use it.
#include <map>
#include <string>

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
