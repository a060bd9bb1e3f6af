/*
 * Drives the home page controller inside a navigation controller on a test window, under the 3.5
 * and 4 screen settings. Touches are sent as raw begin and end events or through window
 * hit-testing. The tests check the centre piece's hit test, the picture it shows while pressed,
 * and the screen that opens when the finger lifts. Each action is checked for the statistics
 * events it writes to the reporting files, whether its screen is pushed or presented, and its
 * animation and bar state. Other tests cover the more panel, the lens promotion and its stored
 * default, the brand banner, the campaign icon fetched from a fixture server, and clearing an old
 * frame cache.
 */
#include "Classes/shell/OnePageController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Classes/CameraNew/MyImagePickerViewController.h"
#include "Classes/CameraNew/camera_newViewController.h"
#include "Classes/ExceptionReportting/Reporting.h"
#include "Classes/community/ThemeActivityViewController.h"
#include "Classes/down_load_code/sucaiCentre.h"
#include "Classes/posting/model/ZorazShared.h"
#include "Classes/restaurant/MainViewController.h"
#include "Classes/restaurant/MyCollectionViewController.h"
#include "Classes/shell/BrandViewController.h"
#include "Classes/shell/FineSoftwareViewController.h"
#include "Classes/shell/FrontPageBanner.h"
#include "Classes/shell/IntroductionViewController.h"
#include "Classes/shell/SettingViewController.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationController.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"
#include "tests/widgets/WidgetFixtures.h"

using razoz::test::ScreenDriver;
using razoz::test::TempHome;

namespace {

// Every statistics event id recorded so far, in order.
std::vector<int> recordedEvents() {
    // Scans every reporting file and takes the number after each "event_id=" in file order. The
    // marker is 9 characters long, so at moves past it and stoi reads the leading digits, stopping
    // at the first non-digit. Files that cannot be read are skipped.
    std::vector<int> ids;
    for (const auto& path : Reporting::sharedInstance()->getReportingFiles()) {
        auto text = kit::files::read(path);
        if (!text) continue;
        size_t at = 0;
        while ((at = text->find("event_id=", at)) != std::string::npos) {
            at += 9;
            ids.push_back(std::stoi(text->substr(at)));
        }
    }
    return ids;
}

// A home page inside its navigation controller on a window, on the screen size asked for.
struct Home {
    // The screen setting is written before the page is made so the page lays out for that size; a
    // test may pass in its own page instead of a new one.
    explicit Home(const char* screen, std::shared_ptr<OnePageController> p = nullptr) {
        kit::Settings::shared().set(kit::Settings::kScreen, screen);
        // The album screens open without presenting the photo library over the home page.
        kit::Settings::shared().set("photoLibraryAvailable", "false");
        page = p ? std::move(p) : std::make_shared<OnePageController>();
        nav = driver.showInNavigation(page);
        driver.pump();
    }
    // Converts a page point to window coordinates, which the window's touch calls take.
    kit::Point inWindow(kit::Point p) const { return page->view()->convertPointTo(p, nullptr); }
    // down and up share touch id 1 so they form one touch; only up pumps, so whatever the lift
    // opens is in place when up returns.
    void down(kit::Point p) { driver.window().touchBegan(1, inWindow(p)); }
    void up(kit::Point p) {
        driver.window().touchEnded(1, inWindow(p));
        driver.pump();
    }
    void touch(kit::Point p) {
        down(p);
        up(p);
    }
    kit::ViewControllerPtr top() const { return nav->topViewController(); }
    // Compares with the named image, so it tells which centre picture is showing.
    bool showsPart(const char* image) const { return page->centerView->image() == kit::Image::named(image); }

    ScreenDriver driver;
    std::shared_ptr<OnePageController> page;
    std::shared_ptr<kit::NavigationController> nav;
};

enum class Opens { Nothing, Camera, Beautify, Collage };

// Only a stack deeper than the home counts as opened; an image picker is the collage flow when
// is_come_from_cover_pin is true and the beautify flow otherwise.
Opens opened(const Home& h) {
    if (h.nav->viewControllers().size() == 1) return Opens::Nothing;
    if (std::dynamic_pointer_cast<camera_newViewController>(h.top())) return Opens::Camera;
    if (auto picker = std::dynamic_pointer_cast<MyImagePickerViewController>(h.top()))
        return picker->is_come_from_cover_pin() ? Opens::Collage : Opens::Beautify;
    return Opens::Nothing;
}

class HomePage : public ::testing::Test {
protected:
    TempHome home;
};

}  // namespace

TEST_F(HomePage, CentrePieceHitTestOnBothScreens) {
    struct Case {
        double dx, dy;  // from the hit test's centre
        int tag;
        const char* why;
    };
    // Offsets are truncated toward zero, then points up to 100 from the centre are the camera.
    // Points up to 170 away are beautify or collage only inside the rectangles from y+70 to before
    // y+170: beautify from x 40 to before x 160, collage from x 160 to before x 280. All else is
    // nothing. For example (0.9, 100.9) becomes (0, 100), exactly 100 away, so it is the camera.
    const std::vector<Case> cases = {
        {0, 0, OnePageController::kTagCamera, "the centre"},
        {0, 100, OnePageController::kTagCamera, "distance 100 exactly"},
        {0.9, 100.9, OnePageController::kTagCamera, "offsets truncated toward zero"},
        {-100.9, -0.5, OnePageController::kTagCamera, "negative offsets truncated toward zero"},
        {-20, 99, OnePageController::kTagBeautify, "distance 101 in the lower-left rectangle"},
        {0, 101, OnePageController::kTagCollage, "x 160 belongs to the lower-right rectangle"},
        {119, 100, OnePageController::kTagCollage, "right edge of the lower-right rectangle, inside"},
        {-120, 70, OnePageController::kTagBeautify, "top-left corner of the lower-left rectangle"},
        {-120.1, 80, OnePageController::kTagNone, "just left of the lower-left rectangle"},
        {-100, 60, OnePageController::kTagNone, "in the ring but above y + 70"},
        {0, -150, OnePageController::kTagNone, "in the ring, top"},
        {0, 170, OnePageController::kTagNone, "distance 170 but on the rectangles' bottom edge"},
        {-115, 165, OnePageController::kTagNone, "in the rectangle but farther than 170"},
        {120, 100, OnePageController::kTagNone, "right of the lower-right rectangle"},
        {0, -171, OnePageController::kTagNone, "outside the ring"},
    };
    // Each tag maps to the picture shown while it is pressed and to the screen expected once the
    // finger lifts.
    const std::map<int, std::pair<const char*, Opens>> parts = {
        {OnePageController::kTagNone, {"cover_three_normal.png", Opens::Nothing}},
        {OnePageController::kTagCamera, {"cover_camera_over.png", Opens::Camera}},
        {OnePageController::kTagBeautify, {"cover_beauty_over.png", Opens::Beautify}},
        {OnePageController::kTagCollage, {"cover_pintu_over.png", Opens::Collage}},
    };
    // cy is the hit test's centre: 203 under the 3.5 setting and 266 under the 4 setting.
    for (const auto& [screen, cy] : std::vector<std::pair<const char*, double>>{{"3.5", 203}, {"4", 266}}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(screen) + "\": " + c.why);
            // A fresh home for every case, so one case's opened screen cannot affect the next.
            Home h(screen);
            EXPECT_EQ(OnePageController::hitCenterY(), cy);
            const kit::Point p{160 + c.dx, cy + c.dy};
            h.down(p);
            // Touch-down alone sets the tag and the pressed picture; lifting resets both to none
            // and opens the part.
            EXPECT_EQ(h.page->centerView->tag(), c.tag);
            EXPECT_TRUE(h.showsPart(parts.at(c.tag).first));
            h.up(p);
            EXPECT_EQ(h.page->centerView->tag(), OnePageController::kTagNone);
            EXPECT_TRUE(h.showsPart("cover_three_normal.png"));
            EXPECT_EQ(opened(h), parts.at(c.tag).second);
        }
    }
}

TEST_F(HomePage, CoverAndCentrePieceFollowTheScreen) {
    {
        Home h("3.5");
        EXPECT_EQ(h.page->bgView->image(), kit::Image::named("cover_bg_new.png"));
        // The centre piece's own centre (y 234 and 254) is not the hit test's centre (203 and 266)
        // on either screen.
        EXPECT_EQ(h.page->centerView->center(), (kit::Point{160, 234}));
    }
    {
        Home h("4");
        EXPECT_EQ(h.page->bgView->image(), kit::Image::named("cover_bg_i5.jpg"));
        EXPECT_EQ(h.page->centerView->center(), (kit::Point{160, 254}));
    }
    // Every picture the page names is in the bundle.
    for (const char* name : {"cover_bg_new.png", "cover_bg_i5.jpg", "cover_three_normal.png", "cover_camera_over.png",
                             "cover_beauty_over.png", "cover_pintu_over.png", "cover_topic.png", "cover_topic_over.png",
                             "cover_collect.png", "cover_collect_over.png", "cover_sezi.png", "cover_sezi_over.png",
                             "cover_jingpin.png", "cover_jingpin_over.png", "gou.png"})
        EXPECT_NE(kit::Image::named(name), nullptr) << name;
}

TEST_F(HomePage, TouchesThroughTheWindowReachThePageAndAPartOpensWhereverTheFingerLifts) {
    Home h("3.5");
    // A plain tap through hit-testing, as a finger does it.
    h.driver.tapAt(h.inWindow({160, 203}));
    h.driver.pump();
    EXPECT_EQ(opened(h), Opens::Camera);
    // The camera leaves by its own cancel button, which closes its capture controller too.
    ASSERT_TRUE(h.driver.tapTag(camera_newViewController::kCancelTag));
    h.driver.pump();

    h.down({100, 300});  // the beautify part
    h.up({5, 5});        // lifted far away
    // The part chosen at touch-down is what opens, however far from it the finger lifts.
    EXPECT_EQ(opened(h), Opens::Beautify);
}

TEST_F(HomePage, PanelRules) {
    Home h("3.5");
    auto& panel = *h.page->showView;
    // The more panel starts hidden, and each tap on the more button toggles it.
    EXPECT_TRUE(panel.isHidden());
    ASSERT_TRUE(h.driver.tapTag(OnePageController::kTagMoreButton));
    EXPECT_FALSE(panel.isHidden());
    EXPECT_EQ(h.page->view()->subviews().back().get(), &panel) << "shown in front";
    EXPECT_EQ(h.page->panelButtons.size(), 4u);
    // Four panel buttons, each 37 by 33 at x 19, stacked 50 apart from y 12, so the last sits at y
    // 162.
    for (size_t i = 0; i < h.page->panelButtons.size(); ++i)
        EXPECT_EQ(h.page->panelButtons[i]->frame(), (kit::Rect{{19, 12 + 50.0 * double(i)}, {37, 33}}));
    ASSERT_TRUE(h.driver.tapTag(OnePageController::kTagMoreButton));
    EXPECT_TRUE(panel.isHidden());

    // With the panel shown, a touch on the centre piece only hides the panel...
    h.page->moreButAction();
    // The touch that hides the panel leaves the tag at none, so no part counts as pressed.
    h.touch({160, 203});
    EXPECT_TRUE(panel.isHidden());
    EXPECT_EQ(opened(h), Opens::Nothing);
    EXPECT_EQ(h.page->centerView->tag(), OnePageController::kTagNone);
    // ...and a second touch opens the part.
    h.touch({160, 203});
    EXPECT_EQ(opened(h), Opens::Camera);
}

TEST_F(HomePage, PanelStaysForTouchesInsideItAndHidesWhenThePageGoes) {
    Home h("3.5");
    // Called with false, the panel is shown, which the checks below rely on.
    h.page->showOrHiddenView(false);
    const kit::Rect f = h.page->showView->frame();
    // Inside the panel's frame, off its buttons: the hit test goes on (this spot is within
    // the camera circle).
    const kit::Point inside{f.origin.x + 4, 203};
    // A point 4 in from the panel's left edge at the camera circle's height, asserted inside
    // before it is used.
    ASSERT_TRUE(f.contains(inside));
    h.down(inside);
    EXPECT_FALSE(h.page->showView->isHidden());
    EXPECT_EQ(h.page->centerView->tag(), OnePageController::kTagCamera);
    h.up(inside);
    EXPECT_EQ(opened(h), Opens::Camera);
    EXPECT_TRUE(h.page->showView->isHidden()) << "hidden as the page disappears";
}

TEST_F(HomePage, EachActionRecordsItsEventAndOpensItsScreen) {
    // Pushed puts the screen on the home's stack; PushedPresenting pushes it and the pushed screen
    // then presents another; Presented shows it in a presented navigation controller; None opens
    // nothing.
    enum class How { Pushed, PushedPresenting, Presented, None };
    struct Case {
        const char* name;
        std::function<void(Home&)> act;
        std::vector<int> events;
        How how;
        std::function<bool(const kit::ViewControllerPtr&)> isScreen;
        std::optional<bool> statusBarHidden;  // unset: left to the screen that opens
    };
    // Builds a type check from a null pointer of the wanted type; only the pointer's type is used.
    auto is = [](auto* sample) {
        using T = std::remove_pointer_t<decltype(sample)>;
        return [](const kit::ViewControllerPtr& vc) { return std::dynamic_pointer_cast<T>(vc) != nullptr; };
    };
    // Shows the panel first so its buttons exist; index 0 to 3 is added to the topic button tag,
    // giving topics, collection, settings and featured apps in that order.
    auto tapPanel = [](int index) {
        return [index](Home& h) {
            h.page->moreButAction();
            ASSERT_TRUE(h.driver.tapTag(OnePageController::kTagTopicButton + index));
        };
    };
    const std::vector<Case> cases = {
        // The camera records its own opening and presents its capture controller over itself.
        {"camera part", [](Home& h) { h.page->pzButAction(); }, {109010, 101004}, How::PushedPresenting,
         is((camera_newViewController*)nullptr), true},
        {"album part", [](Home& h) { h.page->xcButAction(); }, {109003}, How::Pushed,
         is((MyImagePickerViewController*)nullptr), true},
        {"collage part", [](Home& h) { h.page->ptButAction(); }, {109004}, How::Pushed,
         is((MyImagePickerViewController*)nullptr), true},
        {"restaurant home", [](Home& h) { ASSERT_TRUE(h.driver.tapTag(OnePageController::kTagRestaurantButton)); },
         {109005}, How::Pushed, is((MainViewController*)nullptr), std::nullopt},
        {"About page", [](Home& h) { ASSERT_TRUE(h.driver.tapTag(OnePageController::kTagAboutButton)); }, {109006},
         How::Presented, is((IntroductionViewController*)nullptr), false},
        {"settings", tapPanel(2), {109007}, How::Presented, is((SettingViewController*)nullptr), true},
        {"featured apps", tapPanel(3), {109008}, How::Presented, is((FineSoftwareViewController*)nullptr), true},
        {"material centre", [](Home& h) { ASSERT_TRUE(h.driver.tapTag(OnePageController::kTagMaterialButton)); },
         {}, How::Presented, is((sucaiCentre*)nullptr), true},
        {"topics", tapPanel(0), {109065}, How::Pushed, is((ThemeActivityViewController*)nullptr), true},
        {"collection", tapPanel(1), {109066}, How::Pushed, is((MyCollectionViewController*)nullptr), true},
        {"more", [](Home& h) { h.page->moreButAction(); }, {}, How::None, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Home h("4");
        // The bar is shown before each action, so a hidden bar afterwards comes from the action
        // itself.
        kit::Application::shared().setStatusBarHidden(false);
        const auto before = recordedEvents();
        // Loading the page records its own event, so the list is never empty and ends with that
        // event.
        ASSERT_FALSE(before.empty());
        EXPECT_EQ(before.back(), 109001) << "the page's own event when it loads";
        c.act(h);
        h.driver.pump();
        const auto after = recordedEvents();
        // Only events added by the action are compared, sliced after the count taken before it:
        // two for the camera, none for the material centre or more.
        EXPECT_EQ(std::vector<int>(after.begin() + long(before.size()), after.end()), c.events);
        if (c.statusBarHidden) {
            EXPECT_EQ(kit::Application::shared().isStatusBarHidden(), *c.statusBarHidden);
        }
        switch (c.how) {
            case How::Pushed:
            case How::PushedPresenting:
                ASSERT_EQ(h.nav->viewControllers().size(), 2u);
                EXPECT_TRUE(c.isScreen(h.top()));
                if (c.how == How::Pushed) {
                    EXPECT_EQ(h.page->presentedViewController(), nullptr);
                } else {
                    // For the camera, the controller presented as seen from the pushed screen is
                    // the same one the home reports.
                    EXPECT_EQ(h.top()->presentedViewController(), h.page->presentedViewController());
                }
                break;
            case How::Presented: {
                auto presented = std::dynamic_pointer_cast<kit::NavigationController>(h.page->presentedViewController());
                ASSERT_NE(presented, nullptr);
                EXPECT_TRUE(c.isScreen(presented->topViewController()));
                // Each presented screen is presented animated and leaves the home's stack at one
                // controller.
                EXPECT_TRUE(h.page->lastPresentationAnimated());
                EXPECT_EQ(h.nav->viewControllers().size(), 1u);
                break;
            }
            case How::None:
                EXPECT_EQ(h.nav->viewControllers().size(), 1u);
                EXPECT_EQ(h.page->presentedViewController(), nullptr);
                break;
        }
    }
}

TEST_F(HomePage, PushesKeepTheirAnimationAndBars) {
    struct Case {
        const char* name;
        // A member pointer to a no-argument action, called on the page through .*.
        void (OnePageController::*action)();
        bool animated;
        bool barHidden;
    };
    const Case cases[] = {
        {"camera", &OnePageController::pzButAction, false, true},
        {"album", &OnePageController::xcButAction, true, true},
        {"collage", &OnePageController::ptButAction, true, true},
        {"restaurant home", &OnePageController::zctButAction, false, false},
        {"topics", &OnePageController::topicButAction, true, false},
        {"collection", &OnePageController::collectButAction, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Home h("3.5");
        EXPECT_TRUE(h.nav->isNavigationBarHidden()) << "the home hides the bar";
        ((*h.page).*c.action)();
        // Camera and restaurant push without animation; the three photo flows keep the bar hidden,
        // while restaurant, topics and collection show it.
        EXPECT_EQ(h.nav->lastTransitionAnimated(), c.animated);
        EXPECT_EQ(h.nav->isNavigationBarHidden(), c.barHidden);
    }
}

TEST_F(HomePage, PhotoFlowsStartFromAClearedPost) {
    struct Case {
        const char* name;
        void (OnePageController::*action)();
        std::string picture;
    };
    const Case cases[] = {
        {"camera", &OnePageController::pzButAction, ZorazShared::kDefaultSharePicName},
        {"album", &OnePageController::xcButAction, ZorazShared::kDefaultSharePicName},
        {"collage", &OnePageController::ptButAction, OnePageController::kCollageSharePicName},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Home h("3.5");
        // Every post field is filled with old values first, so each reset can be seen.
        auto& post = ZorazShared::sharedData();
        post.keyword = "old keyword";
        post.content = "old text";
        post.topicId = "12";
        post.foodSendSourceType = 5;
        post.sharePicName = "FI111";
        ((*h.page).*c.action)();
        EXPECT_FALSE(post.keyword);
        EXPECT_FALSE(post.content);
        EXPECT_FALSE(post.topicId);
        // Each flow sets foodSendSourceType to 2, and the collage flow sets its own picture name
        // rather than the default one.
        EXPECT_EQ(post.foodSendSourceType, 2);
        EXPECT_EQ(post.sharePicName, c.picture);
    }
}

TEST_F(HomePage, TheCameraPartOpensTheCameraOnlyWhenThePhoneHasOne) {
    struct Case {
        const char* back;
        const char* front;
        Opens opens;
    };
    // The camera opens if either the back or the front camera setting is "true"; with neither, the
    // centre press falls back to the album.
    const Case cases[] = {
        {"true", "true", Opens::Camera},
        {"true", "false", Opens::Camera},
        {"false", "true", Opens::Camera},
        {"false", "false", Opens::Beautify},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.back) + "/" + c.front);
        // These settings last only for the case being run.
        razoz::test::ScopedSetting back(kit::Settings::kCameraBack, c.back);
        razoz::test::ScopedSetting front(kit::Settings::kCameraFront, c.front);
        Home h("3.5");
        const auto before = recordedEvents().size();
        h.touch({160, 203});
        EXPECT_EQ(opened(h), c.opens);
        // The album counts its own event; the camera never does.
        const auto after = recordedEvents();
        // Counts album events only among those the touch added.
        const auto albumEvents = std::count(after.begin() + long(before), after.end(), 109003);
        EXPECT_EQ(albumEvents, c.opens == Opens::Beautify ? 1 : 0);
    }
}

TEST_F(HomePage, LensPromotion) {
    {
        Home h("3.5");
        // A fresh home shows the promotion button.
        ASSERT_NE(h.page->welcomButton, nullptr);
        // The check toggles the mark and the default.
        ASSERT_TRUE(h.driver.tapTag(OnePageController::kTagPromotionCheck));
        EXPECT_TRUE(h.page->is_on_promotion);
        EXPECT_EQ(h.page->gouimage->image(), kit::Image::named("gou.png"));
        EXPECT_TRUE(kit::UserDefaults::standard().boolForKey(OnePageController::kPromotionKey));
        ASSERT_TRUE(h.driver.tapTag(OnePageController::kTagPromotionCheck));
        EXPECT_FALSE(h.page->is_on_promotion);
        EXPECT_EQ(h.page->gouimage->image(), nullptr);
        EXPECT_FALSE(kit::UserDefaults::standard().boolForKey(OnePageController::kPromotionKey));

        // Taking it up opens the camera, removes the button and remembers it on disk.
        ASSERT_TRUE(h.driver.tapTag(OnePageController::kTagPromotionButton));
        EXPECT_EQ(opened(h), Opens::Camera);
        EXPECT_EQ(h.page->welcomButton, nullptr);
        EXPECT_EQ(h.page->view()->viewWithTag(OnePageController::kTagPromotionButton), nullptr);
        EXPECT_EQ(h.page->view()->viewWithTag(OnePageController::kTagPromotionCheck), nullptr);
    }
    // Reloading defaults from the home's files shows the key was written to disk, and a new page
    // then has no promotion button.
    kit::UserDefaults::resetForHome();
    EXPECT_TRUE(kit::UserDefaults::standard().boolForKey(OnePageController::kPromotionKey));
    Home again("3.5");
    EXPECT_EQ(again.page->welcomButton, nullptr);
}

TEST_F(HomePage, SettingsHandOverToTheAlbum) {
    Home h("3.5");
    // Presents the settings screen over the home; hideSeziAndShowXC then dismisses it without
    // animation and opens the album as the beautify flow.
    h.page->seziButAction();
    h.driver.pump();
    ASSERT_NE(h.page->presentedViewController(), nullptr);
    h.page->hideSeziAndShowXC();
    h.driver.pump();
    EXPECT_EQ(h.page->presentedViewController(), nullptr);
    EXPECT_FALSE(h.page->lastDismissalAnimated());
    EXPECT_EQ(opened(h), Opens::Beautify);
}

TEST_F(HomePage, BannerOpensTheBrandPageAndPingsTheAdOnlyWithAnAddress) {
    // The fixture server answers the ad entry path; only how often it is requested matters.
    razoz::test::FixtureServer server;
    server.route("GET", "/ad/enter", razoz::test::CannedReply::text("ignored"));
    struct Case {
        std::string enter;
        size_t requests;
    };
    // One case with an address on the fixture server and one with an empty address.
    const Case cases[] = {{server.url("/ad/enter?id=7"), 1}, {"", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.enter);
        server.clearRequests();
        Home h("3.5");
        // enterFullScreen pushes the brand page without animation, passes the dictionary on as
        // adInfo, and requests iphone_ad_enter only when it is non-empty.
        h.page->enterFullScreen({{"iphone_ad_enter", c.enter}, {"title", "campaign"}});
        auto brand = std::dynamic_pointer_cast<BrandViewController>(h.top());
        ASSERT_NE(brand, nullptr);
        EXPECT_EQ(brand->adInfo.at("title"), "campaign");
        EXPECT_FALSE(h.nav->lastTransitionAnimated());
        if (c.requests) {
            // The request may arrive after the push, so the test pumps until it is counted before
            // the exact check.
            EXPECT_TRUE(h.driver.pumpUntil([&] { return server.requestCount("/ad/enter") == 1; }));
        }
        EXPECT_EQ(server.requestCount("/ad/enter"), c.requests);
    }
    // No address at all: no request either.
    Home h("3.5");
    // An empty dictionary has no address, so the server sees no request at all.
    h.page->enterFullScreen({});
    EXPECT_EQ(server.requestCount(), 0u);
}

namespace {

// One campaign "c1" whose icon is a red square of the side asked for.
void serveCampaign(razoz::test::FixtureServer& server, int iconSide) {
    // Points the settings at the fixture server and clears the current banner so the campaign list
    // is fetched again.
    razoz::test::pointSettingsAt(server);
    FrontPageBanner::currentBanner().clear();
    // Serves a solid red PNG of the given side with an image/png content type.
    auto png = [](int side) {
        return razoz::test::CannedReply::text(*razoz::test::solidPicture(side, side, {200, 0, 0, 255})->pngData())
            .withContentType("image/png");
    };
    server.route("GET", "/icon.png", png(iconSide));
    server.route("GET", "/pic.png", png(96));
    // The list holds one opus with the icon address, channel value c1, and a sign-up picture for
    // each screen size.
    server.route("GET", FrontPageBanner::kListPath,
                 razoz::test::CannedReply::xml(
                     "<root><opus><iphone_icon>" + server.url("/icon.png") +
                     "</iphone_icon><channel_value>c1</channel_value><join_button>3</join_button><sign_up>"
                     "<iphone_pic1>" + server.url("/pic.png") + "</iphone_pic1><iphone_pic1_ip5>" +
                     server.url("/pic.png") + "</iphone_pic1_ip5></sign_up></opus></root>"));
}

}  // namespace

TEST_F(HomePage, ShowsTheCampaignIconWhenItAppearsAndItsTouchOpensTheBrandPage) {
    razoz::test::FixtureServer server;
    serveCampaign(server, 96);
    for (const char* screen : {"3.5", "4"}) {
        SCOPED_TRACE(screen);
        Home h(screen);
        auto icon = [&] { return h.page->view()->viewWithTag(FrontPageBanner::kIconTag); };
        // The icon appears only after the list and the picture are fetched, so the test pumps
        // until a view with the icon tag exists.
        ASSERT_TRUE(h.driver.pumpUntil([&] { return icon() != nullptr; }));
        // Drawn at half size on the right edge, clear of both entries.
        EXPECT_EQ(icon()->frame().size, (kit::Size{48, 48}));
        EXPECT_DOUBLE_EQ(icon()->frame().maxX(), 320);
        for (const auto& entry : {h.page->restaurantButton, h.page->materialButton})
            EXPECT_FALSE(icon()->frame().intersects(entry->frame())) << entry->tag();
        if (std::string(screen) == "3.5") {
            ASSERT_TRUE(h.driver.tap(icon()));
            h.driver.pump();
            auto brand = std::dynamic_pointer_cast<BrandViewController>(h.top());
            ASSERT_NE(brand, nullptr);
            // The brand page receives the campaign's fields, channel_value among them.
            EXPECT_EQ(brand->adInfo.at("channel_value"), "c1");
        }
        // Clearing the banner makes the next screen fetch its own instead of reusing this one.
        FrontPageBanner::currentBanner().clear();
    }
}

// An icon that at half size would cover the whole page keeps to its place: every control of
// the home is still what a finger on it reaches, the centre piece's parts included.
TEST_F(HomePage, AHugeCampaignIconLeavesTheHomesControlsTappable) {
    razoz::test::FixtureServer server;
    // At half size a 3000-point icon would be 1500 across, far wider than the page, so its frame
    // has to stay within kIconMaxWidth and kIconMaxHeight.
    serveCampaign(server, 3000);
    for (const auto& [screen, cy] : std::vector<std::pair<const char*, double>>{{"3.5", 203}, {"4", 266}}) {
        SCOPED_TRACE(screen);
        kit::Settings::shared().set(kit::Settings::kScreen, screen);  // the window too takes the screen's size
        Home h(screen);
        auto icon = [&] { return h.page->view()->viewWithTag(FrontPageBanner::kIconTag); };
        // Up to 60 seconds, as the large picture takes longer to make and fetch.
        ASSERT_TRUE(h.driver.pumpUntil([&] { return icon() != nullptr; }, std::chrono::seconds(60)));
        const kit::Rect f = icon()->frame();
        EXPECT_LE(f.width(), FrontPageBanner::kIconMaxWidth);
        EXPECT_LE(f.height(), FrontPageBanner::kIconMaxHeight);
        EXPECT_DOUBLE_EQ(f.maxX(), 320);
        // The icon is pinned to the right edge, with its bottom 40 above the bottom of the page's
        // bounds.
        EXPECT_DOUBLE_EQ(f.maxY(), h.page->view()->bounds().height() - 40);
        for (const auto& control : {h.page->restaurantButton, h.page->materialButton, h.page->welcomButton,
                                    h.page->aboutButton, h.page->moreButton}) {
            ASSERT_TRUE(control);
            // Each control's centre in window coordinates must hit-test to the control or a view
            // inside it, so the icon covers none of them.
            const kit::Rect r = control->convertRectTo(control->bounds(), nullptr);
            const kit::View* hit = h.driver.window().hitTest({r.x() + r.width() / 2, r.y() + r.height() / 2});
            EXPECT_TRUE(hit && (hit == control.get() || hit->isDescendantOf(control.get()))) << control->tag();
        }
        // The lower-right part of the centre piece, at its corner nearest the icon.
        h.touch({279, cy + 100});
        EXPECT_EQ(opened(h), Opens::Collage);
        FrontPageBanner::currentBanner().clear();
    }
}

TEST_F(HomePage, ClearsTheFrameCacheOfAnEarlierRun) {
    // The cache is the FrameCache/pcImage directory under caches; a sibling file in FrameCache
    // shows that only that directory is removed.
    const std::string cache = kit::files::join(kit::Paths::caches(), "Razoz/FrameCache/pcImage");
    ASSERT_TRUE(kit::files::makeDirectories(cache));
    ASSERT_TRUE(kit::files::writeAtomic(kit::files::join(cache, "1.png"), "x"));
    const std::string sibling = kit::files::join(kit::Paths::caches(), "Razoz/FrameCache/keep.png");
    ASSERT_TRUE(kit::files::writeAtomic(sibling, "y"));
    // Constructing the page, without showing it, removes the cache directory.
    OnePageController page;
    EXPECT_FALSE(kit::files::exists(cache));
    EXPECT_TRUE(kit::files::exists(sibling));
    // A second page must still construct when there is no cache directory to remove.
    OnePageController again;  // nothing there: no harm
}
