#include "Classes/CameraNew/camera_newViewController.h"

#include "Classes/shell/TitledScreen.h"

camera_newViewController::camera_newViewController() { setTitle(kTitle); }

void camera_newViewController::viewDidLoad() {
    titled_screen::build(*this);
}
