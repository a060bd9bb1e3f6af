#pragma once
// The dishes or cuisines of a city that the service names, one name a row; a row opens the
// result list for the name (as cuisine in style 2, else as keyword). The opener sets the
// style and the title, pushes the screen and asks for the first page.
#include <memory>
#include <string>
#include <vector>

#include "Classes/restaurant/CatalogueListFetch.h"
#include "Classes/restaurant/model/Location.h"
#include "kit/ui/Controls.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"

class DishListViewController : public kit::ViewController,
                               public kit::TableViewDataSource,
                               public kit::TableViewDelegate {
public:
    DishListViewController();
    ~DishListViewController() override;

    // 2: a row searches with the name as cuisine, otherwise as keyword.
    void setStyle(int s) { style = s; }
    // "MobileAPI/FoodSearch/dish.php?c=<type>&cd=<city>&s=<from>&l=<count>".
    void getDishList(const std::string& city, const std::string& type, int from, int count);
    // The reply's dishes appended: 0, -1 (result not "0000"), -2 (not XML).
    int parseDishList(const std::string& bytes);

    const std::vector<FoodPtr>& items() const { return items_; }
    const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<kit::ActivityIndicatorView>& spinner() const { return spinner_; }

    // What the last getDishList asked (read by openers' tests).
    int style = 0;
    std::string cityKey;
    std::string listType;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidUnload() override;

    int tableViewNumberOfRowsInSection(kit::TableView*, int) override;
    kit::TableViewCellPtr tableViewCellForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;

private:
    std::vector<FoodPtr> items_;
    std::unique_ptr<CatalogueListFetch> fetch_;
    std::shared_ptr<kit::TableView> tableView_;
    std::shared_ptr<kit::ActivityIndicatorView> spinner_;
};
