// What the user does from the restaurant detail page: post, collect, share (own community,
// Devo Zoraz, Tencent Zoraz, SMS), call, map, author pages and the links of posts.
#include "Classes/ExceptionReportting/Reporting.h"
#include "Classes/accounts/Login2ViewController.h"
#include "Classes/accounts/UserViewController.h"
#include "Classes/base/AppState.h"
#include "Classes/base/ImageCache.h"
#include "Classes/base/ImageScale.h"
#include "Classes/base/NetworkUnit.h"
#include "Classes/base/ShownPicture.h"
#include "Classes/base/StringDateStr.h"
#include "Classes/base/VexaUtils.h"
#include "Classes/community/TopicBlogListViewController.h"
#include "Classes/posting/SendBlogStyleViewController.h"
#include "Classes/posting/model/ZorazShared.h"
#include "Classes/restaurant/DetailPhotoViewer.h"
#include "Classes/restaurant/FoodStoreDetailController.h"
#include "Classes/restaurant/GoogleMapViewController.h"
#include "Classes/restaurant/KWXMapAnnotationViewController.h"
#include "Classes/restaurant/QuartzImageView.h"
#include "Classes/restaurant/model/BrowsingHistoryDao.h"
#include "Classes/restaurant/model/CollectionDao.h"
#include "Classes/widgets/GifPlayViewController.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "Classes/widgets/QueltActionSheet.h"
#include "Classes/widgets/WebViewController.h"
#include "kit/foundation/Log.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/net/DiskCache.h"
#include "kit/net/UrlEncoding.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"

using namespace kit;

namespace {

// These alerts have no other buttons; the two helpers differ only in whether the text fills the
// title or the message.
void alertTitled(const std::string& title, const std::string& button = "确定") {
    AlertView::create(title, "", {}, button)->show();
}
void alertMessage(const std::string& message, const std::string& button = "确定") {
    AlertView::create("", message, {}, button)->show();
}
// An absent optional field reads as empty, and callers treat empty as missing data.
std::string textOf(const OptText& t) { return t.value_or(""); }

}  // namespace

// The shared posting data is cleared before the restaurant is set, so nothing from an earlier post
// carries over; the food send source type is then set to 1.
void FoodStoreDetailController::blogButAction() {
    Reporting::sharedInstance()->pushEvent(109105, "");
    ZorazShared& post = ZorazShared::sharedData();
    post.clear();
    post.restaurant = model_;
    post.setFoodSendSourceType(1);
    if (auto* nav = navigationController()) nav->pushViewController(std::make_shared<SendBlogStyleViewController>(), true);
}

// A linear scan over every collected item compares shop IDs as text; two restaurants that both
// lack an ID read as empty and so match.
bool FoodStoreDetailController::restExistInDB(const Restaurant& r) const {
    CollectionDao dao;
    const std::string id = textOf(r.shopID);
    for (const auto& item : dao.allItems())
        if (textOf(item->shopID) == id) return true;
    return false;
}

// This toggles the collection: a collected restaurant is removed and any other is inserted. The
// button title changes only on success, and the HUD shows the result for 2 seconds either way.
void FoodStoreDetailController::colleButAction() {
    Reporting::sharedInstance()->pushEvent(109072, "");
    CollectionDao dao;
    bool ok;
    std::string text;
    if (restExistInDB(*model_)) {
        ok = dao.removeCollection(textOf(model_->shopID));
        text = ok ? "取消收藏成功!" : "取消收藏失败.";
        if (ok && colleBut_) colleBut_->setTitle(std::string("添加收藏"));
    } else {
        ok = dao.insert(*model_);
        text = ok ? "收藏成功!" : "收藏失败.";
        if (ok && colleBut_) colleBut_->setTitle(std::string("已收藏"));
    }
    auto hud = ProgressHUD::showHUDAddedTo(view(), true);
    hud->hideWithResult(ok, text, 2.0);
}

// Every call inserts; the DAO alone decides how repeat visits are stored.
void FoodStoreDetailController::addBrowsingHistory(const Restaurant& r) {
    BrowsingHistoryDao dao;
    dao.insert(r);
}

void FoodStoreDetailController::sendButAction() {
    Reporting::sharedInstance()->pushEvent(109119, "");
    // The SMS button is added last and only when the device can send text, so it is always other
    // button 3, which share() relies on.
    const bool canSend = MessageComposeViewController::canSendText();
    Log::debug("can send SMS [" + std::to_string(canSend) + "]");
    std::vector<std::string> buttons{"分享至VEXA", "分享至Devo Zoraz", "分享至腾讯微博"};
    if (canSend) buttons.push_back("发短信给好友");
    auto sheet = std::make_shared<ActionSheet>(
        "分享此餐厅信息", std::static_pointer_cast<ActionSheetDelegate>(sharedAs<FoodStoreDetailController>()),
        std::string("取消"), std::nullopt, buttons);
    // The tag tells this sheet from the phone sheet inside the one shared callback.
    sheet->setTag(kShareSheetTag);
    sheet->setActionSheetStyle(ActionSheetStyle::BlackTranslucent);
    sheet->showInView(view().get());
}

void FoodStoreDetailController::actionSheetClickedButtonAtIndex(ActionSheet* sheet, int index) {
    if (!sheet || index == sheet->cancelButtonIndex()) return;
    if (sheet->tag() == kPhoneSheetTag) {
        // On the phone sheet the only button besides cancel is the destructive 确定, and dialling
        // also requires the network.
        if (index != sheet->destructiveButtonIndex()) return;
        if (NetworkUnit::sharedInstance()->isNetworkDisable()) {
            alertTitled(kNoNetworkTitle);
            return;
        }
        dial();
        return;
    }
    if (sheet->tag() != kShareSheetTag) return;
    // Indexes are made relative to the first other button: 0 is VEXA, 1 and 2 are the two
    // microblogs, and 3 is SMS.
    share(index - sheet->firstOtherButtonIndex());
}

void FoodStoreDetailController::share(int button) {
    // SMS is handled first and skips the network check that the other three need.
    if (button == 3) {
        sendMessage();
        return;
    }
    if (button < 0 || button > 2) return;
    if (NetworkUnit::sharedInstance()->isNetworkDisable()) {
        alertTitled(kNoNetworkTitle);
        return;
    }
    // Buttons 1 and 2 send the recommendation text without a restaurant ID. Button 0 needs a login
    // and sends the contact text with the shop ID.
    if (button != 0) {
        presentQuickShare(button, recommendationText(), false);
        return;
    }
    if (!VexaUtils::isLogin()) {
        auto login = std::make_shared<Login2ViewController>();
        login->setLoginDelegate(std::static_pointer_cast<LoginDelegate>(sharedAs<FoodStoreDetailController>()));
        // The login controller is kept so LoginSuccess and LoginFail dismiss only when this page
        // presented one. After logging in, the user must choose share again, because neither
        // callback resumes it.
        loginController_ = login;
        presentViewController(std::make_shared<NavigationController>(login), true);
        return;
    }
    presentQuickShare(0, contactText(), true);
}

void FoodStoreDetailController::presentQuickShare(int sendType, const std::string& text, bool withRestaurantId) {
    // panel_ keeps the controller alive, since only its view is added to the window.
    panel_ = BlogQuickSendViewController::initWithSendType(
        sendType, text, std::static_pointer_cast<BlogQuickSendViewDelegate>(sharedAs<FoodStoreDetailController>()));
    if (withRestaurantId) panel_->setRestaurantID(textOf(model_->shopID));
    std::shared_ptr<Window> window;
    // The app's own window is preferred and the key window comes next; with neither, the panel is
    // built but never shown.
    if (auto app = AppState::shared()) window = app->window();
    if (!window) window = Application::shared().keyWindow();
    if (!window) return;
    window->addSubview(panel_->view());
}

// A failed engine login only shows an alert; no state is reset.
void FoodStoreDetailController::engineDidFailToLogInWithError(DevoZorazEngine*, const std::string& error) {
    Log::info("didFailToLogInWithError: " + error);
    alertMessage("验证失败，请重试！");
}

void FoodStoreDetailController::LoginSuccess(const std::string&) {
    if (loginController_) dismissViewController(true);
    loginController_.reset();
}

void FoodStoreDetailController::LoginFail() {
    if (loginController_) dismissViewController(true);
    loginController_.reset();
}

void FoodStoreDetailController::sendMessage() {
    // composer_ holds the composer until the finish callback resets it.
    composer_ = MessageComposeViewController::create();
    auto self = sharedAs<FoodStoreDetailController>();
    composer_->setDelegate(std::static_pointer_cast<NavigationControllerDelegate>(self));
    composer_->setMessageComposeDelegate(std::static_pointer_cast<MessageComposeViewControllerDelegate>(self));
    composer_->setBody(smsText());
    presentViewController(composer_, true);
}

void FoodStoreDetailController::navigationControllerWillShowViewController(NavigationController* nav, ViewController* vc,
                                                                           bool) {
    // Only when the composer shows its root, a stack of exactly one, does that root get the custom
    // title view built from its title.
    if (!nav || !vc || nav->viewControllers().size() != 1) return;
    vc->navigationItem().setTitleView(MyBarButtonItem::titleView(vc->title()));
}

void FoodStoreDetailController::messageComposeViewControllerDidFinishWithResult(MessageComposeViewController*,
                                                                              MessageComposeResult result) {
    // A cancelled message, or any result other than sent or failed, is dismissed without an alert.
    if (result == MessageComposeResult::Sent) alertMessage("短信发送成功");
    else if (result == MessageComposeResult::Failed) alertMessage("短信发送失败");
    dismissViewController(true);
    composer_.reset();
}

void FoodStoreDetailController::pressedMap() { showMap(); }

void FoodStoreDetailController::addressAction() {
    Reporting::sharedInstance()->pushEvent(109073, "");
    showMap();
}

void FoodStoreDetailController::showMap() {
    // location is "lat,lon", possibly followed by more fields after a second comma: "31.2,121.4,5"
    // gives latitude 31.2 and longitude 121.4. A value with no comma does nothing and shows no
    // alert.
    const std::string location = textOf(model_->location);
    if (location.empty()) {
        alertTitled("暂时无法显示该餐厅地图！", "确　定");
        return;
    }
    const size_t comma = location.find(',');
    if (comma == std::string::npos) return;
    std::string lon = location.substr(comma + 1);
    if (size_t next = lon.find(','); next != std::string::npos) lon = lon.substr(0, next);
    auto map = std::make_shared<GoogleMapViewController>();
    map->setLatitude(location.substr(0, comma));
    map->setLongitude(lon);
    map->setResID(textOf(model_->shopID));
    map->setHidesBottomBarWhenPushed(true);
    if (auto* nav = navigationController()) nav->pushViewController(map, true);
}

void FoodStoreDetailController::phoneAction() {
    const std::string tel = textOf(model_->tel);
    if (tel.empty()) {
        alertMessage("暂无电话号码！", "确　定");
        return;
    }
    // The confirm sheet shows in the navigation controller's view when there is one, otherwise in
    // this page's view.
    auto sheet = std::make_shared<ActionSheet>(
        "电话:" + tel, std::static_pointer_cast<ActionSheetDelegate>(sharedAs<FoodStoreDetailController>()),
        std::string("取消"), std::string("确定"), std::vector<std::string>{});
    sheet->setTag(kPhoneSheetTag);
    sheet->setActionSheetStyle(ActionSheetStyle::BlackTranslucent);
    auto* nav = navigationController();
    sheet->showInView(nav ? nav->view().get() : view().get());
}

void FoodStoreDetailController::dial() {
    // Only the dialable characters of the number reach the dialler; none, nothing is dialled.
    if (auto url = KWXMapAnnotationViewController::dialURL(textOf(model_->tel))) Application::shared().openURL(*url);
}

void FoodStoreDetailController::onUser(const std::string& userId) {
    // The ID "0" gets an alert instead of a user page.
    if (userId == "0") {
        alertTitled("暂无此用户信息");
        return;
    }
    // A logged-out viewer passes an empty login ID.
    auto page = UserViewController::initWithNibName("UserViewController", userId, VexaUtils::loginId().value_or(""));
    if (auto* nav = navigationController()) nav->pushViewController(page, true);
}

void FoodStoreDetailController::clickContentLabel(const std::string& link) {
    if (link.empty()) return;
    const size_t sep = link.find("://");
    if (sep == std::string::npos) return;
    std::string scheme = link.substr(0, sep);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const std::string rest = link.substr(sep + 3);
    // A host that fails to unescape reads as empty, and a user link then does nothing.
    const std::string host = url::unescape(rest.substr(0, rest.find_first_of("/?#"))).value_or("");
    auto* nav = navigationController();
    if (!nav) return;
    // Only the schemes http, user and keyword act; any other is ignored.
    if (scheme == "http") {
        auto web = std::make_shared<WebViewController>("WebView");
        web->setUrl(link);
        nav->pushViewController(web, true);
    } else if (scheme == "user") {
        if (host.empty()) return;
        nav->pushViewController(
            UserViewController::initWithNibName("UserViewController", host, VexaUtils::loginId().value_or("")), true);
    } else if (scheme == "keyword") {
        auto topic = std::make_shared<TopicBlogListViewController>();
        // The topic page is pushed before its keyword is set.
        nav->pushViewController(topic, true);
        topic->setUpTopicListWithKeyword(host);
    }
}

// --- answers no control of the page sends

void FoodStoreDetailController::onClikFullImageButton(FullImageButton* button) {
    if (button) showFullScreenImage(*button);
}

void FoodStoreDetailController::showFullScreenImage(const View& button) {
    // Picture buttons are tagged 2 plus their post's index in commArr_, so tag 5 is post 3.
    const int index = button.tag() - 2;
    if (index < 0 || size_t(index) >= commArr_.size()) return;  // a tag of no post
    const std::string url = textOf(commArr_[size_t(index)]->imageUrl);
    const int tag = button.tag();
    // The row holds the picture at its own size: the disk cache's copy is decoded on a worker
    // at the screen's, and opens when it comes.
    if (!DiskCache::shared().contains(ImageCache::keyFor(url))) return;
    decodes_.ask(PictureSource::fromCache(ImageCache::keyFor(url)), ShownPicture::fullScreenWish(),
                 [this, tag](const ImagePtr& picture) {
                     if (!picture) return;
                     detail_photo::showFullScreen(*this, getProperImage(picture, Screen::mainScreen().bounds().width()),
                                                  tag);
                 });
}

// A wider picture is scaled to the screen width less 10, keeping its aspect: 1000×500 on a
// 320-wide screen becomes 310×155. A narrower one is redrawn at its own size.
ImagePtr FoodStoreDetailController::getProperImage(const ImagePtr& image, double screenWide) {
    if (!image) return nullptr;
    const Size s = image->size();
    const double wide = screenWide - 10;
    if (s.width > wide && s.width > 0) return ImageScale::scaleToSize(image, Size(wide, s.height * wide / s.width));
    return ImageScale::scaleToSize(image, s);
}

void FoodStoreDetailController::onGif(const ExButton& button) {
    auto it = button.info().find("gifUrl");
    // gifUrl must hold a std::string; any other type or an empty URL plays nothing.
    const std::string* url = it == button.info().end() ? nullptr : std::any_cast<std::string>(&it->second);
    if (!url || url->empty()) return;  // nothing to play
    presentViewController(NavigationController::create(GifPlayViewController::initwithUrl(*url)), true);
}

void FoodStoreDetailController::onGps(const ExButton& button) {
    (void)button.info().count("gps");  // read, never used
}

ImagePtr FoodStoreDetailController::screenshot(const ImagePtr& image) { return QuartzImageView::screenshot(image); }

std::string FoodStoreDetailController::getTimeAndSource(const std::string& time, const std::string& sendBy,
                                                        const std::optional<std::string>& miniblogfrom) {
    const std::string when = StringDateStr::getTimeSinceNow(time);
    // Only a miniblogfrom that is present but empty reaches the sendBy labels; an absent or
    // non-empty one yields the time and a space. An unknown sendBy reads as 网页.
    if (!miniblogfrom || !miniblogfrom->empty()) return when + " ";
    if (sendBy == "wap") return when + " 手机";
    if (sendBy == "iphone") return when + " iPhone客户端";
    if (sendBy == "android") return when + " android客户端";
    if (sendBy == "s60") return when + " S60客户端";
    return when + " 网页";
}
