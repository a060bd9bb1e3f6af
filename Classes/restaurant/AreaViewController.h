#pragma once
// The business areas of a district, or a city's hot business areas; each opens the result
// list for its key. The opener sets the title, pushes the screen and then asks for a list.
#include <string>

#include "Classes/restaurant/DistrictViewController.h"

class AreaViewController : public LocationListViewController {
public:
    AreaViewController();

    // "MobileAPI/FoodSearch/area.php?cd=<city>&lid=<district>".
    void getAreaList(const std::string& city, const std::string& district);
    // "MobileAPI/FoodSearch/circle.php?cd=<city>&rank=" with "1" when ranked, else empty.
    void getHotArea(const std::string& city, bool isRank);
    int parseAreaData(const std::string& bytes);
    int parseCircleData(const std::string& bytes);

    // Nothing sets it; kept for the district it would name.
    std::string currentDistrict;

protected:
    void choose(const Location& entry) override;
};
