#include "Classes/restaurant/ShopImageViewController.h"

#include "Classes/shell/TitledScreen.h"

ShopImageViewController::ShopImageViewController() { setTitle(kTitle); }

void ShopImageViewController::viewDidLoad() { titled_screen::buildPushed(*this); }
