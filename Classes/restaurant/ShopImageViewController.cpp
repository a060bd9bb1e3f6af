/*
 * Shows the service's restaurant photos as a sideways strip of cards in a newest and a nearby tab,
 * with a card below naming the current photo's restaurant, its phone and address.
 * requestFoodImageList asks for a page, a first load trying the disk cache; requestDone passes the
 * reply to parseFoodImageXml, which appends each item to imgList_ and resModelArr_ at one index,
 * and custScroll builds cards. Pictures arrive later, from queue_ downloads or cache decodes,
 * through showCardPicture. Scrolling picks the page, reuses cards in groups of three past six
 * photos, and at the end asks for more; isRefresh_ and isMore_ mark the running request's kind.
 */
#include "Classes/restaurant/ShopImageViewController.h"

#include <cmath>
#include <cstdio>

#include "Classes/ExceptionReportting/Reporting.h"
#include "Classes/base/AppState.h"
#include "Classes/base/ImageCache.h"
#include "Classes/base/NetworkUnit.h"
#include "Classes/base/NetworkUtils.h"
#include "Classes/base/ShellXml.h"
#include "Classes/base/ShownPicture.h"
#include "Classes/base/StringHelper.h"
#include "Classes/restaurant/FoodStoreDetailController.h"
#include "Classes/restaurant/GoogleMapViewController.h"
#include "Classes/restaurant/KWXMapAnnotationViewController.h"
#include "Classes/restaurant/ZuoPingDetailController.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "kit/foundation/Log.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/net/DiskCache.h"
#include "kit/net/UrlEncoding.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"

using namespace kit;

namespace {

// A card shows its photo's centred square at kPhotoSide: the photo comes no larger than covers it.
PictureWish cardPictureWish() {
    return ShownPicture::wish({QuartzImageView::kPhotoSide, QuartzImageView::kPhotoSide});
}
constexpr const char* kLoadingPicture = "imgBeatLoading.jpg";
constexpr const char* kTitleStrip = "imgTitleBg.png";

// Notices only: nothing follows their button.
void alert(const std::string& title, const char* button = "确定") {
    AlertView::create(title, "", {}, std::string(button))->show();
}

// An absent text reads as empty, so the callers' emptiness checks cover both.
std::string textOf(const OptText& t) { return t.value_or(""); }

// The places a location text splits into at ",".
std::vector<std::string> parts(const std::string& location) {
    std::vector<std::string> out;
    // Example: "31.2,121.5" gives two parts; "" gives one empty part and "a," gives "a" and an
    // empty part, so the callers' size checks count every comma.
    size_t start = 0;
    while (true) {
        const size_t comma = location.find(',', start);
        out.push_back(location.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

// Keyed by the hash of the whole request address, so each tab, page, city or location has its own
// entry.
std::string cacheKey(const std::string& address) { return StringHelper::md5(address); }

std::shared_ptr<Button> imageButton(const Rect& frame, const char* normal, const char* highlighted) {
    auto b = std::make_shared<Button>(frame, ButtonType::Custom);
    b->setImage(Image::named(normal));
    // Without a highlighted name the button keeps one picture for every state.
    if (highlighted) b->setImage(Image::named(highlighted), ControlStates::Highlighted);
    return b;
}
}  // namespace

ShopImageViewController::ShopImageViewController() { setTitle(kTitle); }

ShopImageViewController::~ShopImageViewController() {
    // Delegates are cleared before each cancel, so the cancelled request and downloads report
    // nothing back to the object being destroyed.
    if (fRequest_) {
        fRequest_->clearDelegates();
        fRequest_->cancel();
    }
    if (queue_) {
        queue_->clearDelegates();
        queue_->cancelAllOperations();
    }
}

// The lambdas below hold this pointer weakly, so views and requests do not keep the controller
// alive.
std::shared_ptr<ShopImageViewController> ShopImageViewController::self() {
    return sharedAs<ShopImageViewController>();
}

// Tab 0 asks for the newest photos, any other tab for nearby ones.
std::string ShopImageViewController::currentPath() const { return clmbarSelect != 0 ? kNearbyPath : kNewestPath; }

void ShopImageViewController::viewDidLoad() {
    RequestUIViewController::viewDidLoad();
    std::weak_ptr<ShopImageViewController> weak = self();
    navigationItem().setTitleView(MyBarButtonItem::titleView(std::string(kTitle)));
    navigationItem().setLeftBarButtonItem(MyBarButtonItem::navLeftBarButtonItemWithTarget([weak] {
        if (auto s = weak.lock()) s->goBack();
    }));
    navigationItem().setRightBarButtonItem(BarButtonItem::withCustomView(rightBarButton()));
    view()->setBackgroundColor(Color::rgba(1.0, 253.0 / 255, 231.0 / 255));

    // Cleared so a reloaded view starts with no photos, restaurants or cards.
    imgList_.clear();
    resModelArr_.clear();
    imgArrOne_.clear();
    imgArrTwo_.clear();

    // The strip sits under the 40-point tab bar added at the end, and reports its scrolling here
    // to drive the page and the card reuse.
    custScrollView_ = std::make_shared<ScrollView>(Rect(0, 40, 320, 248));
    custScrollView_->setDelegate(std::static_pointer_cast<ScrollViewDelegate>(self()));
    custScrollView_->setShowsHorizontalScrollIndicator(false);
    custScrollView_->setShowsVerticalScrollIndicator(false);
    view()->addSubview(custScrollView_);

    loading_ = std::make_shared<ActivityIndicatorView>(Rect(145, 150, 30, 30), ActivityIndicatorStyle::Gray);
    view()->addSubview(loading_);
    // The notice for more photos lives inside the strip, so placeMoreNotice can put it after the
    // last card.
    imgMore_ = std::make_shared<ActivityIndicatorView>(Rect(145, 109, 30, 30), ActivityIndicatorStyle::Gray);
    imgMore_->setHidden(true);
    custScrollView_->addSubview(imgMore_);
    moreLab_ = std::make_shared<Label>(Rect(145, 150, 70, 30));
    moreLab_->setBackgroundColor(Color::clear());
    moreLab_->setTextColor(Color::rgba(0.5372549, 0.5372549, 0.5372549));
    moreLab_->setFont(Font::boldSystemFont(14));
    moreLab_->setText("正在加载");
    moreLab_->setHidden(true);
    custScrollView_->addSubview(moreLab_);

    // The restaurant card under the strip: its backdrop, the name, the detail button, then the
    // phone and address buttons.
    shopImgView_ = std::make_shared<ImageView>(Rect(0, 286, 320, 130));
    shopImgView_->setBackgroundColor(Color::white());
    view()->addSubview(shopImgView_);
    shopView_ = View::make(Rect(0, 290, 320, 128));
    shopView_->setBackgroundColor(Color::clear());
    view()->addSubview(shopView_);
    titleLab_ = std::make_shared<Label>(Rect(10, 8, 220, 34));
    titleLab_->setBackgroundColor(Color::clear());
    titleLab_->setFont(Font::boldSystemFont(17));
    shopView_->addSubview(titleLab_);
    // A clear button over the name label's frame makes the name open the restaurant's details.
    shopButton_ = std::make_shared<Button>(Rect(10, 8, 220, 34), ButtonType::Custom);
    shopButton_->addAction([weak] { if (auto s = weak.lock()) s->shopAction(); }, ControlEvent::TouchUpInside);
    shopView_->addSubview(shopButton_);
    imgContentDetail_ = std::make_shared<Button>(Rect(240, 10, 72, 30), ButtonType::Custom);
    imgContentDetail_->setTitle(std::string("查看详情"));
    imgContentDetail_->setTitleColor(Color::fromWords(199, 44, 48));
    imgContentDetail_->setImage(Image::named("imgDetailButClick.png"), ControlStates::Highlighted);
    imgContentDetail_->addAction([weak] { if (auto s = weak.lock()) s->textAction(); }, ControlEvent::TouchUpInside);
    shopView_->addSubview(imgContentDetail_);
    // initShopView must follow shopView_, as it adds the phone and address rows to it; the strip
    // and card stay hidden until photos arrive.
    initShopView();
    showSelfView(false);

    // The first page is asked before the tab bar exists; currentPath reads clmbarSelect, which the
    // tab bar then shows as selected.
    requestFoodImageList(currentPath(), 0, kPageSize);

    tabBar_ = std::make_shared<DRNButtonBar>(std::vector<std::string>{"最新", "附近"},
                                             std::static_pointer_cast<DRNButtonBarDelegate>(self()),
                                             Rect(0, 0, 320, 40));
    tabBar_->setSelectedIndex(clmbarSelect);
    view()->addSubview(tabBar_);
}

std::shared_ptr<View> ShopImageViewController::rightBarButton() {
    std::weak_ptr<ShopImageViewController> weak = self();
    // A 105-point bar with two 50-point buttons, the map one starting at 44, so they overlap by 6
    // points.
    auto bar = View::make(Rect(0, 0, 105, 44));
    auto refresh = imageButton(Rect(0, 0, 50, 44), "refreshButton.png", "refreshButton_over.png");
    refresh->addAction([weak] { if (auto s = weak.lock()) s->refreshAction(); }, ControlEvent::TouchUpInside);
    auto map = imageButton(Rect(44, 0, 50, 44), "show_map.png", "show_map_over.png");
    map->addAction([weak] { if (auto s = weak.lock()) s->mapAction(); }, ControlEvent::TouchUpInside);
    bar->addSubview(refresh);
    bar->addSubview(map);
    return bar;
}

void ShopImageViewController::initShopView() {
    std::weak_ptr<ShopImageViewController> weak = self();
    // Each row names the label member to fill and the action to call, so one loop builds both
    // rows.
    struct Row {
        double y;
        const char* icon;
        std::shared_ptr<Label>* label;
        void (ShopImageViewController::*action)();
    };
    for (const Row& row : {Row{50, "phone.png", &phoneLab_, &ShopImageViewController::telButAction},
                           Row{85, "address.png", &addressLab_, &ShopImageViewController::adrButAction}}) {
        auto button = std::make_shared<Button>(Rect(8, row.y, 304, 35), ButtonType::Custom);
        button->setBackgroundImage(Image::named("kuang10.png"));
        auto act = row.action;
        // The member-function pointer runs on the locked controller; nothing runs once it is gone.
        button->addAction([weak, act] { if (auto s = weak.lock()) ((*s).*act)(); }, ControlEvent::TouchUpInside);
        auto icon = std::make_shared<ImageView>(Rect(5, 8, 18, 18));
        icon->setImage(Image::named(row.icon));
        button->addSubview(icon);
        auto label = std::make_shared<Label>(Rect(25, 0, 258, 35));
        label->setBackgroundColor(Color::clear());
        label->setTextColor(Color::red());
        label->setFont(Font::systemFont(14));
        // Only the address wraps, over as many lines as the 35-point row shows.
        if (row.label == &addressLab_) {
            label->setLineBreakMode(LineBreakMode::WordWrap);
            label->setNumberOfLines(0);
        }
        // With interaction off, touches on the label reach the button under it.
        label->setUserInteractionEnabled(false);
        button->addSubview(label);
        auto arrow = std::make_shared<ImageView>(Rect(285, 11, 13, 13));
        arrow->setImage(Image::named("cellRight.png"));
        button->addSubview(arrow);
        *row.label = label;
        shopView_->addSubview(button);
    }
}

void ShopImageViewController::resetQueue() {
    // A previous queue is emptied with its delegates cleared first, so pictures asked for old
    // cards never arrive on new ones.
    if (queue_) {
        queue_->clearDelegates();
        queue_->cancelAllOperations();
        queue_.reset();
    }
    std::weak_ptr<ShopImageViewController> weak = self();
    // One download at a time; a failed one is dropped and its card keeps the loading picture.
    queue_ = createRequestQueueWithMaxConcurrentOperationCount(
        1, {},
        [weak](HttpRequest& r) {
            if (auto s = weak.lock()) s->requestDoneFinish(r);
        },
        [](HttpRequest&) {});
    // One failure leaves the other queued downloads running.
    queue_->setShouldCancelAllRequestsOnFailure(false);
}

void ShopImageViewController::requestFoodImageList(const std::string& path, int pageFrom, int pageSize) {
    // Any running page request is cancelled with its callbacks cleared, so only the newest reply
    // is handled.
    if (fRequest_) {
        fRequest_->clearDelegates();
        fRequest_->cancel();
        fRequest_.reset();
    }
    resetQueue();

    std::string query;
    // The nearby tab needs the launch location; without it nothing is asked, so both flags go back
    // to false.
    if (clmbarSelect != 0) {
        auto app = AppState::shared();
        if (!app || !app->launchingLocation) {
            alert("无法获取用户所在位置！");
            isRefresh_ = isMore_ = false;  // nothing was asked
            return;
        }
        char buf[160];
        // Example: page 0 of 10 gives "?lat=..&long=..&s=0&l=10", each coordinate with six
        // decimals.
        std::snprintf(buf, sizeof buf, "?lat=%f&long=%f&s=%d&l=%d", app->launchingLocation->latitude,
                      app->launchingLocation->longitude, pageFrom, pageSize);
        query = path + buf;
    } else {
        auto app = AppState::shared();
        const std::string city = app ? app->currentCity : std::string();
        // Example: newest, from 10, size 10: "?s=10&l=10&lid=" plus the escaped city; a missing
        // app state gives an empty city.
        query = path + "?s=" + std::to_string(pageFrom) + "&l=" + std::to_string(pageSize) +
                "&lid=" + url::escapeValue(city);
    }
    const std::string address = NetworkUtils::creatRequestUrl(query);
    const bool offline = NetworkUnit::sharedInstance()->isNetworkDisable();

    // A refresh or a further page always goes to the network; only a first load tries the cache.
    if (isRefresh_ || isMore_) {
        if (offline) {
            alert("您的网络好像出问题了!请检查网络!");
            // Nothing is asked, so nothing is running.
            isRefresh_ = isMore_ = false;
            return;
        }
        if (isRefresh_) {
            // A refresh shows the big spinner, a further page the notice after the last card.
            loading_->startAnimating();
        } else {
            showMoreLoading(true);
        }
    } else {
        const auto cached = DiskCache::shared().data(cacheKey(address));
        // A non-empty cached reply ends the call here without a request; when it parses, the first
        // cards are built and shown.
        if (cached && !cached->empty()) {
            if (parseFoodImageXml(*cached)) {
                // At most kPageSize cards are built, even if the reply held more photos.
                custScroll(int(std::min<size_t>(imgList_.size(), kPageSize)));
                showSelfView(true);
            }
            return;
        }
        if (offline) {
            alert("您的网络好像出问题了!请检查网络!");
            return;
        }
        loading_->startAnimating();
    }

    std::weak_ptr<ShopImageViewController> weak = self();
    fRequest_ = createRequest(
        address,
        [weak](HttpRequest& r) {
            if (auto s = weak.lock()) s->requestDone(r);
        },
        [weak](HttpRequest& r) {
            if (auto s = weak.lock()) s->requestError(r);
        },
        30, {{"reqUrl", address}});
    fRequest_->setNumberOfTimesToRetryOnTimeout(1);
    fRequest_->startAsynchronous();
}

void ShopImageViewController::requestDone(HttpRequest& r) {
    fRequest_.reset();
    // Any status but 200 gives empty data, which parseFoodImageXml refuses with its notice.
    const std::string data = r.responseStatusCode() == 200 ? r.responseString() : std::string();
    // A further page appends to the lists and is not cached; reloadQuartzView extends the strip
    // instead of rebuilding it.
    if (isMore_) {
        showMoreLoading(false);
        isMore_ = false;
        if (parseFoodImageXml(data)) {
            showSelfView(true);
            reloadQuartzView();
        }
        return;
    }
    const std::string address = r.userInfo().count("reqUrl") ? r.userInfo().at("reqUrl") : std::string();
    // A first load or a refresh replaces both lists.
    imgList_.clear();
    resModelArr_.clear();
    if (isRefresh_) {
        // On refresh the old cards and cached reply go first, so a refused reply leaves the strip
        // empty rather than stale.
        for (auto* group : {&imgArrOne_, &imgArrTwo_}) {
            for (auto& card : *group) card->removeFromSuperview();
            group->clear();
        }
        DiskCache::shared().remove(cacheKey(address));
    }
    if (parseFoodImageXml(data)) {
        custScroll(int(std::min<size_t>(imgList_.size(), kPageSize)));
        showSelfView(true);
        // Only a parsed reply is cached, with the cache's reply timeout as its lifetime.
        DiskCache::shared().storeData(cacheKey(address), data, DiskCache::kReplyTimeOut);
    }
    isRefresh_ = false;
    loading_->stopAnimating();
}

void ShopImageViewController::requestError(HttpRequest&) {
    fRequest_.reset();
    // The big spinner stops in every case; each kind of request gets its own notice and has its
    // flag cleared.
    loading_->stopAnimating();
    if (isRefresh_) {
        alert("刷新失败!");
        isRefresh_ = false;
    } else if (isMore_) {
        alert("加载更多失败!");
        isMore_ = false;
        showMoreLoading(false);
    } else {
        alert("网络请求失败!");
    }
}

bool ShopImageViewController::parseFoodImageXml(const std::string& data) {
    auto doc = ShellXml::parse(data);
    std::optional<ShellXmlNode> root;
    if (doc) root = doc->root();
    const std::string result = root ? root->childText("result").value_or("") : std::string();
    // No document, or a result of "404", is refused with a notice; the lists keep what they held.
    if (!doc || result == "404") {
        alert("网络堵车，请稍后再试!");
        return false;
    }
    const std::string totalText = root->childText("total").value_or("");
    char* end = nullptr;
    const long total = std::strtol(totalText.c_str(), &end, 10);
    // total_ is the service's count of all photos; "25" gives 25, while a missing or non-numeric
    // value gives 0, which stops further pages.
    total_ = (end && end != totalText.c_str()) ? int(total) : 0;

    // Each element name maps to a Restaurant member pointer; names without one are skipped, and an
    // absent child leaves the member unset.
    static const char* const kRestaurantFields[] = {"id",      "title", "vouch", "average", "area",     "star",
                                                     "dish",    "discount", "pepsi", "address", "card", "tel",
                                                     "maindish", "intro", "recomment", "location", "distance"};
    size_t added = 0;
    for (const auto& item : doc->selectNodes("/*/item")) {
        auto photo = std::make_shared<Photo>();
        photo->userId = item.childText("user-id").value_or("");
        photo->actId = item.childText("id").value_or("");
        photo->title = item.childText("title").value_or("");
        photo->url = item.childText("source-url").value_or("");
        auto restaurant = Restaurant::create();
        if (auto node = item.firstChild("restaurant")) {
            for (const char* name : kRestaurantFields) {
                if (auto field = Restaurant::fieldForFeedElement(name)) {
                    if (auto value = node->childText(name)) (*restaurant).*field = *value;
                }
            }
        }
        // Photo and restaurant are appended together, so one index means the same item in both
        // lists.
        imgList_.push_back(photo);
        resModelArr_.push_back(restaurant);
        ++added;
    }
    // A reply without items counts as refused, without a notice.
    return added > 0;
}

void ShopImageViewController::custScroll(int count) {
    // moreNum_ 0 marks a first page, so the previous cards are removed; a later page keeps them.
    if (moreNum_ == 0) {
        for (auto* group : {&imgArrOne_, &imgArrTwo_}) {
            for (auto& card : *group) card->removeFromSuperview();
            group->clear();
        }
    }
    for (int i = 0; i < count && size_t(i) < imgList_.size(); ++i) {
        // Card i sits i card widths along, its tag and image tag the photo index, so taps and
        // picture replies find its photo.
        auto card = std::make_shared<QuartzImageView>(Rect(kCardWidth * i, 0, kCardWidth, kCardWidth));
        card->setDelegate(std::static_pointer_cast<QuartzImageViewDelegate>(self()));
        card->setTag(i);
        card->setImgTag(i);
        card->setImageTitleBg(Image::named(kTitleStrip));
        card->setTitleName(setCustTitle(imgList_[size_t(i)]->title));
        // setDegre gets 7 for odd cards and -7 for even ones, so neighbours differ.
        card->setDegre(i % 2 ? 7.0f : -7.0f);
        // setButImage returns the loading picture and starts a download or a cache decode that
        // replaces it.
        card->setCustImg(setButImage(imgList_[size_t(i)]->url, i));
        (i < 3 ? imgArrOne_ : imgArrTwo_).push_back(card);
        custScrollView_->addSubview(card);
    }
    placeMoreNotice();
    // Scrolls to the first card of the newest page, 0 on a first load.
    custScrollView_->setContentOffset(Point(kCardWidth * moreNum_, 0), true);
    showRestaurant(0);
}

void ShopImageViewController::placeMoreNotice() {
    const double n = double(imgList_.size());
    // The notice sits in a 70-point tail after the last card, which the content width includes:
    // with 10 photos the content ends 70 points past the tenth card.
    imgMore_->setFrame(Rect(kCardWidth * n + 15, 90, 30, 30));
    moreLab_->setFrame(Rect(kCardWidth * n, 140, 70, 30));
    custScrollView_->setContentSize(Size(kCardWidth * n + 70, kCardWidth));
}

void ShopImageViewController::showRestaurant(size_t index) {
    if (index >= resModelArr_.size()) return;
    const Restaurant& r = *resModelArr_[index];
    titleLab_->setText(textOf(r.title));
    // An empty phone or address shows a placeholder text instead.
    phoneLab_->setText(textOf(r.tel).empty() ? "暂无电话" : textOf(r.tel));
    addressLab_->setText(textOf(r.address).empty() ? "暂无地址" : textOf(r.address));
}

void ShopImageViewController::imgDownLoad(const std::string& url, int index) {
    // Nothing is asked for a photo without a link or one already in the disk cache.
    if (url.empty() || DiskCache::shared().contains(ImageCache::keyFor(url))) return;
    if (!queue_) resetQueue();
    // The index and link ride in userInfo; requestDoneFinish reads them back.
    auto req = createRequestForQueue(url, 60, {{"index", std::to_string(index)}, {"imgUrl", url}});
    queue_->addOperation(req);
    queue_->go();
}

void ShopImageViewController::requestDoneFinish(HttpRequest& r) {
    const std::string url = r.userInfo().count("imgUrl") ? r.userInfo().at("imgUrl") : std::string();
    // A reply without an index gives -1, which showCardPicture ignores.
    const int index = r.userInfo().count("index") ? std::atoi(r.userInfo().at("index").c_str()) : -1;
    // Decoded on a worker: only a picture the service really sent is kept (the cache's own
    // lifetime), and shown; anything else keeps the loading card.
    ImageCache::cacheReplyPicture(decodes_, r, url, cardPictureWish(), std::nullopt,
                                  [this, index](const ImagePtr& image) {
                                      if (image) showCardPicture(index, image);
                                  });
}

void ShopImageViewController::showCardPicture(int index, const ImagePtr& image) {
    if (index < 0) return;
    // Cards are reused in groups of three, even groups in imgArrOne_ and odd ones in imgArrTwo_:
    // index 4 is slot 1 of imgArrTwo_, index 7 slot 1 of imgArrOne_.
    auto& group = (index / 3) % 2 ? imgArrTwo_ : imgArrOne_;
    const size_t slot = size_t(index % 3);
    if (slot >= group.size()) return;
    auto& card = group[slot];
    // The card may have moved on to another photo since the picture was asked.
    if (card->tag() != index) return;
    card->setCustImg(image);
    card->setImageTitleBg(Image::named(kTitleStrip));
    if (size_t(index) < imgList_.size()) card->setTitleName(setCustTitle(imgList_[size_t(index)]->title));
    card->setNeedsDisplay();
}

ImagePtr ShopImageViewController::setButImage(const std::string& url, int index) {
    // Every path returns the loading picture at once; the real one comes through showCardPicture.
    if (url.empty()) return Image::named(kLoadingPicture);
    const std::string key = ImageCache::keyFor(url);
    if (!DiskCache::shared().contains(key)) {
        imgDownLoad(url, index);
        return Image::named(kLoadingPicture);
    }
    // The disk cache's copy, decoded on a worker; the card shows it when it comes.
    decodes_.ask(PictureSource::fromCache(key), cardPictureWish(), [this, index](const ImagePtr& image) {
        if (image) showCardPicture(index, image);
    });
    return Image::named(kLoadingPicture);
}

void ShopImageViewController::reloadQuartzView() {
    const int n = int(imgList_.size());
    // Six cards fit without reuse, so fewer than 7 photos need no paging set-up.
    if (n < 7) return;
    placeMoreNotice();
    custScrollView_->setContentOffset(Point(kCardWidth * moreNum_, 0), true);
    // Example: 16 photos give ceil(10 / 6) × 6 − 3 = 9; 7 photos give 3.
    rightLastPage_ = int(std::ceil((n - 6) / 6.0)) * 6 - 3;
    // A last offset 5 below the current one makes reloadCustView treat this call as a move to the
    // right.
    lastOffsetX_ = float(custScrollView_->contentOffset().x - 5);
    // With 16 photos p is 10, so reloadCustView fills group 4, photos 12 to 14.
    reloadCustView(custScrollView_.get(), kCardWidth, rightLastPage_ + 1);
}

void ShopImageViewController::fillCard(int group, int slot, double pageWidth) {
    auto& cards = group % 2 ? imgArrTwo_ : imgArrOne_;
    // m is the photo index: group 2 slot 1 is photo 7.
    const int m = group * 3 + slot;
    if (size_t(slot) >= cards.size() || size_t(m) >= imgList_.size()) return;
    auto& card = cards[size_t(slot)];
    const PhotoPtr& photo = imgList_[size_t(m)];
    card->setTag(m);
    card->setImgTag(m);
    card->setCustImg(setButImage(photo->url, m));
    card->setImageTitleBg(Image::named(kTitleStrip));
    card->setTitleName(setCustTitle(photo->title));
    // With pageWidth equal to the card width, the frame lands m card widths along, the photo's own
    // place in the strip.
    card->setFrame(Rect(3 * pageWidth * group + kCardWidth * slot, 0, kCardWidth, kCardWidth));
    card->setNeedsDisplay();
}

void ShopImageViewController::reloadCustView(ScrollView* strip, double pageWidth, int p) {
    const int n = int(imgList_.size());
    // Rounds up: 16 photos make 6 groups, the last holding one.
    const int groups = (n + 2) / 3;
    const float x = float(strip->contentOffset().x);
    // A larger offset than last time means a move to the right.
    if (x > lastOffsetX_) {
        if (p != rightLastPage_) {
            const int h = p / 3 + 1;
            // Moving right, page 3k + 1 (k ≥ 1) refills group k + 1 in the cards of its parity:
            // page 4 puts photos 6 to 8 into the cards that showed photos 0 to 2.
            if (p >= 3 && p % 3 == 1 && h < groups) {
                // The last group may be partial: 16 photos leave 1 in group 5.
                const int count = (h == groups - 1 && n % 3 != 0) ? n % 3 : 3;
                for (int k = 0; k < count; ++k) fillCard(h, k, pageWidth);
            }
            // Recording the page stops it refilling on every scroll event.
            rightLastPage_ = p;
        }
    } else if (p != leftLastPage_) {
        const int d = p / 3;
        // Moving left, page 3k (k ≥ 1, before the last group) refills group k − 1: page 6 puts
        // photos 3 to 5 back in imgArrTwo_.
        if (p >= 3 && p % 3 == 0 && d < groups - 1) {
            for (int k = 0; k < 3; ++k) fillCard(d - 1, k, pageWidth);
        }
        leftLastPage_ = p;
    }
    lastOffsetX_ = x;
}

void ShopImageViewController::scrollViewDidScroll(ScrollView* sv) {
    if (sv != custScrollView_.get()) return;
    // An offset of 120 gives page 1 and each card width adds one; below 120 gives 0, and a bounce
    // far enough left gives a negative page, which is ignored.
    const int p = int(std::floor((sv->contentOffset().x - 120) / kCardWidth)) + 1;
    if (p < 0) return;
    // pageSelect_ is the page the phone, address, detail and name buttons act on.
    pageSelect_ = p;
    showRestaurant(size_t(p));
    // Up to six photos each card is its own, so only more need reuse.
    if (imgList_.size() > 6) reloadCustView(sv, kCardWidth, p);
}

void ShopImageViewController::scrollViewDidEndDecelerating(ScrollView* sv) {
    if (sv != custScrollView_.get()) return;
    const int p = int(std::floor((sv->contentOffset().x - 120) / kCardWidth)) + 1;
    // More is asked only once the 320-point view's right edge has passed the last card into the
    // tail, and not during a refresh.
    if (p < 0 || sv->contentOffset().x <= sv->contentSize().width - 320 - 70 || isRefresh_) return;
    const int held = int(imgList_.size());
    // Once every photo the service counts is held, nothing more is asked.
    if (held >= total_) return;
    isMore_ = true;
    // moreNum_ keeps where the new page starts, for the scroll after it arrives.
    moreNum_ = held;
    requestFoodImageList(currentPath(), held, kPageSize);
}

void ShopImageViewController::refreshAction() {
    Reporting::sharedInstance()->pushEvent(109086, "");
    // isRefresh_ makes requestFoodImageList skip the cache and requestDone drop the old cards and
    // cached reply.
    isRefresh_ = true;
    isMore_ = false;
    // Zeroed page trackers make the rebuilt strip behave like a first load.
    moreNum_ = rightLastPage_ = leftLastPage_ = 0;
    lastOffsetX_ = 0;
    requestFoodImageList(currentPath(), 0, kPageSize);
}

void ShopImageViewController::valueChange(DRNButtonBar* bar) {
    // Choosing the tab already shown does nothing.
    if (!bar || bar->selectedIndex() == clmbarSelect) return;
    clmbarSelect = bar->selectedIndex();
    showSelfView(false);
    imgList_.clear();
    resModelArr_.clear();
    for (auto* group : {&imgArrOne_, &imgArrTwo_}) {
        for (auto& card : *group) card->removeFromSuperview();
        group->clear();
    }
    // The new tab starts from scratch, as a refresh does.
    moreNum_ = rightLastPage_ = leftLastPage_ = 0;
    lastOffsetX_ = 0;
    isRefresh_ = isMore_ = false;
    showMoreLoading(false);
    if (clmbarSelect == 1) Reporting::sharedInstance()->pushEvent(109091, "");
    requestFoodImageList(currentPath(), 0, kPageSize);
}

void ShopImageViewController::mapAction() {
    Reporting::sharedInstance()->pushEvent(109085, "");
    std::vector<RestaurantPtr> placed;
    for (const auto& r : resModelArr_) {
        // Only restaurants whose location splits into exactly two parts go on the map.
        if (parts(textOf(r->location)).size() == 2) placed.push_back(r);
    }
    if (placed.empty()) {
        alert("没有GPS坐标无法显示地图模式！");
        return;
    }
    auto map = KWXMapAnnotationViewController::createWithRestaurants(placed, total_, std::nullopt, std::nullopt,
                                                                     std::nullopt, std::nullopt, std::nullopt,
                                                                     std::nullopt, 0);
    if (auto* nav = navigationController()) nav->pushViewController(map, true);
}

void ShopImageViewController::telButAction() {
    Reporting::sharedInstance()->pushEvent(109089, "");
    // Actions for a page past the loaded restaurants are ignored.
    if (pageSelect_ < 0 || size_t(pageSelect_) >= resModelArr_.size()) return;
    const std::string tel = textOf(resModelArr_[size_t(pageSelect_)]->tel);
    if (tel.empty()) {
        alert("暂无电话号码！", "确　定");
        return;
    }
    auto sheet = std::make_shared<ActionSheet>("电话:" + tel, std::static_pointer_cast<ActionSheetDelegate>(self()),
                                               std::string("取消"), std::string("确定"));
    sheet->setActionSheetStyle(ActionSheetStyle::BlackTranslucent);
    sheet->setTag(0);
    // The sheet covers the navigation controller's view when there is one, else this view.
    View* host = navigationController() ? navigationController()->view().get() : view().get();
    sheet->showInView(host);
}

void ShopImageViewController::actionSheetClickedButtonAtIndex(ActionSheet*, int index) {
    // Only button index 0 acts, and only while the selected page still has a restaurant.
    if (index != 0 || pageSelect_ < 0 || size_t(pageSelect_) >= resModelArr_.size()) return;
    // Only the number's dialable characters are dialled; none left, nothing is.
    if (auto url = KWXMapAnnotationViewController::dialURL(textOf(resModelArr_[size_t(pageSelect_)]->tel)))
        Application::shared().openURL(*url);
}

void ShopImageViewController::adrButAction() {
    Reporting::sharedInstance()->pushEvent(109090, "");
    if (pageSelect_ < 0 || size_t(pageSelect_) >= resModelArr_.size()) return;
    const std::string location = textOf(resModelArr_[size_t(pageSelect_)]->location);
    const auto at = parts(location);
    // Needs at least two parts; from "a,b,c" the first two are used as latitude and longitude.
    if (location.empty() || at.size() < 2) {
        alert("暂时无法显示该餐厅地图！", "确　定");
        return;
    }
    auto map = std::make_shared<GoogleMapViewController>();
    map->setLatitude(at[0]);
    map->setLongitude(at[1]);
    map->setHidesBottomBarWhenPushed(true);
    if (auto* nav = navigationController()) nav->pushViewController(map, true);
}

void ShopImageViewController::shopAction() {
    if (pageSelect_ < 0 || size_t(pageSelect_) >= resModelArr_.size()) return;
    const std::string id = textOf(resModelArr_[size_t(pageSelect_)]->shopID);
    // A restaurant without an id opens nothing.
    if (id.empty()) return;
    auto detail = FoodStoreDetailController::createForShop(id);
    if (auto* nav = navigationController()) nav->pushViewController(detail, true);
}

void ShopImageViewController::openWork(size_t index) {
    // Both lists must hold the index; as they grow together this is the photo count.
    if (index >= imgList_.size() || index >= resModelArr_.size()) return;
    auto work = ZuoPingDetailController::create("ZuopingDetailViewController");
    work->setIsShopImg(true);
    work->setImgModel(imgList_[index]);
    work->setResModel(resModelArr_[index]);
    work->setShopName(textOf(resModelArr_[index]->title));
    if (auto* nav = navigationController()) nav->pushViewController(work, true);
}

void ShopImageViewController::textAction() {
    Reporting::sharedInstance()->pushEvent(109088, "");
    // The detail button opens the current page's photo; a tapped card opens its own through
    // imageChange.
    if (pageSelect_ >= 0) openWork(size_t(pageSelect_));
}

void ShopImageViewController::imageChange(int tag) {
    Reporting::sharedInstance()->pushEvent(109087, "");
    // tag is the card's photo index, set by custScroll or fillCard.
    if (tag >= 0) openWork(size_t(tag));
}

void ShopImageViewController::goBack() {
    if (auto* nav = navigationController()) nav->popViewController(true);
}

void ShopImageViewController::showSelfView(bool show) {
    // Strip, card and backdrop show or hide together.
    custScrollView_->setHidden(!show);
    shopView_->setHidden(!show);
    shopImgView_->setHidden(!show);
}

void ShopImageViewController::showMoreLoading(bool show) {
    moreLab_->setHidden(!show);
    imgMore_->setHidden(!show);
    if (show) {
        imgMore_->startAnimating();
    } else {
        imgMore_->stopAnimating();
    }
}

std::string ShopImageViewController::setCustTitle(const std::string& title) {
    size_t chars = 0, cut = std::string::npos;
    for (size_t i = 0; i < title.size(); ++i) {
        // Counts UTF-8 characters by skipping continuation bytes; cut marks the byte where the
        // ninth one starts.
        if ((static_cast<unsigned char>(title[i]) & 0xC0) == 0x80) continue;
        if (chars == 8) cut = i;
        ++chars;
    }
    if (chars <= 8) return title;
    // Example: a ten-character Chinese name of 30 bytes keeps its first 24 bytes, 8 characters,
    // plus "..."; eight or fewer characters come back unchanged.
    return title.substr(0, cut) + "...";
}

void ShopImageViewController::reloadShopView() {
    // Puts the card back at the frames viewDidLoad gave it.
    shopView_->setFrame(Rect(0, 290, 320, 128));
    shopImgView_->setFrame(Rect(0, 286, 320, 130));
}
