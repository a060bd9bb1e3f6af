#include "Classes/accounts/RegViewController.h"

#include "Classes/shell/TitledScreen.h"

RegViewController::RegViewController() { setTitle(kTitle); }

void RegViewController::viewDidLoad() {
    titled_screen::build(*this);
}
