/*
 * Declares the controller for a strip of recommended dish photos and the restaurant panel below
 * it. A request takes a path, a first item and a count (requestFoodImageList), and
 * parseFoodImageXml reads its reply. The card views download and show pictures by photo index,
 * while reloadCustView refills the strip for a page. The button-bar, scroll and card callbacks
 * switch tabs, move the strip and change which restaurant is shown, all through the list and page
 * fields kept here.
 */
#pragma once
// "网友推荐": dish photos members recommended, the newest of the chosen city (tab 0) or those
// near the device (tab 1), as a strip of tilted cards six at a time, with the restaurant of
// the photo in view below it. Only six card views exist: the even groups of three are drawn
// on the first three, the odd groups on the other three, refilled as the strip moves.
#include <memory>
#include <string>
#include <vector>

#include "Classes/restaurant/Photo.h"
#include "Classes/restaurant/QuartzImageView.h"
#include "kit/net/OutsidePictures.h"
#include "Classes/restaurant/model/Restaurant.h"
#include "Classes/widgets/DRNButtonBar.h"
#include "Classes/widgets/RequestUIViewController.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Button.h"
#include "kit/ui/Controls.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"

// Being its own delegate for the button bar, the scroll view and every card means valueChange,
// both scroll callbacks and imageChange run on this one object and read and write the same page
// and list fields.
class ShopImageViewController : public RequestUIViewController,
                                public DRNButtonBarDelegate,
                                public kit::ScrollViewDelegate,
                                public QuartzImageViewDelegate {
public:
    static constexpr const char* kTitle = "网友推荐";
    static constexpr const char* kNewestPath = "FoodSearch/res_prod_city_newest.php";
    static constexpr const char* kNearbyPath = "FoodSearch/res_prod_nearby.php";
    static constexpr double kCardWidth = 240;
    static constexpr int kPageSize = 6;

    ShopImageViewController();
    ~ShopImageViewController() override;

    // The setter only stores the tab and requests or redraws nothing, so a reload has to be
    // triggered separately; writing the public field directly has the same effect.
    void setClmbarSelect(int tab) { clmbarSelect = tab; }
    int clmbarSelect = 0;

    void viewDidLoad() override;
    std::shared_ptr<kit::View> rightBarButton();
    void initShopView();

    // Path, first item and count are separate arguments, so one call can serve either tab and any
    // page range.
    void requestFoodImageList(const std::string& path, int pageFrom, int pageSize);
    bool parseFoodImageXml(const std::string& data);
    void custScroll(int count);
    void imgDownLoad(const std::string& url, int index);
    kit::ImagePtr setButImage(const std::string& url, int index);
    void reloadQuartzView();
    void reloadCustView(kit::ScrollView* strip, double pageWidth, int pageIndex);

    void scrollViewDidScroll(kit::ScrollView*) override;
    void scrollViewDidEndDecelerating(kit::ScrollView*) override;

    void refreshAction();
    void mapAction();
    void telButAction();
    void adrButAction();
    void actionSheetClickedButtonAtIndex(kit::ActionSheet*, int index) override;
    void shopAction();
    void textAction();
    void imageChange(int tag) override;
    void valueChange(DRNButtonBar* bar) override;
    void goBack();

    void showSelfView(bool show);
    void showMoreLoading(bool show);
    // More than 8 characters: the first 8 and "...".
    static std::string setCustTitle(const std::string& title);
    void reloadShopView();

    // Read by tests.
    const std::vector<PhotoPtr>& imgList() const { return imgList_; }
    const std::vector<RestaurantPtr>& resModelArr() const { return resModelArr_; }
    const std::vector<std::shared_ptr<QuartzImageView>>& imgArrOne() const { return imgArrOne_; }
    const std::vector<std::shared_ptr<QuartzImageView>>& imgArrTwo() const { return imgArrTwo_; }
    const std::shared_ptr<kit::ScrollView>& custScrollView() const { return custScrollView_; }
    const std::shared_ptr<DRNButtonBar>& tabBar() const { return tabBar_; }
    const std::shared_ptr<kit::Label>& titleLab() const { return titleLab_; }
    const std::shared_ptr<kit::Label>& phoneLab() const { return phoneLab_; }
    const std::shared_ptr<kit::Label>& addressLab() const { return addressLab_; }
    const std::shared_ptr<kit::View>& shopView() const { return shopView_; }
    int total() const { return total_; }
    int pageSelect() const { return pageSelect_; }
    bool isRefresh() const { return isRefresh_; }
    bool isMore() const { return isMore_; }
    // The photo a card shows now (its tag).
    static int photoIndexOf(const QuartzImageView& card) { return card.tag(); }

private:
    std::string currentPath() const;
    void requestDone(kit::HttpRequest& r);
    void requestError(kit::HttpRequest& r);
    void requestDoneFinish(kit::HttpRequest& r);
    void showCardPicture(int index, const kit::ImagePtr& image);
    void showRestaurant(size_t index);
    void fillCard(int group, int slot, double pageWidth);
    void placeMoreNotice();
    void resetQueue();
    void openWork(size_t index);
    std::shared_ptr<ShopImageViewController> self();

    kit::HttpRequestPtr fRequest_;
    QueuePtr queue_;
    kit::PictureAsks decodes_;  // the disk cache's copies by key, replies by address
    int pageSelect_ = 0;
    int total_ = 0;
    int moreNum_ = 0;
    std::vector<PhotoPtr> imgList_;
    std::vector<RestaurantPtr> resModelArr_;
    // The two sets of card views for the alternating groups; the test accessors expose both, so a
    // test can check which set a group was drawn on.
    std::vector<std::shared_ptr<QuartzImageView>> imgArrOne_, imgArrTwo_;
    bool isRefresh_ = false;
    bool isMore_ = false;
    std::shared_ptr<kit::Label> phoneLab_, addressLab_, titleLab_, moreLab_;
    std::shared_ptr<kit::ImageView> shopImgView_;
    std::shared_ptr<kit::View> shopView_;
    std::shared_ptr<kit::Button> imgContentDetail_, shopButton_;
    std::shared_ptr<kit::ActivityIndicatorView> imgMore_, loading_;
    std::shared_ptr<kit::ScrollView> custScrollView_;
    std::shared_ptr<DRNButtonBar> tabBar_;
    // Start at zero, as does lastOffsetX_; being fields, they carry values from one scroll
    // callback to the next.
    int rightLastPage_ = 0, leftLastPage_ = 0;
    float lastOffsetX_ = 0;
};
