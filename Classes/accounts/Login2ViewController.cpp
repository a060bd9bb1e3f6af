#include "Classes/accounts/Login2ViewController.h"

#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/Color.h"
#include "kit/ui/Label.h"

Login2ViewController::Login2ViewController() : remember(kit::UserDefaults::standard().boolForKey("rememberPwd")) {
    setTitle(kTitle);
}

void Login2ViewController::viewDidLoad() {
    view()->setBackgroundColor(kit::Color::fromWords(254, 253, 248));
    auto label = kit::View::make<kit::Label>(kit::Rect{0, 0, view()->bounds().size.width, 44});
    label->setText(title());
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setTag(900);
    view()->addSubview(label);
}
