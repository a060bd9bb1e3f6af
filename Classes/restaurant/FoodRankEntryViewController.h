#pragma once
// "餐厅排行榜": the entries into the rankings of one city: three restaurant rankings by members'
// recommendations (day, week, month) and the recent hot areas, cuisines and dishes. Only four
// cities have rankings; any other shows that they are coming.
#include <memory>
#include <string>
#include <vector>

#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"

class FoodRankEntryViewController : public kit::ViewController,
                                    public kit::TableViewDataSource,
                                    public kit::TableViewDelegate {
public:
    static constexpr const char* kTitle = "餐厅排行榜";
    static constexpr const char* kComingSoon = "即将开通，敬请关注";

    FoodRankEntryViewController();

    // The city to rank; set before the screen is shown.
    void setCityId(std::string key) { cityId = std::move(key); }
    static bool isSupported(const std::string& cityKey);

    void enterDayRecommand();
    void enterWeekRecommand();
    void enterMonthRecommand();

    std::string cityId;
    bool isSupport = false;
    const std::vector<std::string> itemA{"日网友推荐榜", "周网友推荐榜", "月网友推荐榜"};
    const std::vector<std::string> itemB{"近期热门商区", "近期热门菜系", "近期热门菜式"};
    const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }

    void loadView() override;
    void viewDidLoad() override;

    int numberOfSectionsInTableView(kit::TableView*) override;
    int tableViewNumberOfRowsInSection(kit::TableView*, int section) override;
    kit::TableViewCellPtr tableViewCellForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    double tableViewHeightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override { return 44; }
    void tableViewDidSelectRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;

private:
    void openRanking(const std::string& title, const char* pathFormat, int event);
    void openDishes(int style, const std::string& title, const char* type, int event);
    std::shared_ptr<kit::TableView> tableView_;
};
