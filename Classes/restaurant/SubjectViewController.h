#pragma once
// "编辑推荐": the editor's topics of one city, filtered by district or area and by cuisine
// through picker sheets, ten a page, each row with the topic's picture, title and text. A
// topic opens its detail screen. Eight cities have the list; any other shows a notice. The
// list stays empty until a filter is committed; only first pages are cached.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Classes/restaurant/TopicFilterSheets.h"
#include "kit/net/OutsidePictures.h"
#include "Classes/restaurant/model/Subject.h"
#include "Classes/widgets/KWXTabView.h"
#include "kit/graphics/Image.h"
#include "kit/net/HttpRequest.h"
#include "kit/net/RequestQueue.h"
#include "kit/ui/Controls.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"

// A topic row: the picture on the left, the title and the text beside it.
class SubjectTableCell : public kit::TableViewCell {
public:
    static constexpr double kHeight = 100;
    static constexpr double kIconSide = 80;
    explicit SubjectTableCell(std::string reuseIdentifier);

    const std::shared_ptr<kit::ImageView>& icon() const { return icon_; }
    const std::shared_ptr<kit::Label>& title() const { return title_; }
    const std::shared_ptr<kit::Label>& content() const { return content_; }

    void layoutSubviews() override;

private:
    std::shared_ptr<kit::ImageView> icon_;
    std::shared_ptr<kit::Label> title_, content_;
};

class SubjectViewController : public kit::ViewController,
                              public kit::TableViewDataSource,
                              public kit::TableViewDelegate,
                              public TopicFilterSheets {
public:
    static constexpr const char* kTitle = "编辑推荐";
    static constexpr const char* kNoResult = "没有找到结果";
    static constexpr int kPageSize = 10;
    static constexpr int kMaxPictureDownloads = 10;

    explicit SubjectViewController(const std::string& city);
    ~SubjectViewController() override;

    static bool isSupported(const std::string& cityKey);
    static std::string removeBlankString(const std::string& text);
    // The list request's path under "/dedide/dodoziva/", each value escaped on its own.
    static std::string listPath(const std::string& location, const std::string& dish, int from, int count);

    void searchSubject(const std::string& location, const std::string& dish, int from, int count);
    void clearSubjectList();
    // 0 read (topics appended, total set), -1 refused (no "result" of "0000"), -2 not XML.
    int parseSubject(const std::string& data);
    // The next page, when the list has a full page and fewer topics than the total.
    void loadMore();
    void downloadIconByUrl(const std::string& url, int row);
    void downloadIcons();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidUnload() override;

    // Read by tests.
    const std::vector<SubjectPtr>& subjects() const { return subjects_; }
    unsigned total() const { return total_; }
    bool isLoadingMore() const { return isLoadingMore_; }
    bool isSupport() const { return isSupport_; }
    const std::string& currentCity() const { return currentCity_; }
    const std::map<std::string, kit::ImagePtr>& icons() const { return icons_; }
    const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<kit::Label>& notice() const { return notice_; }
    const std::shared_ptr<kit::ActivityIndicatorView>& spinner() const { return spinner_; }
    const std::shared_ptr<KWXTabView>& tabView() const { return tabView_; }
    const std::shared_ptr<kit::PickerView>& pickerView() const { return dishPickerView_; }
    // The picture a row shows now (downloaded, cached or the placeholder).
    kit::ImagePtr pictureForRow(int row);

    // Table.
    int tableViewNumberOfRowsInSection(kit::TableView*, int section) override;
    kit::TableViewCellPtr tableViewCellForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    double tableViewHeightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    void scrollViewDidEndDragging(kit::ScrollView*, bool decelerate) override;

    // Tabs and sheet.
    void tabViewItemForIndex(KWXTabView* tabView, int index) override;
    void tabViewDidSelected(KWXTabView* tabView, int index) override;
    void queltActionSheetDismiss() override;
    void queltActionSheetCancel() override {}

private:
    bool hasMoreRow() const;
    // "cd": the committed district or area, else the city.
    std::string locationKey() const;
    void settle();
    void requestSubjectFinished(kit::HttpRequest& request);
    void requestSubjectFailed();
    void cancelListRequest();
    void iconDownloaded(kit::HttpRequest& request);
    void iconFailed(kit::HttpRequest& request);
    void iconRefused(const std::string& identify);

    std::shared_ptr<kit::TableView> tableView_;
    std::shared_ptr<kit::ActivityIndicatorView> spinner_;
    std::shared_ptr<kit::Label> notice_;
    std::shared_ptr<KWXTabView> tabView_;
    std::vector<SubjectPtr> subjects_;
    kit::HttpRequestPtr request_;
    unsigned total_ = 0;
    std::map<std::string, kit::ImagePtr> icons_;  // by row number as decimal text
    std::shared_ptr<kit::RequestQueue> queue_;
    std::set<std::string> iconsLoading_;          // rows whose picture is being fetched
    std::set<std::string> iconsRefused_;          // rows whose picture failed: not asked again
    std::set<std::string> downloadFiles_;         // files of downloads not read yet
    kit::PictureAsks cachedPictures_;               // the disk cache's copies, by row
    kit::PictureAsks downloads_;                    // downloaded files, by row
    bool isLoadingMore_ = false;
    std::string currentCity_;
    bool isSupport_ = false;
};
