#pragma once
// "地域列表": the districts of a city. A district without finer areas opens the result list for
// it; any other opens the area picker with its areas. The list is fetched once after the push,
// from the disk cache when a good reply is there.
#include <memory>
#include <string>
#include <vector>

#include "Classes/restaurant/CatalogueListFetch.h"
#include "Classes/restaurant/model/Location.h"
#include "kit/ui/Controls.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"

// The table, spinner and fetch that the district and area pickers share.
class LocationListViewController : public kit::ViewController,
                                   public kit::TableViewDataSource,
                                   public kit::TableViewDelegate {
public:
    LocationListViewController();
    ~LocationListViewController() override;

    const std::vector<LocationPtr>& entries() const { return entries_; }
    const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<kit::ActivityIndicatorView>& spinner() const { return spinner_; }

    void loadView() override;
    void viewDidLoad() override;

    int tableViewNumberOfRowsInSection(kit::TableView*, int) override;
    kit::TableViewCellPtr tableViewCellForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;

protected:
    // Reads "//xml/area" (key, name, next) or "//xml/circle" (key, name) entries.
    int parseEntries(const std::string& bytes, const char* xpath);
    void fetch(const std::string& path, const char* xpath);
    virtual void choose(const Location& entry) = 0;
    // A new result list for the entry, pushed and asked for its first page.
    void openResultList(const Location& entry, bool byArea);

    std::vector<LocationPtr> entries_;
    std::unique_ptr<CatalogueListFetch> fetch_;
    std::shared_ptr<kit::TableView> tableView_;
    std::shared_ptr<kit::ActivityIndicatorView> spinner_;
};

class DistrictViewController : public LocationListViewController {
public:
    static constexpr const char* kTitle = "地域列表";

    DistrictViewController();

    // "MobileAPI/FoodSearch/area.php?cd=<city>".
    void getDistrictList(const std::string& city);
    // The reply's districts appended: 0, -1 (result not "0000"), -2 (not XML).
    int parseAreaData(const std::string& bytes);
    // The city asked for (also read by openers' tests).
    std::string cityKey;

protected:
    void choose(const Location& entry) override;
};
