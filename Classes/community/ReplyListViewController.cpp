/*
 * Runs the reply list for one post and the modal composer that sends a new reply. The list asks a
 * ReplyListXMLParser for a page, appends the parsed ReplyState items, records the server's total
 * and, when the parser ends or fails, stops the spinner and reloads; a trailing more row asks for
 * the next page. Avatars come from a URL-keyed memory map, else from the disk cache through a
 * worker, else from an IconDownloader, and each arrival reloads the table. The composer posts the
 * text with an HTTP request behind a cancellable progress alert and, on success, tells its
 * delegate, which clears the list and loads it again from the start.
 */
#include "Classes/community/ReplyListViewController.h"

#include "Classes/base/ImageCache.h"
#include "Classes/base/NetworkUtils.h"
#include "Classes/base/ScreenOpener.h"
#include "Classes/base/ShellXml.h"
#include "Classes/base/StringDateStr.h"
#include "Classes/base/VexaUtils.h"
#include "Classes/widgets/MoreTableCell.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "Classes/widgets/QueltActionSheet.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Log.h"
#include "kit/graphics/BitmapContext.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/graphics/Text.h"
#include "kit/net/DiskCache.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Controls.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

namespace {
// Scales 0–255 channel values to the 0–1 range kit::Color::rgba takes; 102 becomes 0.4.
kit::Color rgb(int r, int g, int b, double a = 1.0) { return kit::Color::rgba(r / 255.0, g / 255.0, b / 255.0, a); }

// Height of the text word-wrapped to the given width; 20000 only bounds the height high enough not
// to clip.
double wrappedHeight(const std::string& text, const kit::Font& font, double width) {
    return kit::measureText(text, font, {width, 20000}, kit::text::LineBreak::WordWrap).height;
}

// Wraps the action so it ignores the control and event it is called with; the title font is set
// only when the bar button exposes an inner button.
std::shared_ptr<MyBarButton> barButton(const char* image, const std::string& title, std::function<void()> action) {
    auto b = std::make_shared<MyBarButton>(
        kit::Image::named(image), [action](kit::Control&, kit::ControlEvents) { action(); },
        kit::ControlEvent::TouchUpInside, title);
    if (b->button()) b->button()->titleLabel().setFont(kit::Font::systemFont(14));
    return b;
}
}  // namespace

// --- the row

ReplyListTableCell::ReplyListTableCell(std::string reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    // The avatar is an ExButton so it can carry userId and the index path in its info for
    // onClickUser.
    userIcon_ = std::make_shared<ExButton>();
    userName_ = std::make_shared<kit::Label>();
    userName_->setFont(kit::Font::systemFont(15));
    userName_->setTextColor(rgb(102, 102, 102));
    time_ = std::make_shared<kit::Label>();
    time_->setFont(kit::Font::systemFont(14));
    time_->setTextColor(kit::Color::rgba(0, 0, 0, 0.7));
    content_ = std::make_shared<kit::Label>();
    content_->setFont(kit::Font::systemFont(14));
    content_->setTextColor(rgb(153, 153, 153));
    content_->setNumberOfLines(0);
    content_->setLineBreakMode(kit::LineBreakMode::WordWrap);
    // Clear label backgrounds let the cell background and the top line drawn in draw show through.
    for (auto& l : {userName_, time_, content_}) l->setBackgroundColor(kit::Color::clear());
    contentView().addSubview(userIcon_);
    contentView().addSubview(userName_);
    contentView().addSubview(time_);
    contentView().addSubview(content_);
}

double ReplyListTableCell::getStrWide(const std::string& text, const kit::Font& font) const {
    // contentView is not const, hence the cast; text wraps at the content width less 10, so a
    // 320-point row measures against 310.
    const double limit = const_cast<ReplyListTableCell*>(this)->contentView().bounds().width() - 10;
    return kit::measureText(text, font, {limit, 20000}, kit::text::LineBreak::WordWrap).width;
}

double ReplyListTableCell::getContentStrHeight() const {
    // Width less 65 matches the content frame set in layoutSubviews and the width the controller
    // uses for row heights.
    return wrappedHeight(content_->text(), content_->font(),
                         const_cast<ReplyListTableCell*>(this)->contentView().bounds().width() - 65);
}

void ReplyListTableCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    // While editing, the base class layout is left as is.
    if (isEditing()) return;
    const kit::Rect c = contentView().frame();
    const double x = c.x(), W = c.width();
    userIcon_->setFrame(kit::Rect(x + 5, 5, 50, 50));
    // In a 320-wide content view: the avatar spans 5–55, the name starts at 60 and is at most 200
    // wide, a 60-wide time lands at 320 − 5 − 60 = 255, and the text starts at y 38, 255 wide.
    const double w = std::min(200.0, getStrWide(userName_->text(), userName_->font()));
    userName_->setFrame(kit::Rect(x + 60, 5, w, 25));
    const double t = getStrWide(time_->text(), time_->font());
    time_->setFrame(kit::Rect(x + W - 5 - t, 5, t, 25));
    content_->setFrame(kit::Rect(x + 60, 38, W - 65, getContentStrHeight()));
}

void ReplyListTableCell::draw(kit::BitmapContext& ctx, const kit::Rect& rect) {
    // After the base drawing, a 2-point line is stroked along the top edge; it separates rows,
    // since the table's own separator colour is clear.
    kit::TableViewCell::draw(ctx, rect);
    ctx.setStrokeColor(rgb(163, 41, 0));
    ctx.setLineWidth(2);
    ctx.moveTo(0, 0);
    ctx.lineTo(bounds().width(), 0);
    ctx.strokePath();
}

// --- the list

ReplyListViewController::ReplyListViewController() {
    setTitle("回复");
    navigationItem().setLeftBarButtonItem(kit::BarButtonItem::withCustomView(barButton("1.png", " 返回", [this] { back(); })));
    navigationItem().setRightBarButtonItem(kit::BarButtonItem::withCustomView(barButton("2.png", "回复", [this] { reply(); })));
}

ReplyListViewController::~ReplyListViewController() {
    // Detached before cancelling so no parser callback reaches a controller being destroyed;
    // downloads are handled the same way below.
    if (parser_) {
        parser_->setDelegate({});
        parser_->cancel();
    }
    for (auto& [url, d] : downloads_) {
        d->delegate.reset();
        d->cancelDownload();
    }
}

void ReplyListViewController::loadView() {
    const kit::Rect app = kit::Screen::mainScreen().applicationFrame();
    setView(std::make_shared<kit::View>(app));
    view()->setBackgroundColor(rgb(254, 253, 248));
    // 88 points are left below the table; the spinner is centred on it and keeps turning until the
    // first page ends.
    tableView_ = std::make_shared<kit::TableView>(kit::Rect(0, 0, app.width(), app.height() - 88), kit::TableViewStyle::Plain);
    auto self = sharedAs<ReplyListViewController>();
    // The controller serves as both data source and delegate, so it must already be owned by a
    // shared pointer when loadView runs.
    tableView_->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    tableView_->setBackgroundView(std::make_shared<kit::View>());
    tableView_->setBackgroundColor(kit::Color::clear());
    tableView_->setSeparatorColor(kit::Color::clear());
    view()->addSubview(tableView_);
    spinner_ = std::make_shared<kit::ActivityIndicatorView>(kit::ActivityIndicatorStyle::WhiteLarge);
    spinner_->setCenter(tableView_->center());
    view()->addSubview(spinner_);
    spinner_->startAnimating();
}

// With these reset, the null checks on spinner_ and tableView_ elsewhere skip their work until
// loadView runs again.
void ReplyListViewController::viewDidUnload() {
    tableView_.reset();
    spinner_.reset();
}

void ReplyListViewController::getReplyList(const std::string& author, const std::string& bid, unsigned from,
                                           unsigned count) {
    // Kept for reply(), paging and didReply, which reuse them.
    author_ = author;
    blogId_ = bid;
    if (spinner_) spinner_->startAnimating();
    // The reader it replaces says nothing more.
    if (parser_) {
        parser_->setDelegate({});
        parser_->cancel();
    }
    // A fresh parser per page; from is the number of items already held, so 10 held items give
    // from 10.
    parser_ = ReplyListXMLParser::create();
    parser_->setDelegate(std::static_pointer_cast<LibXMLParserDelegate>(sharedAs<ReplyListViewController>()));
    parser_->getReplyList(author, bid, from, count);
}

void ReplyListViewController::back() {
    if (auto nav = navigationController()) nav->popViewController(true);
}

void ReplyListViewController::reply() {
    // When the login check handles a member who is not logged in, no composer opens.
    if (showActionSheetWhenNotLogin()) return;
    auto composer = std::make_shared<ReplyViewController>();
    // These are the keys ReplyViewController::reply reads for the post fields.
    composer->setInfo({{"author", author_}, {"statusId", blogId_}});
    composer->setTitle("回复记录");
    composer->setDelegate(std::static_pointer_cast<ReplyViewDelegate>(sharedAs<ReplyListViewController>()));
    presentModalViewController(kit::NavigationController::create(composer), true);
}

double ReplyListViewController::getStrWide(const std::string& text, const kit::Font& font) {
    // Empty text gives 0 without measuring; otherwise the unwrapped single-line width.
    if (text.empty()) return 0;
    return kit::measureText(text, font).width;
}

void ReplyListViewController::setTotalUser(unsigned count) {
    if (!tableView_) return;
    // Rebuilds the header each time a total arrives; before the table exists nothing happens.
    tableView_->setTableHeaderView(makeCountHeader(tableView_->bounds().width(), int(count), "条回复",
                                                   rgb(153, 153, 153), rgb(102, 102, 102)));
}

int ReplyListViewController::tableViewNumberOfRowsInSection(kit::TableView*, int) {
    const int n = int(items_.size());
    // A more row follows only once a full page is held and fewer items than the total. With total
    // 25: 10 items give 11 rows, 20 give 21, 25 give 25; with total 7 and 7 items, no more row.
    return n + ((n >= int(kPageSize) && n < total_) ? 1 : 0);
}

double ReplyListViewController::tableViewHeightForRowAtIndexPath(kit::TableView*, const kit::IndexPath& ip) {
    // While nothing has loaded, every row reports height 0.
    if (items_.empty()) return 0;
    // Rows past the items are the more row.
    if (size_t(ip.row) >= items_.size()) return 50;
    const std::string& comment = items_[size_t(ip.row)]->comment;
    if (comment.empty()) return 51;
    const double width = (view() ? view()->bounds().width() : 320) - 65;
    // The 51 covers the 38-point offset of the text and the margin below it; a comment measuring
    // 34 high gives a row of 85.
    return wrappedHeight(comment, kit::Font::systemFont(14), width) + 51;
}

kit::ViewPtr ReplyListViewController::tableViewViewForFooterInSection(kit::TableView*, int) {
    // A clear 5-point spacer, matching the footer height of 5.
    auto v = std::make_shared<kit::View>(kit::Rect(0, 0, 320, 5));
    v->setBackgroundColor(kit::Color::clear());
    return v;
}

kit::TableViewCellPtr ReplyListViewController::tableViewCellForRowAtIndexPath(kit::TableView* tv,
                                                                              const kit::IndexPath& ip) {
    if (size_t(ip.row) >= items_.size()) {
        auto more = std::dynamic_pointer_cast<MoreTableCell>(tv->dequeueReusableCellWithIdentifier("more"));
        if (!more) more = std::make_shared<MoreTableCell>();
        more->setBackgroundColor(kit::Color::clear());
        // Title and loading state follow isLoadingMore_, so a reload after the flag changes
        // updates this row.
        more->title()->setText(isLoadingMore_ ? "正在载入" : "加载更多");
        more->setLoadingMore(isLoadingMore_);
        return more;
    }
    auto cell = std::dynamic_pointer_cast<ReplyListTableCell>(tv->dequeueReusableCellWithIdentifier("Cell"));
    if (!cell) cell = std::make_shared<ReplyListTableCell>("Cell");
    cell->setSelectionStyle(kit::TableViewCellSelectionStyle::None);
    const ReplyState& r = *items_[size_t(ip.row)];
    // The avatar is set first; the labels below then overwrite whatever the reused cell showed.
    configeUserIcon(*cell, ip);
    cell->userName()->setText(r.nickName);
    cell->time()->setText(StringDateStr::getTimeSinceNow(r.date));
    cell->content()->setText(r.comment);
    // Text lengths differ per row, so layoutSubviews must run again to size the frames.
    cell->setNeedsLayout();
    return cell;
}

void ReplyListViewController::configeUserIcon(ReplyListTableCell& cell, const kit::IndexPath& ip) {
    const ReplyState& r = *items_[size_t(ip.row)];
    auto& avatar = *cell.userIcon();
    avatar.setInfo({{"userId", std::string(r.userId)}, {"indexPath", ip}});
    // Reused cells keep their earlier targets; clearing them stops one tap from opening several
    // pages.
    avatar.removeAllTargets();
    // Weak, so a tap after the controller is gone does nothing.
    std::weak_ptr<ReplyListViewController> weak = weakAs<ReplyListViewController>();
    ExButton* button = &avatar;
    avatar.addAction([weak, button] {
        if (auto self = weak.lock()) self->onClickUser(*button);
    }, kit::ControlEvent::TouchUpInside);
    // The memory map, keyed by image URL, wins; otherwise the rounded placeholder shows until an
    // image arrives.
    if (auto it = userIcons_.find(r.userIcon); it != userIcons_.end()) {
        avatar.setImage(it->second);
        return;
    }
    avatar.setImage(roundedAvatar(kit::Image::named("vexa.png")));
    // With no URL the placeholder stays and nothing is fetched.
    if (r.userIcon.empty()) return;
    // Not on disk: download it, and iconImageDidLoad fills userIcons_ when it arrives.
    if (!kit::DiskCache::shared().contains(ImageCache::keyFor(r.userIcon))) {
        startDownload(r.userIcon, ip, "userIcon");
        return;
    }
    // The disk cache's copy, decoded and rounded on a worker; the rows show it when it comes.
    const std::string url = r.userIcon;
    cachedIcons_.askCached(
        ImageCache::keyFor(url), kit::kOutsideIconPixels,
        [this, url, ip](const kit::ImagePtr& icon) {
            // A null result sends the address down the download path instead.
            if (!icon) {
                startDownload(url, ip, "userIcon");
                return;
            }
            userIcons_[url] = icon;
            // The reload makes cellForRow find the icon in userIcons_ at its first lookup.
            if (tableView_) tableView_->reloadData();
        },
        [](const kit::ImagePtr& image) { return roundedAvatar(image); });
}

void ReplyListViewController::startDownload(const std::string& url, const kit::IndexPath& ip,
                                            const std::string& identify) {
    // No address, nothing to fetch; otherwise one download per address for the screen's life.
    if (url.empty() || downloads_.count(url)) return;
    auto d = std::make_shared<IconDownloader>();
    d->url = url;
    // The index path and identify travel with the download; identify marks which kind of image it
    // is when it comes back.
    d->indexPathInTableView = ip;
    d->identify = identify;
    d->needCache = true;
    d->delegate = std::static_pointer_cast<IconDownloaderDelegate>(sharedAs<ReplyListViewController>());
    downloads_[url] = d;
    d->startDownload();
}

void ReplyListViewController::iconImageDidLoad(const kit::IndexPath&, const std::string& url) {
    auto it = downloads_.find(url);
    if (it == downloads_.end()) return;
    // Only downloads whose identify starts with "userIcon" and that produced an image are stored,
    // rounded; the table reloads even when nothing was stored.
    if (it->second->identify.rfind("userIcon", 0) == 0 && it->second->icon) userIcons_[url] = roundedAvatar(it->second->icon);
    if (tableView_) tableView_->reloadData();
}

void ReplyListViewController::tableViewDidSelectRowAtIndexPath(kit::TableView* tv, const kit::IndexPath& ip) {
    if (size_t(ip.row) < items_.size()) {
        const ReplyState& r = *items_[size_t(ip.row)];
        // The sheet carries userId and nickName in its info; actionSheetClickedButtonAtIndex reads
        // userId back.
        auto sheet = std::make_shared<ExActionSheet>(
            "请选择需要的操作", std::static_pointer_cast<kit::ActionSheetDelegate>(sharedAs<ReplyListViewController>()),
            std::string("取消"), std::nullopt, std::vector<std::string>{"查看Ta的资料"});
        sheet->setInfo({{"userId", std::string(r.userId)}, {"nickName", std::string(r.nickName)}});
        sheet->showInView(view().get());
        return;
    }
    // One page at a time: a tap while one loads asks nothing.
    if (isLoadingMore_) return;
    isLoadingMore_ = true;
    // Reloading first shows the more row in its loading state before the next page is asked for.
    tv->reloadData();
    // Starts at items_.size(), so the new page follows the rows already held.
    getReplyList(author_, blogId_, unsigned(items_.size()), kPageSize);
}

void ReplyListViewController::actionSheetClickedButtonAtIndex(kit::ActionSheet* sheet, int index) {
    auto* member = dynamic_cast<ExActionSheet*>(sheet);
    // Sheets that are not ExActionSheet are passed to the base class.
    if (!member) {
        RequestUIViewController::actionSheetClickedButtonAtIndex(sheet, index);
        return;
    }
    // Only index 0 acts; any other index does nothing.
    if (index != 0) return;
    auto it = member->info().find("userId");
    if (it == member->info().end()) return;
    if (const auto* id = std::any_cast<std::string>(&it->second)) openMember(*id);
}

void ReplyListViewController::onClickUser(ExButton& avatar) {
    auto it = avatar.info().find("userId");
    if (it == avatar.info().end()) return;
    const auto* id = std::any_cast<std::string>(&it->second);
    // An empty or missing userId opens nothing.
    if (id && !id->empty()) openMember(*id);
}

void ReplyListViewController::openMember(const std::string& userId) {
    // The viewer's login id is passed as empty when there is none.
    auto page = ScreenOpener::userPage(userId, VexaUtils::loginId().value_or(""));
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void ReplyListViewController::parserDidParseItems(LibXMLParser*, const std::vector<std::any>& items) {
    // Appends, so pages accumulate in request order; only didReply clears them.
    for (auto& r : LibXMLParser::itemsOf<ReplyState>(items)) items_.push_back(r);
}

void ReplyListViewController::parserDidParseTotal(LibXMLParser*, const std::optional<std::string>& total) {
    if (!total || total->empty()) return;
    // atoi gives 0 for text that is not a number; only negative values are dropped.
    const int n = std::atoi(total->c_str());
    if (n < 0) return;
    total_ = n;
    setTotalUser(unsigned(n));
}

void ReplyListViewController::pageEnded() {
    // Reached on both end and failure, so the more row can be tapped again after a failed page.
    isLoadingMore_ = false;
    if (spinner_) spinner_->stopAnimating();
    if (tableView_) tableView_->reloadData();
}

void ReplyListViewController::parserDidEndParsingData(LibXMLParser*) { pageEnded(); }

void ReplyListViewController::parserDidFailWithError(LibXMLParser*, const LibXMLParserError&) { pageEnded(); }

void ReplyListViewController::didReply(const std::map<std::string, std::string>&) {
    // A successful reply starts the list over from the first page.
    items_.clear();
    if (tableView_) tableView_->reloadData();
    getReplyList(author_, blogId_, 0, kPageSize);
}

// --- the composer

ReplyViewController::ReplyViewController() {
    // The send button stays disabled until textViewDidChange sees between 1 and kMaxLength
    // characters.
    setHidesBottomBarWhenPushed(true);
    auto close = std::make_shared<kit::Button>(kit::Rect(0, 4, 80, 35), kit::ButtonType::Custom);
    close->setBackgroundImage(kit::Image::named("back.png"));
    close->addAction([this] { this->close(); }, kit::ControlEvent::TouchUpInside);
    navigationItem().setLeftBarButtonItem(kit::BarButtonItem::withCustomView(close));
    sendButton_ = std::make_shared<kit::Button>(kit::Rect(0, 14, 56, 35), kit::ButtonType::Custom);
    sendButton_->setBackgroundImage(kit::Image::named("send.png"));
    sendButton_->addAction([this] { this->reply(); }, kit::ControlEvent::TouchUpInside);
    sendButton_->setEnabled(false);
    navigationItem().setRightBarButtonItem(kit::BarButtonItem::withCustomView(sendButton_));
}

ReplyViewController::~ReplyViewController() {
    // Closes a progress alert that is still up; the request's delegates are cleared before
    // cancelling so the cancel reports nothing back.
    if (alertView_) alertView_->dismissWithClickedButtonIndex(0, false);
    if (request_) {
        request_->clearDelegates();
        request_->cancel();
    }
}

void ReplyViewController::viewDidLoad() {
    const double width = view()->bounds().width();
    // The text view takes the top 160 points; the tool bar sits right under it, with the
    // remaining-count label at its right end, starting at kMaxLength.
    textView_ = std::make_shared<kit::TextView>(kit::Rect(0, 0, width, 160));
    textView_->setTextColor(rgb(90, 90, 90));
    textView_->setFont(kit::Font::named("Arial", 18));
    textView_->setBackgroundColor(rgb(195, 210, 218));
    textView_->setScrollEnabled(true);
    textView_->setDelegate(std::static_pointer_cast<kit::TextViewDelegate>(sharedAs<ReplyViewController>()));
    view()->addSubview(textView_);
    textView_->becomeFirstResponder();

    toolView_ = std::make_shared<kit::View>(kit::Rect(0, 160, width, 40));
    if (auto bg = kit::Image::named("write_bottom_bg.png")) toolView_->setBackgroundColor(kit::Color::withPattern(bg));
    textCountLabel_ = std::make_shared<kit::Label>(kit::Rect(width - 40, 0, 40, 40));
    textCountLabel_->setText(std::to_string(kMaxLength));
    textCountLabel_->setTextAlignment(kit::TextAlignment::Center);
    textCountLabel_->setBackgroundColor(kit::Color::clear());
    textCountLabel_->setTextColor(rgb(0, 135, 184));
    toolView_->addSubview(textCountLabel_);
    view()->addSubview(toolView_);
}

void ReplyViewController::viewDidUnload() {
    textView_.reset();
    toolView_.reset();
}

// Counts each UTF-8 lead byte as one character, and each four-byte sequence as two, skipping
// continuation bytes. For "a中😀": a is 1, the three bytes of 中 are 1 and the four bytes of 😀 are 2,
// so the total is 4.
int ReplyViewController::textLength(const std::string& text) {
    int n = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) == 0x80) continue;  // continuation byte
        n += c >= 0xF0 ? 2 : 1;            // beyond the basic plane: a surrogate pair
    }
    return n;
}

void ReplyViewController::textViewDidChange(kit::TextView* tv) {
    const int length = textLength(tv->text());
    // The remaining count goes below zero once the text exceeds kMaxLength; 150 characters show
    // -10.
    if (textCountLabel_) textCountLabel_->setText(std::to_string(kMaxLength - length));
    if (sendButton_) sendButton_->setEnabled(length > 0 && length <= kMaxLength);
}

void ReplyViewController::reply() {
    const std::string vid = VexaUtils::loginId().value_or("");
    // Without a text view the content sent is empty.
    const std::string text = textView_ ? textView_->text() : "";
    auto field = [&](const char* key) {
        auto it = info_.find(key);
        return it == info_.end() ? std::string() : it->second;
    };
    // The progress alert goes up before the request is built and stays up until sendEnded or
    // cancelReply.
    showProcess();
    // An earlier request is muted and cancelled, so only the newest one can call back.
    if (request_) {
        request_->clearDelegates();
        request_->cancel();
    }
    request_ = kit::HttpRequest::create(NetworkUtils::creatRequestWWAN("DizeVude/reply.php"));
    request_->addPostValue("vid", vid);
    request_->addPostValue("aid", field("author"));
    request_->addPostValue("stateid", field("statusId"));
    request_->addPostValue("content", text);
    request_->addPostValue("ctype", "1");
    request_->setTimeOutSeconds(60);
    // With a 60-second timeout and one retry, a server that never answers can keep the progress
    // alert up for about two minutes.
    request_->setNumberOfTimesToRetryOnTimeout(1);
    std::weak_ptr<ReplyViewController> weak = weakAs<ReplyViewController>();
    // Both outcomes go to sendEnded through a weak pointer, so a composer that has gone is not
    // called.
    request_->setCompletionCallback([weak](kit::HttpRequest& r) {
        if (auto self = weak.lock()) self->sendEnded(r);
    });
    request_->setFailedCallback([weak](kit::HttpRequest& r) {
        if (auto self = weak.lock()) self->sendEnded(r);
    });
    request_->startAsynchronous();
}

void ReplyViewController::sendEnded(kit::HttpRequest& r) {
    bool ok = false;
    // Success needs no error, status 200, a non-empty body, XML that parses, and a root "result"
    // child whose text is exactly "0000"; anything else counts as a failure.
    if (!r.error() && r.responseStatusCode() == 200 && !r.responseData().empty()) {
        if (auto doc = ShellXml::parse(r.responseData())) ok = doc->root().childText("result").value_or("") == "0000";
    }
    // Cleared before the outcome handlers run, so isSending is already false inside them.
    request_.reset();
    if (ok)
        replySuccess();
    else
        replyFail();
}

void ReplyViewController::replySuccess() {
    dismissProcess();
    // The delegate is told first; the composer is then dismissed through its presenter when it has
    // one, else by itself.
    if (auto d = delegate_.lock()) d->didReply(info_);
    if (auto presenter = presentingViewController())
        presenter->dismissModalViewController(true);
    else
        dismissModalViewController(true);
}

void ReplyViewController::replyFail() {
    dismissProcess();
    // The composer stays open with its text, so the member can send again.
    kit::AlertView::create("", kSendFailed, {}, std::string("确定"))->show();
}

void ReplyViewController::close() { dismissModalViewController(true); }

// Clearing the request turns isSending false.
void ReplyViewController::cancelReply() {
    if (request_) {
        request_->clearDelegates();
        request_->cancel();
        request_.reset();
    }
    dismissProcess();
}

void ReplyViewController::showProcess() {
    alertView_ = std::make_shared<kit::AlertView>("", "", std::static_pointer_cast<kit::AlertViewDelegate>(
                                                              sharedAs<ReplyViewController>()));
    alertView_->setBackgroundColor(kit::Color::clear());
    auto panel = std::make_shared<kit::View>(kit::Rect(0, 0, 320, 50));
    if (auto path = kit::Bundle::main().pathForResource("loading_bg2", "png"))
        if (auto bg = kit::Image::fromFile(*path)) panel->setBackgroundColor(kit::Color::withPattern(bg));
    auto label = std::make_shared<kit::Label>(kit::Rect(0, 0, view()->bounds().width(), 50));
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setFont(kit::Font::systemFont(16));
    label->setTextColor(kit::Color::white());
    label->setBackgroundColor(kit::Color::clear());
    // Tag 1 is how updateProcess finds this label again.
    label->setTag(1);
    label->setText("正在发送..");
    panel->addSubview(label);
    auto cancel = std::make_shared<kit::Button>(kit::Rect(200, 5, 66, 40), kit::ButtonType::Custom);
    cancel->setBackgroundImage(kit::Image::named("cancel_send.png"));
    // The panel lives in the window: it must not call a composer that has gone.
    std::weak_ptr<ReplyViewController> weak = weakAs<ReplyViewController>();
    cancel->addAction([weak] {
        if (auto self = weak.lock()) self->cancelReply();
    }, kit::ControlEvent::TouchUpInside);
    panel->addSubview(cancel);
    auto spin = std::make_shared<kit::ActivityIndicatorView>(kit::Rect(100, 15, 20, 20), kit::ActivityIndicatorStyle::White);
    spin->startAnimating();
    panel->addSubview(spin);
    alertView_->addSubview(panel);
    alertView_->show();
}

void ReplyViewController::willPresentAlertView(kit::AlertView* alert) {
    // Pins the alert to the bottom 50 points of the screen, as wide as the view.
    alert->setFrame(kit::Rect(0, kit::Screen::mainScreen().bounds().height() - 50, view()->bounds().width(), 50));
}

void ReplyViewController::dismissProcess() {
    if (alertView_) alertView_->dismissWithClickedButtonIndex(0, false);
    // Reset so a second dismiss does nothing.
    alertView_.reset();
}

void ReplyViewController::updateProcess(const std::string& text) {
    if (!alertView_) return;
    if (auto* label = dynamic_cast<kit::Label*>(alertView_->viewWithTag(1))) label->setText(text);
}
