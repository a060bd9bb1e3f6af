#pragma once
// "餐厅导航": the city's hot business areas and hot cuisines, each leading to the result
// list or to the whole district or cuisine list, under a search bar that offers the stored
// search words and, while the user types, the service's full-text suggestions.
#include <memory>
#include <string>
#include <vector>

#include "Classes/restaurant/ShopListTableCell.h"
#include "Classes/restaurant/SuggestionWords.h"
#include "Classes/restaurant/model/SearchReplies.h"
#include "kit/net/HttpRequest.h"
#include "kit/ui/Controls.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"

// The half-transparent cover under an active search bar: a touch in it closes the search.
class CustScrollView : public kit::ScrollView {
public:
    explicit CustScrollView(const kit::Rect& frame = {});

    void touchesBegan(const kit::Touches& touches, const kit::Event& event) override;

    std::shared_ptr<SearchTableDelegate> searchTableDelegate() const { return searchTableDelegate_.lock(); }
    void setSearchTableDelegate(std::weak_ptr<SearchTableDelegate> d) { searchTableDelegate_ = std::move(d); }

private:
    std::weak_ptr<SearchTableDelegate> searchTableDelegate_;
};

// The look both search screens give their search bar.
void styleRestaurantSearchBar(kit::SearchBar& bar);
// Shows the bar's cancel button in the screens' button picture.
void showRestaurantCancelButton(kit::SearchBar& bar);

class SearchViewController : public kit::ViewController,
                             public kit::TableViewDataSource,
                             public kit::TableViewDelegate,
                             public kit::SearchBarDelegate,
                             public SearchTableDelegate {
public:
    static constexpr const char* kTitle = "餐厅导航";
    static constexpr int kPageSize = 10;
    static constexpr double kHotInfoLifetime = 259200;  // three days

    // The page of the interface file "SearchView".
    SearchViewController();
    ~SearchViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidUnload() override;

    // Shows the city's hot information: from the cache when there, else from the service.
    void initResourceWithCurrentCity(const std::string& city);
    // Reads a hot-information reply into the table; true when it was accepted.
    bool parseSearchShopXml(const std::string& bytes);
    void searchKeyRequest(const std::string& encodedKeyword, int from, int length);
    // Ends the search mode: navigation bar back, cover and cancel button hidden.
    void tableViewReload();
    void DismissSearchBar() override;

    // Search bar.
    void searchBarTextDidBeginEditing(kit::SearchBar*) override;
    void searchBarTextDidChange(kit::SearchBar*, const std::string& text) override;
    void searchBarSearchButtonClicked(kit::SearchBar*) override;
    void searchBarCancelButtonClicked(kit::SearchBar*) override;

    // Table: the hot information, or the word list while it has rows.
    int numberOfSectionsInTableView(kit::TableView*) override;
    int tableViewNumberOfRowsInSection(kit::TableView*, int section) override;
    kit::TableViewCellPtr tableViewCellForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    double tableViewHeightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;

    // Read by tests.
    const std::shared_ptr<SearchTableView>& table() const { return table_; }
    const std::shared_ptr<kit::SearchBar>& searchBar() const { return searchBar_; }
    const std::shared_ptr<kit::ActivityIndicatorView>& spinner() const { return spinner_; }
    const std::shared_ptr<CustScrollView>& custScroll() const { return custScroll_; }
    const std::vector<std::vector<HotItem>>& dataDict() const { return dataDict_; }
    const std::vector<std::string>& searRecordArr() const { return searRecordArr_; }
    bool isSearch() const { return isSearch_; }
    bool isLoadingMore() const { return suggestions_.loadingMore; }

private:
    void requestDidFinish(kit::HttpRequest& request);
    void requestDidFail(kit::HttpRequest& request);
    void requestDone(kit::HttpRequest& request);
    void detachSuggestionRequest();
    void openResultList(const std::string& word);
    void showCover();
    void hotRowSelected(const kit::IndexPath& ip);
    void wordRowSelected(int row);
    bool showsWords() const { return !searRecordArr_.empty(); }
    static void alert(const std::string& title);

    std::shared_ptr<SearchTableView> table_;
    std::shared_ptr<kit::SearchBar> searchBar_;
    std::shared_ptr<kit::ActivityIndicatorView> spinner_;
    std::shared_ptr<CustScrollView> custScroll_;
    std::vector<std::vector<HotItem>> dataDict_;
    std::vector<std::string> searRecordArr_;
    bool isSearch_ = false;
    kit::HttpRequestPtr searRequest_;  // hot information
    suggestion_words::Pager suggestions_;
};
