#pragma once
// "特色餐厅": the featured-restaurant topic column of the chosen city.
#include <memory>
#include <string>

#include "kit/ui/ViewController.h"

class FashionFoodViewController : public kit::ViewController {
public:
    static constexpr const char* kTitle = "特色餐厅";

    FashionFoodViewController();
    ~FashionFoodViewController() override;

    void viewDidLoad() override;

};
