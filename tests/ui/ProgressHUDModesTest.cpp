/*
 * For each HUD mode, shows a HUD on the window, sorts its subviews into spinner, label and others,
 * and checks which of them exist and how they are laid out. It then hides the HUD after a delay
 * under a manual clock, so the was-hidden callback can be shown to wait for the clock. A final
 * check shows that a text-only box starts at a fixed size and grows with its label.
 */
#include <gtest/gtest.h>

#include "kit/foundation/Clock.h"
#include "kit/ui/Application.h"
#include "kit/ui/Controls.h"
#include "kit/ui/Label.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/Window.h"
#include "tests/support/ui/ScreenDriver.h"

using namespace kit;

// Spinner, text, and the two marks: what the box holds, the label under it, and the
// was-hidden callback after an animated hide by the clock.
TEST(ProgressHUDModes, ModesShowTheirViewAndLabelAndReportWhenHidden) {
    razoz::test::ScreenDriver driver;
    ManualClock clock;
    auto host = driver.window().self();
    struct Case {
        ProgressHUDMode mode;
        bool spinner;
        // A mark mode is expected to add exactly one subview that is neither a spinner nor a
        // label; the others expect none.
        bool mark;
    };
    const Case cases[] = {{ProgressHUDMode::Indeterminate, true, false},
                          {ProgressHUDMode::Text, false, false},
                          {ProgressHUDMode::SuccessMark, false, true},
                          {ProgressHUDMode::ErrorMark, false, true}};
    for (const Case& c : cases) {
        auto hud = ProgressHUD::showHUDAddedTo(host, false);
        hud->setMode(c.mode);
        hud->setLabelText("提交中...");
        ActivityIndicatorView* spinner = nullptr;
        Label* label = nullptr;
        size_t others = 0;
        // Subviews are classified by dynamic_cast, so any extra view type in any mode counts as an
        // "other" and breaks the count.
        for (const auto& v : hud->subviews()) {
            if (auto s = dynamic_cast<ActivityIndicatorView*>(v.get())) spinner = s;
            else if (auto l = dynamic_cast<Label*>(v.get())) label = l;
            else ++others;
        }
        EXPECT_EQ(spinner != nullptr, c.spinner);
        if (spinner) {
            EXPECT_TRUE(spinner->isAnimating());
        }
        EXPECT_EQ(others, c.mark ? 1u : 0u);
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), "提交中...");
        // The label sits under the mode's view, both inside the box.
        const Rect box = hud->boxFrame();
        EXPECT_TRUE(box.contains(label->frame()));
        if (spinner) {
            // The spinner's bottom edge lies above the label's top.
            EXPECT_LT(spinner->frame().maxY(), label->frame().y());
        }
        EXPECT_TRUE(driver.findByText("提交中..."));

        int hidden = 0;
        hud->setHudWasHidden([&] { ++hidden; });
        // Hides with a 1.5 s delay. The clock is advanced 1.4 s and then 0.2 s more, so the
        // callback must not fire before 1.5 s and must fire once after it.
        hud->hide(true, 1.5);
        clock.advance(seconds(1.4));
        driver.pump();
        EXPECT_EQ(hidden, 0);
        clock.advance(seconds(0.2));
        // pumpUntil runs the hide animation until the callback has fired exactly once.
        ASSERT_TRUE(driver.pumpUntil([&] { return hidden == 1; }));
        EXPECT_EQ(hud->superview(), nullptr);
    }
    // Text alone: the box is just the label and its margins.
    auto text = ProgressHUD::showHUDAddedTo(host, false);
    text->setMode(ProgressHUDMode::Text);
    // With no text, a text box is 40 by 40; setting a label makes it wider.
    EXPECT_EQ(text->boxFrame().size, (Size{40, 40}));
    text->setLabelText("已保存");
    EXPECT_GT(text->boxFrame().width(), 40);
}
