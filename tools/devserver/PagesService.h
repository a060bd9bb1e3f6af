#pragma once
// The community pages of the demo service: a work's pieces ("Blog/get_blog_info.php"), one
// post ("DizeVude/blog_info.php"), a member's works ("Blog/blog_list.php") and follow and
// fan lists ("DizeVude/follower.php"), with the works' pictures. The works are the demo
// works the posts link to; their pieces' JPEGs carry EXIF orientations 1, 3, 6 and 8 (the
// stored pixels turned so that the picture shows upright once the tag is applied).
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/devserver/CatalogueService.h"

namespace razoz::devserver {

class AccountService;
class FeedService;

struct DemoWork {
    std::string id, ownerId, ownerName, title, content, date;
    struct Piece {
        std::string title;
        int width = 0, height = 0;  // as the picture shows
        int orientation = 1;        // the EXIF tag
    };
    std::vector<Piece> pieces;
};

class PagesService {
public:
    static constexpr const char* kWork = "/dedide/dodoziva/MobileAPI/Blog/get_blog_info.php";
    static constexpr const char* kOnePost = "/dedide/dodoziva/MobileAPI/DizeVude/blog_info.php";
    static constexpr const char* kWorks = "/dedide/dodoziva/MobileAPI/Blog/blog_list.php";
    static constexpr const char* kFollowers = "/dedide/dodoziva/MobileAPI/DizeVude/follower.php";
    static constexpr const char* kPictures = "/demo/works/";

    PagesService(std::shared_ptr<const AccountService> accounts, std::shared_ptr<const FeedService> feeds);

    // The reply when the target ("/path?query") is one of these endpoints.
    std::optional<Reply> get(std::string_view target, const std::string& host) const;

    // The demo works (same every run), and the JPEG of a piece as served.
    static const std::vector<DemoWork>& works();
    // A member's works list: every demo work, the member's own first.
    static std::vector<const DemoWork*> worksOf(const std::string& uid);
    static std::string pieceJpeg(const DemoWork& work, size_t piece);
    // The bytes with an APP1 block carrying the orientation tag put after the start marker.
    static std::string withExifOrientation(const std::string& jpeg, int orientation);

private:
    Reply work(const Query& q, const std::string& host) const;
    Reply onePost(const Query& q, const std::string& host) const;
    Reply workList(const Query& q, const std::string& host) const;
    Reply followers(const Query& q, const std::string& host) const;
    Reply picture(std::string_view name) const;

    std::shared_ptr<const AccountService> accounts_;
    std::shared_ptr<const FeedService> feeds_;
};

}  // namespace razoz::devserver
