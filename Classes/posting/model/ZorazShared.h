#pragma once
// The post being prepared, shared by the screens that start a post, the camera, album
// and collage flows, the editor and the composer. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Restaurant;
class FriendWrapper;

class ZorazShared {
public:
    static constexpr const char* kDefaultSharePicName = "FI000000000000000000-11-000000";

    // The one instance, made on first use (any thread may be first).
    static ZorazShared& sharedData();

    ZorazShared() = default;
    // Resets the post: no restaurant, keyword, content, topic or friends; the default
    // picture code; source type 2.
    void clear();

    void setFoodSendSourceType(int type) { foodSendSourceType = type; }
    void setSharePicName(std::string name) { sharePicName = std::move(name); }

    std::shared_ptr<Restaurant> restaurant;
    std::optional<std::string> keyword;
    std::optional<std::string> content;
    std::string sharePicName = kDefaultSharePicName;
    std::optional<std::string> topicId;
    std::optional<std::string> topicTitle;
    int foodSendSourceType = 0;  // 1 detail, 2 home, 3 restaurant home, 4 review lists, 5 topic list
    std::vector<std::shared_ptr<FriendWrapper>> atfriends;
};
