#include "Classes/restaurant/FoodStoreDetailController.h"

#include "Classes/shell/TitledScreen.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

using namespace kit;

FoodStoreDetailController::FoodStoreDetailController() { setTitle("餐厅详情"); }

std::shared_ptr<FoodStoreDetailController> FoodStoreDetailController::create() {
    return std::make_shared<FoodStoreDetailController>();
}

void FoodStoreDetailController::setModel(RestaurantPtr model) {
    model_ = model ? std::move(model) : Restaurant::create();
    if (nameLabel_) nameLabel_->setText(model_->title.value_or(""));
}

void FoodStoreDetailController::loadView() {
    const Rect frame = Screen::mainScreen().applicationFrame();
    auto root = View::make(Rect(0, 0, frame.size.width, frame.size.height - 44));
    root->setBackgroundColor(Color::fromWords(254, 253, 248));
    nameLabel_ = std::make_shared<Label>(Rect(10, 10, frame.size.width - 20, 30));
    nameLabel_->setText(model_->title.value_or(""));
    root->addSubview(nameLabel_);
    setView(root);
    titled_screen::setPopBackItem(*this);
}
