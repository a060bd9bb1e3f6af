/*
 * Drives the About, feedback and campaign pages the way a user would, plus two small shell
 * records. Each page test gets a fresh ScreenDriver, pushes the page over a plain root with
 * push(), and pumps the driver until the state it checks has settled. Host settings are pointed
 * either at example names or, through pointSettingsAt, at a FixtureServer that answers with canned
 * replies and records the last request. Application::shared() collects opened URLs, so a test can
 * check where a tap led.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/base/ImageCache.h"
#include "Classes/base/Modular.h"
#include "Classes/base/Setting.h"
#include "Classes/shell/AppInfo.h"
#include "Classes/shell/BrandViewController.h"
#include "Classes/shell/FeedbackViewController.h"
#include "Classes/shell/IntroductionViewController.h"
#include "Classes/widgets/CustUIButton.h"
#include "Classes/widgets/SettingTableCell.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Controls.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"
#include "tests/support/Background.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/FlatPng.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"

namespace {

using razoz::test::CannedReply;

// Returns null when the navigation item's title view is missing or is not a Label. The const_cast
// lets a const page reach navigationItem().
const kit::Label* titleLabel(const kit::ViewController& vc) {
    return dynamic_cast<const kit::Label*>(const_cast<kit::ViewController&>(vc).navigationItem().titleView().get());
}

// A root screen with the page pushed over it, as the settings screen opens them.
struct Pushed {
    // Each Pushed starts with its own fresh root, so two pushes in one test never share a stack.
    std::shared_ptr<kit::ViewController> root = std::make_shared<kit::ViewController>();
    std::shared_ptr<kit::NavigationController> nav;
};

// Pushes without animation and pumps once so the page's view is loaded before the test looks at
// it. The root comes back in the result so a test can check that back returned to it.
Pushed push(razoz::test::ScreenDriver& driver, const kit::ViewControllerPtr& page) {
    Pushed p;
    p.nav = driver.showInNavigation(p.root);
    p.nav->pushViewController(page, false);
    driver.pump();
    return p;
}

// home is declared before driver, so it is constructed first and destroyed last.
class AboutPageTest : public ::testing::Test {
protected:
    razoz::test::TempHome home;
    razoz::test::ScreenDriver driver;
};

TEST_F(AboutPageTest, ShowsTheVersionInAScrollingHeaderAndOpensTheSite) {
    // The host is set before the page is built, and the tap below is expected to open it as an
    // http URL with a trailing slash.
    kit::Settings::shared().set(kit::Settings::kWebHost, "www.example.test");
    auto about = std::make_shared<IntroductionViewController>();
    push(driver, about);

    ASSERT_NE(titleLabel(*about), nullptr);
    EXPECT_EQ(titleLabel(*about)->text(), "关于");
    EXPECT_EQ(about->verLabel->text(), "v" + kit::Bundle::main().version());
    EXPECT_EQ(about->verLabel->font().size, 14);
    EXPECT_NE(driver.findByText("v" + kit::Bundle::main().version()), nullptr);

    EXPECT_EQ(about->scrollView->tag(), 430);
    // The expected tag, 430, equals the expected content height.
    EXPECT_EQ(about->scrollView->contentSize(), (kit::Size{320, 430}));
    ASSERT_NE(about->tableView, nullptr);
    // The scroll view is a subview of the table view, which is what the test name calls a
    // scrolling header.
    EXPECT_EQ(about->scrollView->superview(), about->tableView);
    EXPECT_EQ(about->tableView->separatorStyle(), kit::TableViewCellSeparatorStyle::None);
    EXPECT_NE(about->visitBut->backgroundImageForState(kit::ControlStates::Highlighted), nullptr);

    EXPECT_TRUE(driver.tap(about->visitBut.get()));
    EXPECT_EQ(kit::Application::shared().openedURLs(), std::vector<std::string>{"http://www.example.test/"});
}

// goBack takes two routes: it pops the page when it was pushed, and dismisses the presenting
// navigation controller when the page is that controller's root.
TEST_F(AboutPageTest, BackPopsWhenPushedAndClosesWhenPresentedAsRoot) {
    auto pushed = std::make_shared<IntroductionViewController>();
    auto p = push(driver, pushed);
    pushed->goBack();
    driver.pump();
    EXPECT_EQ(p.nav->topViewController(), p.root);

    auto home = std::make_shared<kit::ViewController>();
    driver.show(home);
    auto presented = std::make_shared<IntroductionViewController>();
    // The presentation is animated, yet a single pump is expected to finish it.
    home->presentViewController(std::make_shared<kit::NavigationController>(presented), true);
    driver.pump();
    ASSERT_NE(home->presentedViewController(), nullptr);
    presented->goBack();
    driver.pump();
    EXPECT_EQ(home->presentedViewController(), nullptr);
}

TEST(FeedbackAddress, CarriesTheAppTheDeviceAndItsMemoryInWholeMiB) {
    razoz::test::TempHome home;
    kit::Settings::shared().set(kit::Settings::kFeedbackHost, "fb.example.test");
    kit::Settings::shared().set(kit::Settings::kSystemVersion, "6.1.3");
    const std::string prefix = "http://fb.example.test/app/feedback/?appname=tam_sel_iphone&clicnet_ver=" +
                               kit::Bundle::main().version() + "&phone_type=iPhone&os_ver=6.1.3&memory=";
    // One MiB is 2^20 bytes. The memory figure is the whole MiB left of total minus user, rounded
    // down.
    constexpr std::int64_t MiB = 1048576;
    struct Case {
        std::int64_t total, user;
        std::string memory;
    };
    // 512 − 400 MiB leaves exactly 112. One more user byte leaves 112 MiB − 1 byte, which rounds
    // down to 111. MiB − 1 bytes rounds down to 0, and 1024 MiB with nothing used gives 1024.
    for (const Case& c : {Case{512 * MiB, 400 * MiB, "112"}, Case{512 * MiB, 400 * MiB + 1, "111"},
                          Case{MiB - 1, 0, "0"}, Case{1024 * MiB, 0, "1024"}}) {
        EXPECT_EQ(FeedbackViewController::feedbackAddress(c.total, c.user), prefix + c.memory);
    }
    // The device's figures come from the settings; the default phone has 512 and 400 MiB.
    EXPECT_EQ(FeedbackViewController::feedbackAddress(), prefix + "112");
    // Both values are written as decimal byte counts. 256 − 200 MiB gives the 56 expected below.
    kit::Settings::shared().set(FeedbackViewController::kTotalMemorySetting, std::to_string(256 * MiB));
    kit::Settings::shared().set(FeedbackViewController::kUserMemorySetting, std::to_string(200 * MiB));
    EXPECT_EQ(FeedbackViewController::feedbackAddress(), prefix + "56");
}

TEST_F(AboutPageTest, FeedbackLoadsTheFormAndStopsTheIndicatorWhenItEndsEitherWay) {
    // The same page must stop its indicator whether the load succeeds or the connection is
    // refused.
    for (bool serverUp : {true, false}) {
        SCOPED_TRACE(serverUp);
        auto server = std::make_unique<razoz::test::FixtureServer>();
        server->route("GET", "/app/feedback/",
                      CannedReply::text("<html><title>反馈</title><body>form</body></html>").withContentType(
                          "text/html; charset=utf-8").delayed(0.2));
        razoz::test::pointSettingsAt(*server);
        // The address was already copied into the settings, so the page still asks there after the
        // server is gone.
        if (!serverUp) server.reset();  // nothing listens at the address any more

        auto feedback = std::make_shared<FeedbackViewController>();
        push(driver, feedback);
        ASSERT_NE(titleLabel(*feedback), nullptr);
        EXPECT_EQ(titleLabel(*feedback)->text(), "问题反馈");
        // A refused connection may end the load while the push is still pumping.
        if (serverUp) {
            EXPECT_TRUE(feedback->loading->isAnimating());
        }
        // pumpUntil reports false if the indicator never stops.
        EXPECT_TRUE(driver.pumpUntil([&] { return !feedback->loading->isAnimating(); }));
        if (serverUp) {
            auto request = server->lastRequest();
            ASSERT_TRUE(request);
            EXPECT_EQ(request->param("appname"), "tam_sel_iphone");
            // 112 is the default phone's 512 − 400 MiB, as the feedback address test works out.
            EXPECT_EQ(request->param("memory"), "112");
            EXPECT_EQ(feedback->webView->title(), "反馈");
        }
    }
}

// The form on the feedback screen takes touches and typing like the app's own fields, and
// its reply shows on the screen.
TEST_F(AboutPageTest, FeedbackFormIsTypedIntoAndSentFromTheScreen) {
    razoz::test::FixtureServer server;
    server.route("GET", "/app/feedback/",
                 CannedReply::text("<title>问题反馈</title><p>欢迎告诉我们</p><form action=send method=post>"
                                   "<input type=hidden name=memory value=112><textarea name=message></textarea>"
                                   "<input name=contact placeholder=联系方式><input type=submit value=提交反馈></form>")
                     .withContentType("text/html; charset=utf-8"));
    server.route("POST", "/app/feedback/send", CannedReply::text("<title>感谢反馈</title>"));
    razoz::test::pointSettingsAt(server);
    auto feedback = std::make_shared<FeedbackViewController>();
    push(driver, feedback);
    // The load ending is not enough. The test also waits until the form's placeholder can be found
    // on screen before touching it.
    ASSERT_TRUE(driver.pumpUntil([&] { return !feedback->loading->isAnimating() && driver.findByText("联系方式"); }));

    auto* message = driver.find<kit::TextView>();
    ASSERT_NE(message, nullptr);
    ASSERT_TRUE(driver.tap(message));
    ASSERT_TRUE(driver.type("搜索结果是空的"));
    // Tapping the placeholder text focuses the contact input, so the typing goes there.
    ASSERT_TRUE(driver.tapText("联系方式"));
    ASSERT_TRUE(driver.type("13800000000"));
    ASSERT_TRUE(driver.tapText("提交反馈"));
    ASSERT_TRUE(driver.pumpUntil([&] { return feedback->webView->title() == "感谢反馈"; }));
    auto sent = server.lastRequest();
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->method, "POST");
    EXPECT_EQ(sent->path, "/app/feedback/send");
    // The posted fields are expected in the form's order, and they include the hidden memory field
    // the page did not type.
    EXPECT_EQ(sent->formFields, (std::vector<std::pair<std::string, std::string>>{
                                    {"memory", "112"}, {"message", "搜索结果是空的"}, {"contact", "13800000000"}}));
    EXPECT_FALSE(feedback->loading->isAnimating());
    // Back leaves the screen, form reply and all.
    feedback->goBack();
    driver.pump();
    // No TextView left on screen shows that the web form's views went away with the page.
    EXPECT_EQ(driver.find<kit::TextView>(), nullptr);
}

class BrandPageTest : public AboutPageTest {
protected:
    // Each call replaces brand and pushed, so every loop pass gets a new page on its own stack.
    std::shared_ptr<BrandViewController> open(BrandAdInfo ad) {
        brand = std::make_shared<BrandViewController>("BrandViewController", std::move(ad));
        pushed = push(driver, brand);
        return brand;
    }
    std::shared_ptr<BrandViewController> brand;
    Pushed pushed;
};

TEST_F(BrandPageTest, ShowsTheCachedPictureForTheScreenSize) {
    auto picture = [](uint8_t grey) {
        return *kit::Image::createRGBA(4, 4, std::vector<uint8_t>(64, grey))->pngData();
    };
    // The two 4 × 4 pictures differ only in grey level, 10 or 200, so the first pixel byte tells
    // which cached URL was shown.
    ASSERT_TRUE(ImageCache::cacheImageImageData("http://pics.test/small.png", picture(10)));
    ASSERT_TRUE(ImageCache::cacheImageImageData("http://pics.test/tall.png", picture(200)));
    const BrandAdInfo ad{{"iphone_pic1", "http://pics.test/small.png"},
                         {"iphone_pic1_ip5", "http://pics.test/tall.png"}};
    // A 480-point-high screen is expected to show iphone_pic1, and a 568-point one
    // iphone_pic1_ip5.
    for (const auto& [height, grey] : std::vector<std::pair<double, uint8_t>>{{480, 10}, {568, 200}}) {
        SCOPED_TRACE(height);
        kit::Screen::setOverrideSize(kit::Size{320, height});
        open(ad);
        ASSERT_TRUE(driver.pumpUntil([&] { return brand->imageView->imageForState(kit::ControlStates::Normal) != nullptr; }));
        auto shown = brand->imageView->imageForState(kit::ControlStates::Normal);
        EXPECT_EQ(shown->rgbaPremultipliedBytes()[0], grey);
        // The highlighted state shows the very same image object as the normal state.
        EXPECT_EQ(brand->imageView->imageForState(kit::ControlStates::Highlighted), shown);
    }
    // Clearing the override returns later tests to the real screen size.
    kit::Screen::setOverrideSize(std::nullopt);

    open({{"iphone_pic1", "http://pics.test/not-cached.png"}, {"iphone_pic1_ip5", "http://pics.test/none.png"}});
    // Waiting for the background to go idle and then pumping once more lets any posted result
    // arrive before the image is checked to be still empty.
    driver.pumpUntil([] { return razoz::test::backgroundIdle(); });
    driver.pump();
    EXPECT_EQ(brand->imageView->imageForState(kit::ControlStates::Normal), nullptr);
}

// The campaign's picture came from the service: a copy declaring more pixels than a photo's
// budget shows reduced, and only after a worker decoded it.
TEST_F(BrandPageTest, TheCachedPictureDecodesOffTheMainThreadWithinItsBudget) {
    // The cached picture declares 3000 × 3000, which is 9,000,000 pixels.
    ASSERT_TRUE(ImageCache::cacheImageImageData("http://pics.test/huge.png", razoz::test::flatPng(3000, 3000)));
    brand = std::make_shared<BrandViewController>(
        "BrandViewController", BrandAdInfo{{"iphone_pic1", "http://pics.test/huge.png"}, {"iphone_pic1_ip5", "http://pics.test/huge.png"}});
    // view() loads the page without pushing it. Checking straight afterwards catches a decode done
    // synchronously on this thread.
    brand->view();
    EXPECT_EQ(brand->imageView->imageForState(kit::ControlStates::Normal), nullptr) << "decoded on the main thread";
    ASSERT_TRUE(driver.pumpUntil([&] { return brand->imageView->imageForState(kit::ControlStates::Normal) != nullptr; }));
    auto shown = brand->imageView->imageForState(kit::ControlStates::Normal);
    // The widths are widened to 64 bits before multiplying, so the product cannot wrap.
    EXPECT_LE(uint64_t(shown->pixelWidth()) * uint64_t(shown->pixelHeight()), kit::kOutsidePicturePixels);
}

TEST_F(BrandPageTest, TheCloseButtonShowsOnlyForCampaignKind3) {
    // Only the string "3" shows the button. An empty value and a missing key are both expected to
    // hide it, like "4".
    for (const auto& [kind, shown] : std::vector<std::pair<std::optional<std::string>, bool>>{
             {"3", true}, {"4", false}, {"", false}, {std::nullopt, false}}) {
        SCOPED_TRACE(kind.value_or("absent"));
        BrandAdInfo ad;
        if (kind) ad["join_button"] = *kind;
        open(ad);
        EXPECT_EQ(razoz::test::ScreenDriver::isShown(brand->leftClose.get()), shown);
        if (shown) {
            EXPECT_TRUE(driver.tap(brand->leftClose.get()));
            driver.pump();
            EXPECT_EQ(pushed.nav->topViewController(), pushed.root);
            // The close button pops without animation.
            EXPECT_FALSE(pushed.nav->lastTransitionAnimated());
        }
    }
}

TEST_F(BrandPageTest, TouchingThePictureFollowsOnlyWebLinksAndClosesWithoutOne) {
    struct Case {
        std::optional<std::string> link;
        std::vector<std::string> opened;
        bool closes;
    };
    // Links with an http or https scheme are opened and the page stays. Other schemes, or no
    // scheme, open nothing and also leave the page. An empty or missing link instead closes the
    // page.
    const std::vector<Case> cases = {
        {"http://campaign.test/a", {"http://campaign.test/a"}, false},
        {"https://campaign.test/b", {"https://campaign.test/b"}, false},
        {"ftp://campaign.test/c", {}, false},
        {"campaign.test/d", {}, false},
        {"", {}, true},
        {std::nullopt, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link.value_or("absent"));
        // Clearing the application's recorded URLs keeps one case's opens out of the next case's
        // check.
        kit::Application::shared().reset();
        // Kind "4" hides the close button, so only the picture can close the page.
        BrandAdInfo ad{{"join_button", "4"}};
        if (c.link) ad["pic_link"] = *c.link;
        open(ad);
        EXPECT_TRUE(driver.tap(brand->imageView.get()));
        driver.pump();
        EXPECT_EQ(kit::Application::shared().openedURLs(), c.opened);
        EXPECT_EQ(pushed.nav->topViewController() == pushed.root, c.closes);
    }
}

TEST(ShellRecords, ModuleButtonKeepsItsIndexApartFromItsTag) {
    auto module = std::make_shared<Modular>("module_food.png", "美食");
    module->setHighlightImageName("module_food_over.png");
    // The index passed here is stored in index, while the view tag stays 0.
    CustUIButton button(module, 3);
    EXPECT_EQ(button.index, 3);
    EXPECT_EQ(button.tag(), 0);
    EXPECT_EQ(button.modular->moduName, "美食");
    EXPECT_EQ(button.modular->highlightImageName, "module_food_over.png");
}

TEST(ShellRecords, SettingsCellCarriesItsArrowAndSettingsAreReadBackBeforeSaving) {
    razoz::test::TempHome home;
    SettingTableCell cell;
    ASSERT_NE(cell.imgView, nullptr);
    EXPECT_EQ(cell.contentView().viewWithTag(SettingTableCell::kArrowTag), cell.imgView.get());
    // The arrow sits at x 305, y 17 and is 5 × 8 in size.
    EXPECT_EQ(cell.imgView->frame(), (kit::Rect{305, 17, 5, 8}));

    // In a fresh TempHome the key has no stored value, so getSetting returns empty until
    // setSetting writes one.
    EXPECT_FALSE(Setting::getSetting("apns-open"));
    Setting::setSetting(kit::Value(true), "apns-open");
    auto value = Setting::getSetting("apns-open");
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, kit::Value(true));
}

}  // namespace
