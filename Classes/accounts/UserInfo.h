#pragma once
// Plain records of a member's public data: a summary and one medal. Every field is text, as
// the service sends it; copies share nothing.
#include <string>

struct UserInfo {
    std::string userId, userName2, userName, userIcon, sex, age, city, followed, blogCnt, followCnt, followedCnt,
        signature, rt_num, articleCnt, locationId, credit, foodLevel, checkinCount, gradeCount, medalCount;
    bool operator==(const UserInfo&) const = default;
};

struct Medal {
    std::string itemName, itemSubName, itemId, itemLevel;
    std::string itemThumbSrc;     // small picture
    std::string itemOriginalSrc;  // full picture
    std::string itemContent;
    bool operator==(const Medal&) const = default;
};
