#include "Classes/widgets/StripItems.h"

using namespace kit;

StripItemView::StripItemView(const Rect& frame) : View(frame) {
    itemTitle_ = std::make_shared<Label>();
    itemTitle_->setFont(Font::systemFont(16));
    itemTitle_->setLineBreakMode(LineBreakMode::WordWrap);
    itemTitle_->setTextAlignment(TextAlignment::Center);
    itemTitle_->setBackgroundColor(Color::clear());
    itemButton_ = Button::withType(ButtonType::Custom);
    // The sender's parent is the item, so the button never keeps a dead item's pointer.
    itemButton_->addTarget(
        [](Control& sender, ControlEvents) {
            if (auto* item = dynamic_cast<StripItemView*>(sender.parent())) item->itemPressed();
        },
        ControlEvent::TouchUpInside);
    addSubview(itemButton_);
    addSubview(itemTitle_);
}

void StripItemView::itemPressed() {
    // The owner may rebuild its items from the callback: stay alive until it returns.
    auto keep = weak_from_this().lock();
    reportPressed();
}

void StripItemView::touchesEnded(const Touches& touches, const Event& event) {
    auto keep = weak_from_this().lock();
    View::touchesEnded(touches, event);
    if (!touches.empty() && touches.front()->tapCount == 1) itemPressed();
}
