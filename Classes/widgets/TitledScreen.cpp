/*
 * Fills in a placeholder screen and the navigation bar that pushed screens share. build lays a
 * full-width title label across the top and adds a back button that calls goBack through a weak
 * controller pointer, so the button never keeps the screen alive. buildPushed sets the bar's title
 * view and back item, then adds a 320-point-wide title label.
 */
#include "Classes/widgets/TitledScreen.h"

#include "Classes/widgets/MyBarButtonItem.h"
#include "kit/graphics/Color.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"

namespace titled_screen {

void build(kit::ViewController& vc) {
    const auto& view = vc.view();
    view->setBackgroundColor(kit::Color::fromWords(254, 253, 248));
    auto label = kit::View::make<kit::Label>(kit::Rect{0, 0, view->bounds().width(), 44});
    label->setText(vc.title());
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setTag(kTitleTag);
    label->setBackgroundColor(kit::Color::clear());
    view->addSubview(label);

    auto back = kit::View::make<kit::Button>(kit::Rect{10, 50, 80, 32});
    back->setTitle("返回");
    back->setTitleColor(kit::Color::fromWords(199, 44, 48));
    back->setTag(kBackTag);
    std::weak_ptr<kit::ViewController> weak = vc.selfController();
    back->addTarget(
        [weak](kit::Control&, kit::ControlEvents) {
            if (auto self = weak.lock()) goBack(*self);
        },
        kit::ControlEvent::TouchUpInside);
    view->addSubview(back);
}

void goBack(kit::ViewController& vc) {
    auto nav = vc.navigationController();
    // A controller alone on its stack cannot be popped, so the controller that presented it
    // dismisses it; if there is neither, nothing happens.
    if (nav && nav->viewControllers().size() > 1) {
        nav->popViewController(true);
    } else if (auto presenter = vc.presentingViewController()) {
        presenter->dismissViewController(true);
    }
}

void setPopBackItem(kit::ViewController& vc) {
    std::weak_ptr<kit::ViewController> weak = vc.selfController();
    vc.navigationItem().setLeftBarButtonItem(MyBarButtonItem::navLeftBarButtonItemWithTarget([weak] {
        auto self = weak.lock();
        // If the controller is gone or on no navigation stack, the back item does nothing.
        if (auto* nav = self ? self->navigationController() : nullptr) nav->popViewController(true);
    }));
}

void setNavigationBar(kit::ViewController& vc) {
    vc.navigationItem().setTitleView(MyBarButtonItem::titleView(vc.title()));
    setPopBackItem(vc);
}

void buildPushed(kit::ViewController& vc) {
    setNavigationBar(vc);
    vc.view()->setBackgroundColor(kit::Color::fromWords(254, 253, 248));
    auto label = std::make_shared<kit::Label>(kit::Rect(0, 0, 320, 44));
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setText(vc.title());
    vc.view()->addSubview(label);
}

}  // namespace titled_screen
