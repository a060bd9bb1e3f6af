/*
 * Tests BlogQuickSendViewController, the panel that shares a short text and optional picture to
 * the one service chosen by its send type, against a FixtureServer. The static helpers are checked
 * directly: vexaText and outsideText cut text to each service's limit, and scaledSize sets a
 * picture's long side. The QuickShare fixture gives each test a temporary home, a share table, a
 * user id and a callback URL, and opens panels into the driver's window with a Page delegate. A
 * ManualClock drives time, so the pause before a panel closes passes only when a test advances it.
 * Outcomes are read from the application's HUD history and from the requests the server recorded.
 */
#include <gtest/gtest.h>

#include "Classes/posting/BlogQuickSendViewController.h"
#include "Classes/posting/model/SendStateEngine.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Application.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/WebView.h"
#include "kit/ui/Window.h"
#include "tests/posting/PostingFixtures.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"

using razoz::test::CannedReply;
using razoz::test::FixtureServer;
using namespace posting_test;

namespace {

// Each delegate call removes the panel's view, as the hosting page would; the two counters show
// which path closed it.
struct Page : BlogQuickSendViewDelegate {
    int removed = 0;
    int devoSignIns = 0;
    void removeBlogQuickSendView(BlogQuickSendViewController* panel) override {
        ++removed;
        panel->view()->removeFromSuperview();
    }
    void devoOAuthSignInView(BlogQuickSendViewController* panel) override {
        ++devoSignIns;
        panel->view()->removeFromSuperview();
    }
};

std::string repeat(const std::string& unit, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += unit;
    return out;
}

class QuickShare : public ::testing::Test {
protected:
    void SetUp() override {
        // Points Settings at the server so the service calls in each test reach it.
        razoz::test::pointSettingsAt(server);
        makeShareTable();
        kit::UserDefaults::standard().setString("vexa_uid", "9");
        callback = server.url("/tencent/callback");
        // The callback URL is kept so tests can build the return links the web view receives after
        // sign-in.
        kit::Settings::shared().set(kit::Settings::kTencentCallbackUrl, callback);
    }

    std::shared_ptr<BlogQuickSendViewController> open(int type, const std::string& text, kit::ImagePtr picture = {}) {
        auto panel = BlogQuickSendViewController::initWithSendType(type, text, picture, page);
        driver.window().addSubview(panel->view());
        return panel;
    }

    // The outcome shown, then the panel closed after its pause on the clock.
    void expectEnds(const std::string& text) {
        // Searches the whole HUD history, not only the HUD now visible, so a message already
        // replaced still counts.
        ASSERT_TRUE(waitFor([&] {
            for (auto& h : kit::Application::shared().hudHistory())
                if (h->labelText() == text) return true;
            return false;
        }));
        // The panel must still be open here: it waits on the manual clock, and advancing the clock
        // 0.7 s lets that pause run out.
        EXPECT_EQ(page->removed, 0);
        clock.advance(kit::seconds(0.7));
        EXPECT_TRUE(waitFor([&] { return page->removed == 1; }));
    }

    razoz::test::TempHome home;
    kit::ManualClock clock;
    FixtureServer server;
    razoz::test::ScreenDriver driver;
    std::shared_ptr<Page> page = std::make_shared<Page>();
    std::string callback;
};

}  // namespace

// Each 好 is one UTF-16 unit. vexaText keeps up to 140 units, so 141 is cut to 137 plus "..."
// before the link. outsideText keeps up to 117, and anything longer is cut to 114 plus "...". Each
// emoji is two units: 71 of them make 142, which is cut to 68 (136 units, plus 3 for "...")
// because 69 would need 141; 114 units for outsideText gives 57.
TEST(QuickShareText, CutsAtTheirBoundaries) {
    const std::string a = "好";
    struct Case {
        std::string content;
        std::string vexa;
        std::string outside;
    } cases[] = {
        {repeat(a, 117), repeat(a, 117) + "L", repeat(a, 117) + "L 来自@VEXAQuimbel"},
        {repeat(a, 118), repeat(a, 118) + "L", repeat(a, 114) + "...L 来自@VEXAQuimbel"},
        {repeat(a, 140), repeat(a, 140) + "L", repeat(a, 114) + "...L 来自@VEXAQuimbel"},
        {repeat(a, 141), repeat(a, 137) + "...L", repeat(a, 114) + "...L 来自@VEXAQuimbel"},
        // A pair of UTF-16 units is never cut in half.
        {repeat("😀", 71), repeat("😀", 68) + "...L", repeat("😀", 57) + "...L 来自@VEXAQuimbel"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.content.size());
        EXPECT_EQ(BlogQuickSendViewController::vexaText(c.content, "L"), c.vexa);
        EXPECT_EQ(BlogQuickSendViewController::outsideText(c.content, "L"), c.outside);
    }
}

// The long side becomes 500 whether the picture shrinks or grows, and the other side keeps the
// ratio: 1000x400 gives 500x200, 300x600 gives 250x500, 50x50 gives 500x500.
TEST(QuickShareText, PicturesGetALongSideOf500) {
    struct Case {
        kit::Size in, out;
    } cases[] = {{{1000, 400}, {500, 200}}, {{300, 600}, {250, 500}}, {{200, 100}, {500, 250}}, {{50, 50}, {500, 500}}};
    for (auto& c : cases) {
        const kit::Size out = BlogQuickSendViewController::scaledSize(c.in);
        EXPECT_EQ(out.width, c.out.width);
        EXPECT_EQ(out.height, c.out.height);
    }
}

TEST_F(QuickShare, OwnCommunityPostCarriesItsFieldsInOrder) {
    server.route("POST", SendStateEngine::kPath, CannedReply::xml("<xml><result>0000</result></xml>"));
    // 40x20 RGBA at four bytes a pixel needs 40*20*4 = 3200 bytes, which the vector supplies.
    auto panel =
        open(BlogQuickSendViewController::kVexa, "好吃", kit::Image::createRGBA(40, 20, std::vector<uint8_t>(3200, 90)));
    ASSERT_TRUE(waitFor([&] { return server.requestCount(SendStateEngine::kPath) == 1; }));
    expectEnds("分享成功");
    auto seen = server.requestsTo(SendStateEngine::kPath).front();
    ASSERT_TRUE(seen.multipartParsed);
    std::vector<std::string> names;
    for (auto& p : seen.parts) names.push_back(p.name);
    // The server parses the multipart body, and the field order is checked exactly, with the
    // picture last.
    EXPECT_EQ(names, (std::vector<std::string>{"stime", "ttime", "gps", "ctype", "content", "uid", "cid", "picture"}));
    EXPECT_EQ(seen.field("ctype").value_or(""), "16");
    EXPECT_EQ(seen.field("uid").value_or(""), "9");
    // stime and cid must carry the same value.
    EXPECT_EQ(seen.field("stime"), seen.field("cid"));
    EXPECT_EQ(seen.part("picture")->fileName, "img.jpg");
    EXPECT_EQ(seen.part("picture")->contentType, "image/jpeg");
    auto sent = kit::Image::decode(seen.part("picture")->data);
    ASSERT_TRUE(sent);
    // The 40x20 picture is scaled to a long side of 500, which gives 500x250.
    EXPECT_EQ(sent->pixelWidth(), 500);
    EXPECT_EQ(sent->pixelHeight(), 250);
}

TEST_F(QuickShare, OwnCommunityWithoutPictureAndWithRestaurantAndRefusal) {
    server.route("POST", SendStateEngine::kPath, CannedReply::xml("<xml><result>0001</result></xml>"));
    // The setters run before the view joins the window, and the post that follows carries both the
    // restaurant id and the link.
    auto panel = BlogQuickSendViewController::initWithSendType(BlogQuickSendViewController::kVexa, "x", page);
    panel->setRestaurantID("123");
    panel->setLinkString(" L");
    driver.window().addSubview(panel->view());
    expectEnds("分享失败,请重试!");
    auto seen = server.requestsTo(SendStateEngine::kPath).front();
    EXPECT_EQ(seen.part("picture"), nullptr);
    EXPECT_EQ(seen.field("resid").value_or(""), "123");
    // The link is appended to the content as it is: "x" plus " L".
    EXPECT_EQ(seen.field("content").value_or(""), "x L");
}

TEST_F(QuickShare, TencentReplyDecidesTheOutcome) {
    // bind marks the service as bound, so a kTencent panel posts at once instead of opening the
    // sign-in page.
    bind("qq");
    struct Case {
        CannedReply reply;
        const char* shown;
    } cases[] = {
        {CannedReply::json(R"({"ret":0})"), "分享成功"},
        {CannedReply::json(R"({"ret":3})"), "分享失败,请重试!"},
        {CannedReply::json(R"({"msg":"ok"})"), "分享失败,请重试!"},
        {CannedReply::json(R"([0])"), "分享失败,请重试!"},
        {CannedReply::text("<html>", 502), "分享失败,请重试!"},
    };
    for (auto& c : cases) {
        // Reset for each case so expectEnds sees only this case's HUD and the removal count starts
        // at zero.
        page->removed = 0;
        kit::Application::shared().reset();
        server.route("POST", "/api/t/add", c.reply);
        auto panel = open(BlogQuickSendViewController::kTencent, "香");
        expectEnds(c.shown);
    }
    auto last = server.lastRequest();
    // lastRequest comes from the final case; kSignature is appended to the content.
    EXPECT_EQ(last->field("content").value_or(""), std::string("香") + BlogQuickSendViewController::kSignature);
}

TEST_F(QuickShare, UnboundDevoHandsTheSignInBackAfterHalfASecond) {
    auto panel = open(BlogQuickSendViewController::kDevo, "x");
    // A pump alone does not pass the half second on the manual clock, so no sign-in is handed back
    // yet.
    driver.pump();
    EXPECT_EQ(page->devoSignIns, 0);
    clock.advance(kit::seconds(0.5));
    EXPECT_TRUE(waitFor([&] { return page->devoSignIns == 1; }));
    // An unbound Devo panel sends no request at all.
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(QuickShare, BindingTencentInThePanelClosesItAndPostsNothing) {
    server.route("GET", "/cgi-bin/request_token", CannedReply::text("oauth_token=RT&oauth_token_secret=RS"));
    server.route("GET", "/cgi-bin/authorize", CannedReply::text("<title>授权</title>").withContentType("text/html"));
    // Successive calls get these replies in order; the first has no name.
    server.route("GET", "/cgi-bin/access_token", std::vector<CannedReply>{
                                                     CannedReply::text("oauth_token=AT&oauth_token_secret=AS"),
                                                     CannedReply::text("oauth_token=AT&oauth_token_secret=AS&name=alice")});
    auto panel = open(BlogQuickSendViewController::kTencent, "x");
    ASSERT_NE(panel->QQSignInView(), nullptr);
    ASSERT_TRUE(waitFor([&] { return panel->webView() && server.requestCount("/cgi-bin/authorize") == 1; }));
    EXPECT_NE(driver.findByText("绑定腾讯微博"), nullptr);

    // A reply without the name leaves the page open and stores nothing.
    panel->webView()->userClickedLink(callback + "?oauth_token=RT&oauth_verifier=V1");
    // Waiting until the panel is no longer busy ensures the first exchange was fully handled
    // before checking that nothing was stored.
    ASSERT_TRUE(waitFor([&] { return server.requestCount("/cgi-bin/access_token") == 1 && !panel->busy(); }));
    driver.pump();
    EXPECT_EQ(page->removed, 0);
    EXPECT_FALSE(stored("qq").on);

    panel->webView()->userClickedLink(callback + "?oauth_token=RT&oauth_verifier=V2");
    ASSERT_TRUE(waitFor([&] { return page->removed == 1; }));
    const ShareInfo qq = stored("qq");
    EXPECT_TRUE(qq.on);
    EXPECT_EQ(qq.token, "AT");
    EXPECT_EQ(qq.tokenSec, "AS");
    EXPECT_EQ(qq.uid, "alice");
    // The callback link is caught inside the web view and never fetched from the server.
    EXPECT_EQ(server.requestCount("/tencent/callback"), 0u);
    EXPECT_EQ(server.requestCount("/api/t/add"), 0u);
    EXPECT_EQ(server.requestCount("/api/t/add_pic"), 0u);

    // Sharing again posts at once.
    server.route("POST", "/api/t/add", CannedReply::json(R"({"ret":0})"));
    // With the binding now stored, a new panel posts straight away.
    auto again = open(BlogQuickSendViewController::kTencent, "x");
    EXPECT_TRUE(waitFor([&] { return server.requestCount("/api/t/add") == 1; }));
}

TEST_F(QuickShare, TheBindingPanelCoversTheScreenBelowTheStatusBar) {
    server.route("GET", "/cgi-bin/request_token", CannedReply::text("oauth_token=RT&oauth_token_secret=RS"));
    server.route("GET", "/cgi-bin/authorize", CannedReply::text("<title>授权</title>").withContentType("text/html"));
    // The status bar setting belongs to the shared Application, so it is saved here and restored
    // after the loop.
    const bool wasHidden = kit::Application::shared().isStatusBarHidden();
    const kit::Rect window = driver.window().bounds();
    for (bool statusBar : {false, true}) {
        SCOPED_TRACE(statusBar);
        kit::Application::shared().setStatusBarHidden(!statusBar);
        auto panel = open(BlogQuickSendViewController::kTencent, "x");
        ASSERT_TRUE(waitFor([&] { return panel->webView() != nullptr; }));
        driver.layout();
        // A visible status bar takes 20 points at the top.
        const double top = statusBar ? 20 : 0;
        kit::View* sheet = panel->QQSignInView();
        EXPECT_EQ(sheet->convertRectTo(sheet->bounds(), &driver.window()),
                  kit::Rect(0, top, window.width(), window.height() - top))
            << "nothing of the screen underneath shows above or below";
        kit::WebView* page = panel->webView();
        const kit::Rect p = page->convertRectTo(page->bounds(), &driver.window());
        // The page starts 44 points below the top of the sheet.
        EXPECT_EQ(p.y(), top + 44);
        // The page ends 1 point above the window's bottom edge.
        EXPECT_EQ(p.maxY(), window.maxY() - 1) << "the page runs down to the panel's foot";
        panel->view()->removeFromSuperview();
    }
    kit::Application::shared().setStatusBarHidden(wasHidden);
}
