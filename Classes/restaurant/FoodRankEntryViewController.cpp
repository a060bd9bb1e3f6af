#include "Classes/restaurant/FoodRankEntryViewController.h"

#include "Classes/shell/TitledScreen.h"

FoodRankEntryViewController::FoodRankEntryViewController() { setTitle(kTitle); }

FoodRankEntryViewController::~FoodRankEntryViewController() = default;

void FoodRankEntryViewController::viewDidLoad() {
    titled_screen::buildPushed(*this);
}
