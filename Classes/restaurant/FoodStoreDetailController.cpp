/*
 * Implements the restaurant detail page's setup, its record and coupon loading, and the views
 * built from the record. A page made by create or createForShop is shared-owned, so callbacks can
 * hold it weakly and drop their work once it is gone. viewDidLoad picks the load. A record comes
 * from the disk cache's copy under either network's address, or else from a 30-second request. It
 * is parsed into the shared model, after which buildAfterRecord lays out the fact rows, the table
 * and the toolbar, and asks for the coupon when the record says there is one. A coupon reply puts
 * its content into the first fact row.
 */
#include "Classes/restaurant/FoodStoreDetailController.h"

#include "Classes/ExceptionReportting/Reporting.h"
#include "Classes/base/HtmlEntities.h"
#include "Classes/base/ImageCache.h"
#include "Classes/base/NetworkUnit.h"
#include "Classes/base/NetworkUtils.h"
#include "Classes/base/ShellXml.h"
#include "Classes/restaurant/model/BrowsingHistoryDao.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "Classes/widgets/MyTextStyleSheet.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/graphics/Text.h"
#include "kit/net/DiskCache.h"
#include "kit/net/UrlEncoding.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Controls.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

using namespace kit;

namespace {

// Shows an alert with this title, an empty message and a single confirm button.
void alertTitled(const std::string& title) { AlertView::create(title, "", {}, std::string("确定"))->show(); }

// An absent field reads as the empty text, so texts built from the model never skip a part; they
// only leave it blank.
std::string textOf(const OptText& t) { return t.value_or(""); }

// The platform's integer reading of a text: leading blanks, a sign, the digits; 0 for none.
long long intValueOf(const std::string& s) {
    // Examples: "  -42abc" gives -42, "3.5" gives 3 and "abc" gives 0. Only spaces, tabs and
    // newlines count as leading blanks.
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n')) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    long long v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        // Once v reaches 10^11, later digits are still passed over but no longer added, so a long
        // run of digits cannot overflow.
        if (v < 100000000000LL) v = v * 10 + (s[i] - '0');
    }
    return negative ? -v : v;
}

// A line L points thick at the bottom of a view of height h.
ViewPtr bottomLine(double h) {
    // A half-point line on screens of scale 2 or more, else one point. For example, h = 40 at
    // scale 2 gives a line at y 39.5 that is 0.5 tall.
    const double l = Screen::mainScreen().scale() >= 2 ? 0.5 : 1;
    auto line = View::make(Rect(0, h - l, 320, l));
    line->setBackgroundColor(Color::fromWords(227, 228, 206));
    line->setUserInteractionEnabled(false);
    return line;
}

// A negative y centres the image in the row: with rowHeight 40, an image 20 tall and half set, the
// view is 10 tall at y (40 - 10) / 2 = 15. A missing image gives a zero-sized view.
std::shared_ptr<ImageView> halfImage(const char* name, double x, double y, double rowHeight, bool half) {
    auto image = Image::named(name);
    const Size s = image ? image->size() : Size();
    const double f = half ? 0.5 : 1;
    auto v = std::make_shared<ImageView>(Rect(x, y < 0 ? (rowHeight - s.height * f) / 2 : y, s.width * f, s.height * f));
    v->setImage(image);
    v->setUserInteractionEnabled(false);
    return v;
}

}  // namespace

FoodStoreDetailController::FoodStoreDetailController() {
    setTitle(kTitle);
    MyTextStyleSheet::installIfNeeded();
    // The texts live no longer than this page, and so does their answer.
    postTexts_.setReady([this](const std::string&) { postTextReady(); });
}

// Every timer, delegate link and running request is cut here, so no late answer reaches a page
// that is being destroyed.
FoodStoreDetailController::~FoodStoreDetailController() {
    for (auto& t : timers_) t->invalidate();
    if (zorAzEngine_) zorAzEngine_->setDelegate({});
    if (refreshScrollView_) refreshScrollView_->setDelegate({});
    for (auto* r : {&discountReq_, &cRequest_, &blogRequest_, &imgRequest_}) {
        // Delegates are cleared before the cancel, so the request is already detached from this
        // page when it is stopped.
        if (*r) {
            (*r)->clearDelegates();
            (*r)->cancel();
        }
    }
    if (queue_) {
        queue_->clearDelegates();
        queue_->cancelAllOperations();
    }
    if (composer_) composer_->setMessageComposeDelegate({});
}

std::shared_ptr<FoodStoreDetailController> FoodStoreDetailController::create() {
    // The engine is wired only after make_shared, because handing the page out as a root
    // controller and delegate needs the shared pointer that the constructor cannot have.
    auto screen = std::make_shared<FoodStoreDetailController>();
    // The page's own Devo engine signs in when the quick-share panel asks for it.
    screen->zorAzEngine_ = DevoZorazEngine::create();
    screen->zorAzEngine_->setRootViewController(std::static_pointer_cast<ViewController>(screen));
    screen->zorAzEngine_->setDelegate(std::static_pointer_cast<DevoZorazEngineDelegate>(screen));
    screen->zorAzEngine_->setRedirectURI(Settings::shared().get(Settings::kDevoRedirectUri));
    screen->zorAzEngine_->setIsUserExclusive(false);
    return screen;
}

// Needs the page to be held by a shared_ptr, which create and createForShop provide.
FoodStoreDetailController::Weak FoodStoreDetailController::weakSelf() { return sharedAs<FoodStoreDetailController>(); }

std::shared_ptr<FoodStoreDetailController> FoodStoreDetailController::createForShop(OptText shopId) {
    auto screen = create();
    // Only the id goes into the fresh model; personal stage makes viewDidLoad fetch the rest.
    screen->model_->shopID = std::move(shopId);
    screen->setPersonalStage(true);
    return screen;
}

// A null model is replaced by an empty record, so model_ is never null; every method here
// dereferences it without a check.
void FoodStoreDetailController::setModel(RestaurantPtr model) { model_ = model ? std::move(model) : Restaurant::create(); }

void FoodStoreDetailController::after(double seconds, std::function<void(FoodStoreDetailController&)> fn) {
    Weak weak = weakSelf();
    // Timers that have already fired or were stopped are dropped first, so the list does not grow
    // with each call.
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const auto& t) { return !t->isValid(); }),
                  timers_.end());
    // The timer holds only a weak pointer, so it never keeps the page alive; if the page is gone
    // when it fires, fn is not run.
    timers_.push_back(Timer::scheduled(kit::seconds(seconds), false, [weak, fn](Timer&) {
        if (auto s = weak.lock()) fn(*s);
    }));
}

void FoodStoreDetailController::reloadTable() {
    // Counted even when there is no table yet, so the count records every reload asked for.
    ++reloadCount_;
    if (tableView_) tableView_->reloadData();
}

std::optional<std::string> FoodStoreDetailController::starImageFor(const std::string& star) {
    // Examples: "3.5" reads as 3 and gives "xx3.png"; "" reads as 0 and gives "xx0.png"; "6" or
    // "-1" give nullopt, and the star view then stays empty.
    const long long v = intValueOf(star);
    static const char* const kStars[] = {"xx0.png", "xx1.png", "xx2.png", "xx3.png", "xx4.png", "xx5.png"};
    if (v < 0 || v > 5) return std::nullopt;
    return kStars[v];
}

std::string FoodStoreDetailController::webPageUrl(const std::string& shopID) {
    return "http://" + Settings::shared().get(Settings::kWebHost) + "/res_detail-htx-id-" + shopID + ".shtml";
}

std::string FoodStoreDetailController::contactText() const {
    return textOf(model_->address) + ",电话: " + textOf(model_->tel);
}

std::string FoodStoreDetailController::recommendationText() const {
    // The shared text joins the title, the web page address and the contact text, in that order.
    return "推荐一家餐厅#" + textOf(model_->title) + "#" + webPageUrl(textOf(model_->shopID)) + " " + contactText();
}

std::string FoodStoreDetailController::smsText() const {
    // Missing fields leave empty parts between the separators rather than being skipped.
    return textOf(model_->title) + "，" + textOf(model_->address) + "，" + textOf(model_->tel) + "。来自VEXAQuimbel";
}

// --- the view

void FoodStoreDetailController::loadView() {
    // The root view is 44 points shorter than the application frame.
    const Rect app = Screen::mainScreen().applicationFrame();
    auto root = View::make(Rect(0, 0, app.size.width, app.size.height - 44));
    setView(root);
}

void FoodStoreDetailController::viewDidLoad() {
    Reporting::sharedInstance()->pushEvent(109067, "");
    view()->setBackgroundColor(Color::fromWords(254, 253, 248));
    Weak weak = weakSelf();
    navigationItem().setLeftBarButtonItem(MyBarButtonItem::navLeftBarButtonItemWithTarget([weak] {
        if (auto s = weak.lock())
            if (auto* nav = s->navigationController()) nav->popViewController(true);
    }));
    navigationItem().setRightBarButtonItem(MyBarButtonItem::navRightBarButtonItemWithTarget(
        [weak] {
            if (auto s = weak.lock()) s->pressedMap();
        },
        Image::named("show_map.png"), Image::named("show_map_over.png")));
    navigationItem().setTitleView(MyBarButtonItem::titleView(std::string(kTitle)));

    // Made before any load starts, because loadRecord starts this spinner when it has to go to the
    // service.
    loadingTop_ = std::make_shared<ActivityIndicatorView>(Rect(148, 190, 24, 24), ActivityIndicatorStyle::Gray);
    loadingTop_->setHidesWhenStopped(true);
    view()->addSubview(loadingTop_);

    // The two stage flags are checked independently: both set start two loads, and neither set
    // builds the page at once from the model it was given.
    if (foodImageStage_) requestFoodStoreDetail(cityId_);
    if (personalStage_) requestStoreDetail(textOf(model_->shopID));
    if (!foodImageStage_ && !personalStage_) buildAfterRecord();

    // The shake tip: built hidden; nothing sets motionNum, so it never shows.
    motionView_ = View::make(Rect(60, 137, 220, 100));
    motionView_->setBackgroundColor(Color::rgba(0, 0, 0, 0.8));
    motionView_->layer().cornerRadius = 8;
    motionView_->setClipsToBounds(true);
    auto tip = std::make_shared<Label>(Rect(5, 0, 210, 100));
    tip->setFont(Font::systemFont(15));
    tip->setTextColor(Color::white());
    tip->setBackgroundColor(Color::clear());
    tip->setTextAlignment(TextAlignment::Center);
    tip->setLineBreakMode(LineBreakMode::WordWrap);
    tip->setNumberOfLines(0);
    tip->setText("摇一摇，换家餐厅！在收藏浏览可查看推荐过的餐厅哦！");
    motionView_->addSubview(tip);
    motionView_->setHidden(true);
    if (tableView_) tableView_->addSubview(motionView_);

    // A record taken from the cache was parsed synchronously above, so its id is already in the
    // model here. A record still awaited from the service is not recorded by this line.
    if (!textOf(model_->shopID).empty()) addBrowsingHistory(*model_);
}

void FoodStoreDetailController::viewDidAppear(bool animated) {
    RequestUIViewController::viewDidAppear(animated);
    Application::shared().setStatusBarHidden(true);
    if (auto* nav = navigationController()) {
        nav->setNavigationBarHidden(true);
        nav->setNavigationBarHidden(false);
    }
    // The tip shows once per page, and only when motionNum was set to 0. It moves to 1 at once,
    // and the timer hides the tip 3 seconds later.
    if (motionNum_ == 0) {
        motionNum_ = 1;
        if (motionView_) motionView_->setHidden(false);
        after(3, [](FoodStoreDetailController& s) { s.alertShakeRemove(); });
    }
    // Taking first responder lets shakes reach motionBegan; canBecomeFirstResponder refuses this
    // while motionNum is 100.
    becomeFirstResponder();
}

void FoodStoreDetailController::viewWillDisappear(bool animated) {
    RequestUIViewController::viewWillDisappear(animated);
    // Given up on leaving, so shakes stop reaching this page.
    resignFirstResponder();
}

void FoodStoreDetailController::alertShakeRemove() {
    if (motionView_) motionView_->setHidden(true);
    Log::debug("餐厅详情提示隐藏");
}

void FoodStoreDetailController::motionBegan(int) {
    if (motionView_) motionView_->setHidden(true);
    // A shake hides the tip and tells observers through kShakeDidFinish; the page itself does
    // nothing more here.
    NotificationCenter::defaultCenter().post(kShakeDidFinish);
}

void FoodStoreDetailController::didReceiveMemoryWarning() {
    RequestUIViewController::didReceiveMemoryWarning();
    // Only the decoded pictures held in memory are dropped; a row asking for one again goes back
    // to cachedPicture.
    stateImages_.clear();
    thumbImages_.clear();
    Log::info("餐厅详情低内存警告!");
}

void FoodStoreDetailController::buildAfterRecord() {
    // Runs after every record load, whether from the cache or the service. The rows are rebuilt
    // each time, while the table itself is created only once.
    initShopDetail();
    initTableView();
    // Only the exact text "1" asks for the coupon; initShopDetail has just removed any previous
    // coupon row.
    if (textOf(model_->discount) == "1") requestShopDiscount(textOf(model_->shopID));
}

// --- the record

void FoodStoreDetailController::requestStoreDetail(const std::string& shopID) {
    // An empty cached reply is treated as missing, so the service is asked instead.
    const std::string path = std::string(kInfoPath) + "?resid=" + url::escapeValue(shopID);
    Log::debug("餐厅详情:" + NetworkUtils::creatRequestUrl(path));
    loadRecord(path, CachedEmpty::IsMissing);
}

void FoodStoreDetailController::requestFoodStoreDetail(const std::string& cityKey) {
    // An empty cached reply for the city counts as an answer and is parsed rather than fetched
    // again.
    loadRecord("FoodSearch/search.php?cd=" + url::escapeValue(cityKey) + "&s=0&l=1", CachedEmpty::IsAReply);
}

// done and failed are member pointers, invoked on the page only while the weak pointer still
// locks.
kit::HttpRequestPtr FoodStoreDetailController::startRequest(const std::string& url,
                                                           void (FoodStoreDetailController::*done)(HttpRequest&),
                                                           void (FoodStoreDetailController::*failed)()) {
    Weak weak = weakSelf();
    auto request = createRequest(
        url,
        [weak, done](HttpRequest& r) {
            if (auto s = weak.lock()) ((*s).*done)(r);
        },
        [weak, failed](HttpRequest&) {
            if (auto s = weak.lock()) ((*s).*failed)();
        },
        30, {{"reqUrl", url}});
    // The request is retried once after a time-out before failed is called.
    request->setNumberOfTimesToRetryOnTimeout(1);
    request->startAsynchronous();
    return request;
}

void FoodStoreDetailController::cancelRequest(HttpRequestPtr& request) {
    // A null request is allowed. After reset the field reads as no request running, which is what
    // isRequestingPosts and isRequestingPhotos test.
    if (!request) return;
    request->clearDelegates();
    request->cancel();
    request.reset();
}

std::optional<std::string> FoodStoreDetailController::cachedReply(const std::string& path, CachedEmpty empty) {
    // With IsMissing, an empty copy counts as absent: an empty WIFI entry falls through to the
    // WWAN one, and if that is empty as well the result is nullopt.
    auto usable = [empty](const std::optional<std::string>& d) {
        return d && (empty == CachedEmpty::IsAReply || !d->empty());
    };
    std::optional<std::string> cached = DiskCache::shared().data(ImageCache::keyFor(NetworkUtils::creatRequestWIFI(path)));
    if (!usable(cached)) cached = DiskCache::shared().data(ImageCache::keyFor(NetworkUtils::creatRequestWWAN(path)));
    if (!usable(cached)) return std::nullopt;
    return cached;
}

// The record from the reply cached under either network's address, else from the service.
void FoodStoreDetailController::loadRecord(const std::string& path, CachedEmpty empty) {
    // Any earlier record request is dropped first, so at most one record request runs.
    cancelRequest(cRequest_);
    const std::string url = NetworkUtils::creatRequestUrl(path);
    if (auto cached = cachedReply(path, empty)) {
        // A cached copy builds the page synchronously, within the caller, with no spinner.
        parseFoodStoreDetailXml(*cached);
        buildAfterRecord();
        return;
    }
    if (NetworkUnit::sharedInstance()->isNetworkDisable()) {
        // Offline with no usable copy, only the alert shows; no table is built.
        alertTitled(kNoNetworkTitle);
        return;
    }
    loadingTop_->startAnimating();
    cRequest_ = startRequest(url, &FoodStoreDetailController::recordDone, &FoodStoreDetailController::recordFailed);
}

void FoodStoreDetailController::recordDone(HttpRequest& r) {
    cRequest_.reset();
    loadingTop_->stopAnimating();
    // The reply is cached under the address the request was started with, which is kept in
    // userInfo under "reqUrl".
    const std::string reqUrl = r.userInfo().count("reqUrl") ? r.userInfo().at("reqUrl") : std::string();
    // An error page is no record of the service: never kept.
    if (parseFoodStoreDetailXml(r.responseString()) && r.responseStatusCode() == 200)
        DiskCache::shared().storeDataInBackground(ImageCache::keyFor(reqUrl), r.sharedResponseData());
    // The page is built whether or not the reply parsed, from whatever the model then holds.
    buildAfterRecord();
}

void FoodStoreDetailController::recordFailed() {
    cRequest_.reset();
    loadingTop_->stopAnimating();
    // A failed record load builds nothing: the page keeps only its spinner and bar items.
    alertTitled(kRequestFailedTitle);
}

bool FoodStoreDetailController::parseFoodStoreDetailXml(const std::string& data) {
    auto doc = ShellXml::parse(data);
    // An unparseable reply or a result of 404 shows the busy alert. The other refusals below
    // return false silently and leave the model untouched.
    if (!doc || intValueOf(doc->root().childText("result").value_or("")) == 404) {
        alertTitled(kBusyText);
        return false;
    }
    auto first = doc->root().firstChild("restaurant");
    if (!first) return false;
    auto text = [&](const char* name) { return first->childText(name); };
    const OptText id = text("id");
    const std::string title = text("title").value_or("");
    // A restaurant needs both a non-empty id and a non-empty title before anything is written to
    // the model.
    if (!id || id->empty() || title.empty()) return false;
    Restaurant& m = *model_;
    // Every field is overwritten, so one the reply lacks becomes absent rather than keeping an
    // earlier value. The "shop-hours" element fills hours.
    m.location = text("location");
    m.shopID = id;
    m.title = title;
    m.vouch = text("vouch");
    m.average = text("average");
    m.area = text("area");
    m.star = text("star");
    m.dish = text("dish");
    m.discount = text("discount");
    m.pepsi = text("pepsi");
    m.address = text("address");
    m.card = text("card");
    m.tel = text("tel");
    m.maindish = text("maindish");
    m.intro = text("intro");
    m.recomment = text("recomment");
    m.traffic = text("traffic");
    m.park = text("park");
    m.hours = text("shop-hours");
    m.seat = text("seat");
    return true;
}

void FoodStoreDetailController::initShopDetail() {
    titleArray_.clear();
    subtitleArray_.clear();
    // The order of this table is the order of the rows. For example, a record with only intro and
    // hours set gives two rows, "餐厅介绍" followed by "营业时间".
    const std::pair<const char*, OptText Restaurant::*> rows[] = {
        {"VEXA卡折扣", &Restaurant::card},   {"主要菜式", &Restaurant::maindish}, {"餐厅介绍", &Restaurant::intro},
        {"公交线路", &Restaurant::traffic}, {"车位情况", &Restaurant::park},     {"营业时间", &Restaurant::hours},
        {"餐厅容量", &Restaurant::seat}};
    for (const auto& [label, field] : rows) {
        const std::string text = textOf((*model_).*field);
        if (text.empty()) continue;
        titleArray_.push_back(label);
        subtitleArray_.push_back(text);
    }
}

void FoodStoreDetailController::initTableView() {
    const double h = Screen::mainScreen().bounds().height();
    if (!tableView_) {
        // The table ends 84 points above the screen bottom, where customToolBar places its
        // 40-point bar.
        tableView_ = std::make_shared<TableView>(Rect(0, 0, 320, h - 84), TableViewStyle::Plain);
        tableView_->setBackgroundColor(Color::clear());
        tableView_->setSeparatorStyle(TableViewCellSeparatorStyle::None);
        auto bg = View::make(tableView_->bounds());
        bg->setBackgroundColor(Color::fromWords(239, 236, 221));
        tableView_->setBackgroundView(bg);
        auto self = sharedAs<FoodStoreDetailController>();
        tableView_->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
        tableView_->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    }
    if (!refreshScrollView_) {
        // The refresh header sits above the content, at -460, and appears only when the table is
        // pulled down past its top.
        refreshScrollView_ = std::make_shared<PullToRefreshHeader>(Rect(0, -460, view()->bounds().width(), 460));
        refreshScrollView_->setDelegate(std::static_pointer_cast<PullToRefreshHeaderDelegate>(sharedAs<FoodStoreDetailController>()));
        tableView_->addSubview(refreshScrollView_);
    }
    refreshScrollView_->refreshLastUpdatedDate();
    // Hidden on tab 0, the facts tab, so pull-to-refresh works only on the other tabs.
    refreshScrollView_->setHidden(clmbarSelect_ == 0);
    // Checking the parent keeps repeated builds from adding the table twice.
    if (tableView_->parent() != view().get()) view()->addSubview(tableView_);
    if (!loadingAni_) {
        loadingAni_ = std::make_shared<ActivityIndicatorView>(Rect(148, 260, 24, 24), ActivityIndicatorStyle::Gray);
        loadingAni_->setHidesWhenStopped(true);
        view()->addSubview(loadingAni_);
    }
    // The toolbar is rebuilt on each build, so the collect button's title follows restExistInDB at
    // that moment.
    customToolBar();
    reloadTable();
}

void FoodStoreDetailController::customToolBar() {
    const double h = Screen::mainScreen().bounds().height();
    // The previous bar is removed first, so repeated calls never stack bars.
    if (toolBar_) toolBar_->removeFromSuperview();
    toolBar_ = View::make(Rect(0, h - 84, 320, 40));
    if (auto bg = Image::named("shopStageBg.png")) toolBar_->setBackgroundColor(Color::withPattern(bg));
    struct Item {
        Rect frame;
        std::string title;
        const char* icon;
        Point iconAt;
    };
    const Item items[] = {{Rect(19, 10, 88, 20), "发微博", "sendBlogNew.png", Point(23, 12)},
                          {Rect(130, 10, 86, 20), restExistInDB(*model_) ? "已收藏" : "添加收藏", "colleShopNew.png",
                           Point(127, 12)},
                          {Rect(236, 10, 86, 20), "发给好友", "sendToFriend.png", Point(233, 12)}};
    Weak weak = weakSelf();
    // Each button captures its index: 0 posts, 1 collects and 2 sends to a friend. The icon is a
    // separate view that takes no touches, so taps go to the button.
    for (int i = 0; i < 3; ++i) {
        auto icon = std::make_shared<ImageView>(Rect(items[i].iconAt.x, items[i].iconAt.y, 16, 16));
        icon->setImage(Image::named(items[i].icon));
        icon->setUserInteractionEnabled(false);
        toolBar_->addSubview(icon);
        auto b = std::make_shared<Button>(items[i].frame, ButtonType::Custom);
        b->setTitle(items[i].title);
        b->setTitleColor(Color::white());
        b->setFont(Font::systemFont(14));
        b->addAction(
            [weak, i] {
                auto s = weak.lock();
                if (!s) return;
                if (i == 0) s->blogButAction();
                else if (i == 1) s->colleButAction();
                else s->sendButAction();
            },
            ControlEvent::TouchUpInside);
        toolBar_->addSubview(b);
        // The collect button is kept so that its title can be read or changed later.
        if (i == 1) colleBut_ = b;
    }
    view()->addSubview(toolBar_);
}

ViewPtr FoodStoreDetailController::customTopView(const Restaurant& r) {
    const Color grey4 = Color::gray(0.4), grey6 = Color::gray(0.6);
    auto card = View::make(Rect(0, 0, 320, 0));
    card->setBackgroundColor(Color::fromWords(254, 253, 248));

    auto top = std::make_shared<Button>(Rect(0, 0, 320, 0), ButtonType::Custom);
    top->setBackgroundImage(Image::named("selectTablecellBg.png"), ControlStates::Highlighted);
    const std::string name = HtmlEntities::decode(textOf(r.title));
    // The title wraps within 180 by 80 points. Its measured height fixes the rows below: a
    // 22-point title ends at 38, the stars sit at 48, and topHeight is 48 + 15 + 10 = 73.
    const Size ts = measureText(name, Font::systemFont(18), Size(180, 80), text::LineBreak::WordWrap);
    auto title = std::make_shared<Label>(Rect(15, 16, ts.width, ts.height));
    title->setTag(kTitleLabelTag);
    title->setText(name);
    title->setFont(Font::systemFont(18));
    title->setLineBreakMode(LineBreakMode::WordWrap);
    title->setNumberOfLines(0);
    title->setTextColor(grey4);
    title->setBackgroundColor(Color::clear());
    top->addSubview(title);
    // The badge shows only when vouch is exactly "1", just right of the title.
    if (textOf(r.vouch) == "1") {
        auto badge = std::make_shared<ImageView>(Rect(title->frame().maxX() + 5, 8, 40, 17));
        badge->setImage(Image::named("join.png"));
        badge->setTag(kBadgeTag);
        top->addSubview(badge);
    }
    auto star = std::make_shared<ImageView>(Rect(15, title->frame().maxY() + 10, 78, 15));
    star->setTag(kStarTag);
    // Out-of-range star values leave the star view without an image, though it keeps its place.
    if (auto name = starImageFor(textOf(r.star))) star->setImage(Image::named(*name));
    top->addSubview(star);
    auto average = std::make_shared<Label>(Rect(star->frame().maxX() + 35, star->frame().y(), 100, 15));
    average->setTag(kAverageTag);
    average->setFont(Font::named("Arial", 14));
    average->setTextColor(grey6);
    average->setBackgroundColor(Color::clear());
    // An empty average shows "暂无" after the prefix.
    average->setText("人均 :¥ " + (textOf(r.average).empty() ? std::string("暂无") : textOf(r.average)));
    top->addSubview(average);
    auto dish = std::make_shared<Label>(Rect(240, title->frame().y(), 70, 20));
    dish->setTag(kDishTag);
    dish->setFont(Font::named("Arial", 14));
    dish->setTextColor(grey4);
    dish->setBackgroundColor(Color::clear());
    dish->setTextAlignment(TextAlignment::Right);
    dish->setText(textOf(r.dish));
    top->addSubview(dish);
    const double topHeight = average->frame().maxY() + 10;
    top->setFrame(Rect(0, 0, 320, topHeight));
    top->addSubview(bottomLine(topHeight));
    card->addSubview(top);

    // The address wraps within 260 points, and its block is 24 points taller than the text, so an
    // 18-point address gives a 42-point row with its icon and arrow centred.
    const double a = measureText(textOf(r.address), Font::named("Arial", 14), Size(260, 180), text::LineBreak::WordWrap).height;
    auto address = std::make_shared<Button>(Rect(0, topHeight, 320, a + 24), ButtonType::Custom);
    address->setBackgroundImage(Image::named("selectTablecellBg.png"), ControlStates::Highlighted);
    address->addSubview(halfImage("address.png", 10, -1, a + 24, true));
    auto addressLabel = std::make_shared<Label>(Rect(32, 0, 270, a + 24));
    addressLabel->setTag(kAddressLabelTag);
    addressLabel->setFont(Font::named("Arial", 14));
    addressLabel->setTextColor(grey6);
    addressLabel->setBackgroundColor(Color::clear());
    addressLabel->setLineBreakMode(LineBreakMode::WordWrap);
    addressLabel->setNumberOfLines(0);
    addressLabel->setText(textOf(r.address));
    addressLabel->setUserInteractionEnabled(false);
    address->addSubview(addressLabel);
    address->addSubview(halfImage("cellRightArrow.png", 300, -1, a + 24, true));
    address->addSubview(bottomLine(a + 24));
    card->addSubview(address);

    auto phone = std::make_shared<Button>(Rect(0, address->frame().maxY(), 320, 40), ButtonType::Custom);
    phone->setBackgroundImage(Image::named("selectTablecellBg.png"), ControlStates::Highlighted);
    phone->addSubview(halfImage("phone.png", 10, 12, 40, true));
    auto phoneLabel = std::make_shared<Label>(Rect(32, 0, 290, 40));
    phoneLabel->setTag(kPhoneLabelTag);
    phoneLabel->setFont(Font::named("Arial", 14));
    phoneLabel->setTextColor(grey6);
    phoneLabel->setBackgroundColor(Color::clear());
    // An empty telephone shows "暂无" instead.
    phoneLabel->setText(textOf(r.tel).empty() ? std::string("暂无") : textOf(r.tel));
    phoneLabel->setUserInteractionEnabled(false);
    phone->addSubview(phoneLabel);
    phone->addSubview(halfImage("cellRightArrow.png", 300, -1, 40, false));
    phone->addSubview(bottomLine(40));
    card->addSubview(phone);
    // The card is exactly as tall as its three blocks stacked, ending at the phone row's bottom.
    card->setFrame(Rect(0, 0, 320, phone->frame().maxY()));
    return card;
}

// --- the coupon

void FoodStoreDetailController::requestShopDiscount(const std::string& shopID) {
    // Any earlier coupon request is dropped first, so only the latest reply can fill the coupon
    // row.
    cancelRequest(discountReq_);
    showSpinner();
    const std::string path = std::string(kCouponPath) + "?resid=" + url::escapeValue(shopID) + "&s=0&l=1";
    const std::string url = NetworkUtils::creatRequestUrl(path);
    Log::debug("餐厅优惠信息:" + url);
    // A cached copy is parsed and shown at once; an empty copy counts as missing.
    if (auto cached = cachedReply(path, CachedEmpty::IsMissing)) {
        parseXmlDiscount(*cached);
        reloadTable();
        return;
    }
    if (NetworkUnit::sharedInstance()->isNetworkDisable()) {
        alertTitled(kNoNetworkTitle);
        // Offline, the pull-to-refresh still ends, a tenth of a second later through a weak timer.
        after(0.1, [](FoodStoreDetailController& s) { s.doneLoadingTableViewData(); });
        return;
    }
    discountReq_ = startRequest(url, &FoodStoreDetailController::couponDone, &FoodStoreDetailController::couponFailed);
    showSpinner();
}

void FoodStoreDetailController::couponDone(HttpRequest& r) {
    // The request field is cleared before showSpinner, which the header says runs wherever the
    // awaited state changes.
    discountReq_.reset();
    showSpinner();
    const std::string reqUrl = r.userInfo().count("reqUrl") ? r.userInfo().at("reqUrl") : std::string();
    // Only a reply that parsed and came with status 200 is cached, under the address it was
    // requested with.
    if (parseXmlDiscount(r.responseString()) && r.responseStatusCode() == 200)
        DiskCache::shared().storeDataInBackground(ImageCache::keyFor(reqUrl), r.sharedResponseData());
    reloadTable();
}

void FoodStoreDetailController::couponFailed() {
    discountReq_.reset();
    showSpinner();
    // A failed coupon request leaves the fact rows as they were.
    alertTitled(kRequestFailedTitle);
}

bool FoodStoreDetailController::parseXmlDiscount(const std::string& data) {
    auto doc = ShellXml::parse(data);
    // An unparseable reply or a result of 404 shows the busy alert and returns false, so the reply
    // is not cached.
    if (!doc || intValueOf(doc->root().childText("result").value_or("")) == 404) {
        alertTitled(kBusyText);
        return false;
    }
    auto nodes = doc->selectNodes("//xml/discount");
    // A reply without a discount element still counts as read, but adds no row.
    if (nodes.empty()) return true;
    const ShellXmlNode& d = nodes.front();
    auto fill = [&](std::string& field, const char* name) {
        // Only elements present in the reply overwrite a field; an absent one keeps the value from
        // an earlier reply.
        if (auto t = d.childText(name)) field = *t;
    };
    DiscountModel& m = *discModel_;
    fill(m.content, "content");
    fill(m.photo, "photo");
    fill(m.res_id, "res-id");
    fill(m.res_title, "res-title");
    fill(m.info_id, "info-id");
    fill(m.is_pepsi, "is-pepsi");
    fill(m.use_card, "use-card");
    fill(m.use_sms, "use-sms");
    fill(m.title, "title");
    // One coupon row, first: a second reply replaces it.
    if (!titleArray_.empty() && titleArray_.front() == "美食优惠") {
        titleArray_.erase(titleArray_.begin());
        subtitleArray_.erase(subtitleArray_.begin());
    }
    // The coupon row is always the first row, with its text taken from the coupon's content.
    titleArray_.insert(titleArray_.begin(), "美食优惠");
    subtitleArray_.insert(subtitleArray_.begin(), m.content);
    return true;
}
