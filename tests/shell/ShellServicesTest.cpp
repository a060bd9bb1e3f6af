/*
 * Drives the shell's launch, activation, background and termination hooks against a fixture server
 * inside a temporary home. The ScreenDriver pumps the run loop until the asynchronous effects
 * appear. SetUp points the service settings at the server. TearDown waits for every report upload
 * to finish and clears the uncaught exception handler, so no upload or handler outlives the test.
 * The launch test also checks that the crash handler is installed only after a run-loop turn, not
 * inside the launch call.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Classes/ExceptionReportting/Reporting.h"
#include "Classes/ExceptionReportting/UncaughtExceptionHandler.h"
#include "Classes/shell/AppUpdateManager.h"
#include "Classes/shell/ShellServices.h"
#include "Classes/widgets/AppUtils.h"
#include "kit/data/Database.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/Value.h"
#include "kit/ui/Application.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"

namespace {

using razoz::test::CannedReply;

class ShellServicesTest : public ::testing::Test {
protected:
    void SetUp() override { razoz::test::pointSettingsAt(server_); }
    void TearDown() override {
        // Pumps until no report upload is in flight; otherwise an upload started here could still
        // be running when the next test's home and server take over.
        EXPECT_TRUE(driver_.pumpUntil([] { return Reporting::sharedInstance()->uploadsInFlight() == 0; }));
        setUncaughtExceptionHandler(nullptr);
    }

    razoz::test::TempHome home_;
    razoz::test::FixtureServer server_;
    razoz::test::ScreenDriver driver_;
};

// Whether the store page opens, and what it is, is one rule for every way there (the settings
// screen's test has them all); launch options without an update notification never ask.
TEST_F(ShellServicesTest, OnlyAnUpdateNotificationAtLaunchAsksForTheStore) {
    using kit::UserInfo;
    // A remote notification whose server type is "news", which is not an update notification.
    const UserInfo other{{"server", UserInfo{{"type", std::string("news")}}}};
    kit::Settings::shared().set(kit::Settings::kStoreId, "razoz-demo");
    EXPECT_FALSE(ShellServices::openStoreForUpdateLaunch({}));
    EXPECT_FALSE(ShellServices::openStoreForUpdateLaunch({{ShellServices::kLaunchOptionsRemoteNotificationKey, other}}));
    // Neither call may have opened a URL, so a false result did not come with a store page opened
    // anyway.
    EXPECT_TRUE(kit::Application::shared().openedURLs().empty());
}

TEST_F(ShellServicesTest, LaunchStartsEveryServiceAndInstallsTheCrashHandlerOneTurnLater) {
    const std::string dir = kit::files::join(kit::Paths::documents(), "user");
    kit::files::makeDirectories(dir);
    auto userDb = std::make_shared<kit::Database>(kit::files::join(dir, "user.db"));
    ASSERT_TRUE(userDb->open());
    // Only the table the launch reads for bound accounts is created here.
    userDb->executeStatements(
        "CREATE TABLE IF NOT EXISTS share_info (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL UNIQUE, provider VARCHAR "
        "NOT NULL UNIQUE,token VARCHAR, tokenSec VARCHAR, authType VARCHAR, uid VARCHAR, shareOn VARCHAR,sharing VARCHAR "
        ")");
    // A bound account without a stored expiry is switched off at launch.
    userDb->executeUpdate("insert into share_info (provider,token,shareOn,sharing) values ('devo','t','1','1')");
    // Canned replies for the two requests the launch makes. The update check reports version 9.0
    // so that an update alert follows.
    server_.route("GET", "/dedide/dodoziva/API/tam_sel/topic_list_utf8.xml",
                  CannedReply::xml("<xml><result>0000</result><topic><item intro=\"d\">k</item></topic></xml>"));
    server_.route("GET", "/dedide/dodoziva/MobileAPI/Other/update_check.php",
                  CannedReply::xml("<xml><result>0000</result><info><update>1</update><version>9.0</version><app_url>"
                                   "http://d.cn</app_url></info></xml>"));
    kit::UserDefaults::standard().setBool("apns-open", true);

    // With "apns-open" set, the launch registers for remote notifications once.
    auto manager = ShellServices::didFinishLaunching(userDb);
    ASSERT_TRUE(manager);
    EXPECT_EQ(kit::Application::shared().remoteRegistrationCount(), 1);
    EXPECT_EQ(kit::Application::shared().enabledRemoteNotificationTypes(), 7u);
    // Not installed during the launch call itself.
    EXPECT_NE(getUncaughtExceptionHandler(), &uncaughtExceptionCallback);

    // Three asynchronous effects are awaited together: the bound account switched off, the topic
    // list file written, and the update alert shown.
    EXPECT_TRUE(driver_.pumpUntil([&] {
        auto rs = userDb->executeQuery("select shareOn from share_info where provider='devo'");
        return rs.next() && rs.text(0) == "0" && kit::files::exists(AppUtils::topicListPath()) && driver_.alert();
    }));
    // The title carries the version 9.0 from the update reply.
    EXPECT_EQ(driver_.alert()->title(), "新版本(9.0)下载");
    EXPECT_EQ(getUncaughtExceptionHandler(), &uncaughtExceptionCallback);
    removeCrashHandlers();
    EXPECT_EQ(getUncaughtExceptionHandler(), nullptr);

    // A second launch with "apns-open" off leaves the registration count at 1, so registration
    // follows that default.
    kit::UserDefaults::standard().setBool("apns-open", false);
    ShellServices::didFinishLaunching(userDb);
    EXPECT_EQ(kit::Application::shared().remoteRegistrationCount(), 1);
    // Let the second round's jobs finish inside this test's home.
    EXPECT_TRUE(driver_.pumpUntil([&] {
        return server_.requestCount("/dedide/dodoziva/API/tam_sel/topic_list_utf8.xml") == 2 &&
               server_.requestCount("/dedide/dodoziva/MobileAPI/Other/update_check.php") == 2 &&
               getUncaughtExceptionHandler() == &uncaughtExceptionCallback;
    }));
    driver_.pump();
    removeCrashHandlers();
}

// An event is queued before activation so the activation upload has something to POST.
TEST_F(ShellServicesTest, ActivationUploadsAndBackgroundSendsTheRunSummary) {
    server_.route("POST", "/dedide/dodoziva/phone_tj_post.php", CannedReply::text("ok"));
    server_.route("GET", "/dedide/dodoziva/phone_tj.php", CannedReply::text("ok"));
    Reporting::sharedInstance()->pushEvent(109001, "");

    // Activation sets the statistics version and app key, then uploads the queued event in one
    // POST.
    ShellServices::didBecomeActive();
    EXPECT_EQ(Reporting::sharedInstance()->fields().tjVer, "2");
    EXPECT_EQ(Reporting::sharedInstance()->fields().appKey, Reporting::kStatisticsAppKey);
    EXPECT_TRUE(driver_.pumpUntil([&] { return server_.requestCount("/dedide/dodoziva/phone_tj_post.php") == 1; }));

    ShellServices::didEnterBackground();
    ShellServices::willTerminate();
    // Background and termination each send one GET, which is why the count to wait for is 2.
    EXPECT_TRUE(driver_.pumpUntil([&] { return server_.requestCount("/dedide/dodoziva/phone_tj.php") == 2; }));
    for (const auto& r : server_.requestsTo("/dedide/dodoziva/phone_tj.php"))
        EXPECT_NE(r.query.find("&sub_type=env&"), std::string::npos) << r.query;
}

}  // namespace
