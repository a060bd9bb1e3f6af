/*
 * Builds the dimmed result panel and sends its single button's press back to the delegate. The
 * factory stores the type once, and loadView installs the shared panel layout. The button reaches
 * back(), which passes the stored type to the delegate's close handler; recomment does the same
 * for the other delegate call. Both handlers hold a strong reference to the controller during the
 * delegate call, because a delegate such as the composer drops its own reference to the panel
 * while handling it.
 */
#include "Classes/posting/SendResultMessageViewController.h"

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"

namespace posting_panel {

// Example: on a 320 x 480 screen the card's origin is (70, 170), because (320 - 180) / 2 = 70 and
// (480 - 120) / 2 - 10 = 170. Inside the card, the button sits at x 45, centred horizontally,
// since (180 - 90) / 2 = 45.
std::shared_ptr<kit::View> build(const std::string& text, const std::string& buttonTitle, double buttonRadius,
                                 std::function<void()> action) {
    kit::Rect screen = kit::Screen::mainScreen().bounds();
    const double w = screen.width(), h = screen.height();
    auto root = std::make_shared<kit::View>(kit::Rect(0, 0, w, h));
    root->setBackgroundColor(kit::Color::rgba(0, 0, 0, 0.5));
    auto card = std::make_shared<kit::View>(kit::Rect((w - 180) / 2, (h - 120) / 2 - 10, 180, 120));
    card->setTag(SendResultMessageViewController::kCardTag);
    card->setBackgroundColor(kit::Color::fromWords(255, 253, 247));
    card->layer().cornerRadius = 5;
    auto label = std::make_shared<kit::Label>(kit::Rect(0, 27, 180, 34));
    label->setText(text);
    label->setFont(kit::Font::boldSystemFont(18));
    label->setTextColor(kit::Color::fromWords(102, 102, 102));
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setNumberOfLines(1);
    label->setBackgroundColor(kit::Color::clear());
    auto button = kit::Button::withType(kit::ButtonType::Custom, kit::Rect(45, 70, 90, 30));
    button->setTitle(buttonTitle);
    button->setTitleColor(kit::Color::white());
    button->setFont(kit::Font::systemFont(16));
    button->setBackgroundColor(kit::Color::fromWords(199, 44, 48));
    button->layer().cornerRadius = buttonRadius;
    // The button takes ownership of the action, which runs on touch-up inside.
    button->addAction(std::move(action), kit::ControlEvent::TouchUpInside);
    card->addSubview(label);
    card->addSubview(button);
    root->addSubview(card);
    return root;
}

}  // namespace posting_panel

std::shared_ptr<SendResultMessageViewController> SendResultMessageViewController::initWithSendResultMessageType(int type) {
    // The constructor is private, so the pointer is built with new here; std::make_shared cannot
    // reach a private constructor.
    std::shared_ptr<SendResultMessageViewController> vc(new SendResultMessageViewController());
    vc->mType_ = type;
    return vc;
}

void SendResultMessageViewController::loadView() {
    // The closure holds only a weak reference. The controller owns the view, the view owns the
    // button and the button owns the action, so a strong capture would form a cycle and the
    // controller would never be freed.
    std::weak_ptr<kit::ViewController> weak = selfController();
    setView(posting_panel::build("发送成功!", "确 定", 5, [weak] {
        if (auto self = weak.lock()) static_cast<SendResultMessageViewController&>(*self).back();
    }));
}

void SendResultMessageViewController::back() {
    // Keeps the controller alive while the delegate runs, since the delegate may drop its own
    // reference to it.
    auto keep = selfController();
    if (auto d = delegate_.lock()) d->sendResultMessageClose(mType_);
}

void SendResultMessageViewController::recomment() {
    auto keep = selfController();
    if (auto d = delegate_.lock()) d->sendResultMessageRecomment(mType_);
}
