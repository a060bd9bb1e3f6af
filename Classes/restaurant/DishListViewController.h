#pragma once
// The dishes or cuisines of a city, one name a row; the opener sets the title.
#include <memory>
#include <string>

#include "kit/ui/ViewController.h"

class DishListViewController : public kit::ViewController {
public:
    DishListViewController();
    ~DishListViewController() override;

    void viewDidLoad() override;

    // 2: a row searches with the name as cuisine, otherwise as keyword.
    void setStyle(int s) { style = s; }
    void getDishList(const std::string& city, const std::string& type, int from, int count) {
        cityKey = city;
        listType = type;
        pageFrom = from;
        pageCount = count;
    }
    int style = 0;
    std::string cityKey;
    std::string listType;
    int pageFrom = 0;
    int pageCount = 0;
};
