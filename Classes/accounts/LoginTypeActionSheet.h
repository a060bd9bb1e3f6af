#pragma once
// The bottom sheet that chooses the login type: a black toolbar (cancel, title, done) over a
// grouped table of "用户名/Email" and "VEXA号". Choosing a row closes the sheet and tells the
// delegate the row.
#include <memory>
#include <string>
#include <vector>

#include "kit/ui/AlertView.h"
#include "kit/ui/TableView.h"

namespace kit {
class Toolbar;
}

class SwitchLoginTypeDelegate {
public:
    virtual ~SwitchLoginTypeDelegate() = default;
    // 0 user name or e-mail, 1 user number.
    virtual void DidSwitchLoginType(int row) = 0;
};

class LoginTypeActionSheet : public kit::ActionSheet, public kit::TableViewDataSource, public kit::TableViewDelegate {
public:
    static std::shared_ptr<LoginTypeActionSheet> initWithHeight(double height, const std::string& sheetTitle);

    void done();
    void docancel();

    const std::vector<std::string>& items() const { return items_; }
    const std::shared_ptr<kit::Toolbar>& toolBar() const { return toolBar_; }
    const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
    void setDelegate(std::weak_ptr<SwitchLoginTypeDelegate> d) { delegate_ = std::move(d); }

    int numberOfSectionsInTableView(kit::TableView*) override { return 1; }
    int tableViewNumberOfRowsInSection(kit::TableView*, int) override { return int(items_.size()); }
    kit::TableViewCellPtr tableViewCellForRowAtIndexPath(kit::TableView*, const kit::IndexPath& ip) override;
    void tableViewDidSelectRowAtIndexPath(kit::TableView*, const kit::IndexPath& ip) override;

    LoginTypeActionSheet() = default;

private:
    std::shared_ptr<kit::Toolbar> toolBar_;
    std::shared_ptr<kit::TableView> tableView_;
    std::vector<std::string> items_{"用户名/Email", "VEXA号"};
    std::weak_ptr<SwitchLoginTypeDelegate> delegate_;
};
