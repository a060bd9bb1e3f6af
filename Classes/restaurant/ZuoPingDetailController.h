#pragma once
// "图文详情": one member's work about a restaurant: its photos in a paged strip, the photo in
// view named under it with its place ("(2/5)"), then the work's title, author and text. Opened
// from a restaurant's dish photos (work mode) or from the dish-photo browser with the photo's
// restaurant (restaurant-photo mode: a map and the restaurant's page too). A reply shown once
// is answered from the cache, also offline.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Classes/restaurant/CustScrollImgView.h"
#include "Classes/restaurant/Photo.h"
#include "Classes/restaurant/UIScrollTableView.h"
#include "Classes/restaurant/ZuoPing.h"
#include "kit/net/OutsidePictures.h"
#include "Classes/restaurant/model/Restaurant.h"
#include "Classes/widgets/RequestUIViewController.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

namespace kit {
class ActivityIndicatorView;
class Button;
class Timer;
}  // namespace kit

class ZuoPingDetailController : public RequestUIViewController,
                                public kit::ScrollViewDelegate,
                                public CustScrollViewDelegate {
public:
    static constexpr const char* kTitle = "图文详情";
    static constexpr const char* kWorkPath = "Blog/get_blog_info.php";
    static constexpr double kColumnWidth = 265;

    explicit ZuoPingDetailController(std::string nibName = "ZuopingDetailViewController");
    ~ZuoPingDetailController() override;
    static std::shared_ptr<ZuoPingDetailController> create(const std::string& nibName);

    void setIsShopImg(bool on) { isShopImg_ = on; }
    bool isShopImg() const { return isShopImg_; }
    void setShopName(std::string name) { shopName_ = std::move(name); }
    void setModel(ZuoPingPtr work) { model_ = std::move(work); }
    void setImgModel(PhotoPtr photo) { imgModel_ = std::move(photo); }
    const PhotoPtr& imgModel() const { return imgModel_; }
    void setResModel(RestaurantPtr restaurant) { resModel_ = std::move(restaurant); }

    void loadView() override;
    void viewDidLoad() override;

    void zuopingRequest(const std::string& path, const std::string& autherId, const std::string& blogId);
    // False (with the alert, nothing read) for no XML, result 404, or a reply without "blog".
    bool parseZuopinlXml(const std::string& data);
    void setDetialValue();
    void custContentView();
    // A text's size wrapped within 304 x 10000 plus 10 (10 for an empty text).
    static double getCellHeight(const std::string& text, const kit::Font& font);
    static double getCellWidth(const std::string& text, const kit::Font& font);
    // The photo in view at a strip offset: floor((x - 125) / 250) + 1.
    static int photoIndexAt(double offsetX);
    // The picture upright at its own size with a white square outline (side = its width,
    // from the top-left corner, line width 8) stroked over it; nothing for nothing.
    static kit::ImagePtr drawingLine(const kit::ImagePtr& image);

    int numberOfColumnInScrollView(UIScrollTableView*) override;
    double scrollTableViewWidthForColumnIndex(UIScrollTableView*, int) override { return kColumnWidth; }
    kit::ViewPtr scrollTableViewCellForColumbAtIndex(UIScrollTableView*, int index) override;
    void scrollViewDidScroll(kit::ScrollView*) override;

    void imgButAction(int tag);
    void shopAction();
    void showMap();
    void imgDownLoad(const std::string& url, int index);

    // Read by tests.
    const std::vector<ZuoPingPtr>& zpArr() const { return zpArr_; }
    const ZuoPingDetailPtr& zpDetail() const { return zpDetail_; }
    const std::shared_ptr<UIScrollTableView>& strip() const { return scrollview_; }
    const std::shared_ptr<kit::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<kit::Label>& aidLabel() const { return aidLabel_; }
    const std::shared_ptr<kit::Label>& otherLabel() const { return otherLabel_; }
    const std::shared_ptr<kit::Label>& contentLab() const { return contentLab_; }
    const std::shared_ptr<kit::View>& contentView() const { return contentView_; }
    const std::shared_ptr<kit::ScrollView>& custView() const { return custView_; }

private:
    void workDone(kit::HttpRequest& r);
    void workFailed();
    void imageDone(kit::HttpRequest& r);
    // A strip picture: held, else the loading picture while the disk cache's copy is decoded
    // (or the picture is downloaded).
    kit::ImagePtr stripPicture(const std::string& url, int index);
    std::shared_ptr<kit::Label> makeLabel(const kit::Rect& frame, double fontSize, bool bold = false);

    std::shared_ptr<kit::ActivityIndicatorView> loading_;
    std::shared_ptr<kit::ScrollView> custView_;
    std::shared_ptr<kit::Label> titleLabel_, aidLabel_, otherLabel_, contentLab_, shopNameLab_;
    std::shared_ptr<kit::View> contentView_;
    std::shared_ptr<kit::Button> shopBut_;
    std::shared_ptr<kit::ImageView> line_, shopNameBg_, athorImg_;
    std::vector<ZuoPingPtr> zpArr_;
    std::string shopName_;
    kit::HttpRequestPtr zpRequest_;
    QueuePtr queue_;
    std::vector<std::string> queued_;
    static constexpr size_t kHeldPictures = 12;
    std::map<std::string, kit::ImagePtr> pictures_;  // the strip's pictures by URL, emptied when full
    kit::PictureAsks decodes_;                         // the disk cache's copies
    ZuoPingPtr model_;
    PhotoPtr imgModel_;
    RestaurantPtr resModel_;
    ZuoPingDetailPtr zpDetail_;
    bool isShopImg_ = false;
    std::shared_ptr<UIScrollTableView> scrollview_;
    std::vector<std::shared_ptr<kit::Timer>> timers_;
};
