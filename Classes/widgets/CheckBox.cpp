/*
 * A view holding one custom button whose selected state shows the checked picture; touch-up flips
 * it through check(), which then tells the weakly held delegate.
 */
#include "Classes/widgets/CheckBox.h"

using namespace kit;

CheckBox::CheckBox(const Rect& frame, std::weak_ptr<CheckBoxDelegate> delegate)
    : View(frame), delegate_(std::move(delegate)) {
    auto b = Button::withType(ButtonType::Custom, Rect({0, 0}, frame.size));
    b->setBackgroundImage(Image::named("check.png"), ControlStates::Normal);
    b->setBackgroundImage(Image::named("checked.png"), ControlStates::Selected);
    setCheckBtn(std::move(b));
}

void CheckBox::setCheckBtn(std::shared_ptr<Button> b) {
    if (checkBtn_ == b) return;
    if (checkBtn_) checkBtn_->removeFromSuperview();
    checkBtn_ = std::move(b);
    if (!checkBtn_) return;
    checkBtn_->addTarget(
        [](Control& sender, ControlEvents) {
            // Finds the box through the button's parent, so the action captures nothing.
            if (auto* box = dynamic_cast<CheckBox*>(sender.parent())) box->check();
        },
        ControlEvent::TouchUpInside);
    addSubview(checkBtn_);
}

void CheckBox::check() {
    if (!checkBtn_) return;
    // Keeps the box alive while the delegate runs.
    auto keep = weak_from_this().lock();
    checkBtn_->setSelected(!checkBtn_->isSelected());
    if (auto d = delegate_.lock()) d->clickCheck(this);
}
