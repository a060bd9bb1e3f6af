#pragma once
// A member's work about a restaurant, or one photo of it, and the work's texts.
#include <memory>
#include <string>

struct ZuoPing {
    std::string userid;  // the author's user id
    std::string name;    // the author's name (no reply fills it)
    std::string level;   // the author's level (no reply fills it)
    std::string blogid;  // the work's id
    std::string title;   // the work's or the photo's title
    std::string image;   // the cover's or the photo's URL
};
using ZuoPingPtr = std::shared_ptr<ZuoPing>;

struct ZuoPingDetail {
    std::string shopName, titleStr, content, userName;
};
using ZuoPingDetailPtr = std::shared_ptr<ZuoPingDetail>;
