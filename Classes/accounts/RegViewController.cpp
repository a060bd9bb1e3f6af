#include "Classes/accounts/RegViewController.h"

#include "kit/graphics/Color.h"
#include "kit/ui/Label.h"

RegViewController::RegViewController() { setTitle(kTitle); }

void RegViewController::viewDidLoad() {
    view()->setBackgroundColor(kit::Color::fromWords(254, 253, 248));
    auto label = kit::View::make<kit::Label>(kit::Rect{0, 0, view()->bounds().size.width, 44});
    label->setText(title());
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setTag(900);
    view()->addSubview(label);
}
