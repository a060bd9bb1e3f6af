#pragma once
// "特色餐厅" detail: one featured topic as an article (its title, then items of a picture and a
// text, three a page), with larger and smaller type, the topic's restaurants ("餐厅信息") and
// sharing ("微博分享") through the quick-share panel on the window.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Classes/base/LoginDelegate.h"
#include "Classes/restaurant/FashionShop.h"
#include "Classes/restaurant/QuickSendHost.h"
#include "kit/net/OutsidePictures.h"
#include "Classes/widgets/RequestUIViewController.h"
#include "kit/ui/Controls.h"
#include "kit/ui/Label.h"
#include "kit/ui/MessageComposeViewController.h"
#include "kit/ui/TableView.h"

class FashionTitleTableCell : public kit::TableViewCell {
public:
    explicit FashionTitleTableCell(std::string reuseIdentifier);
    const std::shared_ptr<kit::Label>& titleLab() const { return titleLab_; }
    void layoutSubviews() override;

private:
    std::shared_ptr<kit::Label> titleLab_;
};

class FashionTableCell : public kit::TableViewCell {
public:
    explicit FashionTableCell(std::string reuseIdentifier);
    const std::shared_ptr<kit::ImageView>& imgView() const { return imgView_; }
    const std::shared_ptr<kit::Label>& contentLab() const { return contentLab_; }
    void layoutSubviews() override;

private:
    std::shared_ptr<kit::ImageView> imgView_;
    std::shared_ptr<kit::Label> contentLab_;
};

class FashFoodDetailViewController : public RequestUIViewController,
                                     public kit::TableViewDataSource,
                                     public kit::TableViewDelegate,
                                     public QuickSendHost,
                                     public LoginDelegate,
                                     public kit::MessageComposeViewControllerDelegate {
public:
    static constexpr const char* kTitle = "特色餐厅";
    static constexpr const char* kPath = "FoodSearch/get_res_fresh_topic_content.php";
    static constexpr int kPageSize = 3;
    static constexpr int kShareSheetTag = 1;
    // The widest a row shows an item's picture (scaleImg).
    static constexpr double kPictureWidth = 310;

    FashFoodDetailViewController();
    ~FashFoodDetailViewController() override;

    // Set by the opener before the push.
    std::string typeId, retURl, topImageUrl;

    void requestFashionDetail(const std::string& path, const std::string& topicId, int from, int count);
    // Reads a page reply into the items; false (with the alert) for no XML or result 404.
    bool parseFashionDetailXml(const std::string& data);
    void loadMore();
    void aboutButAction();
    void sendButAction();
    void bigFontAction();
    void smallFontAction();
    // The text shared: "title——text", the text cut to 77 UTF-16 units and "..." past 80.
    static std::string shareText(const std::string& title, const std::string& text);
    static double getTextHeight(const std::string& text, const kit::Font& font);
    static kit::ImagePtr scaleImg(const kit::ImagePtr& image);
    // SMS composer of the page (no control of the page leads to it).
    void sendMessage(const std::string& recipient);
    void messageComposeViewControllerDidFinishWithResult(kit::MessageComposeViewController*,
                                                         kit::MessageComposeResult result) override;

    void loadView() override;
    void viewDidLoad() override;

    // Read by tests.
    double titleFont() const { return titleFont_; }
    double contentFont() const { return contentFont_; }
    int total() const { return total_; }
    bool isMore() const { return isMore_; }
    const std::vector<FashionShopPtr>& fasDeArr() const { return fasDeArr_; }
    const std::string& fashTitle() const { return fashTitle_; }
    const std::shared_ptr<kit::TableView>& table() const { return table_; }
    const std::shared_ptr<kit::View>& toolView() const { return toolView_; }
    // Opens the quick-share panel on the window (kept in one place for the share flow).
    virtual void presentQuickShare(int sendType, const std::string& text, kit::ImagePtr image);

    // Table.
    int tableViewNumberOfRowsInSection(kit::TableView*, int section) override;
    kit::TableViewCellPtr tableViewCellForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    double tableViewHeightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    void scrollViewDidEndDragging(kit::ScrollView*, bool decelerate) override;

    void actionSheetClickedButtonAtIndex(kit::ActionSheet* sheet, int index) override;
    void engineDidFailToLogInWithError(DevoZorazEngine*, const std::string& error) override;
    void LoginSuccess(const std::string& userId) override;
    void LoginFail() override;

private:
    void pageEnded(kit::HttpRequest& request);
    void pageFailed();
    void failedPage();
    kit::ImagePtr itemImage(size_t index, bool download);
    // The item's picture's size as its row shows it (at most 310 wide): as it decoded before,
    // else as the disk cache's copy's header says, else the loading picture's.
    kit::Size itemPictureSize(size_t index) const;
    void pictureDecoded(const std::string& url, const kit::ImagePtr& picture);
    void imgDownLoad(const std::string& url);
    void share(int button);

    std::shared_ptr<kit::ViewController> loginController_;
    std::shared_ptr<kit::TableView> table_;
    std::shared_ptr<kit::View> toolView_;
    std::shared_ptr<kit::ActivityIndicatorView> loading_;
    double titleFont_ = 18, contentFont_ = 14;
    int total_ = 0;
    std::vector<FashionShopPtr> fasDeArr_;
    std::string fashTitle_;
    kit::HttpRequestPtr fasDeReq_;
    QueuePtr queue_;
    std::vector<std::string> downloading_;
    bool isMore_ = false;
    static constexpr size_t kHeldBytes = 24ull << 20;
    std::map<std::string, kit::ImagePtr> pictures_;  // the items' pictures by URL, emptied when full
    size_t heldBytes_ = 0;
    std::map<std::string, kit::Size> pictureSizes_;  // of every picture decoded, by URL
    kit::PictureAsks decodes_;                         // the disk cache's copies
};
