#pragma once
// "附近餐厅": the restaurants around the device, ten at a time, with radius, cuisine and
// order tabs. For now the screen keeps the query its opener sets and shows its title.
#include <memory>
#include <string>

#include "kit/ui/ViewController.h"

class NearViewController : public kit::ViewController {
public:
    static constexpr const char* kTitle = "附近餐厅";

    NearViewController();
    ~NearViewController() override;

    void viewDidLoad() override;

    // Copying setters; openers set them between construction and the push.
    void setCurrentVouch(std::string v) { currentVouch = std::move(v); }
    void setCurrentVouchName(std::string v) { currentVouchName = std::move(v); }
    void setCurrentDish(std::string v) { currentDish = std::move(v); }
    void setCurrentDishName(std::string v) { currentDishName = std::move(v); }
    void setCurrentDistance(std::string v) { currentDistance = std::move(v); }
    void setCurrentDistanceTitle(std::string v) { currentDistanceTitle = std::move(v); }
    void setCurrentDiscount(std::string v) { currentDiscount = std::move(v); }
    void setCurrentLatitude(std::string v) { currentLatitude = std::move(v); }
    void setCurrentLongtitude(std::string v) { currentLongtitude = std::move(v); }
    // Kept for openers; the screen starts its search by itself.
    void startToLocateAndSearch() {}

    std::string currentVouch = "7";
    std::string currentVouchName = "按人气排序";
    std::string currentDish;
    std::string currentDishName = "菜系";
    std::string currentDistance = "1000";
    std::string currentDistanceTitle = "附近1000米";
    std::string currentDiscount;
    std::string currentLatitude;
    std::string currentLongtitude;
};
