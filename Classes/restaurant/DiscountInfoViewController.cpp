/*
 * Builds the coupon screen: a scroll view holding the coupon text, its photo under a tap-through
 * button, and a table of usage rows chosen from the model's use_card and use_sms flags. loadView
 * creates the views, but the table and button delegates are set only in viewDidLoad, once the
 * screen can hand out a shared pointer to itself. Each appearance reloads the table and loads the
 * photo, first from the disk cache (decoded on a worker), else from the network. Two requests can
 * be in flight, the photo fetch and the SMS send; each field is reset when its request ends, and
 * the destructor clears and cancels both.
 */
#include "Classes/restaurant/DiscountInfoViewController.h"

#include "Classes/base/ImageCache.h"
#include "Classes/base/NetworkUtils.h"
#include "Classes/base/ShellXml.h"
#include "Classes/base/ShownPicture.h"
#include "Classes/restaurant/DetailCells.h"
#include "Classes/restaurant/DetailPhotoViewer.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/graphics/Text.h"
#include "kit/net/DiskCache.h"
#include "kit/net/UrlEncoding.h"
#include "kit/ui/Button.h"
#include "kit/ui/NavigationController.h"

using namespace kit;

namespace {

const Color kGrey = Color::fromWords(102, 102, 102);
const Color kOrange = Color::fromWords(255, 138, 0);

// One-button alert with an empty message, used to report the SMS outcome.
void plainAlert(const std::string& title) { AlertView::create(title, "", {}, std::string("确定"))->show(); }

// Height of the text when wrapped at the given width; 100000 leaves the height practically
// unbounded. Empty text gives 0 rather than one measured line.
double heightOf(const std::string& text, const Font& font, double width) {
    if (text.empty()) return 0;
    return measureText(text, font, Size(width, 100000), text::LineBreak::WordWrap).height;
}

}  // namespace

// A null model is replaced by an empty one, so every later discount_-> use has an object; with all
// fields empty the screen shows no photo and a single print row.
DiscountInfoViewController::DiscountInfoViewController(DiscountModelPtr discount)
    : discount_(discount ? std::move(discount) : std::make_shared<DiscountModel>()) {
    setTitle(kTitle);
}

// Delegates are cleared before cancelling, so neither request calls back into a screen being
// destroyed; the prompt's delegate is cleared for the same reason.
DiscountInfoViewController::~DiscountInfoViewController() {
    for (auto* r : {&myRequest_, &sendSMS_}) {
        if (*r) {
            (*r)->clearDelegates();
            (*r)->cancel();
        }
    }
    if (prompt_) prompt_->setDelegate({});
}

// Touching view() runs loadView at once, so every subview exists as soon as the screen is
// returned, before anyone pushes it.
std::shared_ptr<DiscountInfoViewController> DiscountInfoViewController::initWithADiscount(DiscountModelPtr discount) {
    auto screen = std::make_shared<DiscountInfoViewController>(std::move(discount));
    screen->view();  // the views are built at creation
    return screen;
}

// Example: disid "12" and to "555" give kSendPath + "?disid=12&to=555", which creatRequestWWAN
// then turns into the request address.
std::string DiscountInfoViewController::sendUrl(const std::string& disid, const std::string& to) {
    return NetworkUtils::creatRequestWWAN(std::string(kSendPath) + "?disid=" + url::escapeValue(disid) +
                                          "&to=" + url::escapeValue(to));
}

void DiscountInfoViewController::loadView() {
    auto root = View::make(Rect(0, 0, 320, 416));
    setView(root);
    initSelfView();
}

// Stacks the views from the measured text height h: text at y 10, photo and its tap button on the
// same 280x104 frame at h + 15, the usage table at h + 130, content height h + 410. For h = 40 the
// photo sits at 55, the table at 170 and the scroll content is 450 tall.
void DiscountInfoViewController::initSelfView() {
    const Color background = Color::fromWords(254, 253, 248);
    mainView_ = std::make_shared<ScrollView>(Rect(0, 0, 320, 416));
    mainView_->setBackgroundColor(background);
    view()->addSubview(mainView_);
    const double h = heightOf(discount_->content, Font::systemFont(16), 300);
    contentOfDiscount_ = std::make_shared<Label>(Rect(10, 10, 300, h));
    contentOfDiscount_->setText(discount_->content);
    contentOfDiscount_->setFont(Font::systemFont(16));
    contentOfDiscount_->setTextColor(kGrey);
    contentOfDiscount_->setNumberOfLines(0);
    contentOfDiscount_->setBackgroundColor(Color::clear());
    mainView_->addSubview(contentOfDiscount_);
    imageOfDiscount_ = std::make_shared<ImageView>(Rect(20, h + 15, 280, 104));
    imageOfDiscount_->setContentMode(ContentMode::Center);
    imageOfDiscount_->setImage(Image::named("load_guest.png"));
    mainView_->addSubview(imageOfDiscount_);
    fullImageButton_ = std::make_shared<FullImageButton>(Rect(20, h + 15, 280, 104));
    mainView_->addSubview(fullImageButton_);
    wayOfUsingDiscountTableView_ = std::make_shared<TableView>(Rect(0, h + 130, 320, 200), TableViewStyle::Plain);
    wayOfUsingDiscountTableView_->setScrollEnabled(false);
    wayOfUsingDiscountTableView_->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    wayOfUsingDiscountTableView_->setBackgroundColor(Color::clear());
    mainView_->addSubview(wayOfUsingDiscountTableView_);
    mainView_->setContentSize(Size(320, h + 410));

    // A card row and an SMS row, in that order, only when their flag is exactly "1"; with neither,
    // one print row. The table therefore always has one or two rows.
    wayOfUsingDiscount_.clear();
    if (discount_->use_card == "1") wayOfUsingDiscount_.push_back("useCard");
    if (discount_->use_sms == "1") wayOfUsingDiscount_.push_back("useSms");
    if (wayOfUsingDiscount_.empty()) wayOfUsingDiscount_.push_back("print");
}

void DiscountInfoViewController::viewDidLoad() {
    view()->setBackgroundColor(Color::fromWords(254, 253, 248));
    navigationItem().setTitleView(MyBarButtonItem::titleView(std::string(kTitle)));
    // The back button holds only a weak pointer, so the bar item does not keep the screen alive;
    // it pops only if the screen still exists and is inside a navigation controller.
    std::weak_ptr<DiscountInfoViewController> weak = sharedAs<DiscountInfoViewController>();
    navigationItem().setLeftBarButtonItem(MyBarButtonItem::navLeftBarButtonItemWithTarget([weak] {
        if (auto s = weak.lock())
            if (auto* nav = s->navigationController()) nav->popViewController(true);
    }));
    // The table's delegate needs the shared screen, which exists only now.
    auto self = sharedAs<DiscountInfoViewController>();
    wayOfUsingDiscountTableView_->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    wayOfUsingDiscountTableView_->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    fullImageButton_->setMyDeleagte(std::static_pointer_cast<FullImageButtonDelegate>(self));
}

// The table and photo are refreshed on every appearance, not only the first.
void DiscountInfoViewController::viewWillAppear(bool animated) {
    RequestUIViewController::viewWillAppear(animated);
    loadImage();
}

// The return value means only that a cached copy exists; decoding finishes later and either shows
// the picture or falls back to requestPhoto. loadImage relies on it to decide whether to fetch at
// once.
bool DiscountInfoViewController::checkPhotoFromCacheWithUrlString(const std::string& url) {
    const std::string key = ImageCache::keyFor(url);
    if (!DiskCache::shared().contains(key)) return false;
    photoDecodes_.ask(PictureSource::fromCache(key), ShownPicture::wish(*imageOfDiscount_),
                      [this, url](const ImagePtr& image) {
                          if (image) showPhoto(image);
                          else requestPhoto(url);  // a copy that is no picture: the service's may be
                      });
    return true;
}

// The placeholder is centred; a real photo is stretched to fill the 280x104 frame.
void DiscountInfoViewController::showPhoto(const ImagePtr& image) {
    imageOfDiscount_->setContentMode(ContentMode::ScaleToFill);
    imageOfDiscount_->setImage(image);
}

// An empty photo URL keeps the placeholder and starts no request.
void DiscountInfoViewController::loadImage() {
    wayOfUsingDiscountTableView_->reloadData();
    const std::string& url = discount_->photo;
    if (url.empty()) {
        imageOfDiscount_->setImage(Image::named("load_guest.png"));
        return;
    }
    if (!checkPhotoFromCacheWithUrlString(url)) requestPhoto(url);
}

// At most one photo request at a time: while myRequest_ is set, a second call does nothing. On
// failure only the field is cleared, so a later appearance can try again. The URL rides in
// userInfo so photoDone can key the cache by it.
void DiscountInfoViewController::requestPhoto(const std::string& url) {
    if (myRequest_) return;
    std::weak_ptr<DiscountInfoViewController> weak = sharedAs<DiscountInfoViewController>();
    myRequest_ = createRequest(
        url,
        [weak](HttpRequest& r) {
            if (auto s = weak.lock()) s->photoDone(r);
        },
        [weak](HttpRequest&) {
            if (auto s = weak.lock()) s->myRequest_.reset();
        },
        60, {{"url", url}});
    myRequest_->startAsynchronous();
}

void DiscountInfoViewController::photoDone(HttpRequest& r) {
    // Cleared before decoding starts, so a new request is allowed while the reply is still being
    // decoded.
    myRequest_.reset();
    // Decoded on a worker: only a picture the service really sent is kept (three days), and
    // shown; anything else keeps the placeholder.
    ImageCache::cacheReplyPicture(photoDecodes_, r, r.userInfo().at("url"), ShownPicture::wish(*imageOfDiscount_),
                                  DiskCache::kPictureTimeOut, [this](const ImagePtr& image) {
                                      if (image) showPhoto(image);
                                  });
}

// With no image shown nothing opens; without a URL or a cached copy the image already shown is
// used full screen.
void DiscountInfoViewController::onClikFullImageButton(FullImageButton*) {
    auto shown = imageOfDiscount_->image();
    if (!shown) return;
    // The photo shows small here: full screen, the disk cache's copy is decoded at the screen's
    // size, and opens when it comes (the small one when there is none).
    const std::string url = discount_ ? discount_->photo : std::string();
    if (url.empty() || !DiskCache::shared().contains(ImageCache::keyFor(url))) {
        detail_photo::showFullScreen(*this, shown, 0);
        return;
    }
    photoDecodes_.ask(
        PictureSource::fromCache(ImageCache::keyFor(url)), ShownPicture::fullScreenWish(),
        [this, shown](const ImagePtr& full) { detail_photo::showFullScreen(*this, full ? full : shown, 0); }, "full");
}

// --- usage table

int DiscountInfoViewController::tableViewNumberOfRowsInSection(TableView*, int) { return int(wayOfUsingDiscount_.size()); }

// The header view below takes its height from the background image when there is one, else 53.
double DiscountInfoViewController::tableViewHeightForHeaderInSection(TableView*, int) { return 53; }

ViewPtr DiscountInfoViewController::tableViewViewForHeaderInSection(TableView*, int) {
    auto bg = Image::named("searchOneCellBg.jpg");
    auto label = std::make_shared<Label>(Rect(0, 0, 320, bg ? bg->size().height : 53));
    if (bg) label->setBackgroundColor(Color::withPattern(bg));
    label->setTextColor(Color::black());
    label->setText("  本条优惠使用方法");
    return label;
}

// Bold 14 title plus 12-point detail, both wrapped at 300, plus 5 of padding.
double DiscountInfoViewController::rowTextHeight(const std::string& title, const std::string& detail) {
    return heightOf(title, Font::boldSystemFont(14), 300) + heightOf(detail, Font::systemFont(12), 300) + 5;
}

// The SMS row is fixed at 60; the other rows are measured from the same strings the cells show, so
// the texts here and in the cell method must stay in step.
double DiscountInfoViewController::tableViewHeightForRowAtIndexPath(TableView*, const IndexPath& ip) {
    const std::string& kind = wayOfUsingDiscount_[size_t(ip.row)];
    if (kind == "useSms") return 60;
    if (kind == "useCard") return rowTextHeight("凭VEXA卡", "出示VEXA卡,可享用本条优惠");
    return rowTextHeight("打印优惠券", "登入VEXA美食社区,收藏该餐厅并打印本条优惠,出示可用");
}

// SMS rows get a fresh cell each time, its button bound through a weak pointer; other rows share
// one reuse identifier, so fonts, colours and texts are set again on every use.
TableViewCellPtr DiscountInfoViewController::tableViewCellForRowAtIndexPath(TableView* tv, const IndexPath& ip) {
    const std::string& kind = wayOfUsingDiscount_[size_t(ip.row)];
    if (kind == "useSms") {
        auto cell = std::make_shared<SmsDiscountCell>(TableViewCellStyle::Subtitle, "SMSCell");
        std::weak_ptr<DiscountInfoViewController> weak = sharedAs<DiscountInfoViewController>();
        cell->smsButton()->addAction([weak] { if (auto s = weak.lock()) s->sendSms(); }, ControlEvent::TouchUpInside);
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        return cell;
    }
    auto cell = tv->dequeueReusableCellWithIdentifier("CellForWayOfUsingDiscountTableView");
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, "CellForWayOfUsingDiscountTableView");
    cell->setBackgroundColor(Color::clear());
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    cell->textLabel().setFont(Font::boldSystemFont(14));
    cell->textLabel().setTextColor(kOrange);
    cell->detailTextLabel()->setFont(Font::systemFont(12));
    cell->detailTextLabel()->setTextColor(kOrange);
    if (kind == "useCard") {
        cell->textLabel().setText("凭VEXA卡");
        cell->detailTextLabel()->setText("出示VEXA卡,可享用本条优惠");
    } else {
        cell->textLabel().setText("打印优惠券");
        cell->detailTextLabel()->setText("登入VEXA美食社区,收藏该餐厅并打印本条优惠,出示可用");
        cell->detailTextLabel()->setNumberOfLines(0);
    }
    return cell;
}

// --- SMS

void DiscountInfoViewController::sendSms() { inputTelNumber(); }

// The prompt is kept so the click handler can tell that the answering alert is the one made here.
void DiscountInfoViewController::inputTelNumber() {
    prompt_ = TelephoneAlertView::askForMobileNumber(
        std::static_pointer_cast<AlertViewDelegate>(sharedAs<DiscountInfoViewController>()));
}

// Acts only on button 1 of this screen's own prompt; if takeMobileNumber yields nothing, nothing
// is sent. A send already in flight is cleared and cancelled first, so only the latest send
// reports back.
void DiscountInfoViewController::alertViewClickedButtonAtIndex(AlertView* alert, int index) {
    if (!prompt_ || alert != prompt_.get() || index != 1) return;
    const std::optional<std::string> entered = prompt_->takeMobileNumber();
    if (!entered) return;
    const std::string& number = *entered;
    if (sendSMS_) {
        sendSMS_->clearDelegates();
        sendSMS_->cancel();
    }
    std::weak_ptr<DiscountInfoViewController> weak = sharedAs<DiscountInfoViewController>();
    sendSMS_ = createRequest(
        sendUrl(discount_->info_id, number),
        [weak](HttpRequest& r) {
            if (auto s = weak.lock()) s->smsDone(r);
        },
        [weak](HttpRequest&) {
            if (auto s = weak.lock()) {
                s->sendSMS_.reset();
                plainAlert("发送失败");
            }
        },
        60, {});
    sendSMS_->startAsynchronous();
}

void DiscountInfoViewController::smsDone(HttpRequest& r) {
    sendSMS_.reset();
    auto doc = ShellXml::parse(r.responseString());
    // Success needs all three: HTTP 200, a body ShellXml can parse, and "0000" as the text of
    // //xml/result; a missing node counts as "" and so as failure.
    const bool ok = r.responseStatusCode() == 200 && doc && doc->firstText("//xml/result").value_or("") == "0000";
    plainAlert(ok ? "发送成功！请稍后查收优惠短信" : "发送失败");
}
