/*
 * Checks that a WebView asks its delegate about every hop of a server redirect chain and stops at
 * a refused hop. It also checks that links parsed from a page become tappable buttons. The Asked
 * delegate records each asked URL, declines any URL containing refuse, and counts finished loads.
 * The tests pump the run loop until a given number of pages has loaded.
 */
#include <gtest/gtest.h>

#include "kit/foundation/RunLoop.h"
#include "kit/ui/Button.h"
#include "kit/ui/WebView.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TimeScale.h"

using namespace kit;

namespace {

struct Asked : WebViewDelegate {
    std::vector<std::string> urls;
    std::string refuse;
    int finished = 0;
    bool webViewShouldStartLoadWithRequest(WebView*, const std::string& url, WebViewNavigationType) override {
        urls.push_back(url);
        // An empty refuse allows every URL, because find with an empty pattern would match at
        // position 0.
        return refuse.empty() || url.find(refuse) == std::string::npos;
    }
    void webViewDidFinishLoad(WebView*) override { ++finished; }
};

bool pumpUntil(const std::function<bool()>& pred) { return RunLoop::main().runUntil(pred, razoz::test::scaled(5)); }

}  // namespace

TEST(WebViewRedirect, EachHopIsAskedAndARefusedOneIsNeverLoaded) {
    razoz::test::FixtureServer server;
    // /start redirects with a relative path and /middle with an absolute URL carrying a query, so
    // both forms are resolved and asked about.
    server.route("GET", "/start", razoz::test::CannedReply::redirect("/middle"));
    server.route("GET", "/middle", razoz::test::CannedReply::redirect(server.url("/end?code=7")));
    server.route("GET", "/end", razoz::test::CannedReply::text("<title>End</title>"));
    auto asked = std::make_shared<Asked>();
    auto web = std::make_shared<WebView>(Rect(0, 0, 320, 400));
    web->setDelegate(asked);

    web->loadRequest(server.url("/start"));
    ASSERT_TRUE(pumpUntil([&] { return asked->finished == 1; }));
    EXPECT_EQ(asked->urls, (std::vector<std::string>{server.url("/start"), server.url("/middle"),
                                                     server.url("/end?code=7")}));
    // The current URL is the last hop, query included.
    EXPECT_EQ(web->currentURL(), server.url("/end?code=7"));

    asked->urls.clear();
    asked->refuse = "/end";
    web->loadRequest(server.url("/start"));
    // The third ask is the refused /end; the extra loop turns below give any load that still went
    // ahead time to reach the server.
    ASSERT_TRUE(pumpUntil([&] { return asked->urls.size() == 3; }));
    RunLoop::main().runUntil([] { return false; }, razoz::test::scaled(0.05));
    EXPECT_EQ(server.requestCount("/end"), 1u);  // only the first, allowed load
    EXPECT_FALSE(web->isLoading());
}

TEST(WebViewRedirect, ThePagesLinksAreRowsThatLoadWhenTapped) {
    razoz::test::FixtureServer server;
    server.route("GET", "/dir/page",
                 razoz::test::CannedReply::text("<p>授权</p><a href=\"next?x=1&amp;y=2\">同意</a> <a href='/root'>Root</a>"));
    server.route("GET", "/dir/next", razoz::test::CannedReply::text("<title>Next</title>"));
    auto asked = std::make_shared<Asked>();
    auto web = std::make_shared<WebView>(Rect(0, 0, 320, 400));
    web->setDelegate(asked);
    web->loadRequest(server.url("/dir/page"));
    ASSERT_TRUE(pumpUntil([&] { return asked->finished == 1; }));
    ASSERT_EQ(web->links().size(), 2u);
    EXPECT_EQ(web->links()[0].url, server.url("/dir/next?x=1&y=2"));
    EXPECT_EQ(web->links()[0].text, "同意");
    EXPECT_EQ(web->links()[1].url, server.url("/root"));

    Button* row = nullptr;
    // Each link shows up as a Button subview titled with its link text; this finds the one for 同意.
    for (auto& v : web->subviews())
        if (auto* b = dynamic_cast<Button*>(v.get()); b && b->titleForState(ControlStates::Normal) == "同意") row = b;
    ASSERT_NE(row, nullptr);
    row->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    ASSERT_TRUE(pumpUntil([&] { return asked->finished == 2; }));
    EXPECT_EQ(web->title(), "Next");
    // /dir/next has no anchors, so the previous page's links are gone.
    EXPECT_TRUE(web->links().empty());
}
