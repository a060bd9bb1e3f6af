#include "Classes/accounts/Login2ViewController.h"

#include "Classes/shell/TitledScreen.h"
#include "kit/foundation/UserDefaults.h"

Login2ViewController::Login2ViewController() : remember(kit::UserDefaults::standard().boolForKey("rememberPwd")) {
    setTitle(kTitle);
}

void Login2ViewController::viewDidLoad() {
    titled_screen::build(*this);
}
