#include "Classes/restaurant/NearViewController.h"

#include "Classes/shell/TitledScreen.h"

NearViewController::NearViewController() { setTitle(kTitle); }

NearViewController::~NearViewController() = default;

void NearViewController::viewDidLoad() {
    titled_screen::buildPushed(*this);
}
