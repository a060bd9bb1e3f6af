#include <gtest/gtest.h>

#include "kit/foundation/Clock.h"
#include "kit/ui/Application.h"
#include "kit/ui/Label.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/Window.h"
#include "tests/support/ui/ScreenDriver.h"

using namespace kit;

namespace {

std::shared_ptr<Label> noticeLabel() {
    auto label = View::make<Label>(Rect(0, 0, 100, 50));
    label->setText("图片已保存");
    return label;
}

}  // namespace

TEST(ProgressHUD, ZoomsInWithItsCustomViewAndHidesAfterTheDelayByTheClock) {
    razoz::test::ScreenDriver driver;
    ManualClock clock;
    auto host = driver.window().self();
    auto hud = ProgressHUD::showHUDAddedTo(host, false);
    hud->hide(false);  // start from a HUD that was shown once and went
    ASSERT_EQ(hud->superview(), nullptr);

    hud = View::make<ProgressHUD>(host->bounds());
    host->addSubview(hud);
    hud->setMode(ProgressHUDMode::CustomView);
    hud->setAnimationType(ProgressHUDAnimation::Zoom);
    auto label = noticeLabel();
    hud->setCustomView(label);
    hud->show(true);
    auto& app = Application::shared();
    ASSERT_EQ(app.visibleHUDs().size(), 1u);
    EXPECT_EQ(app.visibleHUDs().back(), hud);
    EXPECT_EQ(app.hudHistory().size(), 2u);
    EXPECT_TRUE(hud->isShowing());
    EXPECT_EQ(hud->transform(), AffineTransform::identity());
    EXPECT_EQ(hud->alpha(), 1);
    // The custom view sits in the middle of the box, the box in the middle of the host.
    EXPECT_EQ(label->superview(), hud);
    EXPECT_EQ(label->center(), (Point{host->bounds().width() / 2, host->bounds().height() / 2}));
    EXPECT_EQ(hud->boxFrame().size, (Size{140, 90}));

    hud->hide(true, 1.0);
    driver.pump();
    clock.advance(seconds(0.9));
    driver.pump();
    EXPECT_TRUE(hud->isShowing());
    EXPECT_EQ(hud->superview(), host);

    clock.advance(seconds(0.2));
    ASSERT_TRUE(driver.pumpUntil([&] { return hud->superview() == nullptr; }));
    EXPECT_FALSE(hud->isShowing());
    EXPECT_TRUE(app.visibleHUDs().empty());
    // The zoom ends at its small size, then the HUD is back to its plain transform.
    EXPECT_EQ(hud->transform(), AffineTransform::identity());
    EXPECT_EQ(app.hudHistory().size(), 2u);
}

TEST(ProgressHUD, ShowingAgainCancelsAPendingHideAndAResetClearsTheRecords) {
    razoz::test::ScreenDriver driver;
    ManualClock clock;
    auto host = driver.window().self();
    auto hud = ProgressHUD::showHUDAddedTo(host, true);
    hud->hide(true, 0.5);
    hud->show(false);
    clock.advance(seconds(2));
    driver.pump();
    driver.pump();
    EXPECT_TRUE(hud->isShowing());
    EXPECT_EQ(hud->superview(), host);

    // A HUD that goes before its delay is over leaves nothing behind to fire.
    hud->hide(false, 0.5);
    hud->removeFromSuperview();
    std::weak_ptr<View> weak = hud;
    Application::shared().reset();
    hud.reset();
    EXPECT_TRUE(weak.expired());
    clock.advance(seconds(1));
    driver.pump();
    EXPECT_TRUE(Application::shared().visibleHUDs().empty());
    EXPECT_TRUE(Application::shared().hudHistory().empty());
}
