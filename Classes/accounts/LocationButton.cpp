#include "Classes/accounts/LocationButton.h"

#include "Classes/widgets/RoundCornerView.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

using namespace kit;

LocationButton::LocationButton(const Rect& frame, const std::string& title) : View(frame) {
    const Size s = frame.size;
    auto box = std::make_shared<RoundCornerView>(Rect(0, 0, s.width, s.height));
    box->setBackgroundColor(Color::clear());
    auto button = std::make_shared<Button>(Rect(0, 0, s.width, s.height), ButtonType::Custom);
    button->setTag(kButtonTag);
    box->addSubview(button);
    auto label = std::make_shared<Label>(Rect(5, 0, s.width - 10, s.height));
    label->setTag(kLabelTag);
    label->setFont(Font::systemFont(14));
    label->setTextColor(Color::black());
    label->setTextAlignment(TextAlignment::Left);
    label->setNumberOfLines(1);
    label->setBackgroundColor(Color::clear());
    // The label lets touches pass to the button beneath it, so the whole box responds to a press.
    label->setUserInteractionEnabled(false);
    label->setText(title);
    box->addSubview(label);
    auto mark = std::make_shared<ImageView>(Image::named("sanjiao.png"));
    mark->setFrame(Rect(s.width - 15, (s.height - 6) / 2, 10, 6));
    box->addSubview(mark);
    addSubview(box);
}

void LocationButton::setTitle(const std::string& title) {
    if (auto label = dynamic_cast<Label*>(viewWithTag(kLabelTag))) label->setText(title);
}
