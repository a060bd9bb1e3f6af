#pragma once
// "找餐厅": the restaurant home of the chosen city. The title opens the city choice; the
// search bar offers the stored search words and, while the user types, the service's
// full-text suggestions; four entry modules open the nearby search, the search page, the
// featured column and the review feed; "发微博" starts a post. A search opens the result list.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "Classes/posting/SendStartScreen.h"
#include "Classes/restaurant/SearchViewController.h"
#include "Classes/restaurant/ShopListTableCell.h"
#include "Classes/restaurant/SuggestionWords.h"
#include "Classes/widgets/CustUIButton.h"
#include "kit/net/HttpRequest.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"

class MainViewController : public kit::ViewController,
                           public kit::TableViewDataSource,
                           public kit::TableViewDelegate,
                           public kit::SearchBarDelegate,
                           public SearchTableDelegate,
                           public kit::NavigationControllerDelegate,
                           public SendStartScreen {
public:
    static constexpr const char* kTitle = "找餐厅";
    static constexpr const char* kAdSlot = "2235";
    static constexpr int kPageSize = 10;
    static constexpr double kWordRowHeight = 45;

    // One entry module: its pictures, name, place in the grid, statistics event.
    struct Module {
        const char* imgName;
        const char* highlightImageName;
        const char* moduName;
        kit::Rect frame;
        int event;
    };
    static const std::array<Module, 4>& modules();

    MainViewController();
    ~MainViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // A module button: opens its screen.
    void butAction(int index);
    // The city title: the city choice, modally.
    void titleAction();
    // "发微博": the post style chooser.
    void zorazSend();
    void goBack();

    void searchKeyRequest(const std::string& encodedKeyword, int from, int length);
    // Ends the search mode: navigation bar back, word list and cover hidden.
    void tableViewReload();
    void DismissSearchBar() override { tableViewReload(); }

    // The post composer comes back here after a post.
    Kind sendStartKind() const override { return Kind::Home; }
    void blogSendCallBackFunc() override {}
    void blogSendCallBackAndBrowse();

    // Search bar.
    void searchBarTextDidBeginEditing(kit::SearchBar*) override;
    void searchBarTextDidChange(kit::SearchBar*, const std::string& text) override;
    void searchBarSearchButtonClicked(kit::SearchBar*) override;
    void searchBarCancelButtonClicked(kit::SearchBar*) override;

    // The word list (the module table has no rows).
    int tableViewNumberOfRowsInSection(kit::TableView*, int section) override;
    kit::TableViewCellPtr tableViewCellForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    double tableViewHeightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    void scrollViewWillBeginDragging(kit::ScrollView*) override;

    // Read by tests.
    const std::shared_ptr<kit::SearchBar>& searBar() const { return searBar_; }
    const std::shared_ptr<kit::Label>& titleLab() const { return titleLab_; }
    const std::shared_ptr<kit::TableView>& helpTableView() const { return helpTableView_; }
    const std::shared_ptr<kit::View>& layoutView() const { return layoutView_; }
    const std::vector<std::shared_ptr<CustUIButton>>& cityModuArr() const { return cityModuArr_; }
    const std::vector<std::shared_ptr<CustUIButton>>& tab_btn() const { return tabBtn_; }
    const std::shared_ptr<SearchTableView>& tableView() const { return tableView_; }
    const std::shared_ptr<CustScrollView>& custScroll() const { return custScroll_; }
    const std::vector<std::string>& searRecordArr() const { return searRecordArr_; }
    bool isSearch() const { return isSearch_; }
    bool isSearRecord() const { return isSearRecord_; }
    bool isLoadingMore() const { return suggestions_.loadingMore; }

private:
    void requestDone(kit::HttpRequest& request);
    void detachSuggestionRequest();
    void showWordList();
    void showCover();
    void rebuildModules();
    void openResultList(const std::string& word);

    std::shared_ptr<kit::SearchBar> searBar_;
    std::shared_ptr<kit::Label> titleLab_;
    std::shared_ptr<kit::TableView> helpTableView_;
    std::shared_ptr<kit::View> layoutView_;
    std::vector<std::shared_ptr<CustUIButton>> cityModuArr_;
    std::vector<std::shared_ptr<CustUIButton>> tabBtn_;
    std::shared_ptr<SearchTableView> tableView_;
    std::shared_ptr<CustScrollView> custScroll_;
    std::vector<std::string> searRecordArr_;
    bool isSearch_ = false;
    bool isSearRecord_ = false;
    suggestion_words::Pager suggestions_;
};
