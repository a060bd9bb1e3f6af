#include "Classes/restaurant/FashionFoodViewController.h"

#include "Classes/shell/TitledScreen.h"

FashionFoodViewController::FashionFoodViewController() { setTitle(kTitle); }

FashionFoodViewController::~FashionFoodViewController() = default;

void FashionFoodViewController::viewDidLoad() {
    titled_screen::buildPushed(*this);
}
