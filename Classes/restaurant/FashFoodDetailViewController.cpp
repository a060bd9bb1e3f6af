/*
 * Shows one featured topic as a table: row 0 is the topic title, then one row per item with a
 * picture above its text, then, while pages remain, a "显示更多" row that asks for the next page.
 * Pages come from kPath through requestFashionDetail. The first page is read from the disk cache
 * when a stored reply exists, and is stored there after a good 200 reply; later pages are appended
 * to fasDeArr_. Item pictures are decoded from the disk cache or downloaded one at a time through
 * queue_, and are held in pictures_ within a byte bound, while pictureSizes_ keeps their sizes so
 * row heights stay steady. The tool bar opens the topic's restaurant list or a share sheet, whose
 * choice leads to login or to the quick-share panel.
 */
#include "Classes/restaurant/FashFoodDetailViewController.h"

#include <algorithm>

#include "Classes/ExceptionReportting/Reporting.h"
#include "Classes/accounts/Login2ViewController.h"
#include "Classes/base/AppState.h"
#include "Classes/base/ImageCache.h"
#include "Classes/base/ImageScale.h"
#include "Classes/base/NetworkUnit.h"
#include "Classes/base/NetworkUtils.h"
#include "Classes/base/ShellXml.h"
#include "Classes/base/ShownPicture.h"
#include "Classes/base/VexaUtils.h"
#include "Classes/posting/model/PostText.h"
#include "Classes/restaurant/ShopListViewController.h"
#include "Classes/widgets/MoreTableCell.h"
#include "Classes/widgets/TitledScreen.h"
#include "kit/foundation/Settings.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/graphics/Text.h"
#include "kit/net/DiskCache.h"
#include "kit/net/UrlEncoding.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"

using namespace kit;

namespace {

// Text colour of both cell types, given as three channel words.
const Color kTextColour = Color::fromWords(105, 104, 100);

// A one-button alert with a title only, used for the network, request and parse failures.
void alert(const std::string& title) { AlertView::create(title, "", {}, std::string("确定"))->show(); }

}  // namespace

// --- cells ---

FashionTitleTableCell::FashionTitleTableCell(std::string reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    // Left with an empty frame; layoutSubviews sizes it from the text measured at the current
    // title font.
    titleLab_ = std::make_shared<Label>(Rect());
    titleLab_->setBackgroundColor(Color::clear());
    titleLab_->setTextColor(kTextColour);
    titleLab_->setTextAlignment(TextAlignment::Center);
    // Zero lines lets the title wrap to as many lines as getTextHeight measured for it.
    titleLab_->setNumberOfLines(0);
    contentView().addSubview(titleLab_);
}

void FashionTitleTableCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    // Uses the same 310 width and word wrap as getTextHeight, so the label fills the height
    // tableViewHeightForRowAtIndexPath gave the row (title height plus 15, matching this y of 15).
    titleLab_->setFrame(Rect(5, 15, 310, FashFoodDetailViewController::getTextHeight(titleLab_->text(), titleLab_->font())));
}

FashionTableCell::FashionTableCell(std::string reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    imgView_ = std::make_shared<ImageView>(Rect());
    contentView().addSubview(imgView_);
    contentLab_ = std::make_shared<Label>(Rect());
    contentLab_->setBackgroundColor(Color::clear());
    contentLab_->setLineBreakMode(LineBreakMode::WordWrap);
    contentLab_->setNumberOfLines(0);
    contentLab_->setTextColor(kTextColour);
    contentView().addSubview(contentLab_);
}

void FashionTableCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    Size s;
    // s stays zero while no image is set, so the text then starts at y 20. Passing the image
    // through scaleImg applies the same 310 cap that itemPictureSize used for the row height.
    if (auto image = FashFoodDetailViewController::scaleImg(imgView_->image())) s = image->size();
    // Centred in a 320-point row: a 310-wide picture sits at x 5, and a 200-wide one at x 60.
    imgView_->setFrame(Rect((320 - s.width) / 2, 10, s.width, s.height));
    // The text starts 10 points below the picture (picture at y 10, text at its height plus 20).
    contentLab_->setFrame(
        Rect(5, s.height + 20, 310, FashFoodDetailViewController::getTextHeight(contentLab_->text(), contentLab_->font())));
}

// --- screen ---

FashFoodDetailViewController::FashFoodDetailViewController() {
    setTitle(kTitle);
}

FashFoodDetailViewController::~FashFoodDetailViewController() {
    // Detaches the engine and clears the delegates of the page request and the picture queue
    // before cancelling them, so their callbacks are not delivered to a controller being
    // destroyed.
    if (zorAzEngine_) zorAzEngine_->setDelegate({});
    if (fasDeReq_) {
        fasDeReq_->clearDelegates();
        fasDeReq_->cancel();
    }
    if (queue_) {
        queue_->clearDelegates();
        queue_->cancelAllOperations();
    }
}

double FashFoodDetailViewController::getTextHeight(const std::string& text, const Font& font) {
    // Empty text measures as zero, so a missing title or description adds no height.
    if (text.empty()) return 0;
    // The 310 width matches both labels; the 8000 height only bounds the measure.
    return measureText(text, font, Size(310, 8000), text::LineBreak::WordWrap).height;
}

ImagePtr FashFoodDetailViewController::scaleImg(const ImagePtr& image) {
    // Null in gives null out, and the cell then lays out with a zero picture size.
    if (!image) return nullptr;
    const Size s = image->size();
    // Pictures at most 310 wide are kept as they are; wider ones shrink with their aspect kept, so
    // 620×400 becomes 310×200.
    if (s.width <= 310) return image;
    return ImageScale::scaleToSize(image, Size(310, s.height * 310 / s.width));
}

std::string FashFoodDetailViewController::shareText(const std::string& title, const std::string& text) {
    std::string body = text;
    // Counted in UTF-16 units, not bytes: a text of 81 units becomes its first 77 plus "...",
    // which is 80 units, while an 80-unit text stays whole.
    if (post_text::utf16Length(text) > 80) body = post_text::cutToUtf16(text, 77) + "...";
    return title + "——" + body;
}

void FashFoodDetailViewController::loadView() {
    // The interface file's table, tool bar and indicator, built here.
    const Rect app = Screen::mainScreen().applicationFrame();
    // The root is 44 points shorter than the application frame; the table takes all but its bottom
    // 40 points, which the tool bar fills.
    const double h = app.size.height - 44;
    auto root = View::make(Rect(0, 0, app.size.width, h));
    table_ = std::make_shared<TableView>(Rect(0, 0, 320, h - 40), TableViewStyle::Plain);
    table_->setBackgroundColor(Color::clear());
    table_->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    root->addSubview(table_);
    toolView_ = View::make(Rect(0, h - 40, 320, 40));
    root->addSubview(toolView_);
    // The spinner is centred across 320 points (145 plus half of 30 is 160), and it hides whenever
    // it is stopped.
    loading_ = std::make_shared<ActivityIndicatorView>(Rect(145, 150, 30, 30), ActivityIndicatorStyle::Gray);
    loading_->setHidesWhenStopped(true);
    root->addSubview(loading_);
    setView(root);
}

void FashFoodDetailViewController::viewDidLoad() {
    titled_screen::setNavigationBar(*this);
    view()->setBackgroundColor(Color::fromWords(254, 253, 248));
    // Buttons hold only this weak pointer, because a strong capture in a button the view owns
    // would keep the controller alive.
    auto self = sharedAs<FashFoodDetailViewController>();
    std::weak_ptr<FashFoodDetailViewController> weak = self;
    table_->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    table_->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));

    // The type-size controls.
    auto sizes = View::make(Rect(0, 0, 70, 30));
    const char* labels[] = {"A+", "A-"};
    // The index picks both the label and the action: 0 gives larger type, 1 smaller; the buttons
    // sit 36 points apart in a 70-wide view.
    for (int i = 0; i < 2; ++i) {
        auto b = std::make_shared<Button>(Rect(i * 36, 0, 34, 30), ButtonType::Custom);
        b->setTitle(labels[i]);
        b->setTitleColor(Color::white());
        b->addAction(
            [weak, i] {
                if (auto s = weak.lock()) i == 0 ? s->bigFontAction() : s->smallFontAction();
            },
            ControlEvent::TouchUpInside);
        sizes->addSubview(b);
    }
    navigationItem().setRightBarButtonItem(BarButtonItem::withCustomView(sizes));

    // The tool bar.
    if (auto bg = Image::named("shopStageBg.png")) toolView_->setBackgroundColor(Color::withPattern(bg));
    const char* icons[] = {"aboutShop.png", "sendToFriend.png"};
    const char* titles[] = {"餐厅信息", "微博分享"};
    // Two buttons split the 320-point bar in half: 0 opens the restaurant list, 1 the share sheet.
    // Icon and label take no touches, so a tap reaches the button.
    for (int i = 0; i < 2; ++i) {
        auto b = std::make_shared<Button>(Rect(160 * i, 0, 160, 40), ButtonType::Custom);
        auto icon = std::make_shared<ImageView>(Rect(45, 11, 16, 16));
        icon->setImage(Image::named(icons[i]));
        icon->setUserInteractionEnabled(false);
        b->addSubview(icon);
        auto label = std::make_shared<Label>(Rect(63, 0, 100, 40));
        label->setText(titles[i]);
        label->setTextColor(Color::white());
        label->setFont(Font::systemFont(14));
        label->setBackgroundColor(Color::clear());
        label->setUserInteractionEnabled(false);
        b->addSubview(label);
        b->addAction(
            [weak, i] {
                if (auto s = weak.lock()) i == 0 ? s->aboutButAction() : s->sendButAction();
            },
            ControlEvent::TouchUpInside);
        toolView_->addSubview(b);
    }

    // Set up on each load with this controller as root and delegate, so a login failure reaches
    // engineDidFailToLogInWithError; the destructor detaches it.
    zorAzEngine_ = DevoZorazEngine::create();
    zorAzEngine_->setRootViewController(std::static_pointer_cast<ViewController>(self));
    zorAzEngine_->setDelegate(std::static_pointer_cast<DevoZorazEngineDelegate>(self));
    zorAzEngine_->setRedirectURI(Settings::shared().get(Settings::kDevoRedirectUri));
    zorAzEngine_->setIsUserExclusive(false);

    // The first page: items from 0, kPageSize (3) of them.
    requestFashionDetail(kPath, typeId, 0, kPageSize);
}

void FashFoodDetailViewController::requestFashionDetail(const std::string& path, const std::string& topicId, int from,
                                                        int count) {
    // Only one page request runs at a time; a new one silently drops the one before it.
    if (fasDeReq_) {
        fasDeReq_->clearDelegates();
        fasDeReq_->cancel();
        fasDeReq_.reset();
    }
    // For typeId "12" and from 3 the query is "?tid=12&s=3&l=3". The cache key derives from this
    // full URL, so each offset is stored under its own entry.
    const std::string url = NetworkUtils::creatRequestUrl(path + "?tid=" + url::escapeValue(topicId) +
                                                          "&s=" + std::to_string(from) + "&l=" + std::to_string(count));
    const bool offline = NetworkUnit::sharedInstance()->isNetworkDisable();
    // For the first page a stored reply wins even when online, and it is shown without any request
    // or spinner.
    if (!isMore_) {
        if (auto cached = DiskCache::shared().data(ImageCache::keyFor(url)); cached && !cached->empty()) {
            parseFashionDetailXml(*cached);
            if (table_) table_->reloadData();
            return;
        }
        // Offline with nothing stored: only the alert is shown, and the spinner never starts.
        if (offline) {
            alert(kNoNetworkTitle);
            return;
        }
        if (loading_) loading_->startAnimating();
    } else if (offline) {
        alert(kNoNetworkTitle);
        // The row shows "显示更多" again rather than loading for good.
        isMore_ = false;
        if (table_) table_->reloadData();
        return;
    }
    // Callbacks that arrive after the controller is gone find the weak pointer empty and do
    // nothing.
    std::weak_ptr<FashFoodDetailViewController> weak = sharedAs<FashFoodDetailViewController>();
    fasDeReq_ = createRequest(
        url,
        [weak](HttpRequest& r) {
            if (auto s = weak.lock()) s->pageEnded(r);
        },
        [weak](HttpRequest&) {
            if (auto s = weak.lock()) s->pageFailed();
        },
        30, {{"reqUrl", url}});
    // A timed-out request is tried once more before pageFailed runs.
    fasDeReq_->setNumberOfTimesToRetryOnTimeout(1);
    fasDeReq_->startAsynchronous();
}

void FashFoodDetailViewController::failedPage() {
    // Hides the table and the tool bar, which also hides any items already shown when a later page
    // fails.
    if (table_) table_->setHidden(true);
    if (toolView_) toolView_->setHidden(true);
}

void FashFoodDetailViewController::pageEnded(HttpRequest& r) {
    fasDeReq_.reset();
    // The URL travels in userInfo so the reply can be stored under the key requestFashionDetail
    // looks up; a missing entry gives an empty key.
    const std::string reqUrl = r.userInfo().count("reqUrl") ? r.userInfo().at("reqUrl") : std::string();
    // A later page is neither status-checked nor stored; its items are appended and the row shows
    // "显示更多" again or, on a bad page, the screen is hidden.
    if (isMore_) {
        isMore_ = false;
        if (parseFashionDetailXml(r.responseString())) table_->reloadData();
        else failedPage();
        return;
    }
    if (loading_) loading_->stopAnimating();
    // An error page is not a topic page: never stored.
    if (r.responseStatusCode() == 200 && parseFashionDetailXml(r.responseString())) {
        // Stored under the key requestFashionDetail reads first, so the next open of this topic
        // shows it without a request.
        DiskCache::shared().storeDataInBackground(ImageCache::keyFor(reqUrl), r.sharedResponseData(), DiskCache::kReplyTimeOut);
        table_->reloadData();
    } else {
        // Only a bad status alerts here: a bad body already alerted inside parseFashionDetailXml,
        // and a bad status skips the parse, so one alert shows either way.
        if (r.responseStatusCode() != 200) alert("网络堵车，请稍后再试!");
        failedPage();
    }
}

void FashFoodDetailViewController::pageFailed() {
    // Dropping the request and clearing isMore_ leaves the screen ready for another request.
    fasDeReq_.reset();
    if (loading_) loading_->stopAnimating();
    isMore_ = false;
    failedPage();
    alert(kRequestFailedTitle);
}

bool FashFoodDetailViewController::parseFashionDetailXml(const std::string& data) {
    auto doc = ShellXml::parse(data);
    // A reply that is not XML alerts and changes nothing the table shows.
    if (!doc) {
        alert("网络堵车，请稍后再试!");
        return false;
    }
    auto root = doc->root();
    const std::string result = root.childText("result").value_or("");
    // A page without "result" is not one the service sent.
    if (result == "404" || !root.firstChild("result")) {
        alert("网络堵车，请稍后再试!");
        return false;
    }
    // A missing or non-numeric "total" gives 0, and a negative one is clamped to 0; with "7" and
    // three items held, the table keeps its more row.
    total_ = std::atoi(root.childText("total").value_or("0").c_str());
    if (total_ < 0) total_ = 0;
    // Each page replaces the title, while its items are appended after those already held, so
    // pages add up in order.
    fashTitle_ = root.childText("title").value_or("");
    for (const auto& node : doc->selectNodes("//xml/item")) {
        auto item = std::make_shared<FashionShop>();
        item->imgUrl = node.childText("image").value_or("");
        item->discription = node.childText("content").value_or("");
        fasDeArr_.push_back(std::move(item));
    }
    return true;
}

void FashFoodDetailViewController::loadMore() {
    const int n = int(fasDeArr_.size());
    // Stops when a page is already on its way, when every item is held, or when all items fit one
    // page. With total 7 it asks from 3, then from 6 for the last one.
    if (isMore_ || n >= total_ || total_ <= kPageSize) return;
    // Set before the reload so the more row shows its spinner while the page is fetched.
    isMore_ = true;
    if (table_) table_->reloadData();
    requestFashionDetail(kPath, typeId, n, kPageSize);
}

// --- pictures ---

ImagePtr FashFoodDetailViewController::itemImage(size_t index, bool download) {
    // The index must be below fasDeArr_.size(); the URL is the key into both picture maps.
    const std::string& url = fasDeArr_[index]->imgUrl;
    // A picture already decoded is returned at once, with no disk or network work.
    if (auto it = pictures_.find(url); it != pictures_.end()) return it->second;
    const std::string key = ImageCache::keyFor(url);
    // An empty URL never looks in the cache; a stored copy is decoded, and its result arrives in
    // pictureDecoded.
    if (!url.empty() && DiskCache::shared().contains(key)) {
        // The disk cache's copy, decoded on a worker no wider than the row shows it; the row is
        // measured by its header meanwhile.
        decodes_.ask(PictureSource::fromCache(key), ShownPicture::wishForWidth(kPictureWidth),
                     [this, url](const ImagePtr& picture) { pictureDecoded(url, picture); });
    } else if (download) {
        // Only asked for when download is true; imgDownLoad skips URLs already queued.
        imgDownLoad(url);
    }
    // The loading picture stands in until a decode or download completes.
    return Image::named("load_guest.png");
}

void FashFoodDetailViewController::pictureDecoded(const std::string& url, const ImagePtr& picture) {
    // A failed decode leaves the row showing the loading picture.
    if (!picture) return;
    // Held within a bound, emptied when full; the sizes stay, so that a row measured once
    // keeps its height when its picture comes again.
    if (heldBytes_ + picture->byteCount() > kHeldBytes) {
        // With 20 MiB held and a 5 MiB picture arriving, the 24 MiB bound is passed, so every held
        // picture is dropped and the count starts again from this one.
        pictures_.clear();
        heldBytes_ = 0;
    }
    // Replacing the picture for a URL first subtracts the old one's bytes, so heldBytes_ stays the
    // sum of what pictures_ holds.
    if (auto old = pictures_.find(url); old != pictures_.end()) heldBytes_ -= old->second->byteCount();
    pictures_[url] = picture;
    heldBytes_ += picture->byteCount();
    // A first size can change row heights, so it reloads the whole table; a size already known
    // only swaps the image in the visible cells for this URL.
    const bool measured = pictureSizes_.count(url) != 0;
    pictureSizes_[url] = picture->size();
    if (!table_) return;
    if (!measured) {
        table_->reloadData();
        return;
    }
    for (const IndexPath& ip : table_->indexPathsForVisibleRows()) {
        // Row 0 is the title, so item k sits at row k+1; the title and the more row fail the check
        // and are skipped.
        const size_t k = size_t(ip.row - 1);
        if (ip.row < 1 || k >= fasDeArr_.size() || fasDeArr_[k]->imgUrl != url) continue;
        if (auto cell = std::dynamic_pointer_cast<FashionTableCell>(table_->cellForRowAtIndexPath(ip))) {
            cell->imgView()->setImage(picture);
            cell->setNeedsLayout();
        }
    }
}

Size FashFoodDetailViewController::itemPictureSize(size_t index) const {
    const std::string& url = fasDeArr_[index]->imgUrl;
    std::optional<Size> size;
    if (auto it = pictureSizes_.find(url); it != pictureSizes_.end()) size = it->second;
    // The disk cache copy's header gives a size before any decode, so rows need not wait for
    // pixels.
    if (!size && !url.empty()) size = kit::cachedPictureShownSize(ImageCache::keyFor(url));
    if (!size)
        if (auto loading = Image::named("load_guest.png")) size = loading->size();
    // A zero width returns a zero size instead of dividing by it.
    if (!size || size->width <= 0) return Size();
    // The same cap as scaleImg: 620×400 is measured as 310×200.
    return size->width <= 310 ? *size : Size(310, size->height * 310 / size->width);
}

void FashFoodDetailViewController::imgDownLoad(const std::string& url) {
    // Empty URLs and URLs already downloading are ignored, so cells asking again repeat no
    // download.
    if (url.empty() || std::find(downloading_.begin(), downloading_.end(), url) != downloading_.end()) return;
    if (!queue_) {
        std::weak_ptr<FashFoodDetailViewController> weak = sharedAs<FashFoodDetailViewController>();
        auto done = [weak](HttpRequest& r, bool ok) {
            auto s = weak.lock();
            if (!s) return;
            const std::string u = r.userInfo().count("imgUrl") ? r.userInfo().at("imgUrl") : std::string();
            // The URL is removed whether the download succeeded or failed, so a failed picture can
            // be asked for again when its row is shown.
            s->downloading_.erase(std::remove(s->downloading_.begin(), s->downloading_.end(), u), s->downloading_.end());
            // Only a picture enters the cache, as its header tells; its row decodes it.
            if (ok && isOutsidePicture(r.responseData())) {
                DiskCache::shared().storeDataInBackground(ImageCache::keyFor(u), r.sharedResponseData());
                // The reload makes itemImage find the stored copy and ask for its decode.
                if (s->table_) s->table_->reloadData();
            }
        };
        // Created lazily on the first download, running one request at a time; with
        // cancel-on-failure off, one failed picture leaves the rest queued.
        queue_ = createRequestQueueWithMaxConcurrentOperationCount(
            1, {}, [done](HttpRequest& r) { done(r, true); }, [done](HttpRequest& r) { done(r, false); });
        queue_->setShouldCancelAllRequestsOnFailure(false);
    }
    downloading_.push_back(url);
    queue_->addOperation(createRequestForQueue(url, 60, {{"imgUrl", url}}));
    queue_->go();
}

// --- table ---

int FashFoodDetailViewController::tableViewNumberOfRowsInSection(TableView*, int) {
    const int n = int(fasDeArr_.size());
    // Title, items, and a more row while total exceeds a page and items remain: total 7 with 3
    // held gives 5 rows, with all 7 held gives 8.
    return n + 1 + (total_ > kPageSize && n < total_ ? 1 : 0);
}

double FashFoodDetailViewController::tableViewHeightForRowAtIndexPath(TableView*, const IndexPath& ip) {
    if (ip.row == 0) return getTextHeight(fashTitle_, Font::boldSystemFont(titleFont_)) + 15;
    const size_t k = size_t(ip.row - 1);
    // The more row has a fixed 44-point height.
    if (k >= fasDeArr_.size()) return 44;
    const double h = itemPictureSize(k).height;
    // The 30 is 10 above the picture, 10 between picture and text, and 10 below the text.
    return h + getTextHeight(fasDeArr_[k]->discription, Font::systemFont(contentFont_)) + 30;
}

TableViewCellPtr FashFoodDetailViewController::tableViewCellForRowAtIndexPath(TableView* tv, const IndexPath& ip) {
    if (ip.row == 0) {
        // Each of the three row kinds has its own reuse identifier; when a dequeued cell fails the
        // cast, a new one is made.
        auto cell = std::dynamic_pointer_cast<FashionTitleTableCell>(tv->dequeueReusableCellWithIdentifier("oneCell"));
        if (!cell) cell = std::make_shared<FashionTitleTableCell>("oneCell");
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        cell->titleLab()->setFont(Font::boldSystemFont(titleFont_));
        cell->titleLab()->setText(fashTitle_);
        cell->setNeedsLayout();
        return cell;
    }
    const size_t k = size_t(ip.row - 1);
    if (k >= fasDeArr_.size()) {
        auto cell = std::dynamic_pointer_cast<MoreTableCell>(tv->dequeueReusableCellWithIdentifier("more"));
        if (!cell) cell = std::make_shared<MoreTableCell>(TableViewCellStyle::Default, "more");
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(Color::clear());
        // While a page is on its way the row shows its spinner; otherwise it offers "显示更多".
        if (isMore_) {
            cell->setLoadingMore(true);
        } else {
            cell->setLoadingMore(false);
            cell->title()->setText("显示更多");
        }
        cell->setNeedsLayout();
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<FashionTableCell>(tv->dequeueReusableCellWithIdentifier("fashionCell"));
    if (!cell) cell = std::make_shared<FashionTableCell>("fashionCell");
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    // May start a decode or a download, whose result later replaces this image.
    cell->imgView()->setImage(itemImage(k, true));
    cell->contentLab()->setFont(Font::systemFont(contentFont_));
    cell->contentLab()->setText(fasDeArr_[k]->discription);
    cell->setNeedsLayout();
    return cell;
}

void FashFoodDetailViewController::tableViewDidSelectRowAtIndexPath(TableView* tv, const IndexPath& ip) {
    tv->deselectRowAtIndexPath(ip, false);
    // The more row's index is the item count plus one, so a tap there asks for the next page, and
    // taps on other rows do nothing.
    if (size_t(ip.row) == fasDeArr_.size() + 1) loadMore();
}

void FashFoodDetailViewController::scrollViewDidEndDragging(ScrollView* sv, bool) {
    // True only when the content was dragged past its bottom edge.
    if (sv->contentOffset().y > sv->contentSize().height - sv->bounds().size.height) loadMore();
}

void FashFoodDetailViewController::bigFontAction() {
    // Both sizes move in steps of 2: from the default 18/14, one step up to 20/16 and two down to
    // 16/12 are allowed.
    if (titleFont_ >= 20 && contentFont_ >= 16) return;
    titleFont_ += 2;
    contentFont_ += 2;
    if (table_) table_->reloadData();
}

void FashFoodDetailViewController::smallFontAction() {
    if (titleFont_ <= 16 && contentFont_ <= 12) return;
    titleFont_ -= 2;
    contentFont_ -= 2;
    if (table_) table_->reloadData();
}

void FashFoodDetailViewController::aboutButAction() {
    Reporting::sharedInstance()->pushEvent(109105, "");
    auto list = ShopListViewController::create();
    list->setHiddenTabView(true);
    list->setTitle("餐厅信息");
    if (auto* nav = navigationController()) nav->pushViewController(list, true);
    // Searched after the push, asking for 10 restaurants starting from 0.
    list->searchByPath("FoodSearch/discover_relate.php?tid=" + url::escapeValue(typeId), 0, 10);
}

// --- sharing ---

void FashFoodDetailViewController::sendButAction() {
    Reporting::sharedInstance()->pushEvent(109106, "");
    auto sheet = std::make_shared<ActionSheet>("分享此专题", std::static_pointer_cast<ActionSheetDelegate>(
                                                                  sharedAs<FashFoodDetailViewController>()),
                                               std::string("取消"), std::nullopt,
                                               std::vector<std::string>{"分享至VEXA", "分享至Devo Zoraz", "分享至腾讯微博"});
    // The tag tells this sheet apart from sheets the base class handles.
    sheet->setTag(kShareSheetTag);
    sheet->setActionSheetStyle(ActionSheetStyle::BlackTranslucent);
    sheet->showInView(view().get());
}

void FashFoodDetailViewController::actionSheetClickedButtonAtIndex(ActionSheet* sheet, int index) {
    if (!sheet || sheet->tag() != kShareSheetTag) {
        RequestUIViewController::actionSheetClickedButtonAtIndex(sheet, index);
        return;
    }
    if (index == sheet->cancelButtonIndex()) return;
    // Relative to the first other button: 0 is VEXA, 1 Devo Zoraz, 2 腾讯微博, which also serve as the
    // send type.
    share(index - sheet->firstOtherButtonIndex());
}

void FashFoodDetailViewController::share(int button) {
    // A topic shares its first item's text: a page of one item has nothing more to say.
    if (button < 0 || button > 2 || fasDeArr_.size() < 2) return;
    if (NetworkUnit::sharedInstance()->isNetworkDisable()) {
        alert(kNoNetworkTitle);
        return;
    }
    const std::string text = shareText(fashTitle_, fasDeArr_[0]->discription);
    int type = button;
    // VEXA needs a login first; the login screen is presented, and LoginSuccess only dismisses it,
    // so the user must choose the share again.
    if (button == 0 && !VexaUtils::isLogin()) {
        auto login = std::make_shared<Login2ViewController>();
        login->setLoginDelegate(std::static_pointer_cast<LoginDelegate>(sharedAs<FashFoodDetailViewController>()));
        // Held so that the login controller outlives its presentation; LoginSuccess and LoginFail
        // release it.
        loginController_ = login;
        presentViewController(std::make_shared<NavigationController>(login), true);
        return;
    }
    const std::string key = ImageCache::keyFor(topImageUrl);
    // Without a stored topic picture the panel opens with the text only.
    if (topImageUrl.empty() || !DiskCache::shared().contains(key)) {
        presentQuickShare(type, text, nullptr);
        return;
    }
    // The topic's picture goes with the text: the disk cache's copy, decoded on a worker.
    decodes_.askCached(
        key, kOutsidePicturePixels, [this, type, text](const ImagePtr& image) { presentQuickShare(type, text, image); });
}

void FashFoodDetailViewController::presentQuickShare(int sendType, const std::string& text, ImagePtr image) {
    panel_ = BlogQuickSendViewController::initWithSendType(
        sendType, text, std::move(image),
        std::static_pointer_cast<BlogQuickSendViewDelegate>(sharedAs<FashFoodDetailViewController>()));
    // The link is added only when the opener set retURl.
    if (!retURl.empty()) panel_->setLinkString(retURl);
    std::shared_ptr<Window> window;
    // The app's window is preferred over the key window; with neither, the panel is made but never
    // shown.
    if (auto app = AppState::shared()) window = app->window();
    if (!window) window = Application::shared().keyWindow();
    if (!window) return;
    window->addSubview(panel_->view());
    window->bringSubviewToFront(panel_->view().get());
}

void FashFoodDetailViewController::engineDidFailToLogInWithError(DevoZorazEngine*, const std::string&) {
    AlertView::create("", "验证失败，请重试！", {}, std::string("确定"))->show();
}

void FashFoodDetailViewController::LoginSuccess(const std::string&) {
    // Success and failure both dismiss the login screen and release it.
    dismissViewController(true);
    loginController_.reset();
}

void FashFoodDetailViewController::LoginFail() {
    dismissViewController(true);
    loginController_.reset();
}

void FashFoodDetailViewController::sendMessage(const std::string& recipient) {
    auto composer = kit::MessageComposeViewController::create();
    composer->setMessageComposeDelegate(
        std::static_pointer_cast<kit::MessageComposeViewControllerDelegate>(sharedAs<FashFoodDetailViewController>()));
    // The body is fixed text; only the recipient varies.
    composer->setBody("餐厅名，地址，电话。来自VEXAQuimbel");
    if (!recipient.empty()) composer->setRecipients({recipient});
    presentViewController(composer, true);
}

void FashFoodDetailViewController::messageComposeViewControllerDidFinishWithResult(kit::MessageComposeViewController*,
                                                                                 kit::MessageComposeResult result) {
    // A cancelled message shows no alert, and every result dismisses the composer.
    if (result == kit::MessageComposeResult::Sent) AlertView::create("", "短信发送成功", {}, std::string("确定"))->show();
    else if (result == kit::MessageComposeResult::Failed) AlertView::create("", "短信发送失败", {}, std::string("确定"))->show();
    dismissViewController(true);
}
