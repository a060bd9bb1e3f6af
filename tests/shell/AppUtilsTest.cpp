/*
 * Tests the AppUtils share-account expiry jobs, the hot-topic list download and the one-time
 * notice, each in a temporary home. ShareJobsTest builds the share_info table in
 * Documents/user/user.db and binds rows keyed by a unique provider. It sets the expiry keys in
 * UserDefaults, runs a job and reads the rows back. TopicListTest serves topic XML from the
 * fixture server and reads back the JSON the download writes at topicListPath, preloading an old
 * list to see whether failures keep or delete it. NoticeTest shows the alert through the screen
 * driver and checks its layout, its close button and the stored flag that controls whether it
 * shows again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/widgets/AppUtils.h"
#include "Classes/widgets/KWAlertViewController.h"
#include "kit/data/Database.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/DateText.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/Value.h"
#include "kit/ui/Button.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/TimeScale.h"
#include "tests/support/ui/ScreenDriver.h"

namespace {

using razoz::test::CannedReply;

// All share_info columns except id and provider; the defaulted == lets EXPECT_EQ compare
// optional<Row> values.
struct Row {
    std::string token, tokenSec, authType, uid, shareOn, sharing;
    bool operator==(const Row&) const = default;
};

// Lets gtest print a Row when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Row& r) {
    return os << "{" << r.token << "," << r.tokenSec << "," << r.authType << "," << r.uid << "," << r.shareOn << ","
              << r.sharing << "}";
}

class ShareJobsTest : public ::testing::Test {
protected:
    // provider is UNIQUE, so bind's "replace into" overwrites a provider's row instead of adding
    // one; the threaded test's final count of 3 depends on this.
    void SetUp() override {
        const std::string dir = kit::files::join(kit::Paths::documents(), "user");
        kit::files::makeDirectories(dir);
        db_ = std::make_shared<kit::Database>(kit::files::join(dir, "user.db"));
        ASSERT_TRUE(db_->open());
        ASSERT_TRUE(db_->executeStatements(
            "CREATE TABLE IF NOT EXISTS share_info (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL UNIQUE, provider "
            "VARCHAR NOT NULL UNIQUE,token VARCHAR, tokenSec VARCHAR, authType VARCHAR, uid VARCHAR, shareOn "
            "VARCHAR,sharing VARCHAR )"));
    }
    // Writes a fully bound row; on=false sets only shareOn to "0", and sharing stays "1".
    void bind(const std::string& provider, bool on = true) {
        ASSERT_TRUE(db_->executeUpdate(
            "replace into share_info (provider,token,tokenSec,authType,uid,shareOn,sharing) values (?,?,?,?,?,?,?)",
            provider, std::string("tok"), std::string("sec"), std::string("oauth2"), std::string("u1"),
            std::string(on ? "1" : "0"), std::string("1")));
    }
    // nullopt when the provider has no row, otherwise the first matching row.
    std::optional<Row> row(const std::string& provider) {
        auto rs = db_->executeQuery("select * from share_info where provider=?", provider);
        if (!rs.next()) return std::nullopt;
        return Row{rs.text("token"), rs.text("tokenSec"), rs.text("authType"),
                   rs.text("uid"),   rs.text("shareOn"),  rs.text("sharing")};
    }
    // Expiry values are stored as offsets from this reading, so the cases hold whatever fixed time
    // clock_ sets.
    double now() const { return kit::Clock::nowSeconds(); }

    razoz::test::TempHome home_;
    kit::ManualClock clock_;  // 2013-03-01 12:00 UTC, 20:00 in Shanghai
    std::shared_ptr<kit::Database> db_;
};

// The switch-off is strict: 10799 s left (one short of 3 × 3600) switches off, and exactly 10800 s
// does not. A missing expiry also switches off, while an unbound row or no row returns false.
TEST_F(ShareJobsTest, DevoAccountIsSwitchedOffThreeHoursBeforeExpiry) {
    const Row bound{"tok", "sec", "oauth2", "u1", "1", "1"};
    const Row off{"tok", "sec", "oauth2", "u1", "0", "0"};
    struct Case {
        const char* name;
        bool hasRow, on;
        std::optional<double> expiresIn;
        bool switchedOff;
    };
    const std::vector<Case> cases = {
        {"one second short of three hours", true, true, 10799, true},
        {"three hours left", true, true, 10800, false},
        {"already expired", true, true, -5, true},
        {"no expiry stored", true, true, std::nullopt, true},
        {"not bound", true, false, 100, false},
        {"no account", false, false, 100, false},
    };
    auto& d = kit::UserDefaults::standard();
    for (const Case& c : cases) {
        db_->executeUpdate("delete from share_info");
        if (c.hasRow) bind("devo", c.on);
        // Stored as absolute seconds; a case with no expiry removes the key so the previous case's
        // value cannot carry over.
        if (c.expiresIn) d.setDouble("devo-zoraz-oauth-expireTime", now() + *c.expiresIn);
        else d.removeObjectForKey("devo-zoraz-oauth-expireTime");

        // The return value reports whether the devo row was switched off.
        EXPECT_EQ(AppUtils::devoZorazOauthExpireTimeCheck(*db_), c.switchedOff) << c.name;
        if (c.switchedOff) {
            // Switching off keeps the token fields but sets both shareOn and sharing to "0", and
            // deletes the expiry key.
            EXPECT_EQ(row("devo"), off) << c.name;
            EXPECT_FALSE(d.objectForKey("devo-zoraz-oauth-expireTime")) << c.name;
        } else {
            // When nothing is switched off, the key is left exactly as the case set it.
            EXPECT_EQ(d.objectForKey("devo-zoraz-oauth-expireTime").has_value(), c.expiresIn.has_value()) << c.name;
            // Only a bound row is compared, because an unbound one still has sharing "1" from bind
            // and would not equal either Row.
            if (c.hasRow && c.on) {
                EXPECT_EQ(row("devo"), bound) << c.name;
            }
        }
    }
}

// Unbinding clears token, tokenSec and uid, sets authType to "oauth" and both flags to "0"; the
// return value counts the rows it changed.
TEST_F(ShareJobsTest, OtherAccountsAreUnboundFromTheirExpiryDayInShanghai) {
    const Row unbound{"", "", "oauth", "", "0", "0"};
    const Row bound{"tok", "sec", "oauth2", "u1", "1", "1"};
    // The dereference assumes the pattern always parses; the text is read as wall-clock time in
    // the Asia/Shanghai zone.
    auto shanghai = [](const char* text) {
        return *kit::DateText::parse(text, "yyyy-MM-dd HH:mm", "Asia/Shanghai");
    };
    struct Case {
        const char* name;
        std::optional<double> expiry;
        bool unbinds;
    };
    // The comparison is by day: an expiry later on the current day still unbinds, so a time of day
    // is never enough to keep a binding.
    const std::vector<Case> cases = {
        {"later today", shanghai("2013-03-01 23:30"), true},
        {"yesterday", shanghai("2013-02-28 09:00"), true},
        // Still 1 March in UTC, but already 2 March in Shanghai.
        {"tomorrow in Shanghai", shanghai("2013-03-02 00:30"), false},
        {"no expiry stored", std::nullopt, false},
    };
    auto& d = kit::UserDefaults::standard();
    for (const Case& c : cases) {
        // Rebinding each round restores rows that the previous case unbound.
        bind("renren");
        bind("qzone");
        // The two keys differ in the case of "Date" and must be spelled exactly; both get the same
        // expiry, so the two providers behave alike.
        for (const char* key : {"rr-expiration_Date", "QQZone-expiration_date"}) {
            if (c.expiry) d.setDate(key, *c.expiry);
            else d.removeObjectForKey(key);
        }
        EXPECT_EQ(AppUtils::otherShareItemsExpirationDateUpdate(*db_), c.unbinds ? 2 : 0) << c.name;
        EXPECT_EQ(row("renren"), c.unbinds ? unbound : bound) << c.name;
        EXPECT_EQ(row("qzone"), c.unbinds ? unbound : bound) << c.name;
        // The expiry keys stay.
        EXPECT_EQ(d.dateForKey("rr-expiration_Date"), c.expiry) << c.name;
    }
}

// Twenty rounds run both jobs on the shared database and wait until each row shows its job's
// effect. A finished job can then leave no partial or duplicate row behind.
TEST_F(ShareJobsTest, BothJobsOnTheirThreadsLeaveConsistentRows) {
    auto& d = kit::UserDefaults::standard();
    for (int round = 0; round < 20; ++round) {
        bind("devo");
        bind("renren");
        bind("qzone");
        d.removeObjectForKey("devo-zoraz-oauth-expireTime");
        // Expiries a full day (86400 s) back make both providers unbind, and the removed devo key
        // makes devo switch off.
        d.setDate("rr-expiration_Date", now() - 86400);
        d.setDate("QQZone-expiration_date", now() - 86400);
        // These take the shared_ptr rather than a reference, and the test waits for their effects
        // on the main run loop instead of reading a return value.
        AppUtils::handleCheckDevoZorazOauthExpireTime(db_);
        AppUtils::handleOtherShareItemsExpirationDateUpdate(db_);
        ASSERT_TRUE(kit::RunLoop::main().runUntil(
            [&] {
                return row("devo")->shareOn == "0" && row("renren")->authType == "oauth" &&
                       row("qzone")->authType == "oauth";
            },
            razoz::test::scaled(10)))
            << round;
    }
    // Three rows after twenty rounds shows that neither job inserted or duplicated a provider row.
    auto rs = db_->executeQuery("select count(*) as n from share_info");
    ASSERT_TRUE(rs.next());
    EXPECT_EQ(rs.integer("n"), 3);
}

// ---------------------------------------------------------------- hot topics

class TopicListTest : public ::testing::Test {
protected:
    // Aims the settings at this fixture's server so getShareTopicList reaches the served XML.
    void SetUp() override { razoz::test::pointSettingsAt(server_); }
    void serve(const std::string& body) {
        server_.route("GET", "/dedide/dodoziva/API/tam_sel/topic_list_utf8.xml", CannedReply::xml(body));
    }
    // nullopt when no list file exists; otherwise the stored JSON, parsed for comparison with
    // kit::Value.
    std::optional<kit::Value> stored() {
        auto text = kit::files::read(AppUtils::topicListPath());
        return text ? kit::Value::fromJson(*text) : std::nullopt;
    }
    razoz::test::TempHome home_;
    razoz::test::FixtureServer server_;
};

TEST_F(TopicListTest, ItemsReplaceTheList) {
    // The list lives in the tmp directory under a fixed name.
    EXPECT_EQ(AppUtils::topicListPath(), kit::Paths::tmp() + "/API-Recommend-get_topic_list.plist");
    // Item text becomes "keyword" and the intro attribute becomes "detail", with an empty detail
    // when the attribute is absent.
    serve("<xml><result>0000</result><topic><item intro=\"麻辣\">火锅</item><item>烧烤</item></topic></xml>");
    EXPECT_TRUE(AppUtils::getShareTopicList());
    const auto expected = kit::Value::array({kit::Value::dict({{"keyword", "火锅"}, {"detail", "麻辣"}}),
                                             kit::Value::dict({{"keyword", "烧烤"}, {"detail", ""}})});
    EXPECT_EQ(stored(), expected);

    // No result element counts as success.
    serve("<xml><topic><item intro=\"i\">面</item></topic></xml>");
    // The second download holds one item and the stored list holds only that one, so a success
    // replaces the list instead of appending to it.
    EXPECT_TRUE(AppUtils::getShareTopicList());
    EXPECT_EQ(stored(), kit::Value::array({kit::Value::dict({{"keyword", "面"}, {"detail", "i"}})}));
}

// Every case returns false; "kept" means the old file is left byte for byte, and a 0001 result
// deletes it, so read returns nullopt.
TEST_F(TopicListTest, FailuresKeepOrDropTheOldList) {
    const std::string old = "[{\"keyword\":\"旧\",\"detail\":\"\"}]";
    struct Case {
        const char* name;
        std::optional<std::string> body;  // nothing: the service is unreachable
        bool kept;
    };
    const std::vector<Case> cases = {
        {"empty topic list", "<xml><result>0000</result><topic/></xml>", true},
        {"not XML", "<xml><result>0000</result><topic><item>", true},
        // Read like a parse error: nothing of it expanded or stored.
        {"declares entities",
         "<!DOCTYPE xml [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
         "<xml><result>0000</result><topic><item>&b;&b;&b;</item></topic></xml>",
         true},
        {"service unreachable", std::nullopt, true},
        {"result 0001", "<xml><result>0001</result><topic><item>x</item></topic></xml>", false},
    };
    for (const Case& c : cases) {
        // The old list is rewritten before each case, because the 0001 case deletes it.
        kit::files::writeAtomic(AppUtils::topicListPath(), old);
        if (c.body) {
            // Re-aims at the fixture server, because the unreachable case overwrites the host
            // setting.
            razoz::test::pointSettingsAt(server_);
            serve(*c.body);
        } else {
            // A loopback address on port 1 takes the request away from the fixture server, so it
            // cannot be answered.
            kit::Settings::shared().set(kit::Settings::kApiHostWifi, "127.0.0.1:1");
        }
        EXPECT_FALSE(AppUtils::getShareTopicList()) << c.name;
        EXPECT_EQ(kit::files::read(AppUtils::topicListPath()), c.kept ? std::optional<std::string>(old) : std::nullopt)
            << c.name;
    }
}

// ---------------------------------------------------------------- notice

TEST(NoticeTest, ShownUntilClosedOnceOnNewerSystems) {
    razoz::test::TempHome home;
    razoz::test::ScreenDriver driver;
    auto& d = kit::UserDefaults::standard();
    // Registered true, so the first show on a newer system displays the notice.
    d.registerDefaults({{"ios6alert", kit::Value(true)}});
    // "6.1" counts as a newer system, where closing the notice once hides it for good.
    kit::Settings::shared().set(kit::Settings::kSystemVersion, "6.1");

    AppUtils::showKWAlertView();
    auto notice = AppUtils::currentNotice();
    ASSERT_TRUE(notice);
    // The notice shown here is of type 1.
    EXPECT_EQ(notice->alertType(), 1);
    EXPECT_EQ(notice->view()->superview().get(), driver.windowPtr().get());
    // It covers the whole 320 × 480 window; the close button is centred, (320 − 147) / 2 = 86.5,
    // and its bottom edge at 427 + 38 = 465 is 15 points above the window's bottom.
    EXPECT_EQ(notice->view()->frame(), kit::Rect(0, 0, 320, 480));
    ASSERT_TRUE(notice->closeButton());
    EXPECT_EQ(notice->closeButton()->frame(), kit::Rect(86.5, 427, 147, 38));

    // Tapping close clears currentNotice, detaches the view and stores false under "ios6alert".
    EXPECT_TRUE(driver.tap(notice->closeButton()));
    EXPECT_FALSE(AppUtils::currentNotice());
    EXPECT_EQ(notice->view()->superview(), nullptr);
    EXPECT_FALSE(d.boolForKey("ios6alert"));

    // With the flag false, a newer system shows nothing.
    AppUtils::showKWAlertView();
    EXPECT_FALSE(AppUtils::currentNotice());
    // Older systems show it every time.
    kit::Settings::shared().set(kit::Settings::kSystemVersion, "5.1");
    // On "5.1" the notice appears even though the flag is false.
    AppUtils::showKWAlertView();
    ASSERT_TRUE(AppUtils::currentNotice());
    // Calling close() directly also clears currentNotice.
    AppUtils::currentNotice()->close();
    EXPECT_FALSE(AppUtils::currentNotice());
}

}  // namespace
