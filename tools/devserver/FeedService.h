#pragma once
// The community feeds of the demo service: the newest reviews of a city, the reviews near a
// position, the posts of a topic keyword, the topic list, likes, deletion by the author, the
// position correction, and the pictures the posts name (drawn, JPEG). The demo posts are made
// at build time (DIR/feed.json) from the demo data under the generator's fixed seed; the
// posts members send to "zoraz_post.php" during the run come first, newest on top.
// Addresses in the replies point back at the request's host.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tools/devserver/CatalogueService.h"
#include "tools/devserver/DemoData.h"

namespace razoz::devserver {

class PostingService;

// Every text as the post-list reply carries it; content holds the service's own markup
// (restaurant and works anchors, "#topic#" marks, web links whose host is "{host}").
struct DemoPost {
    std::string id, userId, userName, content, date, city, restaurantId, imageId, voteCnt, replyNum, sendBy;
    int pictureWidth = 0, pictureHeight = 0;  // 0: no picture
    bool gif = false;
    std::optional<double> latitude, longitude;
};

struct DemoFeedTopic {
    std::string id, keyword, title, content, resId, resName, endTime, join, click;
};

struct DemoFeed {
    std::vector<DemoPost> posts;  // newest first
    std::vector<DemoFeedTopic> topics;
};

// The works the posts link to, for the works screens' demo data.
inline constexpr const char* kDemoWorkIds[] = {"7001", "7002", "7003", "7004", "7005"};

// Same data, same bytes.
DemoFeed generateDemoFeed(const DemoData& data);
std::string feedToJson(const DemoFeed& feed);
std::optional<DemoFeed> feedFromJson(const std::string& text, std::string* error = nullptr);
// DIR/feed.json.
bool saveDemoFeed(const DemoFeed& feed, const std::string& dir, std::string* error = nullptr);
std::optional<DemoFeed> loadDemoFeed(const std::string& dir, std::string* error = nullptr);

class FeedService {
public:
    static constexpr const char* kNewest = "/dedide/dodoziva/API/tam_sel/food_res_grade_commend_list.php";
    static constexpr const char* kNearby = "/dedide/dodoziva/MobileAPI/DizeVude/zoraz_res_nearby.php";
    static constexpr const char* kSearch = "/dedide/dodoziva/MobileAPI/DizeVude/zoraz_search.php";
    static constexpr const char* kTopics = "/dedide/dodoziva/MobileAPI/DizeVude/topic_list.php";
    static constexpr const char* kMemberPosts = "/dedide/dodoziva/MobileAPI/DizeVude/blog_list.php";
    static constexpr const char* kVote = "/dedide/dodoziva/MobileAPI/DizeVude/image_vote.php";
    static constexpr const char* kUnvote = "/dedide/dodoziva/MobileAPI/DizeVude/image_vote_cancel.php";
    static constexpr const char* kDelete = "/dedide/dodoziva/MobileAPI/DizeVude/zoraz_delete.php";
    static constexpr const char* kGps = "/dedide/dodoziva/MobileAPI/FoodSearch/get_offset_gps.php";
    static constexpr const char* kPictures = "/demo/feed/";
    static constexpr size_t kMaxPage = 50;

    // posting: the own community's posts (may be none); tokenSalt: the deletion token's salt.
    FeedService(DemoFeed feed, std::shared_ptr<PostingService> posting, std::string tokenSalt);

    // The reply when the target ("/path?query") is one of these endpoints; host is the
    // request's "Host" header. Called from the server's threads.
    std::optional<Reply> get(std::string_view target, const std::string& host) const;

    // The post-list reply holding the one post of that id (none when there is no such post).
    std::optional<Reply> onePost(const std::string& id, const std::string& host) const;
    // One post as the post-list reply's "state" element, its addresses on `host`.
    static std::string stateXml(const DemoPost& post, const std::string& host);

    // The posts served now (sent ones first, deleted ones left out), newest first.
    std::vector<DemoPost> posts() const;
    // Those of one member, as the member's posts list gives them (none for no number).
    std::vector<DemoPost> postsOf(const std::string& uid) const;
    const DemoFeed& feed() const { return feed_; }

private:
    Reply newest(const Query& q, const std::string& host) const;
    Reply nearby(const Query& q, const std::string& host) const;
    Reply search(const Query& q, const std::string& host) const;
    Reply topics(const Query& q, const std::string& host) const;
    Reply memberPosts(const Query& q, const std::string& host) const;
    Reply vote(const Query& q) const;
    Reply remove(const Query& q) const;
    Reply picture(std::string_view name) const;

    DemoFeed feed_;
    std::shared_ptr<PostingService> posting_;
    std::string salt_;
    mutable std::mutex mutex_;  // guards deleted_ and drawn_
    mutable std::set<std::string> deleted_;
    mutable std::map<std::string, std::string> drawn_;
};

}  // namespace razoz::devserver
