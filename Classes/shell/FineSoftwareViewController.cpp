#include "Classes/shell/FineSoftwareViewController.h"

#include "Classes/shell/TitledScreen.h"

FineSoftwareViewController::FineSoftwareViewController() { setTitle(kTitle); }

void FineSoftwareViewController::viewDidLoad() {
    titled_screen::build(*this);
}
