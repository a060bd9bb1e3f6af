#pragma once
// "餐厅排行榜": the entries into the rankings of one city.
#include <memory>
#include <string>

#include "kit/ui/ViewController.h"

class FoodRankEntryViewController : public kit::ViewController {
public:
    static constexpr const char* kTitle = "餐厅排行榜";

    FoodRankEntryViewController();
    ~FoodRankEntryViewController() override;

    void viewDidLoad() override;

    // The city whose rankings show; set before the screen is shown.
    void setCityKey(std::string key) { cityKey = std::move(key); }
    std::string cityKey;
};
