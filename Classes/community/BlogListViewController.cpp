/*
 * Runs a paged feed of posts in a table with one section per post, plus optional "more" and
 * empty-state rows. Feed replies and cached copies go through readPage, which parses small pages
 * here and large ones on a worker, then pageRead. There the posts are appended to blogArray_, and
 * addOtherDataArray keeps parallel per-post arrays (texts, heights, like and download flags) at
 * the same indices. isLoadingNew, isLoadingMore and total decide the section count and whether a
 * reply replaces or extends the list. Icons and pictures come from in-memory caches keyed by the
 * MD5 of their URL, then from disk decodes, then from download queues, and each result is matched
 * back to its row by index and URL. Taps on links, icons, likes and delete open screens or send
 * requests whose replies update the same arrays.
 */
#include "Classes/community/BlogListViewController.h"

#include <algorithm>
#include <cctype>

#include "Classes/base/HtmlEntities.h"
#include "Classes/base/ImageScale.h"
#include "Classes/base/NetworkUnit.h"
#include "Classes/base/NetworkUtils.h"
#include "Classes/base/ScreenOpener.h"
#include "Classes/base/ShellXml.h"
#include "Classes/base/ShownPicture.h"
#include "Classes/base/StringDateStr.h"
#include "Classes/base/StringHelper.h"
#include "Classes/base/VexaUtils.h"
#include "Classes/community/BlogCell.h"
#include "Classes/community/NoneTableViewCell.h"
#include "Classes/community/NoneZorazReviewCell.h"
#include "Classes/community/RichPicViewController.h"
#include "Classes/community/TopicBlogListViewController.h"
#include "Classes/community/model/StringStyleContent.h"
#include "Classes/restaurant/model/Restaurant.h"
#include "Classes/widgets/GifPlayViewController.h"
#include "Classes/widgets/MoreTableCell.h"
#include "Classes/widgets/MyTextStyleSheet.h"
#include "Classes/widgets/QueltActionSheet.h"
#include "Classes/widgets/VexaUtil.h"
#include "Classes/widgets/WebViewController.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/net/DiskCache.h"
#include "kit/net/UrlEncoding.h"
#include "kit/ui/Animation.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/Screen.h"

using namespace kit;

namespace {

const Color kPage = Color::fromWords(254, 253, 248);

const std::string& textOf(const MiniBlog::Text& t) { return MiniBlog::textOf(t); }

// An empty string is not digits, so empty ids are rejected too.
bool isDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The media type of a reply, lower case, without parameters.
std::string mediaType(const HttpRequest& r) {
    std::string type = r.responseHeader("Content-Type").value_or("");
    type = type.substr(0, type.find(';'));
    type.erase(std::remove_if(type.begin(), type.end(), [](unsigned char c) { return std::isspace(c); }), type.end());
    std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return type;
}

// An author's icon: a square cut from the middle of its picture, with the pixels its box shows.
kit::PictureWish iconWish() {
    kit::PictureWish wish = ShownPicture::wish({BlogCell::kIconSide, BlogCell::kIconSide}, kOutsideIconPixels);
    wish.shape = [](const ImagePtr& image) { return ImageScale::cropCenterSquarePixels(image); };
    wish.shapeName = "icon";
    return wish;
}

// A null image counts as height 0, the same as having no picture.
double scaledHeight(const ImagePtr& image) {
    return image ? BlogCell::pictureHeight(image->size().width, image->size().height) : 0;
}

// The row height used for a picture whose size is not yet known.
constexpr double kLoadingPictureHeight = 310;

std::optional<double> coordinate(std::string_view s, double limit) {
    // Rejects empty or over-long text, text with anything after the number, and NaN, which fails
    // both range tests. "39.9" passes as a latitude, while "39.9x" and "91" do not.
    if (s.empty() || s.size() > 32) return std::nullopt;
    std::string t(s);
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size() || !(v >= -limit && v <= limit)) return std::nullopt;
    return v;
}

// "latitude,longitude" with both numbers in range.
std::optional<std::pair<std::string, std::string>> position(std::string_view s) {
    // Splits at the first comma, so in "1,2,3" the longitude text "2,3" fails to parse and the
    // whole input is rejected.
    const size_t comma = s.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const std::string_view lat = s.substr(0, comma), lng = s.substr(comma + 1);
    if (!coordinate(lat, 90) || !coordinate(lng, 180)) return std::nullopt;
    return std::make_pair(std::string(lat), std::string(lng));
}

// The text of the root's "result" child; a body that does not parse, or has no such child, gives
// an empty string.
std::string replyResult(const std::string& body) {
    auto doc = ShellXml::parse(body);
    return doc ? doc->root().childText("result").value_or("") : std::string();
}

}  // namespace

// Installs the app's style sheet only when the global one is not already of that type, so a second
// list does not replace it.
BlogListViewController::BlogListViewController() {
    if (!std::dynamic_pointer_cast<MyTextStyleSheet>(StyleSheet::globalStyleSheet()))
        StyleSheet::setGlobalStyleSheet(std::make_shared<MyTextStyleSheet>());
}

BlogListViewController::~BlogListViewController() = default;

void BlogListViewController::viewDidLoad() {
    RequestUIViewController::viewDidLoad();
    // Leaves 44 points below the table for the bar under this screen.
    const double h = Screen::mainScreen().bounds().height() - 44;
    myTableView_ = std::make_shared<TableView>(Rect(0, 0, 320, h), TableViewStyle::Plain);
    auto self = sharedAs<BlogListViewController>();
    myTableView_->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    myTableView_->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    myTableView_->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    myTableView_->setShowsVerticalScrollIndicator(false);
    myTableView_->setShowsHorizontalScrollIndicator(false);
    myTableView_->setAlwaysBounceVertical(true);
    myTableView_->setBackgroundColor(kPage);
    myTableView_->setOpaque(true);
    // Sits above the content at -h and is as tall as the table, so a pull of any length shows
    // header and no gap.
    refreshHeader_ = std::make_shared<PullToRefreshHeader>(Rect(0, -h, 320, h));
    refreshHeader_->setDelegate(std::static_pointer_cast<PullToRefreshHeaderDelegate>(self));
    myTableView_->addSubview(refreshHeader_);
    view()->setBackgroundColor(kPage);
    view()->setOpaque(true);
    view()->addSubview(myTableView_);
    // Posts that arrived before the view existed, such as a cached first page, are shown now.
    if (!blogArray_.empty()) myTableView_->reloadData();
    // A start before the view existed may be loading already.
    if (isLoadingNew) hiddenRefreshHeader(false);
}

void BlogListViewController::didReceiveMemoryWarning() {
    RequestUIViewController::didReceiveMemoryWarning();
    // Only decoded images are dropped; fillCell rebuilds them from the disk cache or by download
    // when rows show again.
    userIconDic_.clear();
    statusImageDic_.clear();
}

// --- table

int BlogListViewController::numberOfSectionsInTableView(TableView*) {
    // With nothing loaded and no load running, one section holds the empty-state cell.
    if (!isLoadingNew && total == 0 && blogArray_.empty()) return 1;
    const int posts = int(blogArray_.size());
    // A "more" section follows the posts only when the feed has more than 10 posts and not all are
    // loaded. For example, 20 posts of 35 give 21 sections, and 5 posts of 8 give 5.
    return posts + (posts < total && total > 10 ? 1 : 0);
}

double BlogListViewController::tableViewHeightForRowAtIndexPath(TableView* tv, const IndexPath& ip) {
    const size_t i = size_t(ip.section);
    if (i < blogArray_.size()) {
        // Must match the footer rule in fillCell, or the row and the cell laid out in it would
        // differ in height.
        const bool footer = isFromUserViewController && viewerOwns(*blogArray_[i]);
        return BlogCell::rowHeight(contentHeightArray_[i], imageHeightArray_[i], footer);
    }
    if (ip.section != 0) return 44;
    // The empty state fills the whole table; with no table there is no height.
    return tv ? tv->bounds().height() : 0;
}

TableViewCellPtr BlogListViewController::tableViewCellForRowAtIndexPath(TableView* tv, const IndexPath& ip) {
    std::weak_ptr<BlogListViewController> weak = sharedAs<BlogListViewController>();
    const size_t i = size_t(ip.section);
    if (i < blogArray_.size()) {
        // Targets are attached only when a cell is first made; reused cells keep them and get new
        // tags in fillCell.
        auto cell = std::dynamic_pointer_cast<BlogCell>(tv->dequeueReusableCellWithIdentifier(BlogCell::kReuseIdentifier));
        if (!cell) {
            cell = std::make_shared<BlogCell>();
            cell->contentLabel->setDelegate(std::static_pointer_cast<StyledContentLabelDelegate>(weak.lock()));
            // Builds a tap handler that passes the button's tag, the post index, to a member. It
            // holds the controller weakly, so a tap after the controller is gone does nothing.
            auto on = [weak](void (BlogListViewController::*action)(int)) {
                return [weak, action](Control& sender, ControlEvents) {
                    if (auto self = weak.lock()) ((*self).*action)(sender.tag());
                };
            };
            cell->gifBtn->addTarget(on(&BlogListViewController::clickOnGif), ControlEvent::TouchUpInside);
            cell->headerIconAndNicknameBtn->addTarget(
                [weak](Control& sender, ControlEvents) {
                    if (auto self = weak.lock()) self->clickOnIcon(sender.tag());
                },
                ControlEvent::TouchUpInside);
            cell->trashBtn->addTarget(on(&BlogListViewController::clickOnTrash), ControlEvent::TouchUpInside);
            cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        }
        fillCell(*cell, i);
        return cell;
    }
    if (ip.section != 0) {
        auto cell = std::dynamic_pointer_cast<MoreTableCell>(tv->dequeueReusableCellWithIdentifier(MoreTableCell::kReuseIdentifier));
        if (!cell) {
            cell = std::make_shared<MoreTableCell>();
            cell->setBackgroundColor(Color::clear());
            cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        }
        // The "more" cell shows its spinner only while the next page is loading.
        cell->setLoadingMore(isLoadingMore);
        cell->setNeedsDisplay();
        return cell;
    }
    if (isZorazReviewBlogList) {
        // A reused empty-review cell is returned as it is, because its send button was wired when
        // it was made.
        if (auto reused = tv->dequeueReusableCellWithIdentifier(NoneZorazReviewCell::kReuseIdentifier)) return reused;
        auto cell = std::make_shared<NoneZorazReviewCell>();
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        if (auto* send = dynamic_cast<Control*>(cell->contentView().viewWithTag(NoneZorazReviewCell::kSendButtonTag))) {
            send->addAction([weak] {
                if (auto self = weak.lock()) self->sendBlog();
            }, ControlEvent::TouchUpInside);
        }
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<NoneTableViewCell>(tv->dequeueReusableCellWithIdentifier(NoneTableViewCell::kReuseIdentifier));
    if (!cell) {
        cell = std::make_shared<NoneTableViewCell>();
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        cell->btn->addAction([weak] {
            if (auto self = weak.lock()) self->clickOnTuijian();
        }, ControlEvent::TouchUpInside);
    }
    // Settings are set again on each use, so a reused empty-state cell shows the same text and
    // flags.
    cell->isFollowingBlog = false;
    cell->tipLabel->setText("暂时没有内容");
    cell->applyFlags();
    cell->setNeedsDisplay();
    return cell;
}

void BlogListViewController::fillCell(BlogCell& cell, size_t i) {
    const MiniBlog& post = *blogArray_[i];
    // The icon cache key is the MD5 of the icon URL, the same key the disk cache uses.
    const std::string iconKey = StringHelper::md5(textOf(post.userIcon));
    if (ImagePtr icon = getUserIcon(iconKey)) {
        cell.headerIcon->setImage(icon);
    } else {
        cell.headerIcon->setImage(Image::named("bloglist_default_icon.png"));
        // With no URL the default icon stays, and no disk or network fetch starts.
        if (!textOf(post.userIcon).empty()) showCachedIcon(i);
    }
    cell.headerNicknameLabel->setText(textOf(post.userName));
    cell.headerNicknameLabel->sizeToFit();
    cell.headerTimeLabel->setText(StringDateStr::getTimeInBlog(textOf(post.date)));
    cell.headerTimeLabel->sizeToFit();
    cell.headerIconAndNicknameBtn->setTag(int(i));

    const std::string& url = textOf(post.imageUrl);
    if (!url.empty()) {
        cell.mainImageView->setHidden(false);
        if (ImagePtr picture = getBlogImage(StringHelper::md5(url))) {
            cell.mainImageView->setImage(picture);
        } else {
            cell.mainImageView->setImage(Image::named("blogImageLoading.png"));
            // Starts a disk decode or a download; the loading picture stays until one of them
            // answers.
            showCachedPicture(i);
        }
    } else {
        cell.mainImageView->setImage(nullptr);
        cell.mainImageView->setHidden(true);
    }

    // Laid out on a worker at the label's width and font: nothing is laid out here.
    cell.contentLabel->setText(texts_[i]->text);
    cell.contentLabel->setFrame(Rect(10, 0, 300, 0));
    cell.contentLabel->sizeToFit();

    // The delete control only on the author's own list, to the author.
    const bool footer = isFromUserViewController && viewerOwns(post);
    // The button is shown or hidden here, because layoutSubviews only ever hides it.
    cell.setShowsFooter(footer);
    cell.trashBtn->setHidden(!footer);
    // Tags are the post index that the tap handlers read, so they are set on each reuse.
    cell.trashBtn->setTag(int(i));
    cell.gifBtn->setHidden(textOf(post.gifUrl).empty());
    cell.gifBtn->setTag(int(i));
    cell.setNeedsLayout();
    // Lays the cell out now, so its frames match this post before it is shown.
    cell.layoutIfNeeded();
}

void BlogListViewController::tableViewDidSelectRowAtIndexPath(TableView*, const IndexPath& ip) {
    const int posts = int(blogArray_.size());
    // A tap on the "more" row loads the next page, unless a page is already loading or no more
    // exist.
    if (ip.section == posts && posts > 0 && !isLoadingMore && numberOfSectionsInTableView(nullptr) > posts)
        pullUpToRefresh();
}

void BlogListViewController::scrollViewDidScroll(ScrollView* sv) {
    if (!refreshHeader_ || !sv->isDragging()) return;
    const double y = sv->contentOffset().y;
    // Moves between Pulling and Normal as the drag crosses kPullDistance, so the header tells
    // whether letting go will refresh.
    if (refreshHeader_->state() == PullRefreshState::Pulling && y > -kPullDistance && y < 0)
        refreshHeader_->setState(PullRefreshState::Normal);
    else if (refreshHeader_->state() == PullRefreshState::Normal && y < -kPullDistance)
        refreshHeader_->setState(PullRefreshState::Pulling);
}

void BlogListViewController::scrollViewDidEndDragging(ScrollView* sv, bool) {
    const double y = sv->contentOffset().y;
    // Letting go past the pull distance refreshes, unless any load is running; the header stays
    // visible while it loads.
    if (y <= -kPullDistance && !isLoadingNew && !isLoadingMore) {
        hiddenRefreshHeader(false);
        pullDownToRefresh();
        return;
    }
    const int posts = int(blogArray_.size());
    // Letting go past the bottom loads more when a "more" section exists. With content 2000 tall
    // and a 600-tall table, any offset above 1400 qualifies.
    if (!isLoadingMore && y > sv->contentSize().height - sv->bounds().height() &&
        numberOfSectionsInTableView(nullptr) > posts)
        pullUpToRefresh();
}

void BlogListViewController::hiddenRefreshHeader(bool hidden) {
    if (!myTableView_ || !refreshHeader_) return;
    auto table = myTableView_;
    if (hidden) {
        ViewAnimation::animate(0.3, [table] {
            EdgeInsets in = table->contentInset();
            in.top = 0;
            table->setContentInset(in);
            // After the inset is removed, a table left resting above its top is moved back into
            // range.
            if (!table->isDragging() && table->contentOffset().y < 0) table->setContentOffset(table->clampedOffset(table->contentOffset()));
        });
        refreshHeader_->setState(PullRefreshState::Normal);
    } else {
        refreshHeader_->setState(PullRefreshState::Loading);
        ViewAnimation::animate(0.2, [table] {
            EdgeInsets in = table->contentInset();
            // Keeps the header showing below the top edge while loading, by insetting the content
            // by the pull distance.
            in.top = kPullDistance;
            table->setContentInset(in);
        });
    }
}

// --- feed requests

void BlogListViewController::blogRequest(const std::string& url) {
    // Feed addresses carry positions and keywords: debug level only.
    Log::debug("blog request " + url);
    auto request = createRequest(
        url, [this](HttpRequest& r) { blogRequestFinished(r); }, [this](HttpRequest& r) { blogRequestFailed(r); }, 60,
        {{"blogUrl", StringHelper::md5(url)}});
    request->startAsynchronous();
}

void BlogListViewController::blogRequestFinished(HttpRequest& r) {
    PageToRead page;
    page.kind = PageToRead::Kind::Reply;
    // Anything other than a clean 200 becomes NoPage with no body, which still runs the finishing
    // steps in replyPageRead.
    if (r.responseStatusCode() == 200 && !r.error()) {
        page.body = r.sharedResponseData();
        auto key = r.userInfo().find("blogUrl");
        if (key != r.userInfo().end()) page.cacheKey = key->second;
    } else {
        page.kind = PageToRead::Kind::NoPage;
    }
    readPage(std::move(page));
}

void BlogListViewController::readPage(PageToRead page) {
    pages_.add(sharedAs<BlogListViewController>(), std::move(page));
}

PageReading BlogListViewController::whereRead(const BlogListViewController&, const PageToRead& page) {
    // Pages without a body, or no larger than kMadeHereBytes, are read on the calling thread;
    // larger ones go to a worker.
    return !page.body || page.body->size() <= PostTexts::kMadeHereBytes ? PageReading::Here : PageReading::OnWorker;
}

BlogListViewController::PageRead BlogListViewController::readPageNow(const PageToRead& page) {
    PageRead read;
    read.kind = page.kind;
    const std::shared_ptr<const std::string>& body = page.body;
    if (!body) return read;
    try {
        // Texts are laid out only after a clean parse, one per post in the same order.
        read.status = parseBlogList(*body, read.posts, read.total);
        if (read.status == 0)
            for (const MiniBlogPtr& post : read.posts)
                read.texts.push_back(std::make_shared<const PostText>(postText(textOf(post->content))));
    } catch (const std::exception& e) {
        // A throwing parse gives status -2 and drops partial results, so no half page is appended.
        Log::warning(std::string("a feed page was not read: ") + e.what());
        read.status = -2;
        read.posts.clear();
        read.texts.clear();
    }
    // Only a clean reply is cached, under its request's key.
    if (read.status == 0 && page.kind == PageToRead::Kind::Reply && !page.cacheKey.empty())
        DiskCache::shared().storeData(page.cacheKey, *body);
    // A cached copy that fails to parse is removed under both network addresses, so it is not read
    // again.
    if (read.status != 0 && page.kind == PageToRead::Kind::CachedCopy)
        for (const std::string& url : page.cachedUrls) DiskCache::shared().remove(StringHelper::md5(url));
    return read;
}

void BlogListViewController::pageRead(PageRead page) {
    if (page.kind == PageToRead::Kind::CachedCopy) cachedPageRead(page);
    else replyPageRead(page);
}

void BlogListViewController::replyPageRead(PageRead& page) {
    // A bad reply keeps the current posts, but the loading flags and header are still reset below.
    if (page.kind == PageToRead::Kind::Reply && page.status != 0) {
        Log::info("parse err");
    } else if (page.status == 0) {
        // A fresh load replaces the list and every per-post array; a page loaded with "more" is
        // appended.
        if (isLoadingNew) {
            blogArray_.clear();
            removeOtherDataArray();
        }
        blogArray_.insert(blogArray_.end(), page.posts.begin(), page.posts.end());
        addOtherDataArray(page.posts, page.texts);
        // A negative total means the page gave none, so the previous one is kept.
        if (page.total >= 0) total = page.total;
    }
    isLoadingNew = false;
    isLoadingMore = false;
    hasLoaded = true;
    if (myTableView_) myTableView_->reloadData();
    hiddenRefreshHeader(true);
}

// A cached page is appended without touching the loading flags, since the request for the same
// page is still running. Its reply finds isLoadingNew set and replaces these posts.
void BlogListViewController::cachedPageRead(PageRead& page) {
    if (page.status != 0) {
        Log::info("cachedData parse err");
        return;
    }
    blogArray_.insert(blogArray_.end(), page.posts.begin(), page.posts.end());
    addOtherDataArray(page.posts, page.texts);
    if (page.total >= 0) total = page.total;
    hasLoaded = true;
    if (myTableView_) myTableView_->reloadData();
}

void BlogListViewController::blogRequestFailed(HttpRequest&) {
    showAlertWhenFail();
    isLoadingNew = false;
    isLoadingMore = false;
    hiddenRefreshHeader(true);
    if (myTableView_) myTableView_->reloadData();
}

void BlogListViewController::startWithCachedFirstPage(const std::string& wifiUrl, const std::string& wwanUrl) {
    // Whichever of the two addresses has a cached copy is shown at once, before any network check.
    if (auto data = VexaUtil::getCachedData({wifiUrl, wwanUrl})) {
        PageToRead cached;
        cached.kind = PageToRead::Kind::CachedCopy;
        cached.body = std::make_shared<const std::string>(std::move(*data));
        cached.cachedUrls = {wifiUrl, wwanUrl};
        readPage(std::move(cached));
    }
    auto unit = NetworkUnit::sharedInstance();
    // Without a network the cached posts, if any, stay and no request is sent.
    if (unit->isNetworkDisable()) {
        showAlertWithNoNetwork();
        return;
    }
    isLoadingNew = true;
    blogRequest(unit->isWifiEnable() ? wifiUrl : wwanUrl);
}

// --- per-post data

void BlogListViewController::addOtherDataArray(const std::vector<MiniBlogPtr>& posts,
                                               const std::vector<std::shared_ptr<const PostText>>& texts) {
    // Appends one entry per post to every parallel array, keeping all of them the same length as
    // blogArray_. A missing text is laid out here instead.
    for (size_t k = 0; k < posts.size(); ++k) {
        auto text = k < texts.size() && texts[k] ? texts[k]
                                                 : std::make_shared<const PostText>(postText(textOf(posts[k]->content)));
        contentArray_.push_back(text->markup);
        contentHeightArray_.push_back(text->height());
        texts_.push_back(std::move(text));
        zanFlagArray_.push_back(0);
        iconDownloadFlagArray_.push_back(0);
        imageDownloadFlagArray_.push_back(0);
        imageHeightArray_.push_back(imageHeightByUrl(textOf(posts[k]->imageUrl)));
    }
}

void BlogListViewController::removeOtherDataArray() {
    texts_.clear();
    contentArray_.clear();
    contentHeightArray_.clear();
    imageHeightArray_.clear();
    zanFlagArray_.clear();
    iconDownloadFlagArray_.clear();
    imageDownloadFlagArray_.clear();
    userIconDic_.clear();
    statusImageDic_.clear();
    // Queued picture downloads carry row indices of the old list, so they are cancelled.
    if (mainImageDLQueue_) mainImageDLQueue_->cancelAllOperations();
}

PostText BlogListViewController::postText(std::string_view content) {
    // Laid out with the font and width that BlogCell's contentLabel uses, so the stored height
    // fits the cell.
    return PostTexts::make([](std::string_view text) { return StringStyleContent::createContentWithKwdFlag(true, text, true); },
                           content, Font::systemFont(14), 300);
}

double BlogListViewController::contentHeightByText(const std::string& xhtml) const {
    StyledContentLabel label(Rect(10, 0, 300, 0));
    label.setFont(Font::systemFont(14));
    auto styled = StyledText::fromXHTML(xhtml, true, true);
    // Text that is not valid XHTML is measured as plain text.
    label.setText(styled ? *styled : StyledText::fromText(xhtml, true));
    return label.sizeThatFits(Size(300, 100000)).height;
}

double BlogListViewController::contentHeight(size_t i) const { return i < contentArray_.size() ? contentHeightByText(contentArray_[i]) : 0; }

double BlogListViewController::imageHeightByUrl(const std::string& url) const {
    if (url.empty()) return 0;
    const std::string key = StringHelper::md5(url);
    // A picture already decoded gives its real scaled height; a cached copy gives its size from
    // its header without decoding; otherwise the loading height is used.
    if (ImagePtr image = getBlogImage(key)) return scaledHeight(image);
    // A page of posts is measured at once: the copies' headers say their sizes.
    if (auto size = kit::cachedPictureShownSize(key)) return BlogCell::pictureHeight(size->width, size->height);
    return kLoadingPictureHeight;
}

double BlogListViewController::imageHeight(size_t i) const {
    return i < blogArray_.size() ? imageHeightByUrl(textOf(blogArray_[i]->imageUrl)) : 0;
}

double BlogListViewController::blogHeight(size_t i) const { return contentHeight(i) + imageHeight(i) + 131; }

// --- icons and pictures

ImagePtr BlogListViewController::getUserIcon(const std::string& key) const {
    auto it = userIconDic_.entries.find(key);
    return it == userIconDic_.entries.end() ? nullptr : it->second;
}

ImagePtr BlogListViewController::getBlogImage(const std::string& key) const {
    auto it = statusImageDic_.entries.find(key);
    return it == statusImageDic_.entries.end() ? nullptr : it->second;
}

bool BlogListViewController::waitForCopy(const std::string& name, size_t i) {
    // Records the row under the copy's name and returns true only for the first asker. If rows 3
    // and 7 share an icon, one decode runs and both rows are updated.
    auto [it, first] = cachedAskers_.try_emplace(name);
    if (std::find(it->second.begin(), it->second.end(), i) == it->second.end()) it->second.push_back(i);
    return first;
}

void BlogListViewController::showCachedIcon(size_t i) {
    const std::string key = StringHelper::md5(textOf(blogArray_[i]->userIcon));
    // An icon not on disk goes straight to download.
    if (!DiskCache::shared().contains(key)) {
        downloadIconWithIndex(i);
        return;
    }
    // One ask per copy: every row showing it hears the one answer.
    if (!waitForCopy("icon:" + key, i)) return;
    diskDecodes_.ask(kit::PictureSource::fromCache(key), iconWish(), [this, key](const ImagePtr& icon) {
        // The askers list is taken out before the rows are served, so a later ask starts a fresh
        // decode.
        auto node = cachedAskers_.extract("icon:" + key);
        if (!node.empty())
            for (size_t row : node.mapped()) cachedIconDecoded(key, row, icon);
    });
}

void BlogListViewController::showCachedPicture(size_t i) {
    const std::string key = StringHelper::md5(textOf(blogArray_[i]->imageUrl));
    if (!DiskCache::shared().contains(key)) {
        downloadMainImageWithIndex(i);
        return;
    }
    if (!waitForCopy(key, i)) return;
    diskDecodes_.ask(kit::PictureSource::fromCache(key), ShownPicture::wishForWidth(BlogCell::kPictureWidth),
                     [this, key](const ImagePtr& picture) {
                         auto node = cachedAskers_.extract(key);
                         if (!node.empty())
                             for (size_t row : node.mapped()) cachedPictureDecoded(key, row, picture);
                     });
}

void BlogListViewController::cachedIconDecoded(const std::string& key, size_t i, const ImagePtr& icon) {
    // The list may have changed while decoding, so the row is served only if it still shows this
    // icon.
    const bool same = i < blogArray_.size() && StringHelper::md5(textOf(blogArray_[i]->userIcon)) == key;
    if (!icon) {
        if (same) downloadIconWithIndex(i);  // a copy that is no picture: the service's may be
        return;
    }
    // Cached even when the row has moved on, so other rows with this icon find it.
    putInMemoryCache(userIconDic_, key, icon);
    if (!same) return;
    if (BlogCell* cell = visibleCell(i)) cell->headerIcon->setImage(icon);
}

void BlogListViewController::cachedPictureDecoded(const std::string& key, size_t i, const ImagePtr& picture) {
    const bool same = i < blogArray_.size() && StringHelper::md5(textOf(blogArray_[i]->imageUrl)) == key;
    if (!picture) {
        if (same) downloadMainImageWithIndex(i);
        return;
    }
    putInMemoryCache(statusImageDic_, key, picture);
    if (!same) return;
    // Measured from the header: the row keeps its height unless the picture came out another
    // shape, and only then is the table laid out again.
    const double h = scaledHeight(picture);
    if (h != imageHeightArray_[i]) {
        imageHeightArray_[i] = h;
        if (myTableView_) myTableView_->reloadData();
    } else if (BlogCell* cell = visibleCell(i)) {
        cell->mainImageView->setImage(picture);
        cell->setNeedsLayout();
        cell->layoutIfNeeded();
    }
}

void BlogListViewController::downloadIconWithIndex(size_t i) {
    // The flag is set before the URL is checked, so a row is asked at most once, including one
    // with no URL.
    if (i >= iconDownloadFlagArray_.size() || iconDownloadFlagArray_[i] == 1) return;
    iconDownloadFlagArray_[i] = 1;
    const std::string& url = textOf(blogArray_[i]->userIcon);
    if (url.empty()) return;
    if (!iconImageDLQueue_) {
        // Made on first use with two downloads at a time; a failed download does not cancel the
        // others.
        iconImageDLQueue_ = createRequestQueueWithMaxConcurrentOperationCount(
            2, {}, [this](HttpRequest& r) { pictureFinished(r, true); }, nullptr);
        iconImageDLQueue_->setShouldCancelAllRequestsOnFailure(false);
    }
    iconImageDLQueue_->addOperation(createRequestForQueue(url, 60, {{"iconIndex", std::to_string(i)}}));
    iconImageDLQueue_->go();
}

void BlogListViewController::downloadMainImageWithIndex(size_t i) {
    if (i >= imageDownloadFlagArray_.size() || imageDownloadFlagArray_[i] == 1) return;
    imageDownloadFlagArray_[i] = 1;
    const std::string& url = textOf(blogArray_[i]->imageUrl);
    if (url.empty()) return;
    // The post's URL goes in the user info, so the decoded picture is stored under the key built
    // from it.
    pictureQueue()->addOperation(createRequestForQueue(url, 60, {{"iconIndex", std::to_string(i)}, {"imageUrl", url}}));
    mainImageDLQueue_->go();
}

// Made on first use, which is why callers can use mainImageDLQueue_ right after calling this.
BlogListViewController::QueuePtr BlogListViewController::pictureQueue() {
    if (!mainImageDLQueue_) {
        mainImageDLQueue_ = createRequestQueueWithMaxConcurrentOperationCount(
            2, {}, [this](HttpRequest& r) { pictureFinished(r, false); }, nullptr);
        mainImageDLQueue_->setShouldCancelAllRequestsOnFailure(false);
    }
    return mainImageDLQueue_;
}

void BlogListViewController::downloadMainImagesFromIndex(int start, int length) {
    if (start < 0 || size_t(start) >= blogArray_.size()) return;
    // A list of one post fetches just that row, whatever length asks for.
    if (blogArray_.size() == 1) {
        downloadMainImageWithIndex(size_t(start));
        return;
    }
    // length counts rows visited, skipped ones included, so start 4 with length 3 covers rows 4 to
    // 6.
    for (size_t i = size_t(start), visited = 0; i < blogArray_.size() && int(visited) < length; ++i, ++visited)
        downloadMainImageWithIndex(i);  // skips posts without a picture or already queued
}

void BlogListViewController::downloadMainImages() {
    bool queued = false;
    for (size_t i = 0; i < blogArray_.size(); ++i) {
        const std::string& url = textOf(blogArray_[i]->imageUrl);
        if (url.empty() || imageDownloadFlagArray_[i] != 0) continue;
        imageDownloadFlagArray_[i] = 1;
        const std::string key = StringHelper::md5(url);
        // Pictures held in memory or on disk are marked but not fetched, so fillCell's cache path
        // serves them later.
        if (getBlogImage(key) || DiskCache::shared().contains(key)) continue;
        pictureQueue()->addOperation(createRequestForQueue(url, 60, {{"iconIndex", std::to_string(i)}, {"imageUrl", url}}));
        queued = true;
    }
    if (queued) mainImageDLQueue_->go();
}

void BlogListViewController::downloadThrumb() {
    // Each call drops the previous thumbnail batch and starts a new one, with up to five at a
    // time.
    if (thumbDLQueue_) thumbDLQueue_->cancelAllOperations();
    std::weak_ptr<BlogListViewController> weak = sharedAs<BlogListViewController>();
    thumbDLQueue_ = createRequestQueueWithMaxConcurrentOperationCount(
        5, {},
        [weak](HttpRequest& r) {
            auto key = r.userInfo().find("thrumb");
            auto self = weak.lock();
            if (!self || key == r.userInfo().end() || !isPictureReply(r)) return;
            // Only pictures enter the cache, as their headers tell: a thumbnail is decoded when
            // a row shows it, not here.
            if (isOutsidePicture(r.responseData())) DiskCache::shared().storeDataInBackground(key->second, r.sharedResponseData());
        },
        nullptr);
    thumbDLQueue_->setShouldCancelAllRequestsOnFailure(false);
    // The table is reloaded once the whole batch ends, or right away when nothing needed fetching.
    thumbDLQueue_->setQueueDidFinishCallback([weak](RequestQueue&) {
        auto self = weak.lock();
        if (self && self->myTableView_) self->myTableView_->reloadData();
    });
    bool queued = false;
    for (const MiniBlogPtr& post : blogArray_) {
        const std::string& url = textOf(post->thumbUrl);
        if (url.empty()) continue;
        const std::string key = StringHelper::md5(url);
        if (DiskCache::shared().contains(key)) continue;
        thumbDLQueue_->addOperation(createRequestForQueue(url, 60, {{"thrumb", key}}));
        queued = true;
    }
    if (queued) thumbDLQueue_->go();
    else if (myTableView_) myTableView_->reloadData();
}

void BlogListViewController::putInMemoryCache(PictureCache& cache, const std::string& key, ImagePtr image) {
    // Replacing a key first removes its bytes, so bytes stays the total of the entries.
    if (auto it = cache.entries.find(key); it != cache.entries.end()) {
        cache.bytes -= it->second->byteCount();
        cache.entries.erase(it);
    }
    // Emptied wholesale when full, by count or by bytes; the disk keeps them. A decoded
    // picture is far below the byte limit, so the cache stays within it.
    if (cache.entries.size() >= kMemoryCacheLimit || cache.bytes + image->byteCount() > kMemoryCacheBytes) cache.clear();
    cache.bytes += image->byteCount();
    cache.entries[key] = std::move(image);
}

BlogCell* BlogListViewController::visibleCell(size_t i) const {
    if (!myTableView_) return nullptr;
    // Each post is its own section at row 0; this returns null when the table holds no BlogCell
    // there.
    return dynamic_cast<BlogCell*>(myTableView_->cellForRowAtIndexPath(IndexPath::forRow(0, int(i))).get());
}

void BlogListViewController::pictureFinished(HttpRequest& r, bool icon) {
    if (!isPictureReply(r) || blogArray_.empty()) return;  // the loading picture stays
    const auto& info = r.userInfo();
    auto indexIt = info.find("iconIndex");
    if (indexIt == info.end()) return;
    // The row index comes from the request, not from the address, so two rows sharing a picture
    // are served separately.
    const size_t i = size_t(StringHelper::longLongValue(indexIt->second));
    std::string url = r.url();
    // Main pictures use the post's own URL from the user info, so the cache key matches what
    // fillCell computes.
    if (!icon) {
        auto it = info.find("imageUrl");
        if (it != info.end()) url = it->second;
    }
    // Decoded off the main thread at the size the row shows it; the row shows it when it comes.
    auto body = r.sharedResponseData();
    const kit::PictureWish wish = icon ? iconWish() : ShownPicture::wishForWidth(BlogCell::kPictureWidth);
    // One ask per row and kind: rows sharing an address share the decode.
    diskDecodes_.ask(
        kit::PictureSource::fromBytes(body, url), wish,
        [this, body, url, i, icon](const ImagePtr& image) { pictureDecoded(url, body, i, icon, image); },
        (icon ? "reply-icon:" : "reply:") + std::to_string(i));
}

void BlogListViewController::pictureDecoded(const std::string& url, const std::shared_ptr<const std::string>& body, size_t i, bool icon,
                                            const ImagePtr& image) {
    // A reply that does not decode leaves the loading picture, and nothing is cached.
    if (!image) return;
    const std::string key = StringHelper::md5(url);
    // The raw reply bytes go to disk, and the decoded image goes to memory, under the same key.
    DiskCache::shared().storeDataInBackground(key, body);
    putInMemoryCache(icon ? userIconDic_ : statusImageDic_, key, image);
    if (i >= blogArray_.size()) return;
    const MiniBlog& post = *blogArray_[i];
    if (icon) {
        // The row may now hold another post; it is updated only if it still shows this URL.
        if (textOf(post.userIcon) != url) return;
        if (BlogCell* cell = visibleCell(i)) cell->headerIcon->setImage(image);
    } else {
        if (textOf(post.imageUrl) != url) return;
        // The picture's real height replaces the estimate, and a full reload resizes the row.
        imageHeightArray_[i] = scaledHeight(image);
        if (myTableView_) myTableView_->reloadData();
    }
}

// --- taps

NavigationController* BlogListViewController::ownNavigation() const { return navigationController(); }

void BlogListViewController::pushScreen(const ViewControllerPtr& screen) {
    if (auto* nav = ownNavigation()) nav->pushViewController(screen, true);
}

void BlogListViewController::clickContentLabel(const std::string& url) {
    // Only addresses with "://" are handled. The scheme is lowercased, the host is unescaped up to
    // the first "/", "?" or "#", and the query is whatever follows "?".
    const size_t sep = url.find("://");
    if (sep == std::string::npos) return;
    std::string scheme = url.substr(0, sep);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const std::string rest = url.substr(sep + 3);
    const size_t hostEnd = rest.find_first_of("/?#");
    const std::string host = url::unescape(rest.substr(0, hostEnd)).value_or("");
    const size_t q = rest.find('?');
    const std::string query = q == std::string::npos ? std::string() : rest.substr(q + 1);

    // Only the exact scheme "http" opens in the web view.
    if (scheme == "http") {
        auto web = std::make_shared<WebViewController>("WebView");
        web->setHidesBottomBarWhenPushed(!isZorazReviewBlogList);
        web->setUrl(url);
        pushScreen(web);
    } else if (scheme == "user") {
        if (!isDigits(host)) return;
        pushScreen(ScreenOpener::userPage(host, UserDefaults::standard().stringForKey("vexa_uid").value_or("")));
    } else if (scheme == "keyword") {
        auto topic = std::make_shared<TopicBlogListViewController>();
        topic->setUpTopicListWithKeyword(host);
        pushScreen(topic);
    } else if (scheme == "gps") {
        if (host.empty()) return;
        lookUpPosition(host);
    } else if (scheme == "zuopin") {
        const std::string type = query.size() > 5 ? query.substr(5) : std::string();
        // Every id-carrying scheme requires all-digit ids; anything else is ignored.
        if (!isDigits(host) || !isDigits(type)) return;
        auto works = std::make_shared<RichPicViewController>();
        works->setItem_id(host, type);
        pushScreen(works);
    } else if (scheme == "resturant") {
        if (!isDigits(host)) return;
        pushScreen(restaurantScreen(host));
    }
}

ViewControllerPtr BlogListViewController::restaurantScreen(const std::string& shopId) {
    return ScreenOpener::restaurantDetail(shopId);
}

void BlogListViewController::selectReviewRow(TableView* tv, const IndexPath& ip) {
    if (blogArray_.empty()) return;
    const size_t i = size_t(ip.section);
    // Rows past the posts get the base class's handling, which loads the next page from the "more"
    // row.
    if (i >= blogArray_.size()) {
        BlogListViewController::tableViewDidSelectRowAtIndexPath(tv, ip);
        return;
    }
    auto* cell = tv ? dynamic_cast<BlogCell*>(tv->cellForRowAtIndexPath(ip).get()) : nullptr;
    // A link in the text was just tapped: that link alone opens.
    if (cell && cell->contentLabel->selected()) {
        cell->contentLabel->setSelected(false);
        return;
    }
    const std::string decoded = HtmlEntities::decode(MiniBlog::textOf(blogArray_[i]->content));
    // Opens the restaurant named in the post's decoded text, if it names one.
    const std::string resid = StringStyleContent::resid(decoded, true);
    if (!resid.empty()) {
        pushScreen(restaurantScreen(resid));
    }
    if (cell) cell->contentLabel->setSelected(false);
}


void BlogListViewController::lookUpPosition(const std::string& host) {
    auto own = position(host);
    if (!own) return;  // not a position: nothing to show
    // Clears an earlier lookup's delegates before cancelling it, so its callbacks do not open a
    // second map.
    if (gpsRequest_) {
        gpsRequest_->clearDelegates();
        gpsRequest_->cancel();
    }
    // This lookup names the cellular host whatever the network.
    const std::string url = NetworkUtils::creatRequestWWAN2("MobileAPI/FoodSearch/get_offset_gps.php?lat=" +
                                                            url::escapeValue(own->first) +
                                                            "&long=" + url::escapeValue(own->second));
    Log::debug("gps " + url);
    auto fallback = *own;
    gpsRequest_ = createRequest(
        url,
        [this, fallback](HttpRequest& r) {
            gpsRequest_.reset();
            std::optional<std::pair<std::string, std::string>> corrected;
            // The reply body must itself be a valid "lat,lng" pair; anything else, or a failed
            // request, shows the position from the link.
            if (r.responseStatusCode() == 200 && !r.responseData().empty()) corrected = position(r.responseData());
            const auto& p = corrected ? *corrected : fallback;
            showMap(p.first, p.second);
        },
        [this, fallback](HttpRequest&) {
            gpsRequest_.reset();
            showMap(fallback.first, fallback.second);
        },
        10, {});
    gpsRequest_->startAsynchronous();
}

void BlogListViewController::showMap(const std::string& latitude, const std::string& longitude) {
    presentViewController(NavigationController::create(ScreenOpener::placeMap(latitude, longitude)), true);
}

void BlogListViewController::clickOnIcon(int index) {
    if (index < 0 || size_t(index) >= blogArray_.size()) return;
    pushScreen(ScreenOpener::userPage(textOf(blogArray_[size_t(index)]->userId), VexaUtils::loginId().value_or("")));
}

void BlogListViewController::clickOnGif(int index) {
    if (index < 0 || size_t(index) >= blogArray_.size()) return;
    const std::string& gif = textOf(blogArray_[size_t(index)]->gifUrl);
    if (gif.empty()) return;
    presentViewController(GifPlayViewController::initwithUrl(gif), true);
}

bool BlogListViewController::viewerOwns(const MiniBlog& post) {
    auto viewer = VexaUtils::loginId();
    // A missing or empty login never owns a post.
    return viewer && !viewer->empty() && *viewer == textOf(post.userId);
}

void BlogListViewController::clickOnZanBtn(int index) {
    if (showActionSheetWhenNotLogin()) return;
    if (NetworkUnit::sharedInstance()->isNetworkDisable()) {
        showAlertWithNoNetwork();
        return;
    }
    if (index < 0 || size_t(index) >= blogArray_.size()) return;
    const size_t i = size_t(index);
    MiniBlog& post = *blogArray_[i];
    // The vote count is text; one that does not parse counts as whatever longLongValue gives, and
    // an unlike never goes below 0.
    const long long count = StringHelper::longLongValue(textOf(post.voteCnt));
    const std::string viewer = UserDefaults::standard().stringForKey("vexa_uid").value_or("");
    std::string path;
    // The flag and count change before the request is sent. A like at "5" shows "6" at once, and
    // "5" is kept for undoing.
    const bool like = zanFlagArray_[i] != 1;
    if (!like) {
        zanFlagArray_[i] = 0;
        post.voteCnt = std::to_string(count >= 1 ? count - 1 : 0);
        path = "MobileAPI/DizeVude/image_vote_cancel.php?uid=" + url::escapeValue(viewer) +
               "&imgid=" + url::escapeValue(textOf(post.imageId));
    } else {
        zanFlagArray_[i] = 1;
        post.voteCnt = std::to_string(count + 1);
        path = "MobileAPI/DizeVude/image_vote.php?uid=" + url::escapeValue(viewer) +
               "&imgid=" + url::escapeValue(textOf(post.imageId)) + "&tid=54&itemid=" + url::escapeValue(textOf(post.blogId)) +
               "&aid=" + url::escapeValue(textOf(post.userId));
    }
    const std::string before = std::to_string(count);
    // The user info keeps the row, the direction, the old count and the post id, which
    // zanRequestEnded needs to undo the change.
    auto request = createRequest(
        NetworkUtils::creatOtherRequestUrl(path), [this](HttpRequest& r) { zanRequestEnded(r, true); },
        [this](HttpRequest& r) { zanRequestEnded(r, false); }, 30,
        HttpRequest::UserInfo{{"zanIndex", std::to_string(i)}, {"zanFlag", like ? "1" : "0"}, {"voteCnt", before},
                              {"blogId", textOf(post.blogId)}});
    request->startAsynchronous();
}

void BlogListViewController::zanRequestEnded(HttpRequest& r, bool ok) {
    if (!ok) showAlertWhenFail();
    // Only a 200 reply whose result is "0000" keeps the change; every other outcome undoes it, and
    // only a transport failure shows an alert.
    if (ok && r.responseStatusCode() == 200 && replyResult(r.responseData()) == "0000") return;
    // Refused or failed: the count and the flag go back to what they were.
    const auto& info = r.userInfo();
    const size_t i = size_t(StringHelper::longLongValue(info.at("zanIndex")));
    // Undone only if the row still holds the same post.
    if (i >= blogArray_.size() || textOf(blogArray_[i]->blogId) != info.at("blogId")) return;
    blogArray_[i]->voteCnt = info.at("voteCnt");
    // A refused like goes back to not liked, and a refused unlike goes back to liked.
    zanFlagArray_[i] = info.at("zanFlag") == "1" ? 0 : 1;
}

void BlogListViewController::clickOnCommentBtn(int) { showActionSheetWhenNotLogin(); }
void BlogListViewController::clickOnCommentList(int) { showActionSheetWhenNotLogin(); }
void BlogListViewController::clickOnZanList(int) { showActionSheetWhenNotLogin(); }

void BlogListViewController::clickOnTrash(int index) {
    // Only the author sees the confirmation.
    if (index < 0 || size_t(index) >= blogArray_.size() || !viewerOwns(*blogArray_[size_t(index)])) return;
    if (NetworkUnit::sharedInstance()->isNetworkDisable()) {
        showAlertWithNoNetwork();
        return;
    }
    auto alert = std::make_shared<ExAlertView>("确定删除？", "", weakAs<AlertViewDelegate>(), std::string("取消"),
                                               std::vector<std::string>{"确定"});
    alert->setTag(kDeleteAlertTag);
    // The post index travels with the alert as a string in its user info.
    alert->setUserInfo({{"object", std::any(std::to_string(index))}});
    alert->show();
}

void BlogListViewController::alertViewClickedButtonAtIndex(AlertView* alert, int index) {
    auto* ex = dynamic_cast<ExAlertView*>(alert);
    // Index 1 is the one button after the cancel button, the confirm.
    if (!ex || alert->tag() != kDeleteAlertTag || index != 1) return;
    auto it = ex->userInfo().find("object");
    const std::string* object = it == ex->userInfo().end() ? nullptr : std::any_cast<std::string>(&it->second);
    if (!object) return;
    const size_t i = size_t(StringHelper::longLongValue(*object));
    // Checked again, since the list may have changed while the alert was up.
    if (i >= blogArray_.size() || !viewerOwns(*blogArray_[i])) return;
    const MiniBlog& post = *blogArray_[i];
    auto hud = ProgressHUD::showHUDAddedTo(view(), true);
    hud->setLabelText("正在删除");
    // The HUD is kept here so the request's callback can take it down.
    deleteOverlay_ = hud;
    const std::string token = VexaUtils::tokenOfDeleteStatus(textOf(post.userId), textOf(post.blogId));
    const std::string path = "MobileAPI/DizeVude/zoraz_delete.php?bid=" + url::escapeValue(textOf(post.blogId)) +
                             "&uid=" + url::escapeValue(textOf(post.userId)) + "&token=" + url::escapeValue(token);
    // The address carries the token: never logged.
    auto request = createRequest(
        NetworkUtils::creatOtherRequestUrl(path), [this](HttpRequest& r) { deleteRequestEnded(r, true); },
        [this](HttpRequest& r) { deleteRequestEnded(r, false); }, 30, {});
    request->startAsynchronous();
}

void BlogListViewController::deleteRequestEnded(HttpRequest& r, bool ok) {
    auto hud = std::dynamic_pointer_cast<ProgressHUD>(deleteOverlay_);
    deleteOverlay_.reset();
    // On a transport failure the HUD shows the failure text as it hides.
    if (!ok) {
        if (hud) {
            hud->setLabelText("请求失败，请重试");
            hud->hide(true);
        }
        return;
    }
    if (hud) hud->hide(true);
    if (r.responseStatusCode() == 200 && replyResult(r.responseData()) == "0000") {
        // Holds this controller alive while the navigation controller pops it and the notification
        // is posted.
        auto keep = shared_from_this();
        if (auto* nav = ownNavigation()) nav->popViewController(true);
        NotificationCenter::defaultCenter().post(kDeleteNotification);
        return;
    }
    AlertView::create("删除失败，请重试", "", {}, std::string("确定"))->show();
}

void BlogListViewController::goBack() {
    if (auto* nav = ownNavigation()) nav->popViewController(true);
}

bool BlogListViewController::isPictureReply(const HttpRequest& r) {
    // Only a 200 reply with a JPEG or PNG media type counts; anything else keeps the loading
    // picture.
    if (r.responseStatusCode() != 200) return false;
    const std::string type = mediaType(r);
    return type == "image/jpeg" || type == "image/png";
}

std::string BlogListViewController::getBlogSourceWithSendBy(const std::string& sendBy, const std::string& miniblogfrom) {
    if (!miniblogfrom.empty()) {
        std::string from = miniblogfrom;
        // The spaced forms are cut before the bare ones, so a suffix goes with its leading space.
        // "X iPhone版" gives "来自X".
        for (const char* cut : {" iPhone版", "iPhone版", " Android版", "Android版", " android版", "android版"}) {
            const std::string c = cut;
            for (size_t at = from.find(c); at != std::string::npos; at = from.find(c, at)) from.erase(at, c.size());
        }
        return "来自" + from;
    }
    // With no source text, the sendBy code picks the label, and any unknown code gets the last
    // one.
    if (sendBy == "wap") return "来自手机";
    if (sendBy == "iphone") return "来自iPhone客户端";
    if (sendBy == "android") return "来自android客户端";
    if (sendBy == "s60") return "来自S60客户端";
    return "来自网页";
}

bool BlogListViewController::beginPullDown() {
    // Without a network the header goes back up at once and no load is started.
    if (NetworkUnit::sharedInstance()->isNetworkDisable()) {
        showAlertWithNoNetwork();
        hiddenRefreshHeader(true);
        return false;
    }
    isLoadingNew = true;
    // Reloading lets the sections reflect the load that has started.
    if (myTableView_) myTableView_->reloadData();
    return true;
}

bool BlogListViewController::beginPullUp() {
    if (NetworkUnit::sharedInstance()->isNetworkDisable()) {
        showAlertWithNoNetwork();
        return false;
    }
    isLoadingMore = true;
    // Reloading lets the "more" cell show its spinner.
    if (myTableView_) myTableView_->reloadData();
    return true;
}

std::string BlogListViewController::oldestStamp() const {
    // The last post is the oldest loaded; with no posts an empty date goes to getTimeStamp.
    const std::string last = blogArray_.empty() ? std::string() : MiniBlog::textOf(blogArray_.back()->date);
    return StringDateStr::getTimeStamp(last);
}
