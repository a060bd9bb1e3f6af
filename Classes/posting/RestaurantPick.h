#pragma once
// How the composer's restaurant picker hands back the restaurant a member chose, and how
// the picker's "添加餐厅" form finds who to hand a typed name to.
#include <memory>

#include "Classes/restaurant/model/Restaurant.h"

// What the restaurant picker's delegate (the post composer) answers.
class RestaurantPickDelegate {
public:
    virtual ~RestaurantPickDelegate() = default;
    virtual void searNearFoodStoreWithRestaurant(const RestaurantPtr&) {}
};

// The opener of mode 1: the picker, which names its delegate.
class RestaurantPickerHost {
public:
    virtual ~RestaurantPickerHost() = default;
    virtual std::shared_ptr<RestaurantPickDelegate> pickDelegate() const = 0;
};
