#pragma once
// The settings the home page presents: switching the city, the own-community login, binding
// the four outside networks, the guide, the push switch, clearing the cache, rating the product
// and the feedback page, in one table of twelve rows.
#include <memory>
#include <string>
#include <vector>

#include "Classes/base/GuideViewDelegate.h"
#include "Classes/posting/ShareAccountBinder.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"

namespace kit {
class ProgressHUD;
class Switch;
class Timer;
}  // namespace kit
class GuideViewController;

class SettingViewController : public kit::ViewController,
                              public kit::TableViewDataSource,
                              public kit::TableViewDelegate,
                              public kit::AlertViewDelegate,
                              public GuideViewDelegate {
public:
    static constexpr const char* kTitle = "设置";
    enum Row { kCity, kShareHeading, kVexa, kDevo, kTencent, kRenren, kQZone, kGuide, kPush, kCache, kRate, kFeedback };
    enum AlertTag { kUnbindDevoTag = 1000, kUnbindTencentTag, kUnbindRenrenTag, kUnbindQZoneTag, kClearCacheTag };
    static constexpr int kStateLabelTag = 300;
    static constexpr int kSwitchTag = 301;
    static constexpr int kGuideViewTag = 1000;

    SettingViewController();
    ~SettingViewController() override;

    // The delegate reloads it after a login asked for by this screen.
    std::shared_ptr<kit::TableView> tableView;
    const std::vector<std::string>& settingItems() const { return settingItems_; }
    ShareAccountBinder& binder() { return *binder_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void goBack();
    void introduction();
    void switchPush(kit::Switch* s);
    void switchSavePhoto(kit::Switch* s);
    void hideViewControllerWithBtnClicked(bool clicked) override;
    // The store address of the rating row, by system version ("" when no store id is set).
    static std::string storeAddress(double systemVersion);
    // "已绑定" or "未绑定" of a share row.
    std::string stateText(Row row) const;
    // The cache is cleared and its message waits for its delay.
    bool cacheMessageScheduled() const { return cacheTimer_ != nullptr; }

    int tableViewNumberOfRowsInSection(kit::TableView*, int) override { return 12; }
    kit::TableViewCellPtr tableViewCellForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    double tableViewHeightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override { return 44; }
    void tableViewDidSelectRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    void alertViewClickedButtonAtIndex(kit::AlertView*, int index) override;

private:
    void initShareItems();
    void tapShareRow(Row row);
    // The two-button question of an unbind or of the cache clearing.
    void askUnbind(AlertTag tag);
    void clearCache();
    void clearCacheSuccess();
    void delaytoShowSuccess();
    void showGuide();

    std::vector<std::string> settingItems_;
    std::shared_ptr<ShareAccountBinder> binder_;
    std::shared_ptr<kit::ProgressHUD> hud_;
    std::shared_ptr<kit::Timer> cacheTimer_;
    std::shared_ptr<GuideViewController> guide_;
};
