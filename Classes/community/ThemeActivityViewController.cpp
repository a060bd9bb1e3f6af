#include "Classes/community/ThemeActivityViewController.h"

#include "Classes/shell/TitledScreen.h"

ThemeActivityViewController::ThemeActivityViewController() { setTitle(kTitle); }

void ThemeActivityViewController::viewDidLoad() {
    titled_screen::build(*this);
}
