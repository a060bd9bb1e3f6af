/*
 * Drives a WebView against a local fixture server and a MapView inside a screen driver's window,
 * and checks both through their delegates. Each web test records delegate callbacks as strings in
 * a WebLog. It pumps the main run loop until loading stops, so the order of ask, start, finish and
 * fail can be compared as one list. The map test builds its own delegate that hands out reusable
 * pin views. It then taps, selects and removes annotations and compares the logged selection and
 * user-location events at the end.
 */
#include <gtest/gtest.h>

#include "kit/foundation/RunLoop.h"
#include "kit/ui/Button.h"
#include "kit/ui/MapView.h"
#include "kit/ui/WebView.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TimeScale.h"
#include "tests/support/ui/ScreenDriver.h"

using namespace kit;

namespace {

// Logs every callback as one line so a test can compare the whole sequence; refuse, when
// non-empty, makes the ask callback decline any URL containing it.
struct WebLog : WebViewDelegate {
    std::vector<std::string> lines;
    std::string refuse;
    bool webViewShouldStartLoadWithRequest(WebView*, const std::string& url, WebViewNavigationType t) override {
        // The navigation type is logged as its integer value, so the expected lists below spell it
        // as a number.
        lines.push_back("should " + url + " " + std::to_string(int(t)));
        // find with an empty pattern returns 0, not npos, so without the empty check an unset
        // refuse would decline every URL.
        return url.find(refuse) == std::string::npos || refuse.empty();
    }
    void webViewDidStartLoad(WebView*) override { lines.push_back("start"); }
    // The finish line carries document.title read back through the script evaluator, which ties
    // each finish to the page that actually loaded.
    void webViewDidFinishLoad(WebView* w) override { lines.push_back("finish " + w->stringByEvaluatingJavaScriptFromString("document.title")); }
    void webViewDidFailLoadWithError(WebView*, const std::string&) override { lines.push_back("fail"); }
};

// Runs the main loop until pred holds or the scaled five-second limit passes and returns whether
// pred became true; callers ASSERT on it so a hung load fails the test instead of stalling it.
bool pumpUntil(const std::function<bool()>& pred) { return RunLoop::main().runUntil(pred, razoz::test::scaled(5)); }

}  // namespace

TEST(WebView, LoadsThroughTheHttpClientAsksFirstAndKeepsHistory) {
    razoz::test::FixtureServer server;
    // The title tag is upper case, padded and holds an entity, and the body holds a script, so the
    // checks below cover case-insensitive tags, trimming, entity decoding and script text being
    // kept out of htmlText.
    server.route("GET", "/a", razoz::test::CannedReply::text("<html><head><TITLE> 餐厅 &amp; 美食 </TITLE></head>"
                                                             "<body><script>alert(1)</script>菜单</body></html>")
                                  .withContentType("text/html"));
    server.route("GET", "/b", razoz::test::CannedReply::text("<title>B</title>"));
    // A 404 reply, so a load can fail over HTTP rather than on its scheme.
    server.route("GET", "/missing", razoz::test::CannedReply::text("no", 404));
    auto log = std::make_shared<WebLog>();
    auto web = std::make_shared<WebView>(Rect(0, 0, 320, 400));
    web->setDelegate(log);

    web->loadRequest(server.url("/a"));
    ASSERT_TRUE(pumpUntil([&] { return !web->isLoading(); }));
    // " 餐厅 &amp; 美食 " comes back trimmed and with the entity decoded as "餐厅 & 美食".
    EXPECT_EQ(web->title(), "餐厅 & 美食");
    EXPECT_EQ(htmlText(web->html()), "菜单");
    // The link click puts /a into history, which is what makes canGoBack true once /b has loaded.
    web->userClickedLink(server.url("/b"));
    ASSERT_TRUE(pumpUntil([&] { return !web->isLoading(); }));
    EXPECT_TRUE(web->canGoBack());
    web->goBack();
    ASSERT_TRUE(pumpUntil([&] { return !web->isLoading(); }));
    // Going back reloads /a through the delegate (the third group in the list below) and leaves /b
    // ahead, hence canGoForward.
    EXPECT_EQ(web->currentURL(), server.url("/a"));
    EXPECT_TRUE(web->canGoForward());
    // As logged, loadRequest gives navigation type 5, a link click 0 and goBack 2.
    EXPECT_EQ(log->lines, (std::vector<std::string>{
                              "should " + server.url("/a") + " 5", "start", "finish 餐厅 & 美食",
                              "should " + server.url("/b") + " 0", "start", "finish B",
                              "should " + server.url("/a") + " 2", "start", "finish 餐厅 & 美食"}));

    // A refused load sends nothing; errors and other schemes fail without changing the page.
    log->lines.clear();
    log->refuse = "user://";
    size_t before = server.requestCount();
    web->userClickedLink("user://42");
    EXPECT_EQ(server.requestCount(), before);
    // The 404 logs ask, start and fail.
    web->loadRequest(server.url("/missing"));
    ASSERT_TRUE(pumpUntil([&] { return !web->isLoading(); }));
    // Cleared so the tel: load is asked and allowed; it then fails on its scheme without any
    // pumping, so its three lines are already present at the check.
    log->refuse.clear();
    web->loadRequest("tel:123");
    EXPECT_EQ(log->lines, (std::vector<std::string>{"should user://42 0", "should " + server.url("/missing") + " 5", "start",
                                                    "fail", "should tel:123 5", "start", "fail"}));
    // Neither the 404 nor the tel: failure replaced the page, so the title is still the one from
    // /a.
    EXPECT_EQ(web->title(), "餐厅 & 美食");
    web->loadHTMLString("<title>本地</title>", "http://example.invalid/");
    // The evaluator accepts a trailing semicolon; the next line expects an empty string back for
    // alert(1).
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.title;"), "本地");
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("alert(1)"), "");
}

// Dropping the last reference to a loading view must leave its delegate without any further
// callback.
TEST(WebView, AGoneViewHearsNothingFromItsRequest) {
    razoz::test::FixtureServer server;
    server.route("GET", "/slow", razoz::test::CannedReply::text("<title>x</title>").delayed(0.2));
    auto log = std::make_shared<WebLog>();
    {
        auto web = std::make_shared<WebView>();
        web->setDelegate(log);
        web->loadRequest(server.url("/slow"));
        // Waits until the server has the request, so the view goes away while the request is in
        // flight and not before it was sent.
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return server.requestCount() == 1; }, razoz::test::scaled(5)));
    }
    // The held reply has gone out: a request still alive would report within a few turns.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return server.inFlight() == 0; }, razoz::test::scaled(5)));
    // A few more loop turns give any late callback time to arrive before the count is checked.
    RunLoop::main().runFor(razoz::test::scaled(0.05));
    EXPECT_EQ(log->lines.size(), 2u);  // should, start: no finish
}

TEST(MapView, AnnotationsFollowTheRegionAndSelectionShowsACallout) {
    // Serves one reusable "shop" pin with a callout and a detail button for every annotation
    // except the user location, and logs selection, accessory taps and user-location updates.
    struct Log : MapViewDelegate {
        std::vector<std::string> lines;
        AnnotationViewPtr mapViewViewForAnnotation(MapView* m, const AnnotationPtr& a) override {
            if (dynamic_cast<UserLocation*>(a.get())) return nullptr;
            // The cast assumes every view queued under "shop" is a PinAnnotationView, which holds
            // here because this delegate is the only place such views are created.
            auto v = std::static_pointer_cast<PinAnnotationView>(m->dequeueReusableAnnotationViewWithIdentifier("shop"));
            if (!v) v = std::make_shared<PinAnnotationView>(a, "shop");
            v->setCanShowCallout(true);
            v->setRightCalloutAccessoryView(Button::withType(ButtonType::DetailDisclosure, Rect(0, 0, 29, 31)));
            return v;
        }
        void mapViewDidSelectAnnotationView(MapView*, AnnotationView* v) override { lines.push_back("select " + v->annotation()->title()); }
        void mapViewDidDeselectAnnotationView(MapView*, AnnotationView* v) override { lines.push_back("deselect " + v->annotation()->title()); }
        void mapViewAnnotationViewCalloutAccessoryControlTapped(MapView*, AnnotationView* v, Control*) override {
            lines.push_back("detail " + v->annotation()->title());
        }
        void mapViewDidUpdateUserLocation(MapView*, UserLocation* u) override {
            lines.push_back("user " + std::to_string(int(u->coordinate().latitude)));
        }
    };
    razoz::test::ScreenDriver driver;
    auto log = std::make_shared<Log>();
    auto map = std::make_shared<MapView>(Rect(0, 0, 320, 400));
    map->setDelegate(log);
    // Centre 31,121 with spans of 0.4 latitude and 0.32 longitude over 320 by 400 points gives
    // 1000 points per degree both ways: a at 31.1,121.08 lands at x = 160 + 0.08 × 1000 = 240 and
    // y = 200 − 0.1 × 1000 = 100, as checked below.
    map->setRegion({{31.0, 121.0}, {0.4, 0.32}});
    driver.window().addSubview(map);
    auto a = std::make_shared<PointAnnotation>(LocationCoordinate2D{31.1, 121.08}, "小南国", "黄浦区");
    auto b = std::make_shared<PointAnnotation>(LocationCoordinate2D{30.9, 120.92}, "鼎泰丰");
    map->addAnnotations({a, b});
    Point pa = map->convertCoordinateToPoint(a->coordinate(), map.get());
    EXPECT_NEAR(pa.x, 240, 1e-6);
    EXPECT_NEAR(pa.y, 100, 1e-6);
    LocationCoordinate2D back = map->convertPointToCoordinate(pa, map.get());
    EXPECT_NEAR(back.latitude, 31.1, 1e-9);
    EXPECT_NEAR(back.longitude, 121.08, 1e-9);

    // Tapping the pin selects a and opens its callout, which shows the title and subtitle as
    // findable text.
    ASSERT_TRUE(driver.tap(map->viewForAnnotation(a.get())));
    EXPECT_NE(driver.findByText("小南国"), nullptr);  // the callout
    EXPECT_NE(driver.findByText("黄浦区"), nullptr);
    // The last subview of the callout is the right accessory button set by the delegate; tapping
    // it logs "detail".
    driver.tap(map->viewForAnnotation(a.get())->calloutView()->subviews().back().get());
    // Selecting b without animation deselects a first, which also closes a's callout.
    map->selectAnnotation(b, false);
    EXPECT_EQ(map->selectedAnnotations(), (std::vector<AnnotationPtr>{b}));
    EXPECT_EQ(driver.findByText("黄浦区"), nullptr);

    map->updateUserLocation({31.05, 121.0});  // ignored until asked for
    map->setShowsUserLocation(true);
    // Now the update counts: it logs "user 31" (31.05 truncated by the int cast) and adds the user
    // location as a third annotation.
    map->updateUserLocation({31.05, 121.0});
    EXPECT_TRUE(map->isUserLocationVisible());
    EXPECT_EQ(map->annotations().size(), 3u);
    // Removing a hands its view back to the "shop" queue, so the dequeue below returns a view
    // again.
    map->removeAnnotation(a.get());
    EXPECT_EQ(map->annotations().size(), 2u);
    EXPECT_NE(map->dequeueReusableAnnotationViewWithIdentifier("shop"), nullptr);
    EXPECT_EQ(log->lines, (std::vector<std::string>{"select 小南国", "detail 小南国", "deselect 小南国", "select 鼎泰丰", "user 31"}));
}
