/*
 * Tests RequestUIViewController, the base for screens that issue HTTP requests, through a small
 * ListScreen subclass shown by a ScreenDriver against a local FixtureServer. Requests and queues
 * made through the screen are held in its lists until they end. These tests check those lists,
 * which callbacks fire, the fail and no-network alerts shown at most once per screen, and the
 * login action sheet shown when no user id is stored. pump and pumpUntil run the loop so
 * asynchronous replies arrive before expectations are read.
 */
#include <gtest/gtest.h>

#include "Classes/accounts/Login2ViewController.h"
#include "Classes/accounts/RegViewController.h"
#include "Classes/widgets/RequestUIViewController.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Application.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"

using razoz::test::CannedReply;

namespace {

// A list screen as the subclasses use the base: fail alerts from the fail callbacks.
class ListScreen : public RequestUIViewController {
public:
    // Counters bumped by the two overrides; tests wait on them with pumpUntil.
    int finished = 0, failed = 0;
    void requestFinished(kit::HttpRequest&) override { ++finished; }
    // showAlertWhenFail is called on every failure, so showing the alert only once is the base's
    // doing, not this subclass's.
    void requestFailed(kit::HttpRequest&) override {
        ++failed;
        showAlertWhenFail();
    }
    // Exposes the base's _showDone flag so a test can see whether the no-network alert was shown.
    bool noNetworkShown() const { return _showDone; }
};

class RequestScreenTest : public ::testing::Test {
protected:
    razoz::test::TempHome home;
    razoz::test::FixtureServer server;
    razoz::test::ScreenDriver driver;

    // Counts every alert in the application's history with this title, not only the one currently
    // on screen.
    int alertsTitled(const std::string& title) const {
        int n = 0;
        for (const auto& a : kit::Application::shared().alertHistory()) n += a->title() == title;
        return n;
    }
    // True once each request reports finished; an empty list is true at once.
    static bool allFinished(const std::vector<kit::HttpRequestPtr>& requests) {
        for (const auto& r : requests)
            if (!r->isFinished()) return false;
        return true;
    }
};

}  // namespace

TEST_F(RequestScreenTest, FailedRequestsShowTheFailAlertOnce) {
    // A 500 reply combined with setFailOnHttpError makes each of the three requests take the fail
    // path.
    server.route("GET", "/list", CannedReply::text("boom", 500));
    auto screen = std::make_shared<ListScreen>();
    driver.show(screen);
    std::vector<kit::HttpRequestPtr> requests;
    for (int i = 0; i < 3; ++i) {
        auto r = screen->createRequest(server.url("/list?p=" + std::to_string(i)));
        r->setFailOnHttpError(true);
        r->startAsynchronous();
        requests.push_back(r);
    }
    ASSERT_TRUE(driver.pumpUntil([&] { return screen->failed == 3; }));
    // Three failures produce a single alert with this title.
    EXPECT_EQ(alertsTitled(RequestUIViewController::kRequestFailedTitle), 1);
    auto alert = driver.alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "");
    EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"确定"});
    // Ended requests leave the list.
    EXPECT_TRUE(screen->requestArray().empty());

    // A new screen starts with its flags clear.
    auto next = std::make_shared<ListScreen>();
    // This screen is never shown, yet it still raises the alert and the count reaches 2. The
    // once-only flag belongs to each screen instance.
    next->showAlertWhenFail();
    EXPECT_EQ(alertsTitled(RequestUIViewController::kRequestFailedTitle), 2);
}

TEST_F(RequestScreenTest, NoNetworkAlertOnlyForNilAndOnlyOnce) {
    auto screen = std::make_shared<ListScreen>();
    driver.show(screen);
    int sender = 0;
    // A non-null sender shows nothing and leaves the flag clear. Only the no-argument call shows
    // the alert, and the flag absorbs the second call.
    screen->showAlertWithNoNetwork(&sender);
    EXPECT_EQ(alertsTitled(RequestUIViewController::kNoNetworkTitle), 0);
    EXPECT_FALSE(screen->noNetworkShown());
    screen->showAlertWithNoNetwork();
    screen->showAlertWithNoNetwork();
    EXPECT_EQ(alertsTitled(RequestUIViewController::kNoNetworkTitle), 1);
    EXPECT_TRUE(screen->noNetworkShown());
}

TEST_F(RequestScreenTest, FinishedRequestsLeaveTheListAndCallbacksCarryTheirSetup) {
    server.route("GET", "/fast", CannedReply::text("ok"));
    server.route("GET", "/slow", CannedReply::text("late").delayed(0.3));
    auto screen = std::make_shared<ListScreen>();
    driver.show(screen);
    std::string seen;
    // Arguments are the URL, a completion callback, an empty fail callback, a 30 second timeout
    // and userInfo. The completion reads row 7 back from userInfo, so seen becomes "7:ok".
    auto fast = screen->createRequest(
        server.url("/fast"), [&](kit::HttpRequest& r) { seen = r.userInfo().at("row") + ":" + r.responseString(); },
        {}, 30, {{"row", "7"}});
    EXPECT_EQ(fast->timeOutSeconds(), 30);
    auto slow = screen->createRequest(server.url("/slow"));
    // Requests join the list when created, before they are started.
    ASSERT_EQ(screen->requestArray().size(), 2u);
    fast->startAsynchronous();
    slow->startAsynchronous();
    ASSERT_TRUE(driver.pumpUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen, "7:ok");
    // Only the fast request has left. The slow one, made without callbacks, stays until its reply
    // reaches the screen's requestFinished override.
    ASSERT_EQ(screen->requestArray().size(), 1u);
    EXPECT_EQ(screen->requestArray()[0], slow);
    ASSERT_TRUE(driver.pumpUntil([&] { return screen->finished == 1; }));
    EXPECT_TRUE(screen->requestArray().empty());

    auto form = screen->createFormRequest(server.url("/post"));
    // The form request is built as a POST and never started, so the unrouted path is never hit.
    EXPECT_EQ(form->requestMethod(), "POST");
}

TEST_F(RequestScreenTest, ClosingTheScreenSilencesWhatIsInFlight) {
    server.route("GET", "/slow", CannedReply::text("late").delayed(0.3));
    int callbacks = 0;
    std::vector<kit::HttpRequestPtr> all;
    kit::HttpRequestPtr loose;
    {
        auto screen = std::make_shared<ListScreen>();
        auto request = screen->createRequest(server.url("/slow"), [&](kit::HttpRequest&) { ++callbacks; },
                                             [&](kit::HttpRequest&) { ++callbacks; }, 60, {});
        auto queue = screen->createRequestQueueWithMaxConcurrentOperationCount(
            2, {{"kind", "pictures"}}, [&](kit::HttpRequest&) { ++callbacks; }, [&](kit::HttpRequest&) { ++callbacks; });
        EXPECT_EQ(queue->maxConcurrentOperationCount(), 2);
        EXPECT_EQ(queue->userInfo().at("kind"), "pictures");
        queue->setQueueDidFinishCallback([&](kit::RequestQueue&) { ++callbacks; });
        auto queued = screen->createRequestForQueue(server.url("/slow"), 20, {{"row", "1"}});
        queued->setCompletionCallback([&](kit::HttpRequest&) { ++callbacks; });
        EXPECT_EQ(queued->userInfo().at("row"), "1");
        queue->addOperation(queued);
        request->startAsynchronous();
        queue->go();
        // Made for a queue but never added: the screen does not own it.
        loose = screen->createRequestForQueue(server.url("/slow"));
        // The direct request is the only entry in requestArray, and the queue is the only entry in
        // queueArray. Neither the queued request nor `loose` is listed.
        EXPECT_EQ(screen->requestArray().size(), 1u);
        EXPECT_EQ(screen->queueArray().size(), 1u);
        all = {request, queued};
        driver.pump();
    }  // the screen goes
    ASSERT_TRUE(driver.pumpUntil([&] { return allFinished(all); }));
    driver.pump();
    // None of the six callbacks set up in the block ran after the screen went, and both in-flight
    // requests ended cancelled.
    EXPECT_EQ(callbacks, 0);
    for (const auto& r : all) EXPECT_TRUE(r->isCancelled());
    // `loose` was never owned by the screen, so destroying the screen does not cancel it.
    EXPECT_FALSE(loose->isCancelled());
}

TEST_F(RequestScreenTest, LoginSheetOnlyWhenNobodyIsLoggedIn) {
    auto& defaults = kit::UserDefaults::standard();
    struct {
        const char* name;
        std::optional<std::string> uid;
        bool shown;
    } cases[] = {{"absent", std::nullopt, true}, {"empty", "", true}, {"logged in", "42", false}};
    for (const auto& c : cases) {
        // The login check reads vexa_uid from the standard defaults. An absent key and an empty
        // string both count as not logged in.
        if (c.uid) defaults.setString("vexa_uid", *c.uid);
        else defaults.removeObjectForKey("vexa_uid");
        // Each case gets a fresh driver, so a sheet left by one case cannot be found by the next.
        razoz::test::ScreenDriver d;
        auto screen = std::make_shared<ListScreen>();
        d.show(screen);
        EXPECT_EQ(screen->showActionSheetWhenNotLogin(), c.shown) << c.name;
        auto sheet = d.sheet();
        ASSERT_EQ(bool(sheet), c.shown) << c.name;
        if (!sheet) continue;
        EXPECT_EQ(sheet->title(), RequestUIViewController::kLoginSheetTitle);
        EXPECT_EQ(sheet->tag(), RequestUIViewController::kLoginSheetTag);
        // Button order is fixed: login at index 0, register at index 1, cancel at
        // cancelButtonIndex, and no destructive button (-1).
        EXPECT_EQ(sheet->buttonTitleAtIndex(0), "登录");
        EXPECT_EQ(sheet->buttonTitleAtIndex(1), "注册");
        EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->cancelButtonIndex()), "取消");
        EXPECT_EQ(sheet->destructiveButtonIndex(), -1);
    }
}

TEST_F(RequestScreenTest, SheetAnswersOpenLoginOrRegistration) {
    struct {
        const char* button;
        bool login, reg;
    } cases[] = {{"登录", true, false}, {"注册", false, true}, {"取消", false, false}};
    for (const auto& c : cases) {
        razoz::test::ScreenDriver d;
        auto screen = std::make_shared<ListScreen>();
        // The screen is placed in a navigation controller because the sheet's answer presents from
        // screen->navigationController().
        d.showInNavigation(screen);
        ASSERT_TRUE(screen->showActionSheetWhenNotLogin());
        ASSERT_TRUE(d.pressSheetButton(c.button)) << c.button;
        d.pump();
        // Login and register each present an animated navigation controller whose root is
        // Login2ViewController or RegViewController. Cancel presents nothing.
        auto presented = std::dynamic_pointer_cast<kit::NavigationController>(
            screen->navigationController()->presentedViewController());
        ASSERT_EQ(bool(presented), c.login || c.reg) << c.button;
        if (!presented) continue;
        EXPECT_TRUE(presented->lastPresentationAnimated());
        auto root = presented->viewControllers().front();
        EXPECT_EQ(bool(std::dynamic_pointer_cast<Login2ViewController>(root)), c.login) << c.button;
        EXPECT_EQ(bool(std::dynamic_pointer_cast<RegViewController>(root)), c.reg) << c.button;
    }
}
