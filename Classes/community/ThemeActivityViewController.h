#pragma once
// "话题": the community's current topics, ten a page, each row "#keyword#"; a row opens the
// topic's feed. A page's reply, cached or fresh, takes the place of what its offset held, so
// no topic shows twice.
#include <memory>
#include <string>
#include <vector>

#include "Classes/community/ThemeActivityModel.h"
#include "Classes/widgets/RequestUIViewController.h"
#include "kit/ui/TableView.h"

class ThemeActivityViewController : public RequestUIViewController,
                                    public kit::TableViewDataSource,
                                    public kit::TableViewDelegate {
public:
    static constexpr const char* kTitle = "话题";
    static constexpr int kPageSize = 10;

    ThemeActivityViewController();
    ~ThemeActivityViewController() override;
    void viewDidLoad() override;

    // Asks for `count` topics from `offset`, cache first.
    void getTopicPageFrom(int offset, int count);
    // 0 read, -1 result not "0000", -2 not XML; the total only when 0 or more.
    static int parseTopicXml(std::string_view reply, std::vector<std::shared_ptr<ThemeActivityModel>>& array,
                             int& total);

    int numberOfSectionsInTableView(kit::TableView*) override { return 1; }
    int tableViewNumberOfRowsInSection(kit::TableView*, int) override;
    double tableViewHeightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override { return 50; }
    kit::TableViewCellPtr tableViewCellForRowAtIndexPath(kit::TableView* tv, const kit::IndexPath& ip) override;
    void tableViewDidSelectRowAtIndexPath(kit::TableView* tv, const kit::IndexPath& ip) override;

    void goBack();

    const std::vector<std::shared_ptr<ThemeActivityModel>>& items() const { return items_; }
    int total = 0;
    bool isLoadingNew = false;
    bool isLoadingMore = false;
    const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }

private:
    // Puts a page's topics at its offset, replacing what was there.
    void placePage(int offset, std::vector<std::shared_ptr<ThemeActivityModel>> page);
    void topicRequestFinished(kit::HttpRequest& r, int offset);
    void topicRequestFailed();

    std::vector<std::shared_ptr<ThemeActivityModel>> items_;
    std::shared_ptr<kit::TableView> tableView_;
};
