/*
 * Shows a restaurant work, or the work of one photo: title, author, a horizontal strip of its
 * photos with a caption, and a content panel, plus a shop button and map for a shop photo.
 * viewDidLoad builds the picture queue and the strip, then fetches the work's XML, from the disk
 * cache when there, else from the network. parseZuopinlXml fills zpArr_ and zpDetail_, and
 * setDetialValue, custContentView and reloadScrollView then lay out the screen. A strip picture
 * comes from pictures_, else from the disk cache decoded on a worker, else from a queued download
 * whose arrival reloads the strip. Tapping a photo opens it full screen.
 */
#include "Classes/restaurant/ZuoPingDetailController.h"

#include <cmath>

#include "Classes/ExceptionReportting/Reporting.h"
#include "Classes/base/HtmlEntities.h"
#include "Classes/base/ImageCache.h"
#include "Classes/base/ImageScale.h"
#include "Classes/base/NetworkUnit.h"
#include "Classes/base/NetworkUtils.h"
#include "Classes/base/ShellXml.h"
#include "Classes/base/ShownPicture.h"
#include "Classes/restaurant/DetailPhotoViewer.h"
#include "Classes/restaurant/FoodStoreDetailController.h"
#include "Classes/restaurant/GoogleMapViewController.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "kit/foundation/RunLoop.h"
#include "kit/graphics/ImageContext.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/graphics/Text.h"
#include "kit/net/DiskCache.h"
#include "kit/net/UrlEncoding.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Button.h"
#include "kit/ui/Controls.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

using namespace kit;

namespace {

const Color kLabelColour = Color::fromWords(105, 104, 100);

void alertTitled(const std::string& title, const std::string& button = "确定") {
    AlertView::create(title, "", {}, button)->show();
}

Size measured(const std::string& text, const Font& font) {
    // Empty text measures 10 by 10. Other text is measured wrapped at 304 points wide, plus 10
    // each way: text measuring 250 by 20 gives 260 by 30.
    if (text.empty()) return Size(10, 10);
    const Size s = measureText(text, font, Size(304, 10000), text::LineBreak::WordWrap);
    return Size(s.width + 10, s.height + 10);
}

}  // namespace

ZuoPingDetailController::ZuoPingDetailController(std::string) { setTitle(kTitle); }

ZuoPingDetailController::~ZuoPingDetailController() {
    // Timers are stopped and delegates cleared before cancelling, so nothing finishing during
    // teardown calls back into this object.
    for (auto& t : timers_) t->invalidate();
    if (zpRequest_) {
        zpRequest_->clearDelegates();
        zpRequest_->cancel();
    }
    if (queue_) {
        queue_->clearDelegates();
        queue_->cancelAllOperations();
    }
}

std::shared_ptr<ZuoPingDetailController> ZuoPingDetailController::create(const std::string& nibName) {
    return std::make_shared<ZuoPingDetailController>(nibName);
}

double ZuoPingDetailController::getCellHeight(const std::string& text, const Font& font) { return measured(text, font).height; }

double ZuoPingDetailController::getCellWidth(const std::string& text, const Font& font) { return measured(text, font).width; }

// Pages are 250 points wide, and the index changes halfway across a page: x 0 gives 0, x 130 gives
// 1, x 400 gives 2.
int ZuoPingDetailController::photoIndexAt(double x) { return int(std::floor((x - 125) / 250)) + 1; }

std::shared_ptr<Label> ZuoPingDetailController::makeLabel(const Rect& frame, double size, bool bold) {
    auto l = std::make_shared<Label>(frame);
    l->setTextColor(kLabelColour);
    l->setBackgroundColor(Color::clear());
    l->setFont(bold ? Font::boldSystemFont(size) : Font::systemFont(size));
    l->setNumberOfLines(0);
    l->setLineBreakMode(LineBreakMode::WordWrap);
    return l;
}

void ZuoPingDetailController::loadView() {
    // The interface file's views, built here.
    const Rect app = Screen::mainScreen().applicationFrame();
    // The root is 44 points shorter than the application frame.
    auto root = View::make(Rect(0, 0, app.size.width, app.size.height - 44));
    custView_ = std::make_shared<ScrollView>(root->bounds());
    custView_->setClipsToBounds(false);
    root->addSubview(custView_);
    titleLabel_ = makeLabel(Rect(8, 8, 304, 37), 18, true);
    aidLabel_ = makeLabel(Rect(0, 45, 0, 24), 13);
    athorImg_ = std::make_shared<ImageView>(Rect(0, 48, 14, 14));
    athorImg_->setImage(Image::named("ZuoPingDetail_author.png"));
    otherLabel_ = makeLabel(Rect(8, 330, 304, 20), 14);
    otherLabel_->setTextAlignment(TextAlignment::Center);
    for (const ViewPtr& v : std::initializer_list<ViewPtr>{titleLabel_, aidLabel_, athorImg_, otherLabel_})
        custView_->addSubview(v);
    // This position is only a start; custContentView frames the panel under the caption.
    contentView_ = View::make(Rect(0, 360, 320, 100));
    shopNameBg_ = std::make_shared<ImageView>(Rect(0, 10, 320, 36));
    shopNameBg_->setImage(Image::named("ZuoPingDetail_shopBg.png"));
    shopNameLab_ = makeLabel(Rect(8, 10, 240, 36), 15, true);
    shopBut_ = std::make_shared<Button>(Rect(250, 14, 62, 28), ButtonType::Custom);
    shopBut_->setTitle(std::string("看餐厅"));
    shopBut_->setTitleColor(kLabelColour);
    line_ = std::make_shared<ImageView>(Rect(0, 0, 320, 10));
    contentLab_ = makeLabel(Rect(8, 10, 304, 10), 14);
    for (const ViewPtr& v : std::initializer_list<ViewPtr>{shopNameBg_, shopNameLab_, shopBut_, line_, contentLab_})
        contentView_->addSubview(v);
    custView_->addSubview(contentView_);
    setView(root);
}

void ZuoPingDetailController::viewDidLoad() {
    Reporting::sharedInstance()->pushEvent(109108, "");
    navigationItem().setTitleView(MyBarButtonItem::titleView(std::string(kTitle)));
    view()->setBackgroundColor(Color::fromWords(254, 253, 248));
    contentView_->setBackgroundColor(Color::fromWords(246, 243, 233));
    shopNameBg_->setBackgroundColor(Color::clear());
    // The content stays hidden until the layout animation in custContentView shows it.
    custView_->setHidden(true);
    auto separator = std::make_shared<ImageView>(Rect(0, 0, view()->bounds().width(), 2));
    separator->setImage(Image::named("ZuoPingDetail_separator.png"));
    contentView_->addSubview(separator);

    // Every callback holds only a weak pointer and does nothing once the controller is gone.
    std::weak_ptr<ZuoPingDetailController> weak = sharedAs<ZuoPingDetailController>();
    // One download runs at a time. The failure callback drops the URL from queued_, so imgDownLoad
    // can ask for it again.
    queue_ = createRequestQueueWithMaxConcurrentOperationCount(
        1, {},
        [weak](HttpRequest& r) {
            if (auto s = weak.lock()) s->imageDone(r);
        },
        [weak](HttpRequest& r) {
            if (auto s = weak.lock()) {
                const std::string u = r.userInfo().count("imgUrl") ? r.userInfo().at("imgUrl") : "";
                s->queued_.erase(std::remove(s->queued_.begin(), s->queued_.end(), u), s->queued_.end());
            }
        });
    // One failed picture leaves the other queued downloads running.
    queue_->setShouldCancelAllRequestsOnFailure(false);

    navigationItem().setLeftBarButtonItem(MyBarButtonItem::navLeftBarButtonItemWithTarget([weak] {
        if (auto s = weak.lock())
            if (auto* nav = s->navigationController()) nav->popViewController(true);
    }));
    // The map button is offered only for a shop photo.
    if (isShopImg_) {
        navigationItem().setRightBarButtonItem(MyBarButtonItem::navRightBarButtonItemWithTarget(
            [weak] {
                if (auto s = weak.lock()) s->showMap();
            },
            Image::named("show_map.png"), Image::named("show_map_over.png")));
    }
    shopBut_->addAction([weak] { if (auto s = weak.lock()) s->shopAction(); }, ControlEvent::TouchUpInside);

    loading_ = std::make_shared<ActivityIndicatorView>(Rect(145, 193, 30, 30), ActivityIndicatorStyle::Gray);
    loading_->setHidesWhenStopped(true);
    view()->addSubview(loading_);

    // The strip sits 70 points down, under the title and author. This controller is both its
    // scroll delegate and its data source.
    scrollview_ = std::make_shared<UIScrollTableView>(Rect(0, 70, 320, 255));
    auto self = sharedAs<ZuoPingDetailController>();
    scrollview_->setDelegate(std::static_pointer_cast<ScrollViewDelegate>(self));
    scrollview_->setDataSource(std::static_pointer_cast<CustScrollViewDelegate>(self));
    custView_->addSubview(scrollview_);

    // A missing model sends empty ids.
    if (isShopImg_) {
        zuopingRequest(kWorkPath, imgModel_ ? imgModel_->userId : "", imgModel_ ? imgModel_->actId : "");
    } else {
        zuopingRequest(kWorkPath, model_ ? model_->userid : "", model_ ? model_->blogid : "");
    }
}

void ZuoPingDetailController::zuopingRequest(const std::string& path, const std::string& autherId, const std::string& blogId) {
    // An earlier request is cancelled with its delegates cleared, so only the newest reply is
    // handled.
    if (zpRequest_) {
        zpRequest_->clearDelegates();
        zpRequest_->cancel();
        zpRequest_.reset();
    }
    const std::string url =
        NetworkUtils::creatRequestUrl(path + "?aid=" + url::escapeValue(autherId) + "&bid=" + url::escapeValue(blogId));
    // The cache key derives from the full request URL. A cached reply is laid out at once, with no
    // request sent.
    auto cached = DiskCache::shared().data(ImageCache::keyFor(url));
    if (cached && !cached->empty()) {
        parseZuopinlXml(*cached);
        setDetialValue();
        custContentView();
        scrollview_->reloadScrollView();
        return;
    }
    // Offline with nothing cached, only an alert appears; the spinner is never started.
    if (NetworkUnit::sharedInstance()->isNetworkDisable()) {
        AlertView::create("", kNoNetworkTitle, {}, std::string("确定"))->show();
        return;
    }
    loading_->startAnimating();
    std::weak_ptr<ZuoPingDetailController> weak = sharedAs<ZuoPingDetailController>();
    zpRequest_ = createRequest(
        url,
        [weak](HttpRequest& r) {
            if (auto s = weak.lock()) s->workDone(r);
        },
        [weak](HttpRequest&) {
            if (auto s = weak.lock()) s->workFailed();
        },
        30, {{"reqUrl", url}});
    // The request times out after 30 seconds and is retried once on timeout.
    zpRequest_->setNumberOfTimesToRetryOnTimeout(1);
    zpRequest_->startAsynchronous();
}

void ZuoPingDetailController::workDone(HttpRequest& r) {
    zpRequest_.reset();
    loading_->stopAnimating();
    // The reply is cached under the URL carried in "reqUrl", only when it parsed and came with
    // status 200. The layout below runs either way.
    if (parseZuopinlXml(r.responseString()) && r.responseStatusCode() == 200)
        DiskCache::shared().storeDataInBackground(ImageCache::keyFor(r.userInfo().at("reqUrl")), r.sharedResponseData(),
                                                  DiskCache::kReplyTimeOut);
    setDetialValue();
    custContentView();
    scrollview_->reloadScrollView();
}

void ZuoPingDetailController::workFailed() {
    zpRequest_.reset();
    loading_->stopAnimating();
    alertTitled(kRequestFailedTitle);
}

bool ZuoPingDetailController::parseZuopinlXml(const std::string& data) {
    auto doc = ShellXml::parse(data);
    std::optional<ShellXmlNode> blog;
    if (doc) blog = doc->root().firstChild("blog");
    // A result of "404" is treated as a refusal.
    const bool refused = doc && doc->root().childText("result").value_or("") == "404";
    // Without a document or a work there is nothing to show: the same as a refusal.
    if (!doc || refused || !blog) {
        alertTitled("网络堵车，请稍后再试!");
        return false;
    }
    // Only the items of the first blog are read. Items without an image URL are skipped, and the
    // rest are appended to zpArr_.
    for (const auto& item : doc->selectNodes("/xml/blog[1]/item")) {
        auto z = std::make_shared<ZuoPing>();
        z->title = item.childText("title").value_or("");
        z->image = item.childText("image-url").value_or("");
        if (!z->image.empty()) zpArr_.push_back(std::move(z));
    }
    zpDetail_ = std::make_shared<ZuoPingDetail>();
    // The shop name comes from shopName_, with HTML entities decoded, not from the reply.
    zpDetail_->shopName = HtmlEntities::decode(shopName_);
    zpDetail_->titleStr = blog->childText("title").value_or("");
    zpDetail_->content = blog->childText("content").value_or("");
    zpDetail_->userName = blog->childText("user-name").value_or("");
    return true;
}

void ZuoPingDetailController::setDetialValue() {
    // The caption starts on the first photo; with three photos it reads "title(1/3)".
    if (!zpArr_.empty()) otherLabel_->setText(zpArr_[0]->title + "(1/" + std::to_string(zpArr_.size()) + ")");
    // A copy is edited, so only the shown content loses its leading newline.
    ZuoPingDetail d = zpDetail_ ? *zpDetail_ : ZuoPingDetail{};
    if (!d.content.empty() && d.content[0] == '\n') d.content.erase(0, 1);
    shopNameLab_->setText(d.shopName);
    titleLabel_->setText(d.titleStr);
    contentLab_->setText(d.content);
    aidLabel_->setText(d.userName);
}

void ZuoPingDetailController::custContentView() {
    const std::string& title = titleLabel_->text();
    // A title measuring under 300 points, padding included, is centred in a 37-point frame; a
    // longer one is left-aligned in a 45-point frame from the top.
    if (getCellWidth(title, titleLabel_->font()) < 300) {
        titleLabel_->setFrame(Rect(8, 8, 304, 37));
        titleLabel_->setTextAlignment(TextAlignment::Center);
    } else {
        titleLabel_->setFrame(Rect(8, 0, 304, 45));
        titleLabel_->setTextAlignment(TextAlignment::Left);
    }
    const double w = getCellWidth(aidLabel_->text(), aidLabel_->font());
    // The author's name is centred, with its icon 17 points to the left of the name.
    aidLabel_->setFrame(Rect((320 - w) / 2, 45, w, 24));
    athorImg_->setFrame(Rect((320 - w) / 2 - 17, 48, 14, 14));
    if (!isShopImg_) {
        shopBut_->setHidden(true);
        shopNameLab_->setHidden(true);
    }
    // The content's height is measured before the animation and captured by the layout.
    const double h = getCellHeight(contentLab_->text(), contentLab_->font());
    std::weak_ptr<ZuoPingDetailController> weak = sharedAs<ZuoPingDetailController>();
    auto layout = [weak, h] {
        auto s = weak.lock();
        if (!s) return;
        s->custView_->setHidden(false);
        // The content panel hides when there is no content text.
        s->contentView_->setHidden(s->contentLab_->text().empty());
        s->otherLabel_->setFrame(Rect(8, 330, 304, getCellHeight(s->otherLabel_->text(), s->otherLabel_->font())));
        // The content panel starts right under the caption, whose height follows its text.
        const double top = s->otherLabel_->frame().maxY();
        if (s->isShopImg_) {
            s->contentView_->setFrame(Rect(0, top, 320, h + s->shopNameBg_->frame().height() + s->line_->frame().height() + 10));
            s->contentLab_->setFrame(Rect(8, s->shopNameBg_->frame().height() + 10, 304, h));
        } else {
            s->shopNameBg_->setHidden(true);
            s->contentView_->setFrame(Rect(0, top, 320, h + s->line_->frame().height() + 10));
            s->line_->setFrame(Rect(0, 0, 320, 10));
            s->contentLab_->setFrame(Rect(8, 10, 304, h));
        }
        // The page scrolls down to the bottom of the content panel.
        s->custView_->setContentSize(Size(320, s->contentView_->frame().maxY()));
    };
    ViewAnimation::animate(0.2, layout);
}

// --- strip

int ZuoPingDetailController::numberOfColumnInScrollView(UIScrollTableView*) { return int(zpArr_.size()); }

ViewPtr ZuoPingDetailController::scrollTableViewCellForColumbAtIndex(UIScrollTableView* strip, int i) {
    // A view held by the strip is reused when dequeue gives one; otherwise a new cell is made.
    auto cell = std::dynamic_pointer_cast<CustScrollImgView>(strip->dequeueReusableCellWithIndex(i));
    if (!cell) cell = std::make_shared<CustScrollImgView>("zpCell");
    // An index outside the photos gets an unfilled cell.
    if (i < 0 || i >= int(zpArr_.size())) return cell;
    auto but = cell->but();
    but->setFrame(Rect(0, 0, 240, 240));
    but->setTag(i);
    // A reused button loses its old target, so a tap reports only this column's tag.
    but->removeAllTargets();
    std::weak_ptr<ZuoPingDetailController> weak = sharedAs<ZuoPingDetailController>();
    but->addTarget([weak](Control& sender, ControlEvents) {
        if (auto s = weak.lock()) s->imgButAction(sender.tag());
    }, ControlEvent::TouchUpInside);
    const std::string& url = zpArr_[size_t(i)]->image;
    but->setImage(stripPicture(url, i));
    auto cover = Image::named("fashion_cell_cover2.png");
    // The cover is laid out at half its size in points, or 250 by 250 when the image is missing.
    const Size cs = cover ? Size(cover->size().width / 2, cover->size().height / 2) : Size(250, 250);
    cell->coverView()->setImage(cover);
    cell->coverView()->setFrame(Rect(0, 0, cs.width, cs.height));
    but->setCenter(cell->coverView()->center());
    return cell;
}

void ZuoPingDetailController::scrollViewDidScroll(ScrollView* sv) {
    // Only the photo strip's scrolling updates the caption.
    if (sv != scrollview_.get()) return;
    const int i = photoIndexAt(sv->contentOffset().x);
    if (i < 0 || i >= int(zpArr_.size())) return;
    // On the second of four photos, the caption reads "title(2/4)".
    otherLabel_->setText(zpArr_[size_t(i)]->title + "(" + std::to_string(i + 1) + "/" + std::to_string(zpArr_.size()) + ")");
    // The caption's height may have changed, so the panel below is laid out again.
    custContentView();
    // The strip's recycling step runs after the caption update.
    scrollview_->scrollViewDidScroll();
}

ImagePtr ZuoPingDetailController::stripPicture(const std::string& url, int index) {
    if (auto it = pictures_.find(url); it != pictures_.end()) return it->second;
    const std::string key = ImageCache::keyFor(url);
    // With no copy on disk, a download is queued and the loading picture is shown meanwhile.
    if (!DiskCache::shared().contains(key)) {
        imgDownLoad(url, index);
        return Image::named("blogImageLoading.png");
    }
    // The disk cache's copy, decoded and cut on a worker; the strip shows it when it comes.
    decodes_.askCached(
        key, kOutsidePicturePixels,
        [this, url](const ImagePtr& picture) {
            if (!picture) return;
            // When the held pictures reach kHeldPictures, all are dropped at once before the new
            // one is kept.
            if (pictures_.size() >= kHeldPictures) pictures_.clear();
            pictures_[url] = picture;
            // The reload asks for each live column again, which now finds the picture in
            // pictures_.
            scrollview_->reloadScrollView();
        },
        [](const ImagePtr& image) {
            // The centre is cropped square, then scaled to 480 by 480.
            return ImageScale::scaleToSize(ImageScale::cropCenterOfImage(image), Size(480, 480));
        },
        "strip");
    return Image::named("blogImageLoading.png");
}

void ZuoPingDetailController::imgDownLoad(const std::string& url, int index) {
    // An empty URL, a picture already on disk, or a URL already queued is not asked for again.
    if (url.empty() || DiskCache::shared().contains(ImageCache::keyFor(url))) return;
    if (std::find(queued_.begin(), queued_.end(), url) != queued_.end()) return;
    queued_.push_back(url);
    // imageDone finds its URL again through "imgUrl".
    queue_->addOperation(createRequestForQueue(url, 60, {{"index", std::to_string(index)}, {"imgUrl", url}}));
    queue_->go();
}

void ZuoPingDetailController::imageDone(HttpRequest& r) {
    const std::string url = r.userInfo().count("imgUrl") ? r.userInfo().at("imgUrl") : "";
    queued_.erase(std::remove(queued_.begin(), queued_.end(), url), queued_.end());
    // Only a picture enters the cache, as its header tells; the strip decodes it.
    if (r.responseStatusCode() != 200 || !isOutsidePicture(r.responseData())) return;
    DiskCache::shared().storeDataInBackground(ImageCache::keyFor(url), r.sharedResponseData(), DiskCache::kPictureTimeOut);
    std::weak_ptr<ZuoPingDetailController> weak = sharedAs<ZuoPingDetailController>();
    // A one-shot timer reloads the strip 0.3 seconds later. It is kept in timers_, so the
    // destructor can stop it.
    timers_.push_back(Timer::scheduled(kit::seconds(0.3), false, [weak](Timer&) {
        if (auto s = weak.lock()) s->scrollview_->reloadScrollView();
    }));
}

void ZuoPingDetailController::imgButAction(int tag) {
    // The tag is the column index set in scrollTableViewCellForColumbAtIndex.
    if (tag < 0 || tag >= int(zpArr_.size())) return;
    // The whole picture, decoded on a worker at the screen's size, opens when it comes.
    decodes_.ask(PictureSource::fromCache(ImageCache::keyFor(zpArr_[size_t(tag)]->image)),
                 ShownPicture::fullScreenWish(), [this](const ImagePtr& image) {
                     if (image) detail_photo::showFullScreen(*this, image, 0);
                 });
}

void ZuoPingDetailController::shopAction() {
    // Without a shop id there is no shop to open.
    if (!resModel_ || resModel_->shopID.value_or("").empty()) return;
    auto detail = FoodStoreDetailController::createForShop(resModel_->shopID);
    if (auto* nav = navigationController()) nav->pushViewController(detail, true);
}

void ZuoPingDetailController::showMap() {
    if (!resModel_) return;
    const std::string location = resModel_->location.value_or("");
    const size_t comma = location.find(',');
    if (location.empty() || comma == std::string::npos) {
        alertTitled("暂时无法显示该餐厅地图！", "确　定");
        return;
    }
    // The location reads "latitude,longitude", with anything after a second comma dropped:
    // "31.2,121.4,0" gives latitude "31.2" and longitude "121.4".
    std::string lon = location.substr(comma + 1);
    if (size_t next = lon.find(','); next != std::string::npos) lon = lon.substr(0, next);
    auto map = std::make_shared<GoogleMapViewController>();
    map->setLatitude(location.substr(0, comma));
    map->setLongitude(lon);
    map->setHidesBottomBarWhenPushed(true);
    if (auto* nav = navigationController()) nav->pushViewController(map, true);
}

ImagePtr ZuoPingDetailController::drawingLine(const ImagePtr& image) {
    // Strokes an 8-point white square, as wide as the image, from its top-left corner over a copy
    // of the image. A null image gives null.
    if (!image) return nullptr;
    const Size s = image->size();
    ImageContextScope scope(s, false, image->scale());
    BitmapContext* ctx = scope.context();
    // No drawing context gives null as well.
    if (!ctx) return nullptr;
    ImageContext::drawImage(image, Rect(0, 0, s.width, s.height));
    ctx->setStrokeColor(Color::white());
    ctx->setLineWidth(8);
    ctx->strokeRect(Rect(0, 0, s.width, s.width));
    return scope.image();
}
