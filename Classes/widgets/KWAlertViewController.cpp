/*
 * Builds the notice's view in code: a half-transparent black 320 by 480 root, a full-size picture,
 * and a custom close button near the bottom whose tap calls close. close clears the "ios6alert"
 * default, saves it, then tells the delegate if it still exists.
 */
#include "Classes/widgets/KWAlertViewController.h"

#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"

void KWAlertViewController::loadView() {
    auto root = std::make_shared<kit::View>(kit::Rect(0, 0, 320, 480));
    root->setBackgroundColor(kit::Color::rgba(0, 0, 0, 0.5));
    auto picture = std::make_shared<kit::ImageView>(kit::Rect(0, 0, 320, 480));
    picture->setImage(kit::Image::named("ios6alert.jpg"));
    root->addSubview(picture);
    closeButton_ = kit::Button::withType(kit::ButtonType::Custom, kit::Rect(86.5, 427, 147, 38));
    closeButton_->setImage(kit::Image::named("ios6alert_btn.png"));
    closeButton_->setImage(kit::Image::named("ios6alert_btn-highlighted.png"), kit::ControlStates::Highlighted);
    // The action holds the controller weakly, so the button it owns does not keep it alive.
    auto weak = weakAs<KWAlertViewController>();
    closeButton_->addAction(
        [weak] {
            if (auto self = weak.lock()) self->close();
        },
        kit::ControlEvent::TouchUpInside);
    root->addSubview(closeButton_);
    setView(root);
}

void KWAlertViewController::close() {
    auto& d = kit::UserDefaults::standard();
    d.setBool("ios6alert", false);
    d.synchronize();
    if (auto delegate = delegate_.lock()) delegate->kwAlertViewClose(this);
}
