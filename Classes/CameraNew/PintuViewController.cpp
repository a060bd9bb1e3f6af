#include "Classes/CameraNew/PintuViewController.h"

#include "Classes/shell/TitledScreen.h"

PintuViewController::PintuViewController() { setTitle(kTitle); }

void PintuViewController::viewDidLoad() {
    titled_screen::build(*this);
}
