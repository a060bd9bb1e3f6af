/*
 * A controller that holds two parallel restaurant lists and two tables. The private helpers
 * shown() and shownTable() use flag_ to pick which pair every table, alert and action-sheet
 * callback acts on. The stores are shared pointers that can be swapped with setStores; a null
 * store leaves its list empty and turns its removals into no-ops. isEditing_ applies only to the
 * table shown at the moment and is reset whenever the tab changes.
 */
#pragma once
// "收藏": the restaurants the user collected ("我的收藏") and recently viewed ("最近浏览"),
// newest first, from the two stores of the user database. A row opens the restaurant, calls
// it or shows it on a map; "管理" deletes single rows; the last row clears the list.
#include <memory>
#include <string>
#include <vector>

#include "Classes/restaurant/model/BrowsingHistoryDao.h"
#include "Classes/restaurant/model/CollectionDao.h"
#include "Classes/restaurant/model/Restaurant.h"
#include "Classes/widgets/DRNButtonBar.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"

class MyCollectionViewController : public kit::ViewController,
                                   public kit::TableViewDataSource,
                                   public kit::TableViewDelegate,
                                   public kit::ActionSheetDelegate,
                                   public kit::AlertViewDelegate,
                                   public DRNButtonBarDelegate {
public:
    static constexpr const char* kTitle = "收藏";

    MyCollectionViewController();
    ~MyCollectionViewController() override;

    // Each load replaces its vector with everything in its store, or with nothing if the store is
    // null.
    void loadCollection();
    void loadBrowsingHistory();
    void guanli();
    // entry is an index into the shown list, taken from a button tag, not a table row.
    void phoneAction(int entry);
    void addressAction(int entry);
    void showMap(int entry);

    void loadView() override;
    void viewDidAppear(bool animated) override;

    // Read by tests.
    const std::vector<RestaurantPtr>& restaurants() const { return restaurants_; }
    const std::vector<RestaurantPtr>& historyRestaurants() const { return historyRestaurants_; }
    int flag() const { return flag_; }
    bool isEditing() const { return isEditing_; }
    const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<kit::TableView>& historyTableview() const { return historyTableview_; }
    const std::shared_ptr<DRNButtonBar>& buttonBar() const { return bar_; }
    // The stores (tests swap in failing ones).
    void setStores(std::shared_ptr<CollectionDao> collection, std::shared_ptr<BrowsingHistoryDao> history);

    int tableViewNumberOfRowsInSection(kit::TableView*, int section) override;
    kit::TableViewCellPtr tableViewCellForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    double tableViewHeightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    bool tableViewCanEditRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    kit::TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    void tableViewCommitEditingStyle(kit::TableView*, kit::TableViewCellEditingStyle, const kit::IndexPath&) override;

    void valueChange(DRNButtonBar* bar) override;
    void actionSheetClickedButtonAtIndex(kit::ActionSheet* sheet, int index) override;
    void alertViewClickedButtonAtIndex(kit::AlertView* alert, int index) override;

private:
    // Returns a mutable reference, so callers that erase or clear through it change the list for
    // the current tab.
    std::vector<RestaurantPtr>& shown() { return flag_ == 0 ? restaurants_ : historyRestaurants_; }
    // Returns a raw pointer; the table itself stays owned by the shared pointer member.
    kit::TableView* shownTable() const { return (flag_ == 0 ? tableView_ : historyTableview_).get(); }
    void updateRightItem();
    void setRightItem(const char* title);
    kit::TableViewCellPtr textCell(kit::TableView* tv, const char* id, const std::string& text);

    std::shared_ptr<DRNButtonBar> bar_;
    std::shared_ptr<kit::TableView> tableView_, historyTableview_;
    std::vector<RestaurantPtr> restaurants_, historyRestaurants_;
    // 0 selects the collection list, table and store; 1 selects the browsing history ones.
    int flag_ = 0;
    // While set, the table has no clear row and offers deletion on restaurant rows.
    bool isEditing_ = false;
    std::shared_ptr<CollectionDao> collection_;
    std::shared_ptr<BrowsingHistoryDao> history_;
};
