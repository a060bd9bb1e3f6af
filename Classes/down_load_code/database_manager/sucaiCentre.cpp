#include "Classes/down_load_code/database_manager/sucaiCentre.h"

#include "kit/graphics/Color.h"
#include "kit/ui/Label.h"

sucaiCentre::sucaiCentre() { setTitle(kTitle); }

void sucaiCentre::viewDidLoad() {
    view()->setBackgroundColor(kit::Color::fromWords(254, 253, 248));
    auto label = kit::View::make<kit::Label>(kit::Rect{0, 0, view()->bounds().size.width, 44});
    label->setText(title());
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setTag(900);
    view()->addSubview(label);
}
