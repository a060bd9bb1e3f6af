/*
 * Stacks a full-size custom button under a label whose interaction is turned off, so a tap passes
 * through the label to the button carrying the action. The title is read and written through the
 * label, which is found by tag.
 */
#include "Classes/accounts/LoginTypeButton.h"

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"

using namespace kit;

LoginTypeButton::LoginTypeButton(const Rect& frame, std::function<void()> action) : View(frame) {
    const Rect whole(0, 0, frame.size.width, frame.size.height);
    auto button = std::make_shared<Button>(whole, ButtonType::Custom);
    button->setTag(kButtonTag);
    // An empty action leaves the button with no target, so taps do nothing.
    if (action) button->addAction(std::move(action), ControlEvent::TouchUpInside);
    addSubview(button);

    auto label = std::make_shared<Label>(whole);
    label->setTag(kLabelTag);
    label->setBackgroundColor(Color::clear());
    label->setFont(Font::systemFont(14));
    label->setTextColor(Color::lightGray());
    label->setTextAlignment(TextAlignment::Right);
    label->setNumberOfLines(1);
    label->setUserInteractionEnabled(false);
    addSubview(label);
}

void LoginTypeButton::setTitle(const std::string& title) {
    if (auto label = dynamic_cast<Label*>(viewWithTag(kLabelTag))) label->setText(title);
}

std::string LoginTypeButton::title() const {
    // viewWithTag is not const, hence the cast. A missing label yields an empty title.
    auto label = dynamic_cast<Label*>(const_cast<LoginTypeButton*>(this)->viewWithTag(kLabelTag));
    return label ? label->text() : std::string();
}
