/*
 * Exercises the posting path against a FixtureServer. It covers SendStateEngine's two upload forms
 * and how each server reply becomes a single ok or fail report, and the post_text helpers that
 * measure, cut and decorate post text. It also covers the SendViewController composer, from text
 * checks through sending to each platform, the result summary and cancelling. The composer tests
 * tell their own send requests apart, by path, from those the screens make when they open. The run
 * loop or screen driver is pumped until a report, alert or panel appears, so asynchronous replies
 * are checked in a known order.
 */
#include <gtest/gtest.h>

#include "Classes/base/UserDatabase.h"
#include "Classes/posting/SendViewController.h"
#include "Classes/posting/model/PostText.h"
#include "Classes/posting/model/SendStateEngine.h"
#include "Classes/posting/model/ShareInfo.h"
#include "Classes/posting/model/ZorazShared.h"
#include "Classes/restaurant/model/Restaurant.h"
#include "Classes/shell/FrontPageBanner.h"
#include "Classes/shell/OnePageController.h"
#include "kit/data/Database.h"
#include "kit/foundation/Keychain.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/social/OAuth2Session.h"
#include "kit/ui/NavigationController.h"
#include "tests/posting/ComposerFixture.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/OAuthChecker.h"
#include "tests/support/TempHome.h"
#include "tests/support/TimeScale.h"
#include "tests/support/ui/ScreenDriver.h"

using razoz::test::CannedReply;
using razoz::test::FixtureServer;

namespace {

using posting_test::bind;
// Canned reply counted as a good upload; the reports expected from it name blog 77.
constexpr const char* kOk = posting_test::kUploadOk;

// An 8x8 RGBA image needs 8*8*4 = 256 bytes, all set to 120, which gives a flat test picture.
kit::ImagePtr picture() { return kit::Image::createRGBA(8, 8, std::vector<uint8_t>(256, 120)); }

// Records each delegate callback as one string, "ok <cid> <blog>" or "fail <cid>", so one equality
// check compares the whole sequence and catches duplicates.
struct Probe : SendStateDelegate {
    std::vector<std::string> reports;
    void sendStateOK(const std::string& cid, const std::string& blog) override { reports.push_back("ok " + cid + " " + blog); }
    void sendStateFail(const std::string& cid) override { reports.push_back("fail " + cid); }
};

}  // namespace

// Only the first reply, kOk with status 200 and in full, counts as success. An empty blog-id, a
// missing or non-0000 result, a 500 status, unclosed or empty XML and a reply cut after 10 bytes
// each give a fail.
TEST(SendStateEngine, TheFormAndEveryReplyGiveExactlyOneReport) {
    razoz::test::TempHome home;
    FixtureServer server;
    razoz::test::pointSettingsAt(server);
    // The share picture name becomes the uploaded file's name, checked below as FI123.jpg.
    ZorazShared::sharedData().setSharePicName("FI123");
    // One probe serves every case; its reports are cleared before each pass so a stale callback
    // cannot satisfy a later case.
    auto probe = std::make_shared<Probe>();
    struct Case {
        CannedReply reply;
        bool ok;
    } cases[] = {
        {CannedReply::xml(kOk), true},
        {CannedReply::xml("<xml><result>0000</result><blog-id></blog-id></xml>"), false},
        {CannedReply::xml("<xml><blog-id>77</blog-id></xml>"), false},
        {CannedReply::xml("<xml><result>0001</result><blog-id>77</blog-id></xml>"), false},
        {CannedReply::xml(kOk, 500), false},
        {CannedReply::xml("<xml><result>0000"), false},
        {CannedReply::xml(""), false},
        {CannedReply::xml(kOk).cut(10), false},
    };
    for (auto& c : cases) {
        probe->reports.clear();
        // The route is set again on each pass, so this engine's request gets this case's reply.
        server.route("POST", SendStateEngine::kPath, c.reply);
        auto engine = SendStateEngine::initWithId("C1", probe);
        // The fields checked below show the argument order: uid, resid, cid, content, ctype,
        // picture data, stime, ttime, gps, classid and aid. Empty optional arguments add no part.
        engine->zorazPost("9", "", "C1", "好吃", "16", "JPEG", "t1", "t2", "", "", "");
        // Waits up to five scaled seconds for the first report, then runs the loop briefly so that
        // a second, duplicate report would still be counted.
        ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !probe->reports.empty(); }, razoz::test::scaled(5)));
        kit::RunLoop::main().runUntil([] { return false; }, razoz::test::scaled(0.02));
        // An exact one-element vector, so both zero reports and two reports fail the case.
        EXPECT_EQ(probe->reports, std::vector<std::string>{c.ok ? "ok C1 77" : "fail C1"});
    }
    // The last request is the final case's, whose reply was cut, so this checks the form as sent
    // whatever the reply was.
    auto seen = server.lastRequest();
    ASSERT_TRUE(seen && seen->multipartParsed);
    std::vector<std::string> names;
    for (auto& p : seen->parts) names.push_back(p.name);
    // Part order is fixed: uid, content, ctype, the two times, cid, and the picture last.
    EXPECT_EQ(names, (std::vector<std::string>{"uid", "content", "ctype", "stime", "ttime", "cid", "picture"}));
    EXPECT_EQ(seen->part("picture")->fileName, "FI123.jpg");

    // Optional fields go in only when set; a second upload silences the first.
    server.route("POST", SendStateEngine::kPath, CannedReply::xml(kOk).delayed(0.3));
    // The reply is held 0.3 s, so the second zorazPost is made while the first is still in flight.
    probe->reports.clear();
    auto engine = SendStateEngine::initWithId("C2", probe);
    engine->zorazPost("9", "5", "C2", "x", "16", "", "t", "t", "1, 2", "", "e");
    // Only the text differs from the call before; the request checked below is the last one the
    // server saw.
    engine->zorazPost("9", "5", "C2", "y", "16", "", "t", "t", "1, 2", "", "e");
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !probe->reports.empty(); }, razoz::test::scaled(5)));
    // The count condition only bounds the wait. The loop then runs 0.4 scaled seconds more, past
    // the 0.3 s delay, so any late report from either upload has arrived before counting.
    kit::RunLoop::main().runUntil([&] { return server.requestCount(SendStateEngine::kPath) >= 10; },
                                  razoz::test::scaled(2));
    kit::RunLoop::main().runUntil([] { return false; }, razoz::test::scaled(0.4));
    // Exactly one report across both uploads on the same engine.
    EXPECT_EQ(probe->reports.size(), 1u);
    auto last = server.lastRequest();
    // gps, aid and resid appear because they were non-empty; classid was empty and is absent, and
    // the empty picture argument leaves out the picture part.
    EXPECT_EQ(last->field("gps").value_or(""), "1, 2");
    EXPECT_EQ(last->field("aid").value_or(""), "e");
    EXPECT_EQ(last->field("resid").value_or(""), "5");
    EXPECT_FALSE(last->field("classid").has_value());
    EXPECT_EQ(last->part("picture"), nullptr);
}

// The older form: the cellular API host's send_blog.php, no restaurant id, the picture named
// after a random number; its replies are judged as the newer form's.
TEST(SendStateEngine, TheOlderFormPostsToSendBlogWithoutARestaurant) {
    razoz::test::TempHome home;
    FixtureServer server;
    razoz::test::pointSettingsAt(server);
    // The Wi-Fi host is never asked.
    kit::Settings::shared().set(kit::Settings::kApiHostWifi, "wifi.invalid");
    // send() posts here, not to SendStateEngine::kPath.
    const std::string path = "/dedide/dodoziva/MobileAPI/DizeVude/send_blog.php";
    auto probe = std::make_shared<Probe>();
    // Each case sets the picture, gps, topic and event arguments, the reply, the expected outcome
    // and the exact part names in order.
    struct Case {
        std::string picture, gps, topic, event;
        CannedReply reply;
        bool ok;
        std::vector<std::string> parts;
    } cases[] = {
        {"JPEG", "31.2, 121.4", "8", "e1", CannedReply::xml(kOk), true,
         {"uid", "content", "ctype", "stime", "ttime", "cid", "gps", "classid", "aid", "picture"}},
        {"", "", "", "", CannedReply::xml(kOk), true, {"uid", "content", "ctype", "stime", "ttime", "cid"}},
        {"JPEG", "", "", "", CannedReply::xml("<xml><result>0000</result></xml>"), false,
         {"uid", "content", "ctype", "stime", "ttime", "cid", "picture"}},
    };
    for (auto& c : cases) {
        probe->reports.clear();
        server.route("POST", path, c.reply);
        auto engine = SendStateEngine::initWithId("C3", probe);
        // The argument order is uid, cid, content, ctype, picture, stime, ttime, gps, topic (sent
        // as classid) and event (sent as aid); there is no resid argument.
        engine->send("9", "C3", "好吃", "16", c.picture, "t1", "t2", c.gps, c.topic, c.event);
        ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !probe->reports.empty(); }, razoz::test::scaled(5)));
        EXPECT_EQ(probe->reports, std::vector<std::string>{c.ok ? "ok C3 77" : "fail C3"});
        auto seen = server.lastRequest();
        ASSERT_TRUE(seen && seen->multipartParsed);
        EXPECT_EQ(seen->path, path);
        std::vector<std::string> names;
        for (auto& p : seen->parts) names.push_back(p.name);
        EXPECT_EQ(names, c.parts);
        EXPECT_EQ(seen->field("content").value_or(""), "好吃");
        // Only checked when a picture part was sent.
        if (auto* picture = seen->part("picture")) {
            EXPECT_EQ(picture->data, "JPEG");
            const std::string& name = picture->fileName;
            ASSERT_GT(name.size(), 4u);
            EXPECT_EQ(name.substr(name.size() - 4), ".jpg");
            // The first non-digit must be where ".jpg" starts, so the rest of the name is all
            // digits.
            EXPECT_EQ(name.find_first_not_of("0123456789"), name.size() - 4) << name;
        }
    }
}

TEST(PostText, LengthsCutsAndTheBlankSuffix) {
    razoz::test::TempHome home;
    using namespace post_text;
    // Counts UTF-16 code units: each CJK character is one unit and the emoji is a surrogate pair,
    // so 1 + 1 + 2 = 4.
    EXPECT_EQ(utf16Length("好吃😀"), 4u);
    EXPECT_EQ(cutToUtf16("ab😀c", 3), "ab");  // never half an emoji
    // At 4 units, a, b and the two-unit emoji fit exactly.
    EXPECT_EQ(cutToUtf16("ab😀c", 4), "ab😀");
    EXPECT_EQ(trimTrailingBlanks("a   "), "a");
    EXPECT_TRUE(onlyBlanks("   "));
    // The first call gives one space and stores the counter under numberOfSpace as "1".
    EXPECT_EQ(blankSuffix(), " ");
    EXPECT_EQ(kit::UserDefaults::standard().stringForKey("numberOfSpace").value_or(""), "1");
    // With the counter at "10", the next call gives no blank and the call after gives a single
    // space again.
    kit::UserDefaults::standard().setString("numberOfSpace", "10");
    EXPECT_EQ(blankSuffix(), "");
    EXPECT_EQ(blankSuffix(), " ");

    // Mentions fit in 140: the text is cut first; mentions that cannot fit go whole.
    std::string text(150, 'x');
    // The two mentions are 3 units each, so the 150-character text is cut to 140 - 6 = 134 before
    // they are appended.
    EXPECT_EQ(withMentions(text, {"张三", "李四"}), std::string(134, 'x') + "@张三@李四");
    // Each "@abcd" is 5 units, 250 for all fifty; mentions() keeps whole ones up to 140 units,
    // which is 28 of them.
    std::vector<std::string> many(50, "abcd");
    std::string m = mentions(many);
    EXPECT_EQ(utf16Length(m), 140u);
    // When the mentions alone fill 140 units, the text is dropped entirely.
    EXPECT_EQ(withMentions("hi", many), m);

    // blankSuffix changes from call to call, so the counter is fixed before the outsideText cases.
    kit::UserDefaults::standard().setString("numberOfSpace", "0");
    // Restaurant id "0" adds no link, the name is wrapped in #, and the text's trailing blank is
    // trimmed.
    EXPECT_EQ(outsideText("好吃 ", true, "小店", "0", "web"), "我在#小店# 好吃");
    // A non-zero id inserts a res_detail link, built from the web host argument and the id,
    // between the name and the text.
    EXPECT_EQ(outsideText("好吃", true, "小店", "12", "web"), "我在#小店#http://web/res_detail-htx-id-12.shtml 好吃");
    EXPECT_EQ(outsideText(kDefaultText, true, "小店", "0", "web"), std::string("我在#小店# ") + kDefaultText + " 。");
    // Length limits cut the text, not the name: with a 115-character name only 5 of the 130 y's
    // remain.
    EXPECT_EQ(outsideText(std::string(130, 'y'), true, std::string(115, 't'), "0", "web"),
              "我在#" + std::string(115, 't') + "# " + std::string(5, 'y'));
    // A 130-character name is kept whole and the text is dropped, leaving only the prefix.
    EXPECT_EQ(outsideText("a", true, std::string(130, 't'), "0", "web"), "我在#" + std::string(130, 't') + "# ");
}

// Adds to ComposerBase a way to open the composer over a home page and to count only the requests
// that a send makes.
class ComposerTest : public posting_test::ComposerBase {
protected:
    // Each call replaces home_ and nav; a nullptr picture opens the composer without one.
    std::shared_ptr<SendViewController> open(kit::ImagePtr pic = picture()) {
        home_ = std::make_shared<OnePageController>();
        nav = driver.showInNavigation(home_);
        return posting_test::pushComposer(*nav, driver, pic);
    }
    // What the composer asked for the post; the home page under it asks for its campaigns, and
    // the composer for its topics, its ad bar and its friend lists, on their own.
    static bool isOpeningRequest(const std::string& path) {
        // Paths must match exactly; any other path, including every upload endpoint, counts as a
        // send request.
        for (const char* p : {FrontPageBanner::kListPath, "/dedide/dodoziva/API/tam_sel/topic_list_utf8.xml",
                              "/dedide/dodoziva/MobileAPI/Ad/zone_ads.php", "/2/friendships/friends.json",
                              "/api/friends/idollist", "/friends.getFriends",
                              "/dedide/dodoziva/MobileAPI/DizeVude/get_user_follow.php"})
            if (path == p) return true;
        return false;
    }
    size_t sendRequestCount() const {
        size_t n = 0;
        // Zero means no send request reached the server.
        for (auto& r : server.requests()) n += isOpeningRequest(r.path) ? 0 : 1;
        return n;
    }
    // Kept so a test can check that confirming the result returns to this page.
    std::shared_ptr<OnePageController> home_;
};

// Each refused text raises its own alert, dismissed before the next. The limit is in UTF-16 units,
// so 139 a's plus a two-unit emoji is over it, as is 140 a's plus a CJK character.
TEST_F(ComposerTest, RefusedTextsAndNothingChosen) {
    struct Case {
        std::string text;
        const char* alert;
    } cases[] = {{"", "文字不能为空!"},
                 {"   ", "文字不能全为空格!"},
                 {std::string(140, 'a') + "好", "发送文字不能多于140字!"},
                 {std::string(139, 'a') + "😀", "发送文字不能多于140字!"}};
    auto vc = open();
    for (auto& c : cases) {
        vc->setText(c.text);
        vc->sendBtnAction();
        ASSERT_NE(driver.alert(), nullptr) << c.text;
        EXPECT_EQ(driver.alert()->title(), c.alert);
        driver.pressAlertButton("确定");
    }
    // With vexa_uid emptied and no platform bound in this test, a valid text is refused because no
    // share option is chosen.
    kit::UserDefaults::standard().setString("vexa_uid", "");
    // Exactly 140 units passes the length check, so only the share alert can follow.
    vc->setText(std::string(140, 'a'));
    vc->sendBtnAction();
    ASSERT_NE(driver.alert(), nullptr);
    EXPECT_EQ(driver.alert()->title(), "未选定分享选项!");
    EXPECT_FALSE(vc->isSending());
    // Refused sends reach the server with nothing.
    EXPECT_EQ(sendRequestCount(), 0u);
}

// Binds four platforms and stores their tokens; VEXA is sent as well without a bind call here.
TEST_F(ComposerTest, AllFiveInOrderOneFailureStillSendsTheRestAndTheSummaryLists) {
    for (auto p : {"devo", "qq", "renren", "qzone"}) bind(p);
    kit::Keychain::setPassword("rr", kit::OAuth2Session::kKeychainService, "rr-session_AccessToken");
    kit::Keychain::setPassword("qz", kit::OAuth2Session::kKeychainService, "QQZone-access_token");
    kit::Keychain::setPassword("OPEN", kit::OAuth2Session::kKeychainService, "QQZone-openid");
    // The devo user id, token and expiry are stored under a service name built from the configured
    // app key.
    kit::Keychain::setPassword("uid-devo", "WB_" + kit::Settings::shared().get(kit::Settings::kDevoAppKey) + "_ZorAzServiceName", "ZorAzUserID");
    kit::Keychain::setPassword("tok-devo", "WB_" + kit::Settings::shared().get(kit::Settings::kDevoAppKey) + "_ZorAzServiceName", "ZorAzAccessToken");
    kit::Keychain::setPassword("4102444800.000000", "WB_" + kit::Settings::shared().get(kit::Settings::kDevoAppKey) + "_ZorAzServiceName", "ZorAzExpireTime");
    server.route("POST", "/api/t/add_pic", CannedReply::json(R"({"ret":0})"));
    // Only the devo upload fails, with an error_code reply, and the summary below still lists all
    // five platforms.
    server.route("POST", "/2/statuses/upload.json", CannedReply::json(R"({"error_code":1,"error":"no"})"));
    server.route("POST", "/photos.upload", CannedReply::json(R"({"ret":0})"));
    // With no stored album id, the listed OLD album is not used: add_album runs and its NEW id is
    // used and then saved.
    server.route("POST", "/list_album", CannedReply::json(R"({"ret":0,"album":[{"albumid":"OLD"}]})"));
    server.route("POST", "/add_album", CannedReply::json(R"({"ret":0,"albumid":"NEW"})"));
    server.route("POST", "/upload_pic", CannedReply::json(R"({"ret":0,"albumid":"NEW","lloc":"L","sloc":"S"})"));
    server.route("POST", "/add_topic", CannedReply::json(R"({"ret":0})"));
    auto vc = open();
    // The two friends become "@a@b" appended to the tencent content.
    vc->setQqFriends({"a", "b"});
    // The gps string is reformatted for each platform: tencent gets jing "31.500000", and the VEXA
    // form gets "31.500000, 121.250000".
    vc->setGps("31.5,121.25");
    vc->setText("好吃");
    vc->sendBtnAction();
    ASSERT_TRUE(driver.pumpUntil([&] { return driver.alert() != nullptr; }));
    EXPECT_EQ(driver.alert()->title(), "发送结果");
    // One line per platform, in a fixed order, each ending in a newline, whether the send
    // succeeded or failed.
    EXPECT_EQ(driver.alert()->message(),
              "VEXA微博发送成功.\n新浪微博发送失败.\n腾讯微博发送成功.\n人人网发送成功.\nQQ空间发送成功.\n");
    std::vector<std::string> order;
    for (auto& r : server.requests())
        if (!isOpeningRequest(r.path)) order.push_back(r.path);
    // Sends run one after another in this order, with QQ Zone's list, add-album and upload steps
    // before its topic.
    EXPECT_EQ(order, (std::vector<std::string>{"/api/t/add_pic", "/2/statuses/upload.json", SendStateEngine::kPath,
                                               "/photos.upload", "/list_album", "/add_album", "/upload_pic",
                                               "/add_topic"}));
    auto tencent = server.requestsTo("/api/t/add_pic")[0];
    // The tencent request must carry a valid OAuth1 signature made with the configured consumer
    // secret and the token secret "sec-qq".
    EXPECT_TRUE(razoz::test::checkOAuth1Signature(
                    tencent, kit::Settings::shared().get(kit::Settings::kTencentConsumerSecret), "sec-qq")
                    .ok);
    // Tencent's text gets the " 。" ending and the mentions, while the VEXA content stays the plain
    // text.
    EXPECT_EQ(tencent.field("content").value_or(""), "好吃 。@a@b");
    EXPECT_EQ(tencent.field("jing").value_or(""), "31.500000");
    EXPECT_EQ(server.requestsTo(SendStateEngine::kPath)[0].field("content").value_or(""), "好吃");
    EXPECT_EQ(server.requestsTo(SendStateEngine::kPath)[0].field("gps").value_or(""), "31.500000, 121.250000");
    auto topic = server.requestsTo("/add_topic")[0];
    // The topic names the new album and uses the upload's lloc as pictureid.
    EXPECT_EQ(topic.field("albumid").value_or(""), "NEW");
    EXPECT_EQ(topic.field("pictureid").value_or(""), "L");
    EXPECT_EQ(kit::UserDefaults::standard().stringForKey("QQZone-albumid").value_or(""), "NEW");
    // No sends are left counted once the summary is shown.
    EXPECT_EQ(vc->sendCounts(), 0);
}

// With every send succeeding, no alert is shown; the result panel appears instead, and its confirm
// button returns to home_.
TEST_F(ComposerTest, AllSucceedingShowsThePanelAndConfirmGoesHome) {
    auto vc = open();
    ZorazShared::sharedData().setFoodSendSourceType(2);
    vc->setText("好吃");
    vc->sendBtnAction();
    ASSERT_TRUE(driver.pumpUntil([&] { return vc->resultPanel() != nullptr; }));
    EXPECT_EQ(driver.alert(), nullptr);
    EXPECT_EQ(vc->resultPanel()->mType(), 1);
    EXPECT_FALSE(vc->isSending());
    ASSERT_TRUE(driver.tapText("确 定"));
    driver.pump();
    EXPECT_EQ(nav->topViewController(), home_);
    // Confirming also removes the panel's success text.
    EXPECT_EQ(driver.findByText("发送成功!"), nullptr);
}

TEST_F(ComposerTest, CancelMidSendHearsNoLaterReport) {
    // The VEXA reply is held 0.3 s, so the cancel lands while the send is still in flight.
    server.route("POST", SendStateEngine::kPath, CannedReply::xml(kOk).delayed(0.3));
    auto vc = open();
    vc->setText("好吃");
    vc->sendBtnAction();
    ASSERT_TRUE(vc->isSending());
    // Waits until the request is in flight or recorded, so the cancel interrupts a send that has
    // really started.
    ASSERT_TRUE(driver.pumpUntil([&] { return server.inFlight() > 0 || sendRequestCount() > 0; }));
    ASSERT_TRUE(driver.tapText("取 消"));
    // Cancelling ends sending at once, without waiting for the reply.
    EXPECT_FALSE(vc->isSending());
    // Pumps 0.5 s, past the 0.3 s delay, so the held reply has come back and been ignored.
    driver.pumpUntil([] { return false; }, std::chrono::milliseconds(500));
    EXPECT_EQ(driver.alert(), nullptr);
    EXPECT_EQ(vc->resultPanel(), nullptr);
    EXPECT_TRUE(vc->toSendItems().empty());
    // A late report of the cancelled send is dropped.
    vc->sendResultMessage({true, "vexa"});
    // The pending list stays empty, so no summary can be built from the late report.
    EXPECT_TRUE(vc->toSendItems().empty());
}

// QQ Zone alone: a post without a picture is the topic's text alone, with no album asked for.
TEST_F(ComposerTest, QQZoneTopicWithoutAPicture) {
    // Only qzone is bound and vexa_uid is emptied, so QQ Zone is the only target.
    bind("qzone");
    kit::UserDefaults::standard().setString("vexa_uid", "");
    kit::Keychain::setPassword("qz", kit::OAuth2Session::kKeychainService, "QQZone-access_token");
    kit::Keychain::setPassword("OPEN", kit::OAuth2Session::kKeychainService, "QQZone-openid");
    server.route("POST", "/add_topic", CannedReply::json(R"({"ret":0})"));
    auto vc = open(nullptr);
    vc->setGps("31.5,121.25");
    vc->setText("好吃");
    vc->sendBtnAction();
    ASSERT_TRUE(driver.pumpUntil([&] { return vc->resultPanel() != nullptr; }));
    std::vector<std::string> paths;
    for (auto& r : server.requests())
        if (!isOpeningRequest(r.path)) paths.push_back(r.path);
    // Without a picture there is no album list, no album creation and no upload, only the topic.
    EXPECT_EQ(paths, std::vector<std::string>{"/add_topic"});
    auto topic = server.requestsTo("/add_topic").at(0);
    std::vector<std::string> names;
    for (auto& [k, v] : topic.formFields) names.push_back(k);
    // Only the text, the stored token, the openid and the consumer key are sent: no picture fields
    // and no lbs fields, even though gps was set.
    EXPECT_EQ(names, (std::vector<std::string>{"con", "access_token", "openid", "oauth_consumer_key"}));
    // rfind at position 0 is a prefix test, so the content may carry an ending after the text.
    EXPECT_EQ(topic.field("con").value_or("").rfind("好吃", 0), 0u);
}

// A stored album still in the list is reused; a failed picture upload still posts the topic,
// and only the topic's result is reported.
TEST_F(ComposerTest, QQZoneReusesItsAlbumAndReportsTheTopic) {
    bind("qzone");
    kit::UserDefaults::standard().setString("vexa_uid", "");
    // The stored album OLD is second in the list, so it is found and reused and add_album is never
    // called.
    kit::UserDefaults::standard().setString("QQZone-albumid", "OLD");
    kit::Keychain::setPassword("qz", kit::OAuth2Session::kKeychainService, "QQZone-access_token");
    kit::Keychain::setPassword("OPEN", kit::OAuth2Session::kKeychainService, "QQZone-openid");
    server.route("POST", "/list_album",
                 CannedReply::json(R"({"ret":0,"album":[{"albumid":"A1"},{"albumid":"OLD"}]})"));
    server.route("POST", "/add_album", CannedReply::json(R"({"ret":0,"albumid":"NEW"})"));
    struct Case {
        CannedReply upload;
        CannedReply topic;
        // rich marks whether the topic carries the picture fields, and ok whether the panel (true)
        // or the failure alert (false) is expected.
        bool rich;
        bool ok;
    } cases[] = {
        {CannedReply::json(R"({"ret":0,"albumid":"OLD","lloc":"L","sloc":"S"})"), CannedReply::json(R"({"ret":0})"), true, true},
        {CannedReply::json(R"({"ret":1})"), CannedReply::json(R"({"ret":0})"), false, true},
        {CannedReply::json(R"({"ret":0,"albumid":"OLD","lloc":"L","sloc":"S"})"), CannedReply::json(R"({"ret":5})"), true, false},
    };
    for (auto& c : cases) {
        // Requests are cleared for each case, so the at(0) lookups see only this case's requests.
        server.clearRequests();
        server.route("POST", "/upload_pic", c.upload);
        server.route("POST", "/add_topic", c.topic);
        auto vc = open();
        vc->setGps("31.5,121.25");
        vc->setText("好吃");
        vc->sendBtnAction();
        // Waits for either ending: the panel on success or an alert on failure.
        ASSERT_TRUE(driver.pumpUntil([&] { return vc->resultPanel() != nullptr || driver.alert() != nullptr; }));
        if (c.ok) {
            EXPECT_NE(vc->resultPanel(), nullptr);
        } else {
            ASSERT_NE(driver.alert(), nullptr);
            // Only the topic's failure is reported, even though the upload in this case succeeded.
            EXPECT_EQ(driver.alert()->message(), "QQ空间发送失败.\n");
            driver.pressAlertButton(0);
        }
        EXPECT_EQ(server.requestCount("/add_album"), 0u);
        EXPECT_EQ(server.requestsTo("/upload_pic").at(0).field("albumid").value_or(""), "OLD");
        ASSERT_NE(server.requestsTo("/upload_pic").at(0).part("picture"), nullptr);
        auto topic = server.requestsTo("/add_topic").at(0);
        std::vector<std::string> names;
        for (auto& [k, v] : topic.formFields) names.push_back(k);
        std::vector<std::string> expected{"con"};
        // A failed upload leaves out the picture fields, but the topic is still posted.
        if (c.rich) expected.insert(expected.end(), {"richtype", "albumid", "pictureid", "sloc"});
        expected.insert(expected.end(), {"lbs_x", "lbs_y", "third_source", "access_token", "openid", "oauth_consumer_key"});
        EXPECT_EQ(names, expected);
        // lbs_y carries the first gps value, 31.5, formatted to six decimals.
        EXPECT_EQ(topic.field("lbs_y").value_or(""), "31.500000");
        // The stored album stays OLD in every case, since no new album is made.
        EXPECT_EQ(kit::UserDefaults::standard().stringForKey("QQZone-albumid").value_or(""), "OLD");
        // Removes the panel and pops to root so that the next case opens a fresh composer.
        vc->removeSendResultMessageView();
        nav->popToRootViewController(false);
        driver.pump();
    }
}
