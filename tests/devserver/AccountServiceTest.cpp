// The account endpoints of the demo service, called as the app's screens call them.
#include <gtest/gtest.h>

#include "kit/foundation/Digest.h"
#include "kit/net/UrlEncoding.h"
#include "tools/devserver/AccountService.h"
#include "tools/devserver/PostingService.h"

namespace {

using razoz::devserver::AccountService;
using razoz::devserver::PostingRequest;

// Every account endpoint except the partner bind and the picture paths sits under this prefix;
// post() prepends it to the path it is given.
const std::string kApi = "/dedide/dodoziva/MobileAPI/";

// Builds a GET with no content type, no body and an empty final field, so the service can read
// parameters only from the query in the target.
PostingRequest get(const std::string& target) { return {"GET", target, "127.0.0.1:9", "", "", {}}; }
// Builds a form-encoded POST whose body carries the fields; the content type is set so the body is
// read as a form, as the app's screens send it.
PostingRequest post(const std::string& path, const std::string& body) {
    return {"POST", kApi + path, "127.0.0.1:9", "application/x-www-form-urlencoded", body, {}};
}
// Returns the text between the first "<result>" and "</result>": "none" when the service gave no
// reply and "" when the body has no result tag; a + 8 skips the eight characters of "<result>".
std::string result(const std::optional<razoz::devserver::Reply>& r) {
    if (!r) return "none";
    const auto a = r->body.find("<result>"), b = r->body.find("</result>");
    return a == std::string::npos ? "" : r->body.substr(a + 8, b - a - 8);
}

TEST(AccountService, RegisteredMemberLogsInByHashOnlyWithAValidToken) {
    AccountService accounts("salt");
    auto form = [](const std::string& token) {
        // The password "p&1" has to reach the service whole for the token built from it on the
        // next lines to match.
        return kit::url::QueryBuilder().add("email", "a@b.cn").add("pass", "p&1").add("nick", "cook").add("token", token).str();
    };
    EXPECT_EQ(result(accounts.handle(post("User/registe_v2.php", form("bad")))), "1003");
    auto ok = accounts.handle(post("User/registe_v2.php", form(kit::Digest::md5Hex("a@b.cnp&1salt"))));
    ASSERT_EQ(result(ok), "0000");
    EXPECT_NE(ok->body.find("<vexa-id>"), std::string::npos);
    auto login = [&](const std::string& pass) {
        return result(accounts.handle(
            get(kit::url::QueryBuilder().add("name", "a@b.cn").add("pass", pass).appendTo(kApi + "User/login_md5.php"))));
    };
    EXPECT_EQ(login(kit::Digest::md5Hex("p&1")), "0000");
    EXPECT_EQ(login("p&1"), "4000");
}

// Member "100001" already exists with the nick 陈小厨, so the second add leaves it unchanged and the
// empty id adds no one; added members log in by nick with the MD5 of "123456".
TEST(AccountService, AddedMembersHaveAPageAndLogInButNeverReplaceOne) {
    AccountService accounts("salt");
    accounts.addMember("3000001", "吃货小王");
    accounts.addMember("100001", "冒名");  // taken
    accounts.addMember("", "无号");
    EXPECT_EQ(accounts.member("100001")->nick, "陈小厨");
    EXPECT_FALSE(accounts.member(""));
    auto info = accounts.handle(get(kApi + "User/user_info.php?uid=3000001&vid=&ctype=food"));
    ASSERT_TRUE(info);
    EXPECT_NE(info->body.find("<name>吃货小王</name>"), std::string::npos);
    auto login = accounts.handle(
        get(kit::url::QueryBuilder().add("name", "吃货小王").add("pass", kit::Digest::md5Hex("123456")).appendTo(kApi + "User/login_md5.php")));
    EXPECT_EQ(result(login), "0000");
    EXPECT_NE(login->body.find("<vexa-id>3000001</vexa-id>"), std::string::npos);
}

// Binding the same partner account twice must return the very same body, so the second call finds
// the member made by the first instead of creating another.
TEST(AccountService, BindGivesOneMemberPerOutsideAccount) {
    AccountService accounts("salt");
    const std::string bind =
        "/dedide/dodoziva/API/partner_login/create_bind_account.php?sid=9&token=t&secret=string&partner=devo";
    auto first = accounts.handle(get(bind));
    auto again = accounts.handle(get(bind));
    ASSERT_EQ(result(first), "0000");
    EXPECT_EQ(first->body, again->body);
    EXPECT_NE(first->body.find("<password>"), std::string::npos);
}

// In the service's own data 100002 follows 100001; add=0 removes that follow, the message is
// stored, and update_info decodes the percent-escaped UTF-8 nick into 厨.
TEST(AccountService, ProfileFollowMessageAndPictures) {
    AccountService accounts("salt");
    auto info = accounts.handle(get(kApi + "User/user_info.php?uid=100001&vid=100002&ctype=food"));
    ASSERT_TRUE(info);
    EXPECT_NE(info->body.find("<is-followed>1</is-followed>"), std::string::npos);
    EXPECT_NE(info->body.find("陈小厨"), std::string::npos);
    EXPECT_EQ(result(accounts.handle(get(kApi + "DizeVude/set_follow.php?uid=100002&fid=100001&add=0"))),
              "0000");
    info = accounts.handle(get(kApi + "User/user_info.php?uid=100001&vid=100002&ctype=food"));
    EXPECT_NE(info->body.find("<is-followed>0</is-followed>"), std::string::npos);
    EXPECT_EQ(result(accounts.handle(post("Message/send_message.php", "uid=100002&to=100001&title=t&msg=hi"))),
              "0000");
    EXPECT_EQ(accounts.messages().size(), 1u);
    EXPECT_EQ(result(accounts.handle(post("User/update_info.php", "uid=100001&nick=%E5%8E%A8&sex=%E5%A5%B3&lid=101001&sign=x"))),
              "0000");
    EXPECT_EQ(accounts.member("100001")->nick, "厨");
    auto picture = accounts.handle(get("/0/100001_64.jpg"));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->status, 200);
    EXPECT_EQ(picture->contentType, "image/jpeg");
    // Each of these must answer 404: a path that climbs a directory, an empty uid, a name without
    // the _64 size suffix, and an unknown uid.
    for (const char* bad : {"/0/../x_64.jpg", "/0/_64.jpg", "/0/100001.jpg", "/0/999_64.jpg"})
        EXPECT_EQ(accounts.handle(get(bad))->status, 404) << bad;
}

}  // namespace

// The request log never shows a member's password hash or a token.
TEST(AccountService, RequestLogHidesPasswordsAndTokens) {
    using razoz::devserver::redactTarget;
    // Each case pairs a request target with the form the log shows: the values of pass, password
    // and token become "***"; "passage" stays because only whole key names match, and a target
    // without a query is unchanged.
    const struct {
        const char* target;
        const char* logged;
    } cases[] = {
        {"/dedide/dodoziva/MobileAPI/User/login_md5.php?name=abc&pass=0cc175b9",
         "/dedide/dodoziva/MobileAPI/User/login_md5.php?name=abc&pass=***"},
        {"/x.php?uid=1&password=secret&token=t0k", "/x.php?uid=1&password=***&token=***"},
        {"/x.php?passage=1", "/x.php?passage=1"},
        {"/x.php", "/x.php"},
    };
    for (const auto& c : cases) EXPECT_EQ(redactTarget(c.target), c.logged) << c.target;
}
