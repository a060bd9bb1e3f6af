#include "Classes/posting/SettingViewController.h"

#include "kit/graphics/Color.h"
#include "kit/ui/Label.h"

SettingViewController::SettingViewController() { setTitle(kTitle); }

void SettingViewController::viewDidLoad() {
    view()->setBackgroundColor(kit::Color::fromWords(254, 253, 248));
    auto label = kit::View::make<kit::Label>(kit::Rect{0, 0, view()->bounds().size.width, 44});
    label->setText(title());
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setTag(900);
    view()->addSubview(label);
    const kit::Size size = view()->bounds().size;
    tableView = kit::View::make<kit::TableView>(kit::Rect{0, 44, size.width, size.height - 44});
    view()->addSubview(tableView);
}
