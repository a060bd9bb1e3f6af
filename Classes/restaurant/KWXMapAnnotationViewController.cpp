#include "Classes/restaurant/KWXMapAnnotationViewController.h"

#include <string>

#include "Classes/shell/TitledScreen.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

using namespace kit;

KWXMapAnnotationViewController::KWXMapAnnotationViewController() : needLocation_(true), currentDistance_("2000") {}

KWXMapAnnotationViewController::KWXMapAnnotationViewController(std::vector<RestaurantPtr> restaurants, int total,
                                                               OptText latitude, OptText longtitude,
                                                               OptText distance, OptText discount, OptText vouch,
                                                               OptText dish, int ct)
    : restaurants_(std::move(restaurants)),
      total_(total),
      currentLatitude_(std::move(latitude)),
      currentLongtitude_(std::move(longtitude)),
      currentDistance_(std::move(distance)),
      currentDiscount_(std::move(discount)),
      currentVouch_(std::move(vouch)),
      currentDish_(std::move(dish)),
      ct_(ct) {}

std::shared_ptr<KWXMapAnnotationViewController> KWXMapAnnotationViewController::create() {
    return std::make_shared<KWXMapAnnotationViewController>();
}

std::shared_ptr<KWXMapAnnotationViewController> KWXMapAnnotationViewController::createWithRestaurants(
    std::vector<RestaurantPtr> restaurants, int total, OptText latitude, OptText longtitude, OptText distance,
    OptText discount, OptText vouch, OptText dish, int ct) {
    return std::make_shared<KWXMapAnnotationViewController>(std::move(restaurants), total, std::move(latitude),
                                                            std::move(longtitude), std::move(distance),
                                                            std::move(discount), std::move(vouch), std::move(dish), ct);
}

void KWXMapAnnotationViewController::loadView() {
    const Rect frame = Screen::mainScreen().applicationFrame();
    auto root = View::make(Rect(0, 0, frame.size.width, frame.size.height - 44));
    root->setBackgroundColor(Color::fromWords(254, 253, 248));
    auto label = std::make_shared<Label>(Rect(10, 10, frame.size.width - 20, 30));
    label->setText(std::to_string(restaurants_.size()));
    root->addSubview(label);
    setView(root);
    titled_screen::setPopBackItem(*this);
}
