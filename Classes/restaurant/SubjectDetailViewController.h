#pragma once
// One editor's topic: a head row with its title and text, then the restaurants it
// recommends, ten a page, from the restaurant feed (the streaming reader from the network, or
// the cached first page read whole). A restaurant opens its detail page.
#include <any>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Classes/restaurant/model/LibXMLParser.h"
#include "Classes/restaurant/model/Restaurant.h"
#include "Classes/restaurant/model/Subject.h"
#include "kit/graphics/Image.h"
#include "kit/net/OutsidePictures.h"
#include "kit/net/RequestQueue.h"
#include "kit/ui/Controls.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"

class RestaurantAbstractXMLParser;

// The head row: title, text as tall as it needs, the "推荐餐厅" strip and the first page's
// spinner below it.
class SubjectDetailTableCell : public kit::TableViewCell {
public:
    explicit SubjectDetailTableCell(std::string reuseIdentifier);

    // The text's height within 300 points plus 10; 10 without text.
    double getContentHeight() const;

    const std::shared_ptr<kit::Label>& title() const { return title_; }
    const std::shared_ptr<kit::Label>& content() const { return content_; }
    const std::shared_ptr<kit::ImageView>& icon() const { return icon_; }
    const std::shared_ptr<kit::Label>& related() const { return related_; }
    const std::shared_ptr<kit::ActivityIndicatorView>& spinner() const { return spinner_; }

    void layoutSubviews() override;

private:
    std::shared_ptr<kit::Label> title_, content_, related_;
    std::shared_ptr<kit::ImageView> icon_;
    std::shared_ptr<kit::ActivityIndicatorView> spinner_;
};

class SubjectDetailViewController : public kit::ViewController,
                                    public kit::TableViewDataSource,
                                    public kit::TableViewDelegate,
                                    public LibXMLParserDelegate {
public:
    static constexpr const char* kTitle = "编辑推荐";
    static constexpr int kPageSize = 10;

    SubjectDetailViewController();
    ~SubjectDetailViewController() override;

    // Before the screen shows.
    void setSubject(SubjectPtr subject) { subject_ = std::move(subject); }
    const SubjectPtr& subject() const { return subject_; }

    // The page's path under "/dedide/dodoziva/", the topic id escaped.
    static std::string relatedPath(const std::string& topicId, int from, int count);
    void getRelated(const std::string& topicId, int from, int count);
    // The cached data of the first URL the disk cache holds.
    static std::optional<std::string> getCachedData(const std::vector<std::string>& urls);
    // 0 read (restaurants appended, total set), 1 refused (no "result" of "0000"), 2 not XML.
    int parseRestaurant(const std::string& data);
    void getRelatedList(const std::string& url);
    // Fetches the topic's picture into topImage; nothing asks for it on this screen.
    void downloadImage(const std::string& url);
    double heightForSubject() const;
    // A row of related restaurants that the sections do not include.
    kit::TableViewCellPtr cellForRelated(kit::TableView* tv);
    static double heightForRelated() { return 40; }
    void loadMore();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidUnload() override;

    // Read by tests.
    const std::vector<RestaurantPtr>& restaurants() const { return restaurants_; }
    int total() const { return total_; }
    bool isLoading() const { return isLoading_; }
    bool isLoadingMore() const { return isLoadingMore_; }
    const kit::ImagePtr& topImage() const { return topImage_; }
    const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<RestaurantAbstractXMLParser>& parser() const { return parser_; }

    // Table.
    int numberOfSectionsInTableView(kit::TableView*) override;
    int tableViewNumberOfRowsInSection(kit::TableView*, int section) override;
    kit::TableViewCellPtr tableViewCellForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    double tableViewHeightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    void tableViewWillDisplayCell(kit::TableView*, kit::TableViewCell*, const kit::IndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    void scrollViewDidEndDragging(kit::ScrollView*, bool decelerate) override;

    // Feed reader.
    void parserDidParseItems(LibXMLParser*, const std::vector<std::any>& items) override;
    void parserDidParseTotal(LibXMLParser*, const std::optional<std::string>& total) override;
    void parserDidEndParsingData(LibXMLParser*) override;
    void parserDidFailWithError(LibXMLParser*, const LibXMLParserError& error) override;

private:
    bool hasMoreRow() const;
    void loadingEnded(LibXMLParser* parser);
    void detachParser();
    kit::TableViewCellPtr cellForSubject(kit::TableView* tv);
    kit::TableViewCellPtr cellForRestaurant(kit::TableView* tv, const kit::IndexPath& ip);
    kit::TableViewCellPtr cellForMore(kit::TableView* tv);

    std::shared_ptr<kit::TableView> tableView_;
    SubjectPtr subject_;
    kit::ImagePtr topImage_;
    std::shared_ptr<kit::RequestQueue> queue_;
    std::set<std::string> downloadFiles_;  // files of downloads not read yet
    kit::PictureAsks picture_;             // the topic's downloaded picture, by file
    std::vector<RestaurantPtr> restaurants_;
    int total_ = 0;
    std::shared_ptr<RestaurantAbstractXMLParser> parser_;
    bool isLoadingMore_ = false;
    bool isLoading_ = false;
};
