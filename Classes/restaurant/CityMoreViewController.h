#pragma once
// Every city the service covers, in sections by the initial of the name, with the same search
// as the city list.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Classes/base/CitySelectDelegate.h"
#include "Classes/restaurant/model/Location.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"

class CityMoreViewController : public kit::ViewController,
                               public kit::TableViewDataSource,
                               public kit::TableViewDelegate,
                               public kit::SearchBarDelegate,
                               public NavigationBarDelegate {
public:
    static constexpr const char* kTitle = "更多城市";
    // The letters of the sections, in order (no I).
    static constexpr const char* kLetters = "ABCDEFGHJKLMNOPQRSTUVWXYZ";

    CityMoreViewController();
    ~CityMoreViewController() override;

    // Told after a choice, in place of a dismissal: set when the screen was reached from a
    // city list that nothing presented (first launch).
    void setCitySelectDelegate(std::weak_ptr<CitySelectDelegate> d) { citySelectDelegate_ = std::move(d); }

    void back();
    void navigationBarBtnAction(MyBarButtonItem* sender) override;
    void searchTextChanged(const std::string& text);
    void DismissSearchBar();

    void loadView() override;
    void viewDidLoad() override;

    int numberOfSectionsInTableView(kit::TableView*) override;
    int tableViewNumberOfRowsInSection(kit::TableView*, int section) override;
    kit::TableViewCellPtr tableViewCellForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    std::vector<std::string> sectionIndexTitlesForTableView(kit::TableView*) override;
    double tableViewHeightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    double tableViewHeightForHeaderInSection(kit::TableView*, int section) override;
    kit::ViewPtr tableViewViewForHeaderInSection(kit::TableView*, int section) override;
    void tableViewDidSelectRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    void scrollViewWillBeginDragging(kit::ScrollView*) override;

    void searchBarTextDidChange(kit::SearchBar*, const std::string& text) override;
    void searchBarSearchButtonClicked(kit::SearchBar*) override;
    void searchBarCancelButtonClicked(kit::SearchBar*) override;

    // One section: its title and its cities.
    using Section = std::pair<std::string, std::vector<LocationPtr>>;

    std::vector<LocationPtr> cityArr;
    std::vector<std::string> titleArr;
    std::vector<Section> sectionArr;
    std::shared_ptr<kit::SearchBar> searchBar;
    std::shared_ptr<kit::TableView> table;

private:
    void buildSections();
    std::weak_ptr<CitySelectDelegate> citySelectDelegate_;
};
