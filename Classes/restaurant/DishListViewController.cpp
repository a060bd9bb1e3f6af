#include "Classes/restaurant/DishListViewController.h"

#include "Classes/shell/TitledScreen.h"

DishListViewController::DishListViewController() = default;

DishListViewController::~DishListViewController() = default;

void DishListViewController::viewDidLoad() {
    titled_screen::buildPushed(*this);
}
