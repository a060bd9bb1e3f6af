#pragma once
// The restaurant detail page that every restaurant list opens with its record (or only its
// id). The page itself comes with the restaurant-detail screens; until then it shows the
// restaurant's name.
#include <memory>

#include "Classes/restaurant/Restaurant.h"
#include "kit/ui/Label.h"
#include "kit/ui/ViewController.h"

class FoodStoreDetailController : public kit::ViewController {
public:
    FoodStoreDetailController();
    static std::shared_ptr<FoodStoreDetailController> create();

    // Set right after construction, before the page is pushed.
    const RestaurantPtr& model() const { return model_; }
    void setModel(RestaurantPtr model);
    // True: the model carries only the id; the page fetches the record when its view loads.
    bool personalStage() const { return personalStage_; }
    void setPersonalStage(bool on) { personalStage_ = on; }

    void loadView() override;
    // After a post started here was sent.
    void blogSendCallBackFunc() {}

private:
    RestaurantPtr model_ = Restaurant::create();
    bool personalStage_ = false;
    std::shared_ptr<kit::Label> nameLabel_;
};
