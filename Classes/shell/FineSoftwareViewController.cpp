/*
 * Shows two app lists under a two-button header, and dataPointer picks which one the table reads.
 * The service list is looked up in the disk cache under the md5 of its URL, then fetched if
 * missing, and a reply that parses to items is cached. The own list comes from a bundle property
 * list. Each drawn row asks iconFor for its icon, which tries a bundle image, the decoded icons, a
 * decode of a disk-cached copy, or a queued download. Every finished step reloads the table, so
 * the same row call picks up the next stage.
 */
#include "Classes/shell/FineSoftwareViewController.h"

#include <algorithm>

#include "Classes/base/ImageCache.h"
#include "Classes/base/NetworkUnit.h"
#include "Classes/base/NetworkUtils.h"
#include "Classes/base/ShellXml.h"
#include "Classes/base/ShownPicture.h"
#include "Classes/shell/FineTableCell.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "Classes/widgets/TitledScreen.h"
#include "Classes/widgets/VexaUtil.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/Digest.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/net/DiskCache.h"
#include "kit/net/HttpRequest.h"
#include "kit/net/RequestQueue.h"
#include "kit/net/UrlEncoding.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Button.h"
#include "kit/ui/Controls.h"
#include "kit/ui/Screen.h"

using kit::HttpRequest;

namespace {

const kit::Color kRed = kit::Color::fromWords(204, 34, 45);
const kit::Color kGrey = kit::Color::fromWords(156, 156, 156);
constexpr unsigned kEdgesLeftBottomRight = 14;  // left, bottom and right

// Each full URL gets its own entry, so a new version or path never reads an old list.
std::string cacheKey(const std::string& url) { return kit::Digest::md5Hex(url); }

// A 640-pixel-wide screen mode gets half-point rules; any other gets one point.
double lineThickness() { return kit::Screen::mainScreen().currentModeSize().width == 640 ? 0.5 : 1; }

void alert(const std::string& message) {
    // An alert with no delegate and only the confirm button.
    kit::AlertView::create("", message, {}, "确定")->show();
}

}  // namespace

FineSoftwareViewController::FineSoftwareViewController() { setTitle(kTitle); }

FineSoftwareViewController::~FineSoftwareViewController() {
    // Delegates are cleared before cancelling, so cancelled icon requests do not call back into a
    // page being destroyed.
    if (fineReq_) fineReq_->cancel();
    if (queue_) {
        queue_->clearDelegates();
        queue_->cancelAllOperations();
    }
}

std::string FineSoftwareViewController::listPath() {
    return "Recommend/app_list.php?ctype=tamsel_iphone&version=" + kit::url::escapeValue(kit::Bundle::main().version()) +
           "&class=1&os=iphone";
}

void FineSoftwareViewController::viewDidLoad() {
    if (kit::Device::systemVersionNumber() >= 7) {
        setExtendedLayoutIncludesOpaqueBars(false);
        setEdgesForExtendedLayout(kEdgesLeftBottomRight);
    }
    std::weak_ptr<FineSoftwareViewController> weak = sharedAs<FineSoftwareViewController>();
    navigationItem().setLeftBarButtonItem(MyBarButtonItem::navLeftBarButtonItemWithTarget([weak] {
        if (auto self = weak.lock()) self->goBack();
    }));
    navigationItem().setTitleView(MyBarButtonItem::titleView(kTitle));

    // The header draws on the page's own white, as a page from an interface file does.
    view()->setBackgroundColor(kit::Color::white());
    buildHeader();

    // The list fills the page below the header on either screen, and follows the page's size.
    const kit::Rect page = view()->bounds();
    // The table starts below the 40-point header; a page shorter than 40 gives a zero-height
    // table, never a negative one.
    _tableView = kit::View::make<kit::TableView>(kit::Rect(0, 40, page.width(), std::max(0.0, page.height() - 40)));
    _tableView->setAutoresizingMask(kit::Autoresizing::FlexibleWidth | kit::Autoresizing::FlexibleHeight);
    _tableView->setBackgroundView(kit::View::make<kit::View>());
    _tableView->setBackgroundColor(kit::Color::fromWords(254, 253, 248));
    _tableView->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    loadingAni = kit::View::make<kit::ActivityIndicatorView>(kit::Rect(145, 170, 24, 24), kit::ActivityIndicatorStyle::Gray);
    loadingAni->setHidesWhenStopped(true);
    _tableView->addSubview(loadingAni);
    view()->addSubview(_tableView);

    fineArr.clear();
    vexaSoftwareArr.clear();
    // Matches the header, which buildHeader set to the service tab.
    dataPointer = &fineArr;

    queue_ = kit::RequestQueue::create();
    // One icon request at a time.
    queue_->setMaxConcurrentOperationCount(1);
    // One failed icon does not cancel the others in the queue.
    queue_->setShouldCancelAllRequestsOnFailure(false);
    queue_->setRequestDidFinishCallback([weak](HttpRequest& r) {
        if (auto self = weak.lock()) self->requestDoneFinish(r);
    });
    queue_->setRequestDidFailCallback([weak](HttpRequest& r) {
        // A failed icon keeps its placeholder; its row asks again when drawn.
        if (auto self = weak.lock()) self->pendingIcons_.erase(r.userInfo().count("imgUrl") ? r.userInfo().at("imgUrl") : "");
    });

    // Data source and delegate are set last, once both lists exist.
    loadOwnList();
    _tableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(sharedAs<FineSoftwareViewController>()));
    _tableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(sharedAs<FineSoftwareViewController>()));
}

void FineSoftwareViewController::buildHeader() {
    const double W = view()->bounds().width();
    const double t = lineThickness();
    auto header = kit::View::make<kit::View>(kit::Rect(0, 0, W, 40));
    header->setTag(kHeaderTag);
    header->setClipsToBounds(false);
    std::weak_ptr<FineSoftwareViewController> weak = sharedAs<FineSoftwareViewController>();
    const struct {
        int tag, lineTag;
        double x;
        const char* title;
    } buttons[] = {{kServiceButtonTag, kServiceLineTag, 0, kServiceTab}, {kOwnButtonTag, kOwnLineTag, W / 2, kOwnTab}};
    for (const auto& b : buttons) {
        auto button = kit::View::make<kit::Button>(kit::Rect(b.x, 0, W / 2, 40 - t));
        button->setTag(b.tag);
        button->setTitle(std::string(b.title));
        button->setFont(kit::Font::systemFont(15));
        button->setTitleColor(kRed);
        // A raw pointer avoids the button owning a reference to itself through its own action.
        kit::Button* raw = button.get();
        button->addAction(
            [weak, raw] {
                if (auto self = weak.lock()) self->switchTo(*raw);
            },
            kit::ControlEvent::TouchUpInside);
        // A 1-point underline along the button's bottom edge marks the selected tab.
        auto line = kit::View::make<kit::View>(kit::Rect(0, button->bounds().height() - 1, W / 2, 1));
        line->setTag(b.lineTag);
        line->setBackgroundColor(kRed);
        button->addSubview(line);
        header->addSubview(button);
    }
    auto bottom = kit::View::make<kit::View>(kit::Rect(0, 40 - t, W, t));
    bottom->setBackgroundColor(kit::Color::fromWords(231, 225, 202));
    header->addSubview(bottom);
    view()->addSubview(header);
    // The page opens on the service tab.
    setHeaderViewState(*header, 0);
}

void FineSoftwareViewController::loadOwnList() {
    auto list = kit::Bundle::main().propertyListForResource(kOwnListName);
    const kit::ValueArray* items = list ? list->asArray() : nullptr;
    if (!items) return;
    auto text = [](const kit::Value& item, const char* key) {
        const kit::Value* v = item.find(key);
        const std::string* s = v ? v->asString() : nullptr;
        // A missing or non-string field reads as "".
        return s ? *s : std::string();
    };
    for (const auto& item : *items) {
        // Items that are not dictionaries are skipped.
        if (!item.asDict()) continue;
        vexaSoftwareArr.push_back({text(item, "name"), text(item, "img"), text(item, "url"), text(item, "info")});
    }
}

void FineSoftwareViewController::viewWillAppear(bool animated) {
    kit::ViewController::viewWillAppear(animated);
    // Asked on every appearance; within the five-minute cache time, the cached reply is used and
    // no request is sent.
    requestFineTable(listPath());
}

void FineSoftwareViewController::goBack() { titled_screen::goBack(*this); }

void FineSoftwareViewController::switchTo(const kit::Button& sender) {
    // The service tab's title gives 0; any other title gives 1.
    const int index = sender.titleForState(kit::ControlStates::Normal) == std::string(kServiceTab) ? 0 : 1;
    if (kit::View* header = view()->viewWithTag(kHeaderTag)) setHeaderViewState(*header, index);
}

void FineSoftwareViewController::setHeaderViewState(kit::View& header, int selectIndex) {
    auto* service = dynamic_cast<kit::Button*>(header.viewWithTag(kServiceButtonTag));
    auto* own = dynamic_cast<kit::Button*>(header.viewWithTag(kOwnButtonTag));
    if (!service || !own) return;
    const bool first = selectIndex == 0;
    service->setTitleColor(first ? kRed : kGrey);
    own->setTitleColor(first ? kGrey : kRed);
    if (kit::View* line = service->viewWithTag(kServiceLineTag)) line->setHidden(!first);
    if (kit::View* line = own->viewWithTag(kOwnLineTag)) line->setHidden(first);
    // The table then reads the chosen list; reloadData redraws it at once.
    dataPointer = first ? &fineArr : &vexaSoftwareArr;
    if (_tableView) _tableView->reloadData();
}

void FineSoftwareViewController::requestFineTable(const std::string& path) {
    const std::string url = NetworkUtils::creatRequestUrl(path);
    kit::Log::info("精品应用urlStr:" + url);
    auto cached = kit::DiskCache::shared().data(cacheKey(url));
    // An empty cached entry counts as a miss.
    if (cached && !cached->empty()) {
        parseFineXml(*cached);
        return;
    }
    // With no cache and no network, only the alert shows, and the list stays as it was.
    if (NetworkUnit::sharedInstance()->isNetworkDisable()) {
        alert("您的网络好像出问题了!请检查网络!");
        return;
    }
    if (loadingAni) loadingAni->startAnimating();
    // Only the newest list request can complete.
    if (fineReq_) fineReq_->cancel();
    fineReq_ = HttpRequest::create(url);
    fineReq_->setTimeOutSeconds(kTimeOutSeconds);
    fineReq_->setNumberOfTimesToRetryOnTimeout(1);
    // The URL travels with the request, so the reply is stored under the same key the lookup used.
    fineReq_->setUserInfo({{"reqUrl", url}});
    std::weak_ptr<FineSoftwareViewController> weak = sharedAs<FineSoftwareViewController>();
    fineReq_->setCompletionCallback([weak](HttpRequest& r) {
        if (auto self = weak.lock()) self->requestDone(r);
    });
    fineReq_->setFailedCallback([weak](HttpRequest&) {
        if (auto self = weak.lock()) self->requestError();
    });
    fineReq_->startAsynchronous();
}

void FineSoftwareViewController::requestDone(HttpRequest& r) {
    // An error page is a failed request, never a list.
    if (r.responseStatusCode() < 200 || r.responseStatusCode() >= 300) {
        requestError();
        return;
    }
    // Only a reply that parses to at least one item is cached, so an empty list is asked for again
    // on the next appearance.
    if (parseFineXml(r.responseData()))
        kit::DiskCache::shared().storeDataInBackground(cacheKey(r.userInfo().at("reqUrl")), r.sharedResponseData(),
                                                       kCacheSeconds);
}

void FineSoftwareViewController::requestError() {
    if (loadingAni) loadingAni->stopAnimating();
    alert("网络请求失败!");
}

bool FineSoftwareViewController::parseFineXml(const std::string& data) {
    if (loadingAni) loadingAni->stopAnimating();
    auto doc = ShellXml::parse(data);
    if (!doc) return false;
    // Cleared only after the XML parses; unparseable data leaves the old list on screen.
    fineArr.clear();
    for (const auto& item : doc->selectNodes("/*/item")) {
        auto text = [&](const char* name) { return item.childText(name).value_or(""); };
        // Missing children become "": thumb is the icon and downloadurl the address opened on
        // touch.
        fineArr.push_back({text("name"), text("thumb"), text("downloadurl"), text("info")});
    }
    if (_tableView) _tableView->reloadData();
    return !fineArr.empty();
}

std::shared_ptr<const kit::Image> FineSoftwareViewController::iconFor(const FineModel& model) {
    // An entry with no image gets the header placeholder.
    if (model.fineImg.empty()) return kit::Image::named("load_header_imge.png");
    // A bundle image wins only if the name is safe and loads; otherwise the string is treated as a
    // URL.
    if (kit::files::isSafeName(model.fineImg))
        if (auto own = kit::Image::named(model.fineImg)) return own;
    const std::string url = model.fineImg;
    if (auto it = icons_.find(url); it != icons_.end()) return it->second;
    // No disk copy means a download; a disk copy not already being decoded is decoded at the
    // icon's size. Meanwhile the row shows the loading placeholder.
    if (!ImageCache::hasCacheImage(url)) {
        imgDownLoad(url);
    } else if (!iconAsks_.pending(url)) {
        const kit::Size shown{FineTableCell::kIconSide, FineTableCell::kIconSide};
        ImageCache::getImageByCache(
            iconAsks_, url, ShownPicture::wish(shown, kit::kOutsideIconPixels),
            [this, url](const kit::ImagePtr& icon) {
                // A copy that does not decode keeps the placeholder: no loop.
                icons_[url] = icon ? icon : kit::Image::named("imgLoading.png");
                // The reload draws the row again, and iconFor now finds the icon in icons_.
                if (_tableView) _tableView->reloadData();
            },
            url);
    }
    return kit::Image::named("imgLoading.png");
}

void FineSoftwareViewController::imgDownLoad(const std::string& url) {
    if (ImageCache::hasCacheImage(url)) return;
    // One fetch per icon at a time: every reload draws the row again.
    if (!queue_ || !pendingIcons_.insert(url).second) return;
    auto r = HttpRequest::create(url);
    r->setTimeOutSeconds(kTimeOutSeconds);
    r->setNumberOfTimesToRetryOnTimeout(1);
    r->setUserInfo({{"imgUrl", url}});
    queue_->addOperation(r);
    // go starts the queue; with one at a time, requests run in the order added.
    queue_->go();
}

void FineSoftwareViewController::requestDoneFinish(HttpRequest& r) {
    const std::string url = r.userInfo().count("imgUrl") ? r.userInfo().at("imgUrl") : "";
    // Cleared first, so a rejected reply can be asked for again on the next draw.
    pendingIcons_.erase(url);
    // Only a picture is cached: an error page would stand in for the icon for five minutes.
    if (r.responseStatusCode() != 200 || !kit::isOutsidePicture(r.responseData())) return;
    // Stored under ImageCache's key so hasCacheImage finds it. Erasing any cached placeholder
    // makes the next draw decode the new copy.
    kit::DiskCache::shared().storeDataInBackground(ImageCache::keyFor(url), r.sharedResponseData(), kCacheSeconds);
    icons_.erase(url);
    if (_tableView) _tableView->reloadData();
}

int FineSoftwareViewController::tableViewNumberOfRowsInSection(kit::TableView*, int) {
    return static_cast<int>(dataPointer->size());
}

double FineSoftwareViewController::tableViewHeightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) {
    // Rows of the current list are all one height.
    return dataPointer->empty() ? 0 : FineTableCell::kHeight;
}

kit::TableViewCellPtr FineSoftwareViewController::tableViewCellForRowAtIndexPath(kit::TableView* tv,
                                                                                 const kit::IndexPath& ip) {
    auto cell = std::dynamic_pointer_cast<FineTableCell>(tv->dequeueReusableCellWithIdentifier("cell"));
    if (!cell) cell = std::make_shared<FineTableCell>("cell");
    // A row outside the current list returns the bare cell, which can happen right after the list
    // changes.
    if (ip.row < 0 || ip.row >= static_cast<int>(dataPointer->size())) return cell;
    const FineModel& model = (*dataPointer)[size_t(ip.row)];
    cell->nameLab->setText(model.fineName);
    cell->infoLab->setText(model.fineInfo);
    cell->imgView->setImage(iconFor(model));
    return cell;
}

void FineSoftwareViewController::tableViewDidSelectRowAtIndexPath(kit::TableView* tv, const kit::IndexPath& ip) {
    if (ip.row < 0 || ip.row >= static_cast<int>(dataPointer->size())) return;
    VexaUtil::openOutsideURL((*dataPointer)[size_t(ip.row)].fineDownUrl);
    // Deselected after the address is handed off.
    tv->deselectRowAtIndexPath(ip, true);
}
