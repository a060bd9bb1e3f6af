// The catalogue readers and the file fetch of the request utility against a loopback server:
// the failure table (offline, time-out, status, length, not a catalogue), the items that
// cannot be carried whole, and the three-day cache of decoration catalogues.
#include <gtest/gtest.h>

#include "Classes/HttpOperator/HttpOperator.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Digest.h"
#include "kit/foundation/Settings.h"
#include "kit/net/DiskCache.h"
#include "kit/net/HttpRequest.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TempHome.h"

namespace razoz::test {
namespace {

// These paths are the routes the two catalogue readers are served from in these tests.
constexpr const char* kFrames = "/ios_food_frame/frame_update.php";
constexpr const char* kSmoke = "/ios_food_decorate_smoke/decorate_smoke_update.php";

// Six items, of which only ids 3, 4 and 7 survive. The item with id "5" has no name, the item with
// id "6" has a thumb that climbs out of its directory, and the next item's id is an object. Item
// 7's numeric id comes back as the string "7".
const char* kFrameCatalogue = R"({"frames": {"frame": [
  {"id": "3", "no": 2, "type": 1, "thumb": "a.png", "name": "甲", "tj_id": "501",
   "pic": [{"img": "11a.png"}, {"img": "34a.png"}]},
  {"id": "4", "no": "5", "type": "2", "thumb": "b.png", "name": "乙", "tj_id": "502"},
  {"id": "5", "no": 3, "type": 1, "thumb": "c.png", "tj_id": "503", "pic": []},
  {"id": "6", "no": 4, "type": 1, "thumb": "../evil.png", "name": "x", "tj_id": "504", "pic": []},
  {"id": {"x": 1}, "no": 4, "type": 1, "thumb": "d.png", "name": "x", "tj_id": "505", "pic": []},
  {"id": 7, "no": 6, "type": 2, "thumb": "e.png", "name": "戊", "tj_id": "506", "pic": [{"img": "up_e.png"}, 3]}
]}})";

// Of these four items, 603 (empty picture list) and 604 (one empty picture name) are dropped. 602
// is kept but has no name, so the two kept items give only one name.
const char* kDecorateCatalogue = R"({"frames": {"frame": [
  {"tj_id": "601", "thumb": "s1.png", "pic": ["big_s1.png", "extra.png"], "no": 1, "type": 1, "name": "一"},
  {"tj_id": "602", "thumb": "s2.png", "pic": ["big_s2.png"], "no": "2", "type": 2},
  {"tj_id": "603", "thumb": "s3.png", "pic": [], "no": 3, "type": 2, "name": "三"},
  {"tj_id": "604", "thumb": "s4.png", "pic": [""], "no": 4, "type": 2, "name": "四"}
]}})";

class MaterialCatalogueReaderTest : public ::testing::Test {
protected:
    void SetUp() override { pointSettingsAt(server); }
    // The readers consult this network-state setting, and "none" means offline.
    void goOffline() { kit::Settings::shared().set(kit::Settings::kNetworkState, "none"); }

    TempHome home;
    FixtureServer server;
    std::shared_ptr<HttpOperator> op = HttpOperator::create();
};

TEST_F(MaterialCatalogueReaderTest, FrameCatalogueKeepsItsListsAligned) {
    server.route("GET", kFrames, CannedReply::json(kFrameCatalogue));
    auto catalogue = op->translate_vexa_camera_frame_check_JSON(server.url(kFrames));
    ASSERT_TRUE(catalogue);
    // Items lacking a member, with an unsafe key or a malformed id are left out whole.
    EXPECT_EQ(catalogue->thumb, (std::vector<std::string>{"a.png", "b.png", "e.png"}));
    EXPECT_EQ(catalogue->name, (std::vector<std::string>{"甲", "乙", "戊"}));
    EXPECT_EQ(catalogue->frameID, (std::vector<std::string>{"3", "4", "7"}));
    EXPECT_EQ(catalogue->tj_id, (std::vector<std::string>{"501", "502", "506"}));
    // "no" and "type" keep their JSON types, so the number 2 and the string "5" stay as they are.
    EXPECT_EQ(catalogue->framedownloadno, (std::vector<kit::Value>{2, "5", 6}));
    EXPECT_EQ(catalogue->framedownloadtype, (std::vector<kit::Value>{1, "2", 2}));
    EXPECT_EQ(catalogue->rec.at(0), (std::vector<std::string>{"11a.png", "34a.png"}));
    // Item 4 has no "pic" member but still gets an empty entry, which keeps "rec" the same length
    // as the other lists. Item 7's stray number 3 in its picture list is skipped, leaving only
    // "up_e.png".
    EXPECT_TRUE(catalogue->rec.at(1).empty());
    EXPECT_EQ(catalogue->rec.at(2), (std::vector<std::string>{"up_e.png"}));
    auto sent = server.lastRequest();
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->header("User-Agent"), kit::HttpRequest::defaultUserAgent());
}

// The table fits one pattern. When the reply fails on the wire (bad status, missing or short
// length, empty body), there is no catalogue and the message is "其他错误". When the reply is whole
// but is no catalogue, the result is an empty catalogue and the message is left untouched.
TEST_F(MaterialCatalogueReaderTest, FailureTableOfBothReaders) {
    const std::string body = kFrameCatalogue;
    const struct {
        const char* what;
        CannedReply reply;
        bool catalogue;  // false: none
        const char* words;
    } cases[] = {
        {"server error", CannedReply::json(body, 500), false, "其他错误"},
        {"not found", CannedReply::text("no", 404), false, "其他错误"},
        {"no length", CannedReply::json(body).inChunks(), false, "其他错误"},
        {"cut short", CannedReply::json(body).cut(40), false, "其他错误"},
        {"empty body", CannedReply::json(""), false, "其他错误"},
        {"not JSON", CannedReply::json("<html>busy</html>"), true, "before"},
        {"no frame array", CannedReply::json(R"({"frames": {"frame": {}}})"), true, "before"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.route("GET", kFrames, c.reply);
        server.route("GET", kSmoke, c.reply);
        // Resetting the message before each reader shows whether that reader wrote one.
        op->setErr_msg("before");
        auto frames = op->translate_vexa_camera_frame_JSON(server.url(kFrames));
        EXPECT_EQ(frames.has_value(), c.catalogue);
        if (frames) {
            EXPECT_TRUE(frames->thumb.empty() && frames->rec.empty());
        }
        EXPECT_EQ(op->err_msg(), c.words);
        op->setErr_msg("before");
        // The decoration reader gets the same replies and must report them the same way. Its cache
        // key is the MD5 hex of the URL, as the check below uses.
        auto decorations = op->translate_beauty_decorate_class_not_check_JSON(server.url(kSmoke));
        EXPECT_EQ(decorations.has_value(), c.catalogue);
        EXPECT_EQ(op->err_msg(), c.words);
        // Nothing but a catalogue is ever cached.
        EXPECT_FALSE(kit::DiskCache::shared().contains(kit::Digest::md5Hex(server.url(kSmoke))));
    }
}

TEST_F(MaterialCatalogueReaderTest, TimeOutSaysSo) {
    server.route("GET", kFrames, CannedReply::json(kFrameCatalogue).delayed(1));
    server.route("GET", kSmoke, CannedReply::json(kDecorateCatalogue).delayed(1));
    // Both scaled time-outs end before the delayed replies arrive, so each reader must give up.
    op->setTimeOutScale(0.02);  // 0.3 s and 0.1 s
    EXPECT_FALSE(op->translate_vexa_camera_frame_JSON(server.url(kFrames)));
    EXPECT_EQ(op->err_msg(), "请求超时");
    // Clearing the message shows that the second reader writes "请求超时" itself.
    op->setErr_msg("");
    EXPECT_FALSE(op->translate_beauty_decorate_class_not_check_JSON(server.url(kSmoke)));
    EXPECT_EQ(op->err_msg(), "请求超时");
}

TEST_F(MaterialCatalogueReaderTest, OfflineReadersAskNothing) {
    server.route("GET", kSmoke, CannedReply::json(kDecorateCatalogue));
    // One successful fetch while online puts the decoration catalogue in the cache.
    ASSERT_TRUE(op->translate_beauty_decorate_class_not_check_JSON(server.url(kSmoke)));
    goOffline();
    op->setErr_msg("before");
    EXPECT_FALSE(op->translate_vexa_camera_frame_check_JSON(server.url(kFrames)));
    EXPECT_FALSE(op->translate_vexa_camera_frame_JSON(server.url(kFrames)));
    // The frame readers fail silently when offline: they send nothing and leave the message as it
    // was.
    EXPECT_EQ(op->err_msg(), "before");
    // Offline comes before the cache, though the catalogue is cached.
    EXPECT_FALSE(op->translate_beauty_decorate_class_not_check_JSON(server.url(kSmoke)));
    EXPECT_EQ(op->err_msg(), "没有网络");
    EXPECT_EQ(server.requestCount(kFrames), 0u);
    // The frame path was never asked, and the decoration path only for the fetch made before going
    // offline.
    EXPECT_EQ(server.requestCount(kSmoke), 1u);
}

TEST_F(MaterialCatalogueReaderTest, DecorationCatalogueIsCachedThreeDays) {
    // Time seen by the cache moves only through advance(), so the expiry can be hit to the second.
    kit::ManualClock clock;
    server.route("GET", kSmoke, CannedReply::json(kDecorateCatalogue));
    auto first = op->translate_beauty_decorate_class_not_check_JSON(server.url(kSmoke));
    ASSERT_TRUE(first);
    // An item without a full picture is left out; one without a name only shortens the names.
    EXPECT_EQ(first->decorate_thumb, (std::vector<std::string>{"s1.png", "s2.png"}));
    EXPECT_EQ(first->decorate_pic, (std::vector<std::string>{"big_s1.png", "big_s2.png"}));
    EXPECT_EQ(first->decorate_tjid, (std::vector<std::string>{"601", "602"}));
    EXPECT_EQ(first->decorate_no, (std::vector<kit::Value>{1, "2"}));
    EXPECT_EQ(first->decorate_name, (std::vector<std::string>{"一"}));
    EXPECT_TRUE(first->decorate_big_thumb.empty());

    server.route("GET", kSmoke, CannedReply::json(R"({"frames": {"frame": []}})"));
    // 259200 s is three days (3 × 86400). One second before that the first catalogue comes back
    // unchanged and no request is made. Two seconds later the cache has expired, and the new,
    // empty catalogue is fetched.
    clock.advance(kit::seconds(259200 - 1));
    EXPECT_EQ(op->translate_beauty_decorate_class_not_check_JSON(server.url(kSmoke)), first);
    EXPECT_EQ(server.requestCount(kSmoke), 1u);
    clock.advance(kit::seconds(2));
    auto later = op->translate_beauty_decorate_class_not_check_JSON(server.url(kSmoke));
    ASSERT_TRUE(later);
    EXPECT_TRUE(later->decorate_thumb.empty());
    EXPECT_EQ(server.requestCount(kSmoke), 2u);
    // The frame catalogue is asked for every time.
    server.route("GET", kFrames, CannedReply::json(kFrameCatalogue));
    op->translate_vexa_camera_frame_JSON(server.url(kFrames));
    op->translate_vexa_camera_frame_JSON(server.url(kFrames));
    // Two reads give two requests, so the frame catalogue is never served from the cache.
    EXPECT_EQ(server.requestCount(kFrames), 2u);
}

TEST_F(MaterialCatalogueReaderTest, FileFetchGivesTheBodyOrNothing) {
    server.route("GET", "/ios_food_frame/tiny.png", CannedReply::text("abc"));
    server.route("GET", "/ios_food_frame/gone.png", CannedReply::text("missing", 404));
    server.route("GET", "/ios_food_frame/short.png", CannedReply::text(std::string(400, 'p')).cut(100));
    // The body is returned only for a whole reply with a good status. A 404, a reply cut short and
    // a host that never connects all give "".
    EXPECT_EQ(op->notCheckNetStateDownLoad(server.url("/ios_food_frame/tiny.png")), "abc");
    EXPECT_EQ(op->notCheckNetStateDownLoad(server.url("/ios_food_frame/gone.png")), "");
    EXPECT_EQ(op->notCheckNetStateDownLoad(server.url("/ios_food_frame/short.png")), "");
    EXPECT_EQ(op->notCheckNetStateDownLoad("http://" + std::string(TempHome::kClosedHost) + "/x.png"), "");
    goOffline();
    // The plain fetch does not ask the monitor; the checked one does.
    EXPECT_EQ(op->notCheckNetStateDownLoad(server.url("/ios_food_frame/tiny.png")), "abc");
    EXPECT_EQ(op->downLoad(server.url("/ios_food_frame/tiny.png")), "");
    // Two requests in all: the first fetch and the offline plain fetch. downLoad saw the offline
    // state and sent nothing.
    EXPECT_EQ(server.requestCount("/ios_food_frame/tiny.png"), 2u);
}

TEST(HttpOperatorHelpers, DigestsAndSharedUtility) {
    // MD5 of the empty string has this well-known value. The next check, with a NUL and a 0xff
    // byte, shows the hash covers all the bytes and agrees with kit::Digest.
    EXPECT_EQ(HttpOperator::md5Hash(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(HttpOperator::md5Hash(std::string("\0\xff", 2)), kit::Digest::md5Hex(std::string("\0\xff", 2)));
    const std::string uuid = HttpOperator::_createUUID();
    EXPECT_EQ(uuid.size(), 36u);
    // A UUID text form is 36 characters, and two calls give different values.
    EXPECT_NE(uuid, HttpOperator::_createUUID());
    auto shared = HttpOperator::shareInstant();
    EXPECT_EQ(shared, HttpOperator::shareInstant());
    // After a release, the next shareInstant() makes a new instance. The final release keeps the
    // instance made here from reaching later tests.
    HttpOperator::releaseInstant();
    EXPECT_NE(shared, HttpOperator::shareInstant());
    HttpOperator::releaseInstant();
}

}  // namespace
}  // namespace razoz::test
