#pragma once
// The restaurant detail page, the end of every restaurant search. One table: the header card
// (name, badges, stars, spend, cuisine, address and telephone rows), a bar of three tabs
// (facts with the coupon, the members' posts, dish photos) and the rows of the tab shown;
// a toolbar to post, collect and share. Opened with the whole record, or with only the id
// (the record then comes from the cache or the service). Cached replies are shown instead of
// asking the service again, until a refresh or a further page.
//
// A page of the posts or photos tab, a reply or the disk cache's copy, is read on a worker (the
// copy looked up, the reply parsed and kept) and shown when it comes back: only the page of the
// tab's latest load shows, so a page read for a load the user has since replaced never does.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Classes/base/LoginDelegate.h"
#include "Classes/community/model/MiniBlog.h"
#include "Classes/posting/SendStartScreen.h"
#include "Classes/restaurant/DiscountModel.h"
#include "Classes/restaurant/QuickSendHost.h"
#include "Classes/restaurant/ZuoPing.h"
#include "kit/net/OutsidePictures.h"
#include "Classes/restaurant/model/Restaurant.h"
#include "Classes/widgets/DRNButtonBar.h"
#include "Classes/widgets/FullImageButton.h"
#include "Classes/widgets/PageReader.h"
#include "Classes/widgets/PostTexts.h"
#include "Classes/widgets/RequestUIViewController.h"
#include "Classes/widgets/StyledContentLabel.h"
#include "kit/ui/MessageComposeViewController.h"
#include "kit/ui/PullToRefreshHeader.h"
#include "kit/ui/TableView.h"

namespace kit {
class ActivityIndicatorView;
class Button;
class Timer;
}  // namespace kit
class ExButton;

class FoodStoreDetailController : public RequestUIViewController,
                                  public kit::TableViewDataSource,
                                  public kit::TableViewDelegate,
                                  public DRNButtonBarDelegate,
                                  public StyledContentLabelDelegate,
                                  public LoginDelegate,
                                  public QuickSendHost,
                                  public kit::PullToRefreshHeaderDelegate,
                                  public kit::MessageComposeViewControllerDelegate,
                                  public kit::NavigationControllerDelegate,
                                  public FullImageButtonDelegate,
                                  public SendStartScreen {
public:
    static constexpr const char* kTitle = "餐厅详情";
    static constexpr const char* kInfoPath = "FoodSearch/res_info.php";
    static constexpr const char* kPostsPath = "DizeVude/zoraz_res_blog.php";
    static constexpr const char* kPhotosPath = "FoodSearch/get_res_blog.php";
    static constexpr const char* kCouponPath = "FoodSearch/getDiscount.php";
    static constexpr const char* kBusyText = "网络堵车，请稍后再试!";
    static constexpr int kShareSheetTag = 1;
    static constexpr int kPhoneSheetTag = 0;
    static constexpr int kPostsPage = 10;
    static constexpr int kPhotosPage = 6;
    // Posted when the page hears a shake.
    static constexpr const char* kShakeDidFinish = "shakeDidFinish";
    // Tags of the header card's views.
    static constexpr int kTitleLabelTag = 501, kBadgeTag = 502, kStarTag = 503, kAverageTag = 504,
                         kDishTag = 505, kAddressLabelTag = 506, kPhoneLabelTag = 507;

    FoodStoreDetailController();
    ~FoodStoreDetailController() override;
    static std::shared_ptr<FoodStoreDetailController> create();
    // The page of a restaurant known only by its id: it loads the restaurant itself.
    static std::shared_ptr<FoodStoreDetailController> createForShop(OptText shopId);

    // Set right after construction, before the page is pushed.
    const RestaurantPtr& model() const { return model_; }
    void setModel(RestaurantPtr model);
    // True: the model carries only the id; the page fetches the record when its view loads.
    bool personalStage() const { return personalStage_; }
    void setPersonalStage(bool on) { personalStage_ = on; }
    // True: the first restaurant of the city `cityId` is shown instead (no opener sets it).
    bool foodImageStage() const { return foodImageStage_; }
    void setFoodImageStage(bool on) { foodImageStage_ = on; }
    const std::string& cityId() const { return cityId_; }
    void setCityId(std::string id) { cityId_ = std::move(id); }
    // 100 keeps the shake tip and shakes off.
    int motionNum() const { return motionNum_; }
    void setMotionNum(int n) { motionNum_ = n; }

    // The image of a star text: its leading digits as a number, 0 when none; only 0 to 5 have one.
    static std::optional<std::string> starImageFor(const std::string& star);
    // The header card of a record.
    static kit::ViewPtr customTopView(const Restaurant& r);
    // The address of the restaurant's web page.
    static std::string webPageUrl(const std::string& shopID);
    std::string contactText() const;
    std::string recommendationText() const;
    std::string smsText() const;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void didReceiveMemoryWarning() override;

    // --- record (and the coupon)
    void requestStoreDetail(const std::string& shopID);
    void requestFoodStoreDetail(const std::string& cityKey);
    // True when the reply named a restaurant, which then fills the model.
    bool parseFoodStoreDetailXml(const std::string& data);
    void initShopDetail();
    void initTableView();
    void requestShopDiscount(const std::string& shopID);
    bool parseXmlDiscount(const std::string& data);

    // --- tabs
    void valueChange(DRNButtonBar* bar) override;
    void requestFoodstoreComment(const std::string& shopID, int from, int count);
    // Reads a page of posts here. One that reads is shown once its posts' texts are laid out (a
    // large page's on workers), after the pages read before it; the blog count and total change
    // with it.
    bool parseBlogXml(const std::string& data);
    // Pages read whose texts are still being laid out (tests).
    size_t postsPagesWaiting() const { return postsPages_.size(); }
    void requestFoodImage(const std::string& shopID, int from, int count);
    // Reads a page of dish photos here and adds them.
    bool parseFoodImageXml(const std::string& data);
    // Tests: told on the thread that reads a tab's page (or looks up its cached copy), before.
    static void setPageReadWatcher(std::function<void()> watcher);
    void moreFoodImage();
    int getImgRow() const;
    void imgDownLoad(const std::string& url, const std::string& stage, int index);
    void btnPressed(int tag);
    Kind sendStartKind() const override { return Kind::StoreDetail; }
    void blogSendCallBackFunc() override;
    void reloadTableViewDataSource();
    void doneLoadingTableViewData();

    // --- actions
    void blogButAction();
    void colleButAction();
    void sendButAction();
    bool restExistInDB(const Restaurant& r) const;
    void addressAction();
    void phoneAction();
    void pressedMap();
    void showMap();
    void addBrowsingHistory(const Restaurant& r);
    void sendMessage();
    void onUser(const std::string& userId);
    void clickContentLabel(const std::string& url) override;

    // --- answers no control of the page sends
    // The post's cached picture (post index = tag - 2) full screen; nothing when not cached.
    void onClikFullImageButton(FullImageButton* button) override;
    void showFullScreenImage(const kit::View& button);
    // Narrowed to screenWide - 10 (aspect kept) when wider, else redrawn at its own size.
    static kit::ImagePtr getProperImage(const kit::ImagePtr& image, double screenWide);
    // The GIF player of the button's "gifUrl", in its own navigation, modally.
    void onGif(const ExButton& button);
    void onGps(const ExButton& button);
    void onMore(const ExButton&) {}
    // The centred square of the shorter side.
    static kit::ImagePtr screenshot(const kit::ImagePtr& image);
    // The relative time followed by the client's name; a missing or non-empty from text
    // gives the time and a blank only.
    static std::string getTimeAndSource(const std::string& time, const std::string& sendBy,
                                        const std::optional<std::string>& miniblogfrom);
    // Shakes reach the page only while motionNum is not 100.
    bool canBecomeFirstResponder() const override { return motionNum_ != 100; }
    void motionBegan(int motion) override;
    void alertShakeRemove();

    // Table.
    int tableViewNumberOfRowsInSection(kit::TableView*, int section) override;
    kit::TableViewCellPtr tableViewCellForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    double tableViewHeightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    void tableViewWillDisplayCell(kit::TableView*, kit::TableViewCell*, const kit::IndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    void scrollViewDidScroll(kit::ScrollView*) override;
    void scrollViewDidEndDragging(kit::ScrollView*, bool decelerate) override;
    void scrollViewDidEndDecelerating(kit::ScrollView*) override;

    void pullToRefreshHeaderDidTriggerRefresh(kit::PullToRefreshHeader*) override;
    bool pullToRefreshHeaderIsLoading(kit::PullToRefreshHeader*) override { return reloading_; }

    void actionSheetClickedButtonAtIndex(kit::ActionSheet* sheet, int index) override;
    void engineDidFailToLogInWithError(DevoZorazEngine*, const std::string& error) override;
    void LoginSuccess(const std::string& userId) override;
    void LoginFail() override;
    void messageComposeViewControllerDidFinishWithResult(kit::MessageComposeViewController*,
                                                         kit::MessageComposeResult result) override;
    void navigationControllerWillShowViewController(kit::NavigationController*, kit::ViewController*,
                                                    bool animated) override;

    // Read by tests.
    const std::shared_ptr<kit::TableView>& table() const { return tableView_; }
    const std::shared_ptr<kit::View>& toolBar() const { return toolBar_; }
    const std::shared_ptr<kit::View>& motionView() const { return motionView_; }
    const std::shared_ptr<kit::Button>& collectButton() const { return colleBut_; }
    const DiscountModelPtr& discModel() const { return discModel_; }
    const std::vector<std::string>& titleArray() const { return titleArray_; }
    const std::vector<std::string>& subtitleArray() const { return subtitleArray_; }
    const std::vector<MiniBlogPtr>& commArr() const { return commArr_; }
    const std::vector<ZuoPingPtr>& foodImgArr() const { return foodImgArr_; }
    int blogNum() const { return blogNum_; }
    int total() const { return total_; }
    int imgNum() const { return imgNum_; }
    int imgTotal() const { return imgTotal_; }
    int clmbarSelect() const { return clmbarSelect_; }
    bool isLoadingMore() const { return isLoadingMore_; }
    bool isMore() const { return isMore_; }
    bool reloading() const { return reloading_; }
    // The posts' request or its page (or cached copy) being read.
    bool isRequestingPosts() const { return bool(blogRequest_) || postsReads_.reading; }
    bool isRequestingPhotos() const { return bool(imgRequest_) || photosReads_.reading; }
    const std::map<std::string, kit::ImagePtr>& stateImages() const { return stateImages_; }
    // The image addresses queued and not yet ended, in order.
    const std::vector<std::string>& queuedImages() const { return queuedImages_; }
    const std::shared_ptr<kit::PullToRefreshHeader>& refreshHeader() const { return refreshScrollView_; }
    // Turns under the tabs while the shown tab waits for a reply.
    const std::shared_ptr<kit::ActivityIndicatorView>& spinner() const { return loadingAni_; }
    // The last table reload's count (tests see whether a reload happened).
    int reloadCount() const { return reloadCount_; }

private:
    using Weak = std::weak_ptr<FoodStoreDetailController>;
    Weak weakSelf();
    void reloadTable();
    void after(double seconds, std::function<void(FoodStoreDetailController&)> fn);
    // Whether an empty cached reply is used (the city's first restaurant) or passed over.
    enum class CachedEmpty { IsMissing, IsAReply };
    // A request of this screen's usual kind (30 s, one retry after a time-out, its URL kept as
    // "reqUrl"), started; its end reaches `done` or `failed` while the screen lives.
    kit::HttpRequestPtr startRequest(const std::string& url, void (FoodStoreDetailController::*done)(kit::HttpRequest&),
                                     void (FoodStoreDetailController::*failed)());
    void loadRecord(const std::string& path, CachedEmpty empty);
    // Drops a request still running, its answers unheard.
    static void cancelRequest(kit::HttpRequestPtr& request);
    // The reply cached under either network's address (the WIFI one first).
    static std::optional<std::string> cachedReply(const std::string& path, CachedEmpty empty);

    // The posts and photos tabs load alike. A load is a request, or first the disk cache's copy
    // of the first page: shown when there is one, else offline says so or the request goes.
    enum class Tab { Posts, Photos };
    enum class TabLoad { Stop, Request, CachedCopyFirst };
    // A page of posts read.
    struct PostsRead {
        int status = -2;                  // parseBlogList's
        std::string result;               // the reply's result text
        std::vector<MiniBlogPtr> posts;   // their names' entities decoded
        int total = 0;
        size_t bytes = 0;                 // the page's size
    };
    // A page of dish photos read.
    struct PhotosRead {
        bool parsed = false;              // one XML document
        bool refused = false;             // its result was 404
        int total = 0;
        int count = 0;                    // its photos, whatever the result
        std::vector<ZuoPingPtr> photos;   // kept unless refused
    };
    // A tab's page to read on a worker, and what it read to.
    struct TabPage {
        Tab tab = Tab::Posts;
        uint64_t load = 0;                         // the tab's load it belongs to
        bool cachedCopy = false;                   // the disk cache's copy, else a reply
        std::string url;                           // the load's address
        std::string path;                          // a cached copy of posts: their path
        std::shared_ptr<const std::string> body;   // a reply's
        bool more = false;                         // a reply to a further page
        bool reload = false;                       // a reply to a reload: its cache entry goes first
        bool keep = false;                         // a reply kept in the cache when it reads
        bool found = false;                        // read: there was a page
        PostsRead posts;
        PhotosRead photos;
        // Nothing of it outlasts a later load.
        bool onlyShows() const { return cachedCopy || !(reload || keep); }
    };
    struct TabReads {
        uint64_t load = 0;     // the tab's latest load
        bool reading = false;  // a page of it is on its way
        // The latest load went to the service for want of a cached copy, and its reply is not
        // read yet: the spinner's while the tab shows.
        bool awaitsReply = false;
    };
    TabReads& readsOf(Tab tab) { return tab == Tab::Posts ? postsReads_ : photosReads_; }
    const TabReads& readsOf(Tab tab) const { return tab == Tab::Posts ? postsReads_ : photosReads_; }
    // A new load of the tab: pages read for earlier ones no longer show.
    void newLoad(Tab tab);
    // Offline while reloading or loading more (`more`) ends the load; else it goes.
    TabLoad tabLoad(bool& more);
    void startTabRequest(Tab tab, const std::string& url);
    void readCachedCopy(Tab tab, const std::string& url, const std::string& path);
    void tabReplied(kit::HttpRequest& r, Tab tab, bool more);
    // Pages are read one at a time in the order they came, so a tab's cache entry is written in
    // that order too.
    void readTabPage(TabPage page);
    // A page for a load since replaced, whose reading would only show it, is not read.
    static PageReading whereRead(const FoodStoreDetailController& self, const TabPage& page);
    // On a worker (here when the pool refuses work): the cached copy looked up and read, or the
    // reply read, a reload's entry removed first and the reply kept when it reads.
    static TabPage readTabPageNow(const TabPage& page);
    static PostsRead readPosts(std::string_view data);
    static PhotosRead readPhotos(std::string_view data);
    void tabPageRead(TabPage page);
    // No cached copy: offline says so, else the request goes and the tab awaits its reply.
    void cachedCopyMissing(const TabPage& page);
    // A further page is added as it comes; a first page empties the list when reloading.
    void replyRead(TabPage& page);
    bool showTabPage(const TabPage& page);
    bool showPosts(const PostsRead& read);
    bool showPhotos(const PhotosRead& read);
    // Says what failed; true when it was a further page.
    bool tabFailed(Tab tab, bool& more);
    // The spinner turns while the tab shown awaits a reply: the facts tab its coupon's, the
    // others one asked for want of a cached copy. Called wherever either changes.
    void showSpinner();
    void recordDone(kit::HttpRequest& r);
    void recordFailed();
    void buildAfterRecord();
    void couponDone(kit::HttpRequest& r);
    void couponFailed();
    void postsDone(kit::HttpRequest& r);
    void postsFailed();
    void photosDone(kit::HttpRequest& r);
    void photosFailed();
    void imageDone(kit::HttpRequest& r);
    void imageFailed(kit::HttpRequest& r);
    void imageEnded(const std::string& url);
    // A picture the disk cache holds under its address: from `held`, else decoded on a worker
    // as wished (the size its row shows it at) into `held` (the table updates when it comes),
    // nullptr meanwhile.
    kit::ImagePtr cachedPicture(std::map<std::string, kit::ImagePtr>& held, const std::string& url,
                                const kit::PictureWish& wish);
    void updateTable();
    void customToolBar();
    void share(int button);
    void presentQuickShare(int sendType, const std::string& text, bool withRestaurantId);
    void dial();
    kit::TableViewCellPtr detailCell(kit::TableView* tv, int index);
    kit::TableViewCellPtr postCell(kit::TableView* tv, int index);
    kit::TableViewCellPtr photoCell(kit::TableView* tv, int row);
    kit::TableViewCellPtr moreCell(kit::TableView* tv);
    kit::TableViewCellPtr emptyCell(kit::TableView* tv, const std::string& text, const kit::Rect& frame);
    double postHeight(size_t index) const;
    // A post's text came from its worker: the pages whose texts are all in are shown.
    void postTextReady();
    static std::string postMarkup(std::string_view text);
    void showPostsPages();
    // The posts shown changed: the table, and the icons the disk cache lacks.
    void postsShown();
    void clearPosts();
    std::string postsUrl(const std::string& shopID, int from, int count) const;

    RestaurantPtr model_ = Restaurant::create();
    bool personalStage_ = false;
    bool foodImageStage_ = false;
    std::string cityId_;
    int motionNum_ = 100;

    DiscountModelPtr discModel_ = std::make_shared<DiscountModel>();
    std::vector<std::string> titleArray_, subtitleArray_;
    std::vector<MiniBlogPtr> commArr_;
    int blogNum_ = 1;
    int total_ = 0;
    std::vector<ZuoPingPtr> foodImgArr_;
    int imgNum_ = 1;
    int imgTotal_ = 0;
    std::map<std::string, kit::ImagePtr> stateImages_;  // the posts' pictures
    std::map<std::string, kit::ImagePtr> thumbImages_;  // the posts' icons and the dish photos, smaller
    kit::PictureAsks decodes_;
    // The posts' texts by post id, read and laid out on workers.
    PostTexts postTexts_{&FoodStoreDetailController::postMarkup, kit::Font::systemFont(14), 300};
    struct PostsPage {
        int total = 0;
        std::vector<MiniBlogPtr> posts;
    };
    std::deque<PostsPage> postsPages_;  // read, waiting for their texts, in order
    TabReads postsReads_, photosReads_;
    PageReader<FoodStoreDetailController, TabPage, TabPage> tabPages_{
        &readTabPageNow, &FoodStoreDetailController::tabPageRead, &whereRead};
    int clmbarSelect_ = 0;
    bool isLoadingMore_ = false;
    bool isMore_ = false;
    bool reloading_ = false;
    int reloadCount_ = 0;

    std::shared_ptr<kit::TableView> tableView_;
    std::shared_ptr<kit::View> toolBar_;
    std::shared_ptr<kit::Button> colleBut_;
    std::shared_ptr<kit::View> motionView_;
    std::shared_ptr<kit::ActivityIndicatorView> loadingTop_, loadingAni_;
    std::shared_ptr<kit::PullToRefreshHeader> refreshScrollView_;
    kit::HttpRequestPtr cRequest_, discountReq_, blogRequest_, imgRequest_;
    QueuePtr queue_;
    std::vector<std::string> queuedImages_;
    std::vector<std::shared_ptr<kit::Timer>> timers_;
    std::shared_ptr<kit::ViewController> loginController_;
    std::shared_ptr<kit::MessageComposeViewController> composer_;
};
