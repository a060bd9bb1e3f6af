/*
 * Drives the featured-topic column. The constructor loads the filter for the current city, and
 * viewDidLoad builds tabs, a sideways table, a spinner and an empty-list label, then asks for the
 * first page. sendList keeps one list request in flight. Its callbacks carry a generation number,
 * so replies sent before a refresh or filter change are dropped. listEnded replaces or appends
 * fashionArr_. Coasting near the end asks for the next page. A card picture comes from an
 * in-memory map, else a worker decode of the disk cache copy, else a one-at-a-time download that
 * writes the disk cache and reloads the table.
 */
#include "Classes/restaurant/FashionFoodViewController.h"

#include <algorithm>
#include <cmath>

#include "Classes/ExceptionReportting/Reporting.h"
#include "Classes/base/AppState.h"
#include "Classes/base/ImageCache.h"
#include "Classes/base/ImageScale.h"
#include "Classes/base/NetworkUnit.h"
#include "Classes/base/NetworkUtils.h"
#include "Classes/base/ShellXml.h"
#include "Classes/restaurant/CustScrollImgView.h"
#include "Classes/restaurant/FashFoodDetailViewController.h"
#include "Classes/restaurant/ZuoPingDetailController.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "Classes/widgets/TitledScreen.h"
#include "kit/foundation/Device.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/net/DiskCache.h"
#include "kit/net/UrlEncoding.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

using namespace kit;

namespace {

// Tags let a reused more cell find its spinner and label again among its content view's subviews;
// only the spinner tag is looked up.
constexpr int kMoreSpinnerTag = 10;
constexpr int kMoreLabelTag = 20;
// The table is turned by minus this and each cell by plus this, so cell contents stand upright
// inside the sideways table.
const double kQuarterTurn = M_PI / 2;

void alert(const std::string& title) { AlertView::create(title, "", {}, std::string("确定"))->show(); }

// The refresh item as big as its picture, the picture unshifted: the right-item shift makes
// room for a bar margin this bar does not have, and would push the picture past its edge.
std::shared_ptr<MyBarButtonItem> refreshItem(MyBarButtonItem::Selector action) {
    ImagePtr normal = Image::named("refreshButton.png");
    // With no picture the item still gets a 30 by 30 size.
    const Size size = normal ? normal->size() : Size(30, 30);
    auto item = std::make_shared<MyBarButtonItem>(normal, Image::named("refreshButton_over.png"), std::nullopt, size,
                                                  std::move(action), 1);
    if (auto* button = dynamic_cast<Button*>(item->customView().get())) button->setImageEdgeInsets({});
    return item;
}

}  // namespace

FashionFoodViewController::FashionFoodViewController() {
    setTitle(kTitle);
    auto app = AppState::shared();
    // The filter starts from what is stored for this city; with no app state the key is empty and
    // no database is passed.
    filter_.load(cityKey(), app ? app->db : nullptr);
}

FashionFoodViewController::~FashionFoodViewController() {
    if (queue_) {
        queue_->clearDelegates();
        queue_->cancelAllOperations();
    }
}

std::string FashionFoodViewController::cityKey() const {
    auto app = AppState::shared();
    // Empty when there is no app state, which isSupported turns down.
    return app ? app->currentCity : std::string();
}

bool FashionFoodViewController::isSupported(const std::string& key) {
    // An exact match with one of four fixed city keys; an empty or any other key gives false.
    for (const char* city : {"101029001", "101001001", "101003001", "101022001"}) {
        if (key == city) return true;
    }
    return false;
}

int FashionFoodViewController::parseFashionXml(const std::string& text, std::vector<FashionShopPtr>& out, int& total) {
    auto doc = ShellXml::parse(text);
    if (!doc) return -2;
    auto root = doc->root();
    // A missing result or one other than "0000" returns -1 before total is touched, so on -1 or -2
    // total keeps its old value.
    if (root.childText("result").value_or("") != "0000") return -1;
    total = 0;
    const std::string t = root.childText("total").value_or("");
    char* end = nullptr;
    const long n = t.empty() ? 0 : std::strtol(t.c_str(), &end, 10);
    // total stays 0 unless the whole text is a number above 0 and below 2^30: "12" gives 12, while
    // "12a", "0", "-3" or an empty element give 0.
    if (!t.empty() && end && *end == '\0' && n > 0 && n < (1L << 30)) total = int(n);
    // Each topic element becomes one entry, and a missing child leaves its field empty; entries
    // are appended to out, which is not cleared here.
    for (const auto& node : doc->selectNodes("//xml/topic")) {
        auto f = std::make_shared<FashionShop>();
        f->fashId = node.childText("id").value_or("");
        f->title = node.childText("title").value_or("");
        f->imgUrl = node.childText("top-image").value_or("");
        f->discription = node.childText("discription").value_or("");
        f->returnUrl = node.childText("return-url").value_or("");
        out.push_back(std::move(f));
    }
    return 0;
}

void FashionFoodViewController::loadView() {
    const Rect app = Screen::mainScreen().applicationFrame();
    setView(View::make(Rect(0, 0, app.size.width, app.size.height - 44)));
}

void FashionFoodViewController::viewDidLoad() {
    titled_screen::setNavigationBar(*this);
    view()->setBackgroundColor(Color::fromWords(254, 253, 248));
    // An unsupported city gets only the notice panel, with no table, tabs, spinner, label, refresh
    // item or request; that is why other methods check these members for null.
    if (!isSupported(cityKey())) {
        auto panel = comingSoonPanel(Color::fromWords(105, 104, 100));
        view()->addSubview(panel);
        return;
    }
    // The refresh item holds a weak pointer; the locked self only hands the controller to the tab
    // view and table as data source and delegate.
    std::weak_ptr<FashionFoodViewController> weak = sharedAs<FashionFoodViewController>();
    auto self = weak.lock();
    navigationItem().setRightBarButtonItem(refreshItem([weak] {
        if (auto s = weak.lock()) s->refresh();
    }));

    auto line = View::make(Rect(0, 43, 320, 1));
    line->setBackgroundColor(Color::fromWords(229, 225, 206, 0.5));
    view()->addSubview(line);
    tabView_ = KWXTabView::createWithMarginLeft(Rect(0, 0, 320, 44), 0, 0);
    tabView_->setBackgroundColor(Color::clear());
    tabView_->setDataSource(std::static_pointer_cast<KWXTabViewDataSource>(self));
    tabView_->setViewDelegate(std::static_pointer_cast<KWXTabViewDelegate>(self));
    tabView_->setNumberOfTabs(2, tabSelectedIndex_);
    view()->addSubview(tabView_);

    // The row: a table turned a quarter to the left, so that its rows run left to right.
    table_ = std::make_shared<TableView>(Rect(20, 50, 305, 320), TableViewStyle::Plain);
    table_->setBackgroundColor(Color::clear());
    table_->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    table_->setShowsVerticalScrollIndicator(false);
    table_->setShowsHorizontalScrollIndicator(false);
    table_->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    table_->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    // Once rotated, the 305 by 320 frame lies sideways, so row heights run left to right and the
    // 320 side is the visible length that handleReqestMore subtracts.
    table_->setTransform(AffineTransform::rotation(-kQuarterTurn));
    const Size size = view()->bounds().size;
    // Centred horizontally, 10 points below the middle of the area under the 44-point tab strip.
    table_->setCenter(Point(size.width / 2, (size.height - 44) / 2 + 10));
    view()->addSubview(table_);

    loading_ = std::make_shared<ActivityIndicatorView>(Rect(145, 195, 30, 30), ActivityIndicatorStyle::Gray);
    loading_->setHidesWhenStopped(true);
    loading_->setCenter(table_->center());
    view()->addSubview(loading_);
    nocontentLab_ = std::make_shared<Label>(Rect(0, 180, 320, 40));
    nocontentLab_->setText(kNoContent);
    nocontentLab_->setTextAlignment(TextAlignment::Center);
    nocontentLab_->setFont(Font::systemFont(16));
    nocontentLab_->setTextColor(Color::fromWords(137, 137, 137));
    nocontentLab_->setBackgroundColor(Color::clear());
    // Hidden until a reply leaves the list empty; every send hides it again.
    nocontentLab_->setHidden(true);
    view()->addSubview(nocontentLab_);

    requestFashion(cityKey(), "", 0, kPageSize);
}

// --- requests ---

void FashionFoodViewController::requestFashion(const std::string& location, const std::string& dish, int from,
                                               int count) {
    // The location and dish are stored so the next page asks for the same filter; refleshFashion
    // does not store them.
    currentLocation_ = location;
    currentDish_ = dish;
    sendList(location, dish, from, count, false);
}

void FashionFoodViewController::refleshFashion(const std::string& location, const std::string& dish, int from,
                                               int count) {
    // The same request, except that with no network it shows the plain alert every time instead of
    // showAlertWithNoNetwork.
    sendList(location, dish, from, count, true);
}

void FashionFoodViewController::sendList(const std::string& location, const std::string& dish, int from, int count,
                                         bool everyTimeAlert) {
    if (nocontentLab_) nocontentLab_->setHidden(true);
    // s is the first index wanted and l the count, so the second page asks for s=6&l=6.
    const std::string path = "MobileAPI/FoodSearch/discover_list_ss.php?cd=" + url::escapeValue(location) +
                             "&dish=" + url::escapeValue(dish) + "&s=" + std::to_string(from) +
                             "&l=" + std::to_string(count);
    if (NetworkUnit::sharedInstance()->isNetworkDisable()) {
        if (everyTimeAlert) alert(kNoNetworkTitle);
        else showAlertWithNoNetwork();
        // A further page that cannot go leaves the row free for the next try.
        isLoadingMore_ = false;
        if (table_) table_->reloadData();
        return;
    }
    // A further page shows its spinner in the more row, so the centre spinner turns only for a
    // first load or a refresh.
    if (!isLoadingMore_ && loading_) loading_->startAnimating();
    const std::string url = NetworkUnit::sharedInstance()->isWifiEnable() ? NetworkUtils::creatRequestWIFI2(path)
                                                                           : NetworkUtils::creatRequestWWAN2(path);
    // An earlier list request loses its delegates and is cancelled, so only the newest can reach
    // listEnded or listFailed.
    if (listRequest_) {
        listRequest_->clearDelegates();
        listRequest_->cancel();
    }
    std::weak_ptr<FashionFoodViewController> weak = sharedAs<FashionFoodViewController>();
    // The generation at send time. Refresh and filter changes bump generation_ before sending, so
    // any older request's callbacks return without touching the list.
    const unsigned generation = generation_;
    listRequest_ = createRequest(
        url,
        [weak, generation](HttpRequest& r) {
            if (auto s = weak.lock()) s->listEnded(r, generation);
        },
        [weak, generation](HttpRequest&) {
            if (auto s = weak.lock()) s->listFailed(generation);
        },
        60, {{"from", std::to_string(from)}});
    listRequest_->startAsynchronous();
}

void FashionFoodViewController::settle() {
    // Ends any load. Both flags are cleared, the centre spinner stops, and the reload makes the
    // row count and more row follow fashionArr_ and total_.
    isLoadingNew_ = false;
    isLoadingMore_ = false;
    if (loading_) loading_->stopAnimating();
    if (table_) table_->reloadData();
}

void FashionFoodViewController::listEnded(HttpRequest& request, unsigned generation) {
    // An older reply is ignored and leaves listRequest_ alone, because that pointer may already
    // hold the newer request.
    if (generation != generation_) return;
    listRequest_.reset();
    // A status other than 200 or a request error keeps the list as it was.
    if (request.responseStatusCode() != 200 || request.error()) {
        settle();
        alert(kRequestFailedTitle);
        return;
    }
    std::vector<FashionShopPtr> topics;
    int total = 0;
    if (parseFashionXml(request.responseString(), topics, total) != 0) {
        settle();
        alert("网络堵车，请稍后再试!");
        return;
    }
    // A refresh or filter change replaces the list and a further page appends, so pages of 6 and
    // then 4 leave 10 topics.
    if (isLoadingNew_) fashionArr_.clear();
    for (auto& t : topics) fashionArr_.push_back(std::move(t));
    // total_ follows the latest reply; 0 when the reply had no usable total, which also hides the
    // more row.
    total_ = total;
    settle();
    if (fashionArr_.empty() && nocontentLab_) nocontentLab_->setHidden(false);
}

void FashionFoodViewController::listFailed(unsigned generation) {
    if (generation != generation_) return;
    listRequest_.reset();
    // The failure alert comes before settle.
    showAlertWhenFail();
    settle();
}

void FashionFoodViewController::clearFashion() { fashionArr_.clear(); }

void FashionFoodViewController::refresh() {
    // Marks a fresh load so the reply replaces the list. Bumping the generation drops any reply
    // still on its way.
    isLoadingNew_ = true;
    isLoadingMore_ = false;
    ++generation_;
    clearFashion();
    // The emptied table shows at once, before the new first page arrives.
    if (table_) table_->reloadData();
    refleshFashion(currentLocation_, currentDish_, 0, kPageSize);
}

void FashionFoodViewController::handleReqestMore(ScrollView* sv) {
    const double y = sv->contentOffset().y;
    const double h = sv->contentSize().height;
    const int n = int(fashionArr_.size());
    // Asks only past the end less the visible 320 and the more row, with no page loading, a full
    // page held, and fewer than total_. Six topics plus the 15 header give content 15+6*265+70 =
    // 1675, so an offset above 1285 asks from 6.
    if (y > h - 320 - kMoreExtent && !isLoadingMore_ && n >= kPageSize && n < total_) {
        isLoadingMore_ = true;
        requestFashion(currentLocation_, currentDish_, n, kPageSize);
    }
}

void FashionFoodViewController::scrollViewDidEndDecelerating(ScrollView* sv) { handleReqestMore(sv); }

void FashionFoodViewController::fashionDetailAction(int index) {
    // The event is counted before the index check, so an out-of-range index is still reported.
    Reporting::sharedInstance()->pushEvent(109104, "");
    if (index < 0 || size_t(index) >= fashionArr_.size()) return;
    const FashionShop& topic = *fashionArr_[size_t(index)];
    auto detail = std::make_shared<FashFoodDetailViewController>();
    detail->typeId = topic.fashId;
    detail->retURl = topic.returnUrl;
    detail->topImageUrl = topic.imgUrl;
    // Without a navigation controller the detail screen is built but never shown.
    if (auto* nav = navigationController()) nav->pushViewController(detail, true);
}

// --- pictures ---

namespace {

ImagePtr rowPicture(const ImagePtr& image) {
    // A card shows the picture cut to its centre and scaled to 440 by 440; a null picture stays
    // null.
    return image ? ImageScale::cropCenterAndScaleImageToSize(image, Size(440, 440)) : nullptr;
}

}  // namespace

ImagePtr FashionFoodViewController::setButImage(const std::string& url, int index) {
    if (auto it = pictures_.find(url); it != pictures_.end()) return it->second;
    const std::string key = ImageCache::keyFor(url);
    // With no URL or no disk copy, a download is asked for (imgDownLoad ignores an empty URL) and
    // the loading picture shows.
    if (url.empty() || !DiskCache::shared().contains(key)) {
        imgDownLoad(url, index);
        return rowPicture(Image::named("blogImageLoading.png"));
    }
    // The disk cache's copy, decoded and cut on a worker; the row shows it when it comes.
    decodes_.askCached(key, kOutsidePicturePixels, [this, url, index](const ImagePtr& picture) {
        if (!picture) return;
        // The map is emptied whole on reaching kHeldPictures, so it never holds more than 12.
        if (pictures_.size() >= kHeldPictures) pictures_.clear();
        pictures_[url] = picture;
        // The cell is set only if its row still shows this URL. After a refresh or reuse the cell
        // is left alone, and the picture waits in the map for the next bind.
        if (!table_ || size_t(index) >= fashionArr_.size() || fashionArr_[size_t(index)]->imgUrl != url) return;
        auto row = table_->cellForRowAtIndexPath(IndexPath::forRow(index, 0));
        if (auto cell = std::dynamic_pointer_cast<CustScrollImgView>(row)) cell->but()->setImage(picture);
    }, rowPicture);
    return rowPicture(Image::named("blogImageLoading.png"));
}

void FashionFoodViewController::imgDownLoad(const std::string& url, int index) {
    // A URL already in flight is not asked for twice.
    if (url.empty() || std::find(downloading_.begin(), downloading_.end(), url) != downloading_.end()) return;
    if (!queue_) {
        std::weak_ptr<FashionFoodViewController> weak = sharedAs<FashionFoodViewController>();
        // Made once with one download at a time and kept until the destructor cancels it.
        queue_ = createRequestQueueWithMaxConcurrentOperationCount(
            1, {},
            [weak](HttpRequest& r) {
                auto s = weak.lock();
                if (!s) return;
                // The URL comes back through the request's user info; the index entry is not read.
                const std::string u = r.userInfo().count("imgUrl") ? r.userInfo().at("imgUrl") : std::string();
                s->downloading_.erase(std::remove(s->downloading_.begin(), s->downloading_.end(), u),
                                      s->downloading_.end());
                // Only a picture enters the cache, as its header tells; a row decodes it.
                if (isOutsidePicture(r.responseData())) {
                    DiskCache::shared().storeDataInBackground(ImageCache::keyFor(u), r.sharedResponseData());
                    // The reload lets setButImage look again for the stored copy.
                    if (s->table_) s->table_->reloadData();
                }
            },
            [weak](HttpRequest& r) {
                auto s = weak.lock();
                if (!s) return;
                const std::string u = r.userInfo().count("imgUrl") ? r.userInfo().at("imgUrl") : std::string();
                // A failed URL leaves the in-flight list, so the next bind asks for it again.
                s->downloading_.erase(std::remove(s->downloading_.begin(), s->downloading_.end(), u),
                                      s->downloading_.end());
            });
        // A failed picture does not cancel the others waiting in the queue.
        queue_->setShouldCancelAllRequestsOnFailure(false);
    }
    downloading_.push_back(url);
    auto req = createRequestForQueue(url, 60, {{"imgUrl", url}, {"index", std::to_string(index)}});
    queue_->addOperation(req);
    queue_->go();
}

// --- the row ---

int FashionFoodViewController::tableViewNumberOfRowsInSection(TableView*, int) {
    const int n = int(fashionArr_.size());
    // One trailing more row while some but not all topics are held. With total 10, 6 held gives 7
    // rows, 10 held gives 10, and none held gives 0.
    return n + (n > 0 && n < total_ ? 1 : 0);
}

double FashionFoodViewController::tableViewHeightForRowAtIndexPath(TableView*, const IndexPath& ip) {
    // Extents run sideways: 265 for a card, 70 for the more row.
    return size_t(ip.row) < fashionArr_.size() ? kRowExtent : kMoreExtent;
}

ViewPtr FashionFoodViewController::tableViewViewForHeaderInSection(TableView*, int) {
    // A clear 15-point spacer before the first card, matching the header height.
    auto header = View::make(Rect(0, 0, 305, 15));
    header->setBackgroundColor(Color::clear());
    return header;
}

TableViewCellPtr FashionFoodViewController::tableViewCellForRowAtIndexPath(TableView* tv, const IndexPath& ip) {
    if (size_t(ip.row) >= fashionArr_.size()) {
        auto cell = tv->dequeueReusableCellWithIdentifier("more");
        if (!cell) {
            cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "more");
            cell->setSelectionStyle(TableViewCellSelectionStyle::None);
            // Turned back a quarter turn so the cell's content stands upright in the turned table.
            cell->setTransform(AffineTransform::rotation(kQuarterTurn));
            cell->setBackgroundColor(Color::clear());
            auto spinner = std::make_shared<ActivityIndicatorView>(Rect(15, 90, 30, 30), ActivityIndicatorStyle::Gray);
            spinner->setTag(kMoreSpinnerTag);
            cell->contentView().addSubview(spinner);
            auto label = std::make_shared<Label>(Rect(0, 140, 70, 30));
            label->setText("正在载入");
            label->setFont(Font::boldSystemFont(14));
            label->setTextColor(Color::fromWords(137, 137, 137));
            label->setBackgroundColor(Color::clear());
            label->setTag(kMoreLabelTag);
            cell->contentView().addSubview(label);
        }
        // The spinner is started on every bind, not only when the cell is made.
        if (auto* spinner = dynamic_cast<ActivityIndicatorView*>(cell->contentView().viewWithTag(kMoreSpinnerTag)))
            spinner->startAnimating();
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<CustScrollImgView>(tv->dequeueReusableCellWithIdentifier("zpCell"));
    if (!cell) {
        cell = std::make_shared<CustScrollImgView>("zpCell");
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        cell->setTransform(AffineTransform::rotation(kQuarterTurn));
        cell->setBackgroundColor(Color::clear());
        std::weak_ptr<FashionFoodViewController> weak = sharedAs<FashionFoodViewController>();
        // The tap target is added once per new cell and reads the button's tag at tap time, so a
        // reused cell opens the row it shows now.
        cell->but()->addTarget(
            [weak](Control& c, ControlEvents) {
                if (auto s = weak.lock()) s->fashionDetailAction(c.tag());
            },
            ControlEvent::TouchUpInside);
    }
    const FashionShop& topic = *fashionArr_[size_t(ip.row)];
    cell->but()->setFrame(Rect(0, 0, 250, 250));
    cell->but()->setTag(ip.row);
    cell->but()->setImage(setButImage(topic.imgUrl, ip.row));
    cell->label()->setFrame(Rect(0, 250, 250, 55));
    cell->label()->setText(topic.title);
    cell->coverView()->setFrame(Rect(0, 0, 253, 311));
    cell->coverView()->setCenter(Point(124.5, 150.5));
    cell->coverView()->setImage(Image::named("fashion_cell_cover.png"));
    return cell;
}

void FashionFoodViewController::tableViewDidSelectRowAtIndexPath(TableView* tv, const IndexPath& ip) {
    tv->deselectRowAtIndexPath(ip, false);
    // A tap on the more row does nothing.
    if (size_t(ip.row) < fashionArr_.size()) fashionDetailAction(ip.row);
}

// --- filter ---

void FashionFoodViewController::tabViewItemForIndex(KWXTabView* tv, int index) {
    // Any index other than 0 or 1 gets an empty title.
    const std::string title = index == 0 ? filter_.locationTitle() : index == 1 ? filter_.dishTitle() : std::string();
    tv->setTabTitle(title, Font::systemFont(13), Color::black(), TextAlignment::Center, LineBreakMode::TailTruncation,
                    nullptr, 107, 44, index);
}

void FashionFoodViewController::tabViewDidSelected(KWXTabView*, int index) {
    openSheet(*this, index, sharedAs<FashionFoodViewController>(), std::nullopt);
}

void FashionFoodViewController::queltActionSheetDismiss() {
    Reporting::sharedInstance()->pushEvent(109098, "");
    // The sheet's choice is committed before the title is read again; only the selected tab's
    // title is redrawn.
    commitSheet();
    if (tabView_) tabViewItemForIndex(tabView_.get(), tabSelectedIndex_);
    // With no location chosen yet, the city key is used.
    const std::string key = currentLocation_.empty() ? cityKey() : currentLocation_;
    clearFashion();
    isLoadingNew_ = true;
    isLoadingMore_ = false;
    ++generation_;
    if (table_) table_->reloadData();
    refleshFashion(key, currentDish_, 0, kPageSize);
}

ImagePtr FashionFoodViewController::drawingLine(const ImagePtr& image) { return ZuoPingDetailController::drawingLine(image); }

void FashionFoodViewController::fashionUpdate(Button& button, const ImagePtr& img) {
    button.setFrame(butRect);
    button.setBackgroundImage(img, ControlStates::Normal);
}
