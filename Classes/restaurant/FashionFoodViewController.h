#pragma once
// "特色餐厅": the featured-topic column of the chosen city: a sideways row of picture cards
// (a table turned by -90 degrees), filtered by district or area and by cuisine through picker
// sheets, six topics a page, with a refresh item. Only four cities have the column; any other
// shows a notice. A card opens the topic's page.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Classes/restaurant/FashionShop.h"
#include "Classes/restaurant/TopicFilterSheets.h"
#include "kit/net/OutsidePictures.h"
#include "Classes/widgets/KWXTabView.h"
#include "Classes/widgets/RequestUIViewController.h"
#include "kit/ui/Controls.h"
#include "kit/ui/Label.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/TableView.h"

class FashionFoodViewController : public RequestUIViewController,
                                  public kit::TableViewDataSource,
                                  public kit::TableViewDelegate,
                                  public TopicFilterSheets {
public:
    static constexpr const char* kTitle = "特色餐厅";
    static constexpr const char* kNoContent = "暂无相关专题";
    static constexpr int kPageSize = 6;
    static constexpr double kRowExtent = 265;
    static constexpr double kMoreExtent = 70;

    FashionFoodViewController();
    ~FashionFoodViewController() override;

    static bool isSupported(const std::string& cityKey);
    // Reads a topic list reply: 0 read, -1 result not "0000", -2 not XML. Topics are appended.
    static int parseFashionXml(const std::string& text, std::vector<FashionShopPtr>& out, int& total);

    void requestFashion(const std::string& location, const std::string& dish, int from, int count);
    void refleshFashion(const std::string& location, const std::string& dish, int from, int count);
    void refresh();
    void clearFashion();
    // The row stopped: the next page when its end is near.
    void handleReqestMore(kit::ScrollView* scrollView);
    void fashionDetailAction(int index);

    void loadView() override;
    void viewDidLoad() override;

    // Read by tests.
    const std::vector<FashionShopPtr>& fashionArr() const { return fashionArr_; }
    int total() const { return total_; }
    bool isLoadingMore() const { return isLoadingMore_; }
    bool isLoadingNew() const { return isLoadingNew_; }
    const std::shared_ptr<kit::TableView>& table() const { return table_; }
    const std::shared_ptr<KWXTabView>& tabView() const { return tabView_; }
    const std::shared_ptr<kit::Label>& nocontentLab() const { return nocontentLab_; }
    const std::shared_ptr<kit::PickerView>& dishPickerView() const { return dishPickerView_; }

    // Table.
    int tableViewNumberOfRowsInSection(kit::TableView*, int section) override;
    kit::TableViewCellPtr tableViewCellForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    double tableViewHeightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    double tableViewHeightForHeaderInSection(kit::TableView*, int) override { return 15; }
    kit::ViewPtr tableViewViewForHeaderInSection(kit::TableView*, int) override;
    void tableViewDidSelectRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    void scrollViewDidEndDecelerating(kit::ScrollView*) override;

    // Tabs and sheet.
    void tabViewItemForIndex(KWXTabView* tabView, int index) override;
    void tabViewDidSelected(KWXTabView* tabView, int index) override;
    void queltActionSheetDismiss() override;

    // Carried over from the work detail screen; no control here uses them.
    static kit::ImagePtr drawingLine(const kit::ImagePtr& image);
    // The button takes butRect as its frame and the picture as its normal background.
    void fashionUpdate(kit::Button& button, const kit::ImagePtr& img);
    kit::Rect butRect;

private:
    void sendList(const std::string& location, const std::string& dish, int from, int count, bool everyTimeAlert);
    void listEnded(kit::HttpRequest& request, unsigned generation);
    void listFailed(unsigned generation);
    void settle();
    kit::ImagePtr setButImage(const std::string& url, int index);
    void imgDownLoad(const std::string& url, int index);
    std::string cityKey() const;

    std::vector<FashionShopPtr> fashionArr_;
    std::shared_ptr<KWXTabView> tabView_;
    std::shared_ptr<kit::TableView> table_;
    std::shared_ptr<kit::ActivityIndicatorView> loading_;
    std::shared_ptr<kit::Label> nocontentLab_;
    int total_ = 0;
    bool isLoadingNew_ = false;
    bool isLoadingMore_ = false;
    // Each list request carries the generation it was sent in; a refresh or a new filter
    // starts a new one, so an older reply never fills the new list.
    unsigned generation_ = 0;
    kit::HttpRequestPtr listRequest_;
    QueuePtr queue_;
    std::vector<std::string> downloading_;  // picture URLs asked for and not answered yet
    static constexpr size_t kHeldPictures = 12;
    std::map<std::string, kit::ImagePtr> pictures_;  // rows' pictures by URL, emptied when full
    kit::PictureAsks decodes_;                         // the disk cache's copies, by key
};
