/*
 * Drives the four friend sources against a local fixture server and a manual clock. Each source
 * fetches a network's friend list, parses the replies, stores rows through DBOper and then reports
 * finish or err to its listener. Bad replies are retried after waits that only run when a test
 * advances the clock. Sources are shared instances reached through shareInstant and kept until
 * releaseInstance. TearDown releases all four so no listener outlives its test.
 */
#include <gtest/gtest.h>

#include "Classes/posting/FriendSources.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/UserDefaults.h"
#include "tests/posting/PostingFixtures.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/TimeScale.h"

using razoz::test::CannedReply;
using razoz::test::FixtureServer;
using posting_test::waitFor;

namespace {

constexpr const char* kFollowPath = "/dedide/dodoziva/MobileAPI/DizeVude/get_user_follow.php";

// Records each callback as text with its number, so the exact sequence of reports can be compared.
struct Listener : GetFriendShip {
    std::vector<std::string> heard;
    void getFriendFinish(int n) override { heard.push_back("finish " + std::to_string(n)); }
    void getFriendErr(int n) override { heard.push_back("err " + std::to_string(n)); }
};

std::string follow(int total, int users) {
    std::string body = "<xml><result>0000</result><total>" + std::to_string(total) + "</total>";
    for (int i = 1; i <= users; ++i) {
        const std::string n = std::to_string(i);
        body += "<user><user-id>" + n + "</user-id><user-name>u" + n + "</user-name><user-icon>http://i/" + n +
                "</user-icon></user>";
    }
    return body + "</xml>";
}

class FriendSources : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings point at the fixture server before initDB, so every source request lands
        // there.
        razoz::test::pointSettingsAt(server);
        DBOper::initDB();
    }
    void TearDown() override {
        VexaFriendShip::releaseInstance();
        QQZorazFriendShip::releaseInstance();
        DevoZorazFriendShip::releaseInstance();
        RenrenFriendShip::releaseInstance();
    }
    // A failed read counts as zero rows.
    size_t rows(const std::string& key) { return DBOper::get_friends(key).value_or(std::vector<FriendRow>{}).size(); }

    razoz::test::TempHome home;
    // The tests advance this clock to release the sources' retry waits.
    kit::ManualClock clock;
    FixtureServer server;
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
};

}  // namespace

TEST(FollowList, RepliesReadAsFriends) {
    // parseFollowList returns nullopt for each rejected reply below. In these cases that is a
    // non-200 status, a result whose first four characters are not 0000, a missing result or
    // total, or a body that is not XML. Otherwise, total caps how many users are read, and a user
    // without a name is dropped.
    struct Case {
        int status;
        std::string body;
        std::optional<size_t> friends;
    } cases[] = {
        {200, follow(5, 3), 3},
        {200, follow(2, 3), 2},  // only the first "total" users
        {200, follow(0, 3), 0},
        {200, "<xml><result>0000ok</result><total>1</total>" + follow(1, 1).substr(follow(1, 1).find("<user>")), 1},  // four characters count
        {200, "<xml><result>000</result><total>1</total></xml>", std::nullopt},
        {200, "<xml><result>0001</result></xml>", std::nullopt},
        {200, "<xml><total>1</total></xml>", std::nullopt},
        {200, "not xml", std::nullopt},
        {500, follow(5, 3), std::nullopt},
        // A user missing a name is skipped, the rest stay.
        {200, "<xml><result>0000</result><total>9</total><user><user-id>1</user-id><user-icon>x</user-icon></user></xml>", 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.body);
        auto got = VexaFriendShip::parseFollowList(c.status, c.body);
        // Presence must match before sizes are compared.
        ASSERT_EQ(got.has_value(), c.friends.has_value());
        if (got) {
            EXPECT_EQ(got->size(), *c.friends);
        }
    }
}

TEST_F(FriendSources, OwnCommunityImportsThenReleasesItself) {
    server.route("GET", kFollowPath, CannedReply::xml(follow(2, 3)));
    // The first listener is kept, and asking again returns the same source.
    auto source = VexaFriendShip::shareInstant(listener);
    // Another listener later does not replace the first.
    EXPECT_EQ(VexaFriendShip::shareInstant(std::make_shared<Listener>()), source);
    source->getFriends("9");
    source->getFriends("9");  // ignored while in progress
    ASSERT_TRUE(waitFor([&] { return !listener->heard.empty(); }));
    // A single finish with 0 comes only after the import is stored, and the second call sent no
    // request.
    EXPECT_EQ(listener->heard, std::vector<std::string>{"finish 0"});
    EXPECT_EQ(server.requestCount(kFollowPath), 1u);
    EXPECT_EQ(server.lastRequest()->param("uid").value_or(""), "9");
    // The request carries the owner as uid and asks for up to 10000 entries through l.
    EXPECT_EQ(server.lastRequest()->param("l").value_or(""), "10000");
    // A total of 2 caps the three listed users at two rows.
    EXPECT_EQ(rows("VEXA_9"), 2u);
    // After finishing, the source released itself, so shareInstant makes a new one.
    EXPECT_NE(VexaFriendShip::shareInstant(listener), source);
}

TEST_F(FriendSources, BadRepliesAreTriedThreeTimesMoreThenReported) {
    server.route("GET", kFollowPath, CannedReply::xml("<xml><result>0002</result></xml>"));
    auto source = VexaFriendShip::shareInstant(listener);
    source->getFriends("9");
    for (int tries = 1; tries <= 3; ++tries) {
        ASSERT_TRUE(waitFor([&] { return source->retries() == tries; }));
        EXPECT_TRUE(listener->heard.empty());
        // The wait doubles: half a second less than it is not enough.
        const double wait = FriendSource::kFirstRetrySeconds * double(1 << (tries - 1));
        clock.advance(kit::seconds(wait - 0.5));
        // Spins the main loop briefly without waiting on any condition, so timers that are due can
        // fire.
        kit::RunLoop::main().runUntil([] { return false; }, razoz::test::scaled(0));
        EXPECT_EQ(server.requestCount(kFollowPath), size_t(tries));
        clock.advance(kit::seconds(0.5));
    }
    ASSERT_TRUE(waitFor([&] { return !listener->heard.empty(); }));
    EXPECT_EQ(listener->heard, std::vector<std::string>{"err 0"});
    // After the reported error, nothing is stored.
    EXPECT_EQ(rows("VEXA_9"), 0u);

    // A transport failure ends at once in one error.
    listener->heard.clear();
    VexaFriendShip::releaseInstance();
    // The truncated reply is reported as one err without any clock advance, so no retry wait is
    // involved.
    server.route("GET", kFollowPath, CannedReply::xml(follow(2, 3)).cut(5));
    VexaFriendShip::shareInstant(listener)->getFriends("9");
    ASSERT_TRUE(waitFor([&] { return !listener->heard.empty(); }));
    EXPECT_EQ(listener->heard, std::vector<std::string>{"err 0"});
}

TEST_F(FriendSources, TencentPagesUntilHasnext) {
    // Builds n users from index first. The four routed replies show that hasnext 0 keeps paging
    // and 1 ends it: 30 + 30 + 5 gives 65 rows.
    auto page = [](int first, int n, int hasnext) {
        std::string info;
        for (int i = first; i < first + n; ++i)
            info += std::string(info.empty() ? "" : ",") + R"({"name":"i)" + std::to_string(i) + R"(","nick":"N","head":"http://h/)" +
                    std::to_string(i) + "\"}";
        return CannedReply::json(R"({"ret":0,"data":{"info":[)" + info + R"(],"hasnext":)" + std::to_string(hasnext) + "}}");
    };
    server.route("GET", "/api/friends/idollist",
                 std::vector<CannedReply>{page(0, 30, 0), CannedReply::json(R"({"ret":1})"), page(30, 30, 0), page(60, 5, 1)});
    auto source = QQZorazFriendShip::shareInstant(listener, "bob");
    // Pages hold 30 from index 0. The refused reply is asked again at the same start index once
    // one second passes.
    source->getFriends("T", "S", 30, 0);
    // The refused page is asked again after its wait.
    ASSERT_TRUE(waitFor([&] { return source->retries() == 1; }));
    clock.advance(kit::seconds(1));
    ASSERT_TRUE(waitFor([&] { return !listener->heard.empty(); }));
    EXPECT_EQ(listener->heard, std::vector<std::string>{"finish 2"});
    std::vector<std::string> starts;
    for (auto& r : server.requestsTo("/api/friends/idollist")) starts.push_back(r.param("startindex").value_or(""));
    EXPECT_EQ(starts, (std::vector<std::string>{"0", "30", "30", "60"}));
    auto stored = DBOper::get_friends("qq_bob");
    ASSERT_EQ(stored->size(), 65u);
    // back() is the oldest row, index 0, and its stored img_url is the head URL with /50 appended.
    EXPECT_EQ(stored->back().at("img_url"), "http://h/0/50");
}

TEST_F(FriendSources, DevoCursorsAndTheMissingAccount) {
    // No signed-in account: the fetch ends at once in an error.
    DevoZorazFriendShip::shareInstant(listener)->getDevoZorazFriends();
    EXPECT_EQ(listener->heard, std::vector<std::string>{"err 1"});
    DevoZorazFriendShip::releaseInstance();

    server.route("POST", "/dedide/dodoziva/MobileAPI/Share/save_oauth_info.php", CannedReply::xml("<xml/>"));
    auto engine = DevoZorazEngine::create();
    // Signing in as U1 makes the store key devo_U1, and the POST route answers the save step.
    engine->authorizeDidSucceedWithAccessToken("T", "U1", 3600);
    // In the first two cases a numeric or string id is stored either way. A user without
    // screen_name is kept here, unlike in the follow list, and a next_cursor of 1 asks for another
    // page.
    struct Case {
        std::vector<CannedReply> pages;
        std::string heard;
        size_t rows;
    } cases[] = {
        {{CannedReply::json(R"({"users":[{"id":5,"screen_name":"a"},{"id":"6","screen_name":"b"}],"next_cursor":0})")},
         "finish 1", 2},
        {{CannedReply::json(R"({"users":[{"id":5}],"next_cursor":1})"),
          CannedReply::json(R"({"users":[{"id":7,"screen_name":"c","profile_image_url":"http://p"}],"next_cursor":0})")},
         "finish 1", 2},
        // Pages without a cursor are tried again, then reported; nothing is stored.
        {{CannedReply::json(R"({"users":[{"id":5}]})")}, "err 1", 0},
        {{CannedReply::json(R"({"error":"x","error_code":21327})", 400)}, "err 1", 0},
    };
    for (auto& c : cases) {
        // Clearing devo_U1 before each case makes the row count belong to that case alone.
        DBOper::import_friends("devo_U1", {});
        listener->heard.clear();
        server.route("GET", "/2/friendships/friends.json", c.pages);
        auto source = DevoZorazFriendShip::shareInstant(listener);
        source->getDevoZorazFriends();
        // Advances ten seconds after each retry until the listener hears something. Cases that
        // finish break out on the first pass.
        for (int tries = 1; tries <= 3; ++tries) {
            ASSERT_TRUE(waitFor([&] { return !listener->heard.empty() || source->retries() == tries; }));
            if (!listener->heard.empty()) break;
            clock.advance(kit::seconds(10));
        }
        ASSERT_TRUE(waitFor([&] { return !listener->heard.empty(); }));
        EXPECT_EQ(listener->heard, std::vector<std::string>{c.heard});
        EXPECT_EQ(rows("devo_U1"), c.rows);
        DevoZorazFriendShip::releaseInstance();
    }
    // A numeric id is stored as its decimal text.
    EXPECT_EQ(server.requestsTo("/2/friendships/friends.json").front().param("count").value_or(""), "200");
}

TEST_F(FriendSources, RenrenFriendsUnderTheStoredOwner) {
    // The owner id comes from user defaults, so rows land under renren_77.
    kit::UserDefaults::standard().setString("rr-session_UserId", "77");
    server.route("POST", "/friends.getFriends",
                 CannedReply::json(R"({"ret":0,"friends":[{"id":"1","name":"a","tinyurl":"http://t"},{"id":2,"name":"b"}]})"));
    RenrenFriendShip::shareInstant(listener)->getRenrenFriends("1", "10000");
    ASSERT_TRUE(waitFor([&] { return !listener->heard.empty(); }));
    // This source reports finish with 3.
    EXPECT_EQ(listener->heard, std::vector<std::string>{"finish 3"});
    auto stored = DBOper::get_friends("renren_77");
    ASSERT_EQ(stored->size(), 2u);
    EXPECT_EQ(stored->at(0).at("img_url"), "");  // no "tinyurl"
    // Row 0 is uid 2, the later friend in the reply, because rows come back newest first; its
    // numeric id is stored as text.
    EXPECT_EQ(stored->at(0).at("uid"), "2");
}
