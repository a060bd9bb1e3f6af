/*
 * Reads a user's profile from an XML reply into a User. Only the first //xml/user node is used.
 * Each listed child element's text goes into its string field, and an absent element or an absent
 * user node gives an empty string. The name then has its HTML entities decoded.
 */
#include "Classes/accounts/model/User.h"

#include <utility>

#include "Classes/base/HtmlEntities.h"
#include "Classes/base/ShellXml.h"

bool UserInfoXml::read(std::string_view body, User& into) {
    auto doc = ShellXml::parse(body);
    // Only a body that does not parse fails, and into is then left untouched.
    if (!doc) return false;
    auto users = doc->selectNodes("//xml/user");
    std::optional<ShellXmlNode> user;
    if (!users.empty()) user = users.front();
    auto text = [&](const char* element) {
        return user ? user->childText(element).value_or("") : std::string();
    };
    User u;
    // In the order the page reads them.
    const std::pair<const char*, std::string User::*> fields[] = {
        {"age", &User::age},
        {"checkin-cnt", &User::checkin_cnt},
        {"city", &User::city},
        {"exchange", &User::exchange},
        {"followed", &User::followed},
        {"following", &User::following},
        {"food-credit", &User::food_credit},
        {"food-level", &User::food_level},
        {"grade-cnt", &User::grade_cnt},
        {"user-icon", &User::icon},
        {"is-followed", &User::is_followed},
        {"location", &User::location},
        {"login-name", &User::login_name},
        {"medal-cnt", &User::medal_cnt},
        {"name", &User::name},
        {"sex", &User::sex},
        {"signature", &User::signature},
        {"total-blog", &User::total_blog},
        {"total-state", &User::total_state},
        {"use-credit", &User::use_credit},
        {"id", &User::userid},
        {"total-food-blog", &User::total_food_blog},
    };
    for (const auto& [element, field] : fields) u.*field = text(element);
    u.name = HtmlEntities::decode(u.name);
    // Moving in a fresh User replaces every field of into, including any the table does not list.
    into = std::move(u);
    return true;
}
