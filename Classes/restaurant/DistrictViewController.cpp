#include "Classes/restaurant/DistrictViewController.h"

#include "Classes/shell/TitledScreen.h"

DistrictViewController::DistrictViewController() { setTitle(kTitle); }

DistrictViewController::~DistrictViewController() = default;

void DistrictViewController::viewDidLoad() {
    titled_screen::buildPushed(*this);
}
