#pragma once
// A member's profile as the service's user-info reply gives it, and one row of a member's
// works list. Every field is text, exactly as sent; a new record has every field empty.
#include <string>
#include <string_view>

class User {
public:
    std::string userid, name, icon, login_name, sex, age, city, location, signature, total_blog, total_state,
        following, followed, is_followed, rt_num, food_credit, use_credit, medal_cnt, checkin_cnt, grade_cnt,
        food_level, exchange, total_food_blog;

    // Only "男" is male.
    bool isMale() const { return sex == "男"; }
};

class Blog {
public:
    std::string blogid, title, date, comment, hit, tImage, type, userid, name, content, imageCnt, resTitle, pageUrl;
};

// The user-info reply ("xml" root holding one "user" element) read into a record.
class UserInfoXml {
public:
    // False when the body is not one XML document: the record is left unchanged. A reply without
    // a user element empties every field. The name comes with its HTML references decoded.
    static bool read(std::string_view body, User& into);
};
