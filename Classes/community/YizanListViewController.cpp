/*
 * Shows the members who liked one photo as a paged table and fetches their avatars. getZanUserList
 * asks the server for one page. requestDidFinish parses the XML reply into items_ and reloads the
 * table. The table adds a trailing "more" row while fewer than total_ members are loaded, and
 * tapping that row asks for the next page starting at items_.size(). Avatars go through the base
 * class: startDownload makes one IconDownloader per address, which fetches the bytes, decodes them
 * off the main thread and calls iconImageDidLoad, where the picture is rounded into userIcons_.
 * Follow buttons send their own requests, held in followRequests_ until each ends.
 */
#include "Classes/community/YizanListViewController.h"

#include "Classes/base/ImageCache.h"
#include "Classes/base/ImageScale.h"
#include "Classes/base/NetworkUtils.h"
#include "Classes/base/ScreenOpener.h"
#include "Classes/base/ShellXml.h"
#include "Classes/base/ShownPicture.h"
#include "Classes/base/StringDateStr.h"
#include "Classes/base/VexaUtils.h"
#include "Classes/widgets/MoreTableCell.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "kit/foundation/Log.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/graphics/Text.h"
#include "kit/net/UrlEncoding.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Controls.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

namespace {
// Takes 0–255 channels and divides each by 255, so rgb(254, 253, 248) becomes about 0.996, 0.992,
// 0.973 with alpha 1.
kit::Color rgb(int r, int g, int b, double a = 1.0) { return kit::Color::rgba(r / 255.0, g / 255.0, b / 255.0, a); }
// In seconds; applied to the page request and to every follow request.
constexpr double kRequestTimeOut = 60;
// The avatars the rows show, cut and rounded to this.
constexpr kit::Size kAvatarPoints{50, 50};
}  // namespace

// --- avatars

IconDownloader::~IconDownloader() {
    // The connection is cancelled along with its owner, and its callbacks hold only a weak
    // pointer, so a reply arriving afterwards finds nothing to call.
    if (imageConnection_) imageConnection_->cancel();
}

void IconDownloader::startDownload() {
    // A second start drops the first connection, so a downloader holds at most one request.
    if (imageConnection_) imageConnection_->cancel();
    imageConnection_ = kit::HttpRequest::create(url);
    // Weak, so the pending request does not keep the downloader alive; weak_from_this is empty
    // unless the downloader is owned by a shared_ptr, as it is when the base's startDownload makes
    // it.
    std::weak_ptr<IconDownloader> weak = weak_from_this();
    imageConnection_->setCompletionCallback([weak](kit::HttpRequest& r) {
        if (auto self = weak.lock()) self->finished(r);
    });
    imageConnection_->setFailedCallback([weak](kit::HttpRequest&) {
        // On failure only the connection is dropped: icon stays unset and the delegate hears
        // nothing.
        if (auto self = weak.lock()) self->imageConnection_.reset();
    });
    imageConnection_->startAsynchronous();
}

void IconDownloader::finished(kit::HttpRequest& r) {
    // The bytes and status are taken before the connection is released, because the decode
    // callback needs them later.
    auto bytes = r.sharedResponseData();
    const int status = r.responseStatusCode();
    imageConnection_.reset();
    // Decoded off the main thread at the avatar's size; the delegate hears when it is done,
    // while this downloader lives.
    decodes_.ask(
        kit::PictureSource::fromBytes(bytes, url), ShownPicture::wish(kAvatarPoints, kit::kOutsideIconPixels),
        [this, bytes, status](const kit::ImagePtr& image) { decoded(bytes, status, image); }, "icon");
}

// Runs when the decode ends. icon may be null if the bytes did not decode, and the delegate is
// told either way.
void IconDownloader::decoded(const std::shared_ptr<const std::string>& bytes, int status, kit::ImagePtr image) {
    icon = std::move(image);
    // Only a picture the server really sent is kept: no error pages under an avatar's name.
    if (needCache && status == 200 && icon && !url.empty() && !bytes->empty()) ImageCache::cacheImageDataInBackground(url, bytes);
    // The index path travels along, but the base finds the download by url alone.
    if (auto d = delegate.lock()) d->iconImageDidLoad(indexPathInTableView, url);
}

void IconDownloader::cancelDownload() {
    if (imageConnection_) imageConnection_->cancel();
    // Resetting after cancel also makes isDownloading false once no decode is pending.
    imageConnection_.reset();
}

kit::ImagePtr roundedAvatar(const kit::ImagePtr& image) {
    // A null picture stays null, so a failed download can be passed straight in.
    if (!image) return nullptr;
    // Crops the centre to the 50 x 50 avatar shape, then rounds the corners at that same size.
    return ImageScale::createRoundedRectImage(ImageScale::cropCenterAndScaleImageToSize(image, kAvatarPoints),
                                              kAvatarPoints);
}

kit::ViewPtr makeCountHeader(double width, int count, const std::string& suffix, kit::Color words, kit::Color number) {
    // The labels are 30 high inside a 25-high header, and the parts run left to right from x = 5.
    auto header = std::make_shared<kit::View>(kit::Rect(0, 0, width, 25));
    const kit::Font font = kit::Font::systemFont(14);
    double x = 5;
    const std::pair<std::string, kit::Color> parts[] = {
        {"  共有", words}, {std::to_string(count), number}, {suffix, words}};
    for (const auto& [text, colour] : parts) {
        // Each label is as wide as its measured text, so the number's width follows its digits and
        // the suffix starts right after it.
        const double w = kit::measureText(text, font).width;
        auto label = std::make_shared<kit::Label>(kit::Rect(x, 0, w, 30));
        label->setFont(font);
        label->setBackgroundColor(kit::Color::clear());
        label->setTextColor(colour);
        label->setText(text);
        header->addSubview(label);
        x += w;
    }
    return header;
}

// --- the paged base

BaseListViewController::BaseListViewController() = default;

BaseListViewController::~BaseListViewController() {
    // Each downloader's delegate is cleared before cancelling, so no callback can reach this
    // controller while it is being destroyed.
    for (auto& [url, d] : downloads_) {
        d->delegate.reset();
        d->cancelDownload();
    }
    // The page request is cancelled as well; its callbacks hold only a weak pointer.
    if (request_) request_->cancel();
}

void BaseListViewController::loadView() {
    const kit::Rect app = kit::Screen::mainScreen().applicationFrame();
    setView(std::make_shared<kit::View>(app));
    view()->setBackgroundColor(rgb(254, 253, 248));
    // The table is 88 points shorter than the application frame, and the spinner is centred on it.
    tableView_ = std::make_shared<kit::TableView>(kit::Rect(0, 0, app.width(), app.height() - 88),
                                                  kit::TableViewStyle::Grouped);
    tableView_->setBackgroundView(std::make_shared<kit::View>());
    tableView_->setBackgroundColor(kit::Color::clear());
    tableView_->setSeparatorStyle(kit::TableViewCellSeparatorStyle::SingleLine);
    tableView_->setSeparatorColor(rgb(2, 10, 13));
    view()->addSubview(tableView_);
    spinner_ = std::make_shared<kit::ActivityIndicatorView>(kit::ActivityIndicatorStyle::WhiteLarge);
    spinner_->setCenter(tableView_->center());
    view()->addSubview(spinner_);
}

void BaseListViewController::viewDidUnload() {
    // Only the views go; items, avatars and downloads stay for when the view is rebuilt.
    tableView_.reset();
    spinner_.reset();
}

kit::TableViewCellPtr BaseListViewController::cellForMore(kit::TableView* tv) {
    auto cell = std::dynamic_pointer_cast<MoreTableCell>(tv->dequeueReusableCellWithIdentifier("more"));
    if (!cell) cell = std::make_shared<MoreTableCell>();
    cell->setBackgroundColor(kit::Color::clear());
    // The title and the cell's loading state both follow isLoadingMore_, so a reload after setting
    // that flag shows the row as loading.
    cell->title()->setText(isLoadingMore_ ? "正在载入" : "加载更多");
    cell->setLoadingMore(isLoadingMore_);
    return cell;
}

void BaseListViewController::startDownload(const std::string& url, const kit::IndexPath& indexPath,
                                           const std::string& identify) {
    // No address, nothing to fetch; otherwise one download per address for the screen's life.
    if (url.empty() || downloads_.count(url)) return;
    // Added to downloads_ before starting, so a second call for the same url during the fetch
    // returns early.
    auto d = std::make_shared<IconDownloader>();
    d->url = url;
    d->indexPathInTableView = indexPath;
    d->identify = identify;
    // The downloader holds this controller only weakly, while downloads_ holds the downloader for
    // the controller's whole life.
    d->delegate = weakAs<BaseListViewController>();
    downloads_[url] = d;
    d->startDownload();
}

void BaseListViewController::iconImageDidLoad(const kit::IndexPath&, const std::string& url) {
    auto it = downloads_.find(url);
    if (it == downloads_.end()) return;
    // rfind at position 0 tests for a prefix, so any identify beginning with "userIcon" is rounded
    // into userIcons_. A decode that failed leaves no entry, and the default avatar stays.
    if (it->second->identify.rfind("userIcon", 0) == 0 && it->second->icon)
        userIcons_[url] = roundedAvatar(it->second->icon);
    // The whole table reloads rather than the one row, since rows may have moved since the
    // download began.
    if (tableView_) tableView_->reloadData();
}

// --- the like list

YizanListViewController::YizanListViewController() {
    setTitle("已赞");
    auto back = std::make_shared<MyBarButton>(
        kit::Image::named("1.png"),
        [this](kit::Control&, kit::ControlEvents) { this->back(); }, kit::ControlEvent::TouchUpInside, std::string(" 返回"));
    // The bar button's inner button is found by its tag and given a 14-point title font; if no
    // such button exists, the default font stays.
    if (auto b = back->viewWithTag(MyBarButton::kButtonTag))
        if (auto button = dynamic_cast<kit::Button*>(b)) button->titleLabel().setFont(kit::Font::systemFont(14));
    navigationItem().setLeftBarButtonItem(kit::BarButtonItem::withCustomView(back));
}

void YizanListViewController::loadView() {
    BaseListViewController::loadView();
    auto self = sharedAs<YizanListViewController>();
    // This controller serves as both data source and delegate of the table the base class built.
    tableView_->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
}

void YizanListViewController::back() {
    if (auto nav = navigationController()) nav->popViewController(true);
}

void YizanListViewController::getZanUserList(const std::string& imageId, const std::string& vid, unsigned from,
                                             unsigned count) {
    // The spinner turns only for a first load; a "more" load shows its state in the more row
    // instead.
    if (!isLoadingMore_ && spinner_) spinner_->startAnimating();
    imageId_ = imageId;
    // The earlier page's late reply must not append.
    if (request_) {
        // Clearing the delegates first keeps the dropped request's callbacks away from this
        // controller.
        request_->clearDelegates();
        request_->cancel();
    }
    // Both ids are escaped before going into the query; s is the offset of the first member and l
    // is the page length.
    const std::string url = NetworkUtils::creatRequestUrl(
        "DizeVude/vote_user_list.php?pid=" + kit::url::escapeValue(imageId) + "&vid=" + kit::url::escapeValue(vid) +
        "&s=" + std::to_string(from) + "&l=" + std::to_string(count));
    kit::Log::debug(url);
    request_ = kit::HttpRequest::create(url);
    request_->setTimeOutSeconds(kRequestTimeOut);
    std::weak_ptr<YizanListViewController> weak = weakAs<YizanListViewController>();
    request_->setCompletionCallback([weak](kit::HttpRequest& r) {
        if (auto self = weak.lock()) self->requestDidFinish(r);
    });
    request_->setFailedCallback([weak](kit::HttpRequest&) {
        if (auto self = weak.lock()) self->requestDidFail();
    });
    request_->startAsynchronous();
}

void YizanListViewController::requestDidFinish(kit::HttpRequest& r) {
    if (spinner_) spinner_->stopAnimating();
    isLoadingMore_ = false;
    // A reply must have no error, status 200 and a non-empty body before it is parsed; any other
    // reply only stops the spinner and reloads.
    if (!r.error() && r.responseStatusCode() == 200 && !r.responseData().empty()) {
        if (auto doc = ShellXml::parse(r.responseData())) {
            const auto result = doc->root().childText("result");
            const auto total = doc->root().childText("total");
            // Rows are appended only when result is "0000". total is read even when result is
            // something else, so the header can change while no rows are added.
            if (result && *result == "0000") {
                for (const auto& node : doc->selectNodes("//xml/user")) {
                    auto info = std::make_shared<YizanInfo>();
                    info->userId = node.childText("user-id").value_or("");
                    info->userName = node.childText("user-name").value_or("");
                    info->userIcon = node.childText("user-icon").value_or("");
                    info->isFollowed = node.childText("is-followed").value_or("");
                    info->time = node.childText("add_time").value_or("");
                    items_.push_back(std::move(info));
                }
            }
            if (total && !total->empty()) {
                // atoi gives 0 for text that is not a number. A negative total is shown as 0 in
                // the header, while total_ keeps the negative value.
                total_ = std::atoi(total->c_str());
                setTotalUser(unsigned(total_ < 0 ? 0 : total_));
            }
        }
    }
    // Reloads on every outcome, which also takes the more row out of its loading state.
    if (tableView_) tableView_->reloadData();
}

void YizanListViewController::requestDidFail() {
    if (spinner_) spinner_->stopAnimating();
    isLoadingMore_ = false;
    // Nothing is retried; the more row stays tappable for another try when it is shown.
    if (tableView_) tableView_->reloadData();
}

void YizanListViewController::setTotalUser(unsigned count) {
    if (!tableView_) return;
    // The header is rebuilt at the table's current width on each call, replacing the one before.
    tableView_->setTableHeaderView(makeCountHeader(tableView_->bounds().width(), int(count), "个赞", rgb(51, 112, 136),
                                                   rgb(141, 152, 158)));
}

int YizanListViewController::tableViewNumberOfRowsInSection(kit::TableView*, int) {
    const int n = int(items_.size());
    // The extra row is the more row. It appears only once at least a full page is loaded and fewer
    // than total_ members are present. With 10 items and a total of 23 there are 11 rows; with 7
    // items, or with 23 of 23, there is no more row.
    return n + ((n >= kPageSize && n < total_) ? 1 : 0);
}

double YizanListViewController::tableViewHeightForRowAtIndexPath(kit::TableView*, const kit::IndexPath& ip) {
    // With no items every row is 0 high. The row at index items_.size() is the more row at 50;
    // member rows are 60.
    if (items_.empty()) return 0;
    return size_t(ip.row) == items_.size() ? 50 : 60;
}

kit::ViewPtr YizanListViewController::tableViewViewForFooterInSection(kit::TableView*, int) {
    // A transparent 320-wide spacer, matching the 44-point footer height declared for the section.
    auto v = std::make_shared<kit::View>(kit::Rect(0, 0, 320, 44));
    v->setBackgroundColor(kit::Color::clear());
    return v;
}

kit::TableViewCellPtr YizanListViewController::tableViewCellForRowAtIndexPath(kit::TableView* tv,
                                                                              const kit::IndexPath& ip) {
    // Rows past the items are the more row.
    if (size_t(ip.row) >= items_.size()) return cellForMore(tv);
    auto cell = tv->dequeueReusableCellWithIdentifier("Cell");
    const double T = tv->bounds().width();
    // Subviews are built once per new cell and found again below by tags 1000–1003. Their frames
    // use the table width at the moment the cell was made.
    if (!cell) {
        cell = std::make_shared<kit::TableViewCell>(kit::TableViewCellStyle::Default, "Cell");
        cell->setBackgroundColor(rgb(0, 58, 82, 0.7));
        cell->setSelectionStyle(kit::TableViewCellSelectionStyle::None);
        auto avatar = std::make_shared<ExButton>(kit::Rect(5, 5, 50, 50));
        avatar->setBackgroundColor(kit::Color::clear());
        avatar->setTag(1000);
        auto name = std::make_shared<kit::Label>(kit::Rect(60, 5, T - 85, 25));
        name->setTag(1001);
        name->setTextColor(rgb(0, 135, 184));
        auto follow = std::make_shared<ExButton>(kit::Rect(T - 77, 5, 52, 32));
        follow->setTag(1003);
        follow->setImage(kit::Image::named("focus.png"));
        auto time = std::make_shared<kit::Label>(kit::Rect(60, 30, T - 85, 25));
        time->setTag(1002);
        time->setTextColor(rgb(141, 152, 158));
        for (auto& label : {name, time}) {
            label->setFont(kit::Font::systemFont(15));
            label->setBackgroundColor(kit::Color::clear());
            label->setHighlightedTextColor(rgb(0, 135, 184));
        }
        cell->contentView().addSubview(avatar);
        cell->contentView().addSubview(name);
        cell->contentView().addSubview(follow);
        cell->contentView().addSubview(time);
    }
    const YizanInfo& info = *items_[size_t(ip.row)];
    // dynamic_cast gives null for a missing tag or a view of another type, so each part is set
    // only when it is found.
    auto* avatar = dynamic_cast<ExButton*>(cell->contentView().viewWithTag(1000));
    auto* name = dynamic_cast<kit::Label*>(cell->contentView().viewWithTag(1001));
    auto* time = dynamic_cast<kit::Label*>(cell->contentView().viewWithTag(1002));
    auto* follow = dynamic_cast<ExButton*>(cell->contentView().viewWithTag(1003));
    std::weak_ptr<YizanListViewController> weak = weakAs<YizanListViewController>();
    if (avatar) {
        // Avatars are looked up by icon url. Until one arrives the rounded default shows, and a
        // download starts only while the table is still; the scroll handlers below catch up once
        // it stops.
        auto it = userIcons_.find(info.userIcon);
        if (it != userIcons_.end()) {
            avatar->setImage(it->second);
        } else {
            avatar->setImage(roundedAvatar(kit::Image::named("vexa.png")));
            if (!tv->isDragging() && !tv->isDecelerating()) startDownload(info.userIcon, ip, "userIcon");
        }
        // Each reuse replaces the button's info and targets, so a tap reaches only the member now
        // in this row.
        avatar->setInfo({{"userId", std::string(info.userId)}, {"indexPath", ip}});
        avatar->removeAllTargets();
        avatar->addAction([weak, avatar] {
            if (auto self = weak.lock()) self->onUser(*avatar);
        }, kit::ControlEvent::TouchUpInside);
    }
    if (name) name->setText(info.userName);
    if (time) time->setText(StringDateStr::getTimeSinceNow(info.time));
    if (follow) {
        follow->setInfo({{"indexPath", ip}});
        follow->removeAllTargets();
        // Order matters: a followed member gets the cancel image, then the logged-in member's own
        // row gets no image and no action, and every other row gets the follow image.
        if (info.isFollowed == "1") {
            follow->setImage(kit::Image::named("cancel_focus.png"));
            follow->addAction([weak, follow] {
                if (auto self = weak.lock()) self->cancelFocus(*follow);
            }, kit::ControlEvent::TouchUpInside);
        } else if (info.userId == VexaUtils::loginId().value_or("")) {
            follow->setImage(nullptr);
        } else {
            follow->setImage(kit::Image::named("focus.png"));
            follow->addAction([weak, follow] {
                if (auto self = weak.lock()) self->focus(*follow);
            }, kit::ControlEvent::TouchUpInside);
        }
    }
    cell->setNeedsLayout();
    cell->setNeedsDisplay();
    return cell;
}

void YizanListViewController::tableViewDidSelectRowAtIndexPath(kit::TableView* tv, const kit::IndexPath& ip) {
    tv->deselectRowAtIndexPath(ip, true);
    // Member rows open that member's page. Any row past the items is the more row.
    if (size_t(ip.row) < items_.size()) {
        openMember(items_[size_t(ip.row)]->userId);
        return;
    }
    // Marks loading and reloads so the more row changes title, then asks for the next page from
    // offset items_.size(); after two pages that offset is 20.
    isLoadingMore_ = true;
    tv->reloadData();
    getZanUserList(imageId_, VexaUtils::loginId().value_or(""), unsigned(items_.size()), kPageSize);
}

void YizanListViewController::openMember(const std::string& userId) {
    auto page = ScreenOpener::userPage(userId, VexaUtils::loginId().value_or(""));
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void YizanListViewController::onUser(ExButton& avatar) {
    auto it = avatar.info().find("userId");
    if (it == avatar.info().end()) return;
    // The pointer form of any_cast gives null when the stored value is not a string, so a tap with
    // a wrong or empty id does nothing.
    const auto* id = std::any_cast<std::string>(&it->second);
    if (id && !id->empty()) openMember(*id);
}

void YizanListViewController::focus(ExButton& button) { setFollow(button, true); }

void YizanListViewController::cancelFocus(ExButton& button) { setFollow(button, false); }

void YizanListViewController::setFollow(ExButton& button, bool follow) {
    // Following is a logged-in member's act.
    if (!VexaUtils::isLogin()) return;
    auto it = button.info().find("indexPath");
    if (it == button.info().end()) return;
    const auto* ip = std::any_cast<kit::IndexPath>(&it->second);
    // The row comes from the index path stored on the button and is checked against the current
    // items.
    if (!ip || ip->row < 0 || size_t(ip->row) >= items_.size()) return;
    const size_t row = size_t(ip->row);
    // The record itself is captured by the callback, so the flag lands on that member's entry.
    YizanInfoPtr info = items_[row];
    const std::string url = NetworkUtils::creatRequestUrl(
        "DizeVude/set_follow.php?uid=" + kit::url::escapeValue(VexaUtils::loginId().value_or("")) +
        "&fid=" + kit::url::escapeValue(info->userId) + (follow ? "&add=1" : "&add=0"));
    auto request = kit::HttpRequest::create(url);
    request->setTimeOutSeconds(kRequestTimeOut);
    std::weak_ptr<YizanListViewController> weak = weakAs<YizanListViewController>();
    // One handler serves both success and failure. Only a 200 reply whose result is "0000" changes
    // isFollowed. Either way the request is removed from followRequests_ by its address, and the
    // table redraws.
    auto ended = [weak, info, follow](kit::HttpRequest& r) {
        auto self = weak.lock();
        if (!self) return;
        if (!r.error() && r.responseStatusCode() == 200) {
            if (auto doc = ShellXml::parse(r.responseData()))
                if (doc->root().childText("result").value_or("") == "0000") info->isFollowed = follow ? "1" : "0";
        }
        std::erase_if(self->followRequests_, [&](const kit::HttpRequestPtr& p) { return p.get() == &r; });
        if (self->tableView_) self->tableView_->reloadData();
    };
    request->setCompletionCallback(ended);
    request->setFailedCallback(ended);
    // The list keeps each request alive until its handler removes it.
    followRequests_.push_back(request);
    request->startAsynchronous();
}

void YizanListViewController::loadImagesForOnscreenRows() {
    if (items_.empty() || !tableView_) return;
    for (const auto& ip : tableView_->indexPathsForVisibleRows()) {
        // Skips the more row. startDownload itself skips empty urls and urls already downloading.
        if (size_t(ip.row) >= items_.size()) continue;
        const std::string& url = items_[size_t(ip.row)]->userIcon;
        if (!userIcons_.count(url)) startDownload(url, ip, "userIcon");
    }
}

void YizanListViewController::scrollViewDidEndDragging(kit::ScrollView*, bool willDecelerate) {
    // When the drag ends in a glide, loading waits for scrollViewDidEndDecelerating.
    if (!willDecelerate) loadImagesForOnscreenRows();
}

void YizanListViewController::scrollViewDidEndDecelerating(kit::ScrollView*) { loadImagesForOnscreenRows(); }

// --- like count

ZanNumButton::ZanNumButton(const kit::Rect& frame) : ExButton(frame) {
    // Builds three subviews: a picture, the count label and a fixed white label. Their frames are
    // set only in layoutSubviews.
    icon_ = std::make_shared<kit::ImageView>(kit::Image::named("reply_content_2.png"));
    title_ = std::make_shared<kit::Label>();
    title_->setFont(kit::Font::systemFont(14));
    title_->setTextColor(rgb(0, 135, 184));
    title2_ = std::make_shared<kit::Label>();
    title2_->setText("赞过");
    title2_->setFont(kit::Font::systemFont(14));
    title2_->setTextColor(kit::Color::white());
    for (auto& l : {title_, title2_}) {
        l->setBackgroundColor(kit::Color::clear());
        l->setTextAlignment(kit::TextAlignment::Left);
        l->setNumberOfLines(1);
    }
    addSubview(icon_);
    addSubview(title_);
    addSubview(title2_);
}

void ZanNumButton::layoutSubviews() {
    icon_->setFrame(kit::Rect(0, 5, 17, 15));
    // The count label gets the width its text measures within 320 points. For example, a count
    // measuring 18 wide places title2_ at x = 38.
    const double w = kit::measureText(title_->text(), title_->font(), {320, 20000}, kit::text::LineBreak::WordWrap).width;
    title_->setFrame(kit::Rect(20, 0, w, 25));
    title2_->setFrame(kit::Rect(20 + w, 0, 50, 25));
    ExButton::layoutSubviews();
}
