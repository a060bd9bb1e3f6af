#pragma once
// "地域列表": the districts of a city, each leading to its areas or to the result list.
#include <memory>
#include <string>

#include "kit/ui/ViewController.h"

class DistrictViewController : public kit::ViewController {
public:
    static constexpr const char* kTitle = "地域列表";

    DistrictViewController();
    ~DistrictViewController() override;

    void viewDidLoad() override;

    // Lists the districts of the city; remembered until the list arrives.
    void getDistrictList(const std::string& city) { cityKey = city; }
    std::string cityKey;
};
