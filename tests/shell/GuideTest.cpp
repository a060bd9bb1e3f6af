/*
 * Exercises the paging guide controller through a screen driver. Each test builds a guide from
 * generated pictures, shows it, and drives it with drags and taps while a recording delegate logs
 * every close request. Page controllers are checked to be made one page ahead of the current page
 * and kept once made. The close button lives on the last page's view. A button tap, a direct
 * btnAction call or a settling in-place drag reaches the delegate only after every page was seen
 * and while the last page is showing. Status bar state, button placement per screen size and
 * releasing the guide during its own close are covered too.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "Classes/shell/GuideViewController.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Controls.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Screen.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"

namespace {

// Stores each flag passed to the close callback in call order, so tests can compare the whole
// history; onHide, when set, runs after the flag is stored and may drop the guide.
class RecordingDelegate : public GuideViewDelegate {
public:
    void hideViewControllerWithBtnClicked(bool clicked) override {
        calls.push_back(clicked);
        if (onHide) onHide();
    }
    std::vector<bool> calls;
    std::function<void()> onHide;
};

// Each picture is a 2 by 2 RGBA image whose 16 bytes all hold 40 times its index, so picture 0 is
// all 0 and picture 2 all 80; the differing bytes keep the images apart.
std::vector<kit::ImagePtr> pictures(int n) {
    std::vector<kit::ImagePtr> out;
    for (int i = 0; i < n; ++i) out.push_back(kit::Image::createRGBA(2, 2, std::vector<uint8_t>(16, uint8_t(40 * i))));
    return out;
}

// Looks only at the last page controller and returns its first Button subview, or null when that
// page has not been made yet.
kit::Button* closeButton(const GuideViewController& guide) {
    const auto& last = guide.controllers.back();
    if (!last) return nullptr;
    for (const auto& v : last->view()->subviews())
        if (auto b = dynamic_cast<kit::Button*>(v.get())) return b;
    return nullptr;
}

class GuideTest : public ::testing::Test {
protected:
    // Images and delegate are set before show so the guide has them when displayed; the pump lets
    // showing settle before any check.
    void open(int pages) {
        guide = std::make_shared<GuideViewController>();
        guide->imageArray = pictures(pages);
        guide->myDelegate = delegate;
        driver.show(guide);
        driver.pump();
    }
    // Page width is the scroll view's width, and all offsets and page positions below are measured
    // in it.
    double width() const { return guide->scrollView->frame().width(); }
    // A drag that moves the content a page to the right (dx = 1) or left (dx = -1).
    void swipe(int pages) {
        driver.drag(guide->scrollView.get(), width() * pages, 0);
        driver.pump();
    }
    // A quick vertical flick: the guide scrolls only sideways, so the offset stays put.
    void flickInPlace() {
        driver.drag(guide->scrollView.get(), 0, 120, true);
        driver.pump();
    }

    razoz::test::TempHome home;
    razoz::test::ScreenDriver driver;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<GuideViewController> guide;
};

TEST_F(GuideTest, OpensOnTheFirstPageWithOnlyTheFirstTwoPagesMade) {
    open(3);
    EXPECT_TRUE(kit::Application::shared().isStatusBarHidden());
    EXPECT_EQ(kit::Application::shared().lastStatusBarAnimation(), kit::StatusBarAnimation::Slide);
    // Three pages side by side: the content is 3 times the page width, with page 1 starting at one
    // width.
    EXPECT_EQ(guide->scrollView->contentSize().width, 3 * width());
    EXPECT_TRUE(guide->scrollView->isPagingEnabled());
    EXPECT_EQ(guide->pageControl->superview(), nullptr);
    ASSERT_EQ(guide->controllers.size(), 3u);
    EXPECT_NE(guide->controllers[0], nullptr);
    EXPECT_NE(guide->controllers[1], nullptr);
    // Only pages 0 and 1 exist at first; page 2 appears once page 1 becomes current, placed at 2
    // widths.
    EXPECT_EQ(guide->controllers[2], nullptr);
    EXPECT_EQ(guide->controllers[1]->contentImageView->image(), guide->imageArray[1]);
    EXPECT_EQ(guide->controllers[1]->view()->frame().x(), width());

    swipe(1);
    EXPECT_EQ(guide->currentPage(), 1);
    ASSERT_NE(guide->controllers[2], nullptr);
    EXPECT_EQ(guide->controllers[2]->view()->frame().x(), 2 * width());
    ASSERT_NE(closeButton(*guide), nullptr);

    // Pages are kept: going back and forth makes no new ones and adds no second button.
    auto third = guide->controllers[2];
    swipe(1);
    swipe(-1);
    swipe(1);
    EXPECT_EQ(guide->controllers[2], third);
    int buttons = 0;
    // Counts Button subviews of the kept third page; remaking the page or repeating its setup
    // would show as a count of 2.
    for (const auto& v : third->view()->subviews()) buttons += dynamic_cast<kit::Button*>(v.get()) != nullptr;
    EXPECT_EQ(buttons, 1);
}

TEST_F(GuideTest, TheButtonClosesOnlyOnTheLastPageOnceItWasReached) {
    open(3);
    swipe(1);
    auto* button = closeButton(*guide);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(driver.tap(button) && !delegate->calls.empty());  // off screen, and not viewed yet
    // A direct call skips hit-testing, and with the last page not yet viewed it still closes
    // nothing.
    guide->btnAction();
    EXPECT_TRUE(delegate->calls.empty());

    swipe(1);
    // Reaching the last page sets allPageViewed, and swiping back does not clear it.
    EXPECT_TRUE(guide->allPageViewed);
    swipe(-1);
    guide->btnAction();  // viewed, but no longer on the last page
    EXPECT_TRUE(delegate->calls.empty());

    // Only when the pages were viewed and the last page is current does the tap close, passing
    // false.
    swipe(1);
    EXPECT_TRUE(driver.tap(button));
    EXPECT_EQ(delegate->calls, std::vector<bool>{false});

    guide->hideViewControllerWithBtnClicked(true);  // the argument is passed on
    EXPECT_EQ(delegate->calls, (std::vector<bool>{false, true}));
}

TEST_F(GuideTest, ADragOnTheLastPageThatScrollsNothingClosesWhenItSettles) {
    open(2);
    flickInPlace();  // first page: nothing
    EXPECT_TRUE(delegate->calls.empty());
    swipe(1);
    EXPECT_TRUE(delegate->calls.empty());  // a drag that scrolled does not close
    // On the last page, a drag that leaves the offset unchanged closes with false once it settles.
    flickInPlace();
    EXPECT_EQ(delegate->calls, std::vector<bool>{false});
}

TEST_F(GuideTest, WithOnePictureTheButtonDoesNothingUntilTheUserDrags) {
    open(1);
    auto* button = closeButton(*guide);
    ASSERT_NE(button, nullptr);  // the button is on page 0
    EXPECT_TRUE(driver.tap(button));
    // With one page, page 0 is also the last, yet a tap leaves allPageViewed false; only a drag
    // sets it, and that same drag then closes.
    EXPECT_FALSE(guide->allPageViewed);
    EXPECT_TRUE(delegate->calls.empty());
    flickInPlace();
    EXPECT_EQ(delegate->calls, std::vector<bool>{false});
}

TEST_F(GuideTest, TheButtonSitsWhereTheScreenSizeSays) {
    struct Case {
        kit::Size screen;
        kit::Point centre;
    };
    // Screens of 320 by 568 and 320 by 480: in both, the button centre is 34 above the bottom (568
    // − 534, 480 − 446) and 76 in from the right edge (320 − 244).
    for (const Case& c : {Case{{320, 568}, {244, 534}}, Case{{320, 480}, {244, 446}}}) {
        SCOPED_TRACE(c.screen.height);
        kit::Screen::setOverrideSize(c.screen);
        open(2);
        swipe(1);
        auto* button = closeButton(*guide);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->center(), c.centre);
        EXPECT_EQ(button->frame().size, (kit::Size{104, 34}));
        EXPECT_EQ(guide->scrollView->frame().size, c.screen);
    }
    // Clearing the override after the loop returns later tests to the normal screen size.
    kit::Screen::setOverrideSize(std::nullopt);
}

TEST_F(GuideTest, ADelegateThatLetsGoOfTheGuideWhileClosingIsSafe) {
    auto window = driver.windowPtr();
    guide = std::make_shared<GuideViewController>();
    guide->imageArray = pictures(1);
    guide->myDelegate = delegate;
    window->addSubview(guide->view());
    driver.pump();
    std::weak_ptr<GuideViewController> weak = guide;
    // The callback drops the guide's view from the window and the test's own pointer from inside
    // the delegate call; weak.expired() afterwards shows the guide was released rather than kept
    // alive by its close.
    delegate->onHide = [&] {
        if (auto g = weak.lock()) g->view()->removeFromSuperview();
        guide.reset();
    };
    auto keepView = guide->view();
    flickInPlace();
    EXPECT_EQ(delegate->calls, std::vector<bool>{false});
    EXPECT_TRUE(weak.expired());
}

TEST_F(GuideTest, NoPicturesMakesNoPagesAndNeverCloses) {
    open(0);
    // With zero pictures no page controller exists, and neither the flick nor the action reaches
    // the delegate.
    EXPECT_TRUE(guide->controllers.empty());
    flickInPlace();
    guide->btnAction();
    EXPECT_TRUE(delegate->calls.empty());
}

}  // namespace
