#pragma once
// The five services a post can go to, bound and unbound outside the settings: the settings'
// share rows on a pushed screen of their own, without the network check. Its cells from the
// older layout files add no behaviour.
#include <memory>
#include <string>
#include <vector>

#include "Classes/posting/ShareAccountBinder.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"

namespace kit {
class Button;
class ImageView;
class Label;
}  // namespace kit

// A service row of the layout file: icon, name and a share button.
class ShareConfigCell1 : public kit::TableViewCell {
public:
    explicit ShareConfigCell1(std::string reuseIdentifier = "ShareConfigCell1");
    std::shared_ptr<kit::ImageView> icon;
    std::shared_ptr<kit::Label> typeOfShare;
    std::shared_ptr<kit::Button> clickToShare;
};

// The same with a bind button.
class ShareConfigCell2 : public kit::TableViewCell {
public:
    explicit ShareConfigCell2(std::string reuseIdentifier = "ShareConfigCell2");
    std::shared_ptr<kit::ImageView> icon;
    std::shared_ptr<kit::Label> typeOfShare;
    std::shared_ptr<kit::Button> clickToBind;
};

// A plain page of the layout file, upright only.
class ShareZorAzViewController : public kit::ViewController {
public:
    bool shouldAutorotateToInterfaceOrientation(kit::InterfaceOrientation o) override {
        return o == kit::InterfaceOrientation::Portrait;
    }
};

class ShareViewController : public kit::ViewController,
                            public kit::TableViewDataSource,
                            public kit::TableViewDelegate,
                            public kit::AlertViewDelegate {
public:
    // Rows in order; each but the own community is one of the outside networks.
    enum Row { kDevo, kTencent, kVexa, kRenren, kQZone };
    enum AlertTag { kUnbindDevoTag = 1000, kUnbindTencentTag, kUnbindRenrenTag, kUnbindQZoneTag };
    static constexpr int kStateLabelTag = 300;

    ShareViewController();

    // The delegate reloads it after a login asked for by this screen.
    std::shared_ptr<kit::TableView> tableView;
    const std::vector<std::string>& items() const { return items_; }
    ShareAccountBinder& binder() { return *binder_; }
    // "已绑定" or "未绑定".
    std::string stateText(Row row);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int tableViewNumberOfRowsInSection(kit::TableView*, int) override { return 5; }
    kit::TableViewCellPtr tableViewCellForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    double tableViewHeightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override { return 44; }
    void tableViewDidSelectRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    void alertViewClickedButtonAtIndex(kit::AlertView*, int index) override;

private:
    void tapRow(Row row);

    std::vector<std::string> items_;
    std::shared_ptr<ShareAccountBinder> binder_;
};
