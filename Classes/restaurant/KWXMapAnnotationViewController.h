#pragma once
// The result map: a page of restaurants as pins. Lists push it with the restaurants they
// loaded (copied) and the total of their query; `create()` without restaurants locates the
// device and searches by itself. The map itself comes with the map screens; until then it
// keeps what it was given and shows how many pins it would place.
#include <memory>
#include <vector>

#include "Classes/restaurant/Restaurant.h"
#include "kit/ui/Label.h"
#include "kit/ui/ViewController.h"

class KWXMapAnnotationViewController : public kit::ViewController {
public:
    // The locating form: no restaurants, a 2,000 m radius.
    KWXMapAnnotationViewController();
    // Absent texts: no query to repeat.
    KWXMapAnnotationViewController(std::vector<RestaurantPtr> restaurants, int total, OptText latitude,
                                   OptText longtitude, OptText distance, OptText discount, OptText vouch,
                                   OptText dish, int ct);
    static std::shared_ptr<KWXMapAnnotationViewController> create();
    static std::shared_ptr<KWXMapAnnotationViewController> createWithRestaurants(
        std::vector<RestaurantPtr> restaurants, int total, OptText latitude, OptText longtitude, OptText distance,
        OptText discount, OptText vouch, OptText dish, int ct);

    const std::vector<RestaurantPtr>& restaurants() const { return restaurants_; }
    int total() const { return total_; }
    int currentIndex() const { return currentIndex_; }
    bool needLocation() const { return needLocation_; }
    const OptText& currentLatitude() const { return currentLatitude_; }
    const OptText& currentLongtitude() const { return currentLongtitude_; }
    const OptText& currentDistance() const { return currentDistance_; }
    const OptText& currentDiscount() const { return currentDiscount_; }
    const OptText& currentVouch() const { return currentVouch_; }
    const OptText& currentDish() const { return currentDish_; }
    int ct() const { return ct_; }

    void loadView() override;

private:
    std::vector<RestaurantPtr> restaurants_;
    int total_ = 0;
    int currentIndex_ = 0;
    bool needLocation_ = false;
    OptText currentLatitude_, currentLongtitude_, currentDistance_, currentDiscount_, currentVouch_, currentDish_;
    int ct_ = 0;
};
