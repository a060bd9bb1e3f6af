/*
 * Defines the small app the host tests drive. Delegate makes a window whose root is a navigation
 * controller around its Screen, and Screen builds its button, field and label in viewDidLoad. The
 * control actions reach the screen through a weak pointer and update its state, so after a script
 * runs, tests can read presses and the echo label.
 */
#pragma once
// A tiny application for the host tests: one screen in a navigation controller with a
// button that shows an alert, a text field and a label that echoes what was typed.
#include <memory>

#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Window.h"

namespace hosttest {

struct Screen : kit::ViewController {
    std::shared_ptr<kit::Button> button;
    std::shared_ptr<kit::TextField> field;
    std::shared_ptr<kit::Label> echo;
    // The button's action increments this before it shows the alert, and tests compare it with the
    // number of taps.
    int presses = 0;
    Screen() { setTitle("首页"); }
    void viewDidLoad() override {
        view()->setBackgroundColor(kit::Color::white());
        button = kit::Button::withType(kit::ButtonType::RoundedRect, kit::Rect(20, 20, 120, 40));
        button->setTitle("登录");
        // The actions capture a weak pointer so the controls the screen owns do not keep the
        // screen alive; an action does nothing once the screen is gone.
        std::weak_ptr<kit::ViewController> weak = selfController();
        button->addAction(
            [weak] {
                auto self = std::static_pointer_cast<Screen>(weak.lock());
                if (!self) return;
                ++self->presses;
                kit::AlertView::create("欢迎", "", {}, std::string("确定"))->show();
            },
            kit::ControlEvent::TouchUpInside);
        field = std::make_shared<kit::TextField>(kit::Rect(20, 80, 200, 30));
        field->setBorderStyle(kit::TextBorderStyle::RoundedRect);
        field->setPlaceholder("用户名");
        echo = std::make_shared<kit::Label>(kit::Rect(20, 120, 280, 30));
        field->addAction(
            [weak] {
                auto self = std::static_pointer_cast<Screen>(weak.lock());
                // Rewrites the label on every edit, so it always shows the greeting followed by
                // the field's current text.
                if (self) self->echo->setText("你好 " + self->field->text());
            },
            kit::ControlEvent::EditingChanged);
        for (auto& v : {std::static_pointer_cast<kit::View>(button), std::static_pointer_cast<kit::View>(field),
                        std::static_pointer_cast<kit::View>(echo)})
            view()->addSubview(v);
    }
};

struct Delegate : kit::ApplicationDelegate {
    std::shared_ptr<kit::Window> win;
    // Created together with the delegate, so tests can reach the screen both before and after
    // launch.
    std::shared_ptr<Screen> screen = std::make_shared<Screen>();
    bool applicationDidFinishLaunchingWithOptions(kit::Application*, const kit::LaunchOptions&) override {
        win = std::make_shared<kit::Window>();
        win->setRootViewController(kit::NavigationController::create(screen));
        win->makeKeyAndVisible();
        return true;
    }
    std::shared_ptr<kit::Window> window() const override { return win; }
};

}  // namespace hosttest
