#pragma once
// "附近美食": a launch pad for the nearby list: restaurant kinds under "附近餐厅" and cuisines
// under "按照菜系", each opening the nearby list pre-set to its sort code or cuisine; the kind
// "网友推荐" opens the dish-photo browser instead. "更多菜系" shows every cuisine.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/restaurant/model/CatalogueStores.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"

class NearNavigationViewController : public kit::ViewController,
                                     public kit::TableViewDataSource,
                                     public kit::TableViewDelegate {
public:
    static constexpr const char* kTitle = "附近美食";

    NearNavigationViewController();

    void pressType(const std::string& title);
    void pressDish(const std::string& title);
    void showAllDish();
    void onBack();
    std::optional<std::string> getDishIdByDishName(const std::string& name) const;
    // Whole rows of four in the full list (rounded down).
    int lineOfAllDish() const { return int(dishArray.size() / 4); }
    std::vector<PickItem> getAllDishInSpecialOrder() const;
    static std::vector<PickItem> fixedDishes();

    std::vector<std::string> typeArray{"推荐餐厅", "最近餐厅", "价格便宜", "网友推荐", "宴请推荐",
                                       "家庭聚会", "情侣约会", "朋友聚会", "随便吃吃"};
    std::vector<PickItem> dishArray;
    std::vector<PickItem> allDish;
    bool showAllDishFlag = false;
    const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }

    void loadView() override;
    void viewDidLoad() override;

    int numberOfSectionsInTableView(kit::TableView*) override { return 2; }
    int tableViewNumberOfRowsInSection(kit::TableView*, int section) override;
    kit::TableViewCellPtr tableViewCellForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    double tableViewHeightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    kit::ViewPtr tableViewViewForHeaderInSection(kit::TableView*, int section) override;
    double tableViewHeightForHeaderInSection(kit::TableView*, int) override { return 30; }

private:
    std::shared_ptr<kit::TableView> tableView_;
};
