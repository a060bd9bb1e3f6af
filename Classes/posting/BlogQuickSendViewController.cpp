/*
 * Sends one post, with an optional picture, to one of three services chosen by sendType_, then
 * closes itself shortly after the result. viewDidLoad scales the picture and encodes it as JPEG
 * before sending. Vexa gets a multipart HTTP post, Devo Zoraz goes through the engine, and Tencent
 * Zoraz goes through the async API. If the Devo or Tencent share row is not on, the controller
 * instead asks the delegate for Devo sign-in after a delay, or builds a Tencent web sign-in inside
 * the panel. The three sends report through sendStatus, which acts only once, shows the result in
 * the HUD and schedules removeMe. The destructor cancels whatever timer or request is still live.
 */
#include "Classes/posting/BlogQuickSendViewController.h"

#include <algorithm>

#include "Classes/ExceptionReportting/Reporting.h"
#include "Classes/base/AppState.h"
#include "Classes/base/ImageScale.h"
#include "Classes/base/UserDatabase.h"
#include "Classes/base/VexaUtils.h"
#include "Classes/posting/model/PostText.h"
#include "Classes/posting/model/SendStateEngine.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/DateText.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/net/HttpRequest.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"

namespace {

// The picture that is sent has its longest side set to this many units of the image's size.
constexpr double kLongSide = 500;
// These are seconds: how long the result stays visible before removeMe, and how long to wait
// before asking the delegate for Devo sign-in.
constexpr double kCloseDelay = 0.7;
constexpr double kDevoSignInDelay = 0.5;

std::shared_ptr<kit::Database> userDatabase() {
    if (auto app = AppState::shared(); app && app->userDb) return app->userDb;
    return UserDatabase::open();
}

// Longer than `limit` units: the first `keep` units and "...".
std::string cutWithEllipsis(const std::string& text, size_t limit, size_t keep) {
    // Lengths are counted in UTF-16 units. For example, with limit 140 and keep 137, a 150-unit
    // text becomes 137 units plus "...", which is 140 in all, while a 140-unit text is kept whole.
    if (post_text::utf16Length(text) <= limit) return text;
    return post_text::cutToUtf16(text, keep) + "...";
}

}  // namespace

std::shared_ptr<BlogQuickSendViewController> BlogQuickSendViewController::initWithSendType(
    int sendType, std::string content, kit::ImagePtr image, std::weak_ptr<BlogQuickSendViewDelegate> d) {
    std::shared_ptr<BlogQuickSendViewController> vc(new BlogQuickSendViewController());
    vc->sendType_ = sendType;
    vc->content_ = std::move(content);
    vc->image_ = std::move(image);
    vc->delegate_ = std::move(d);
    // Each controller creates its own engine, registers itself as the engine's weak delegate and
    // marks the engine non-exclusive. The share rows are read here, before the view loads, so
    // viewDidLoad can check them.
    vc->zorAzEngine_ = DevoZorazEngine::create();
    vc->zorAzEngine_->setDelegate(std::weak_ptr<DevoZorazEngineDelegate>(vc));
    vc->zorAzEngine_->setIsUserExclusive(false);
    vc->initShareInfo();
    return vc;
}

BlogQuickSendViewController::~BlogQuickSendViewController() {
    if (timer_) timer_->invalidate();
    if (connection_) connection_->cancel();
    if (vexaRequest_) vexaRequest_->cancel();
    if (zorAzEngine_) {
        zorAzEngine_->cancelRequest();
        zorAzEngine_->setDelegate({});
    }
}

void BlogQuickSendViewController::initShareInfo() {
    ShareInfoDao dao(userDatabase());
    auto devo = dao.loadShareInfo("devo");
    auto qq = dao.loadShareInfo("qq");
    // Index 0 is always Devo and index 1 is always Tencent. A provider with no stored row gets an
    // empty, unbound row.
    shareInfo_ = {devo ? *devo : ShareInfo("devo", "", "", "xauth", "", false, false),
                  qq ? *qq : ShareInfo("qq", "", "", "oauth", "", false, false)};
}

std::string BlogQuickSendViewController::vexaText(const std::string& content, const std::string& link) {
    // The content part before the link never exceeds 140 units; a cut keeps 137 units and adds the
    // three dots.
    return cutWithEllipsis(content, 140, 137) + link;
}

std::string BlogQuickSendViewController::outsideText(const std::string& content, const std::string& link) {
    // The content is capped at 117 units (114 plus "...") before the link and kSignature are
    // appended.
    return cutWithEllipsis(content, 117, 114) + link + kSignature;
}

kit::Size BlogQuickSendViewController::scaledSize(kit::Size p) {
    // A zero or negative side gives {0,0}, which viewDidLoad treats as no picture. Otherwise the
    // longer side becomes exactly kLongSide, so small pictures are enlarged too. Example: 1000×750
    // becomes 500×375, and 600×800 becomes 375×500.
    if (p.width <= 0 || p.height <= 0) return {0, 0};
    if (p.width > p.height) return {kLongSide, p.height * kLongSide / p.width};
    return {p.width * kLongSide / p.height, kLongSide};
}

void BlogQuickSendViewController::loadView() {
    auto v = std::make_shared<kit::View>(kit::Screen::mainScreen().bounds());
    v->setBackgroundColor(kit::Color::rgba(0, 0, 0, 0.3));
    setView(v);
}

void BlogQuickSendViewController::viewDidLoad() {
    std::string jpeg;
    // If sizing, scaling or encoding fails, jpeg stays empty, and each sender then posts the text
    // alone.
    if (image_) {
        const kit::Size size = scaledSize(image_->size());
        auto scaled = size.width > 0 ? ImageScale::scaleToSize(image_, size) : nullptr;
        if (auto data = scaled ? scaled->jpegData(1.0) : std::nullopt) jpeg = std::move(*data);
    }
    switch (sendType_) {
        case kVexa:
            setupSendingView();
            shareToVexa(content_, jpeg);
            break;
        case kDevo:
            // shareInfo_[0].on means the Devo row is bound. If it is not, the delegate is asked to
            // show sign-in after kDevoSignInDelay, through a timer that holds this controller
            // weakly.
            if (shareInfo_[0].on) {
                setupSendingView();
                shareToDevo(content_, jpeg);
            } else {
                std::weak_ptr<kit::ViewController> weak = selfController();
                timer_ = kit::Timer::scheduled(kit::seconds(kDevoSignInDelay), false, [weak](kit::Timer&) {
                    if (auto self = weak.lock()) static_cast<BlogQuickSendViewController&>(*self).setupDevoOAuthSignInView();
                });
            }
            break;
        case kTencent:
            if (shareInfo_[1].on) {
                setupSendingView();
                shareToQQ(content_, jpeg);
            } else {
                // Without a bound row, Tencent gets the sign-in panel instead. Binding ends in
                // removeMe, so this run sends nothing.
                setupQQSignInView();
            }
            break;
        default: break;
    }
}

void BlogQuickSendViewController::setupSendingView() {
    // Only one HUD is shown at a time: an existing one is hidden before a new one is shown over
    // the view.
    if (hud_) hud_->hide(false);
    hud_ = kit::ProgressHUD::showWithText(view(), "");
}

void BlogQuickSendViewController::shareToVexa(const std::string& content, const std::string& jpeg) {
    const std::string text = vexaText(content, linkString_);
    const std::string now =
        kit::DateText::format(kit::Clock::nowSeconds(), kit::DateText::kServerPattern, kit::DateText::kServerZone);
    auto request = kit::HttpRequest::create(kit::Settings::shared().get(kit::Settings::kUploadHost) +
                                            SendStateEngine::kPath);
    // The same server-formatted time is used for stime, ttime and cid.
    request->addPostValue("stime", now);
    request->addPostValue("ttime", now);
    request->addPostValue("gps", "");
    request->addPostValue("ctype", "16");
    request->addPostValue("content", text);
    request->addPostValue("uid", VexaUtils::loginId().value_or(""));
    request->addPostValue("cid", now);
    if (!jpeg.empty()) request->addData(jpeg, "picture", "img.jpg", "image/jpeg");
    if (!restaurantID_.empty()) request->addPostValue("resid", restaurantID_);
    request->setPostFormat(kit::HttpRequest::PostFormat::Multipart);
    request->setRequestMethod("POST");
    std::weak_ptr<kit::ViewController> weak = selfController();
    // Success is judged from the reply body alone, which must contain a result element of 0000;
    // the HTTP status is not checked.
    request->setCompletionCallback([weak](kit::HttpRequest& r) {
        auto self = std::static_pointer_cast<BlogQuickSendViewController>(weak.lock());
        if (!self) return;
        self->vexaRequest_.reset();
        self->sendStatus(r.responseData().find("<result>0000</result>") != std::string::npos);
    });
    request->setFailedCallback([weak](kit::HttpRequest&) {
        auto self = std::static_pointer_cast<BlogQuickSendViewController>(weak.lock());
        if (!self) return;
        self->vexaRequest_.reset();
        self->sendStatus(false);
    });
    // The request is kept so the destructor can cancel it. Both callbacks reset it before
    // reporting, and they hold the controller only weakly.
    vexaRequest_ = request;
    request->startAsynchronous();
}

void BlogQuickSendViewController::shareToDevo(const std::string& content, const std::string& jpeg) {
    // The picture is passed as an optional value, which is absent when there is no JPEG. The
    // outcome arrives through the engine delegate methods below.
    zorAzEngine_->sendZorAzWithText(outsideText(content, linkString_),
                                    jpeg.empty() ? std::nullopt : std::optional<std::string>(jpeg));
}

void BlogQuickSendViewController::engineRequestDidSucceedWithResult(DevoZorazEngine*, const kit::Value&) {
    Reporting::sharedInstance()->pushEvent(109112, std::string());
    sendStatus(true);
}

void BlogQuickSendViewController::engineRequestDidFailWithError(DevoZorazEngine*, const std::string& error) {
    kit::Log::warning("quick share to Devo Zoraz failed: " + error);
    Reporting::sharedInstance()->pushEvent(109113, std::string());
    sendStatus(false);
}

// Signed out or expired: nothing was posted, and the panel must not wait forever.
void BlogQuickSendViewController::engineNotAuthorized(DevoZorazEngine*) { sendStatus(false); }
void BlogQuickSendViewController::engineAuthorizeExpired(DevoZorazEngine*) { sendStatus(false); }

void BlogQuickSendViewController::shareToQQ(const std::string& content, const std::string& jpeg) {
    // The API takes a file path, so the JPEG is written under a fixed name in the temporary folder
    // with mode 0600. If the write fails, the text is sent without the picture.
    std::optional<std::string> file;
    if (!jpeg.empty()) {
        const std::string path = kit::files::join(kit::Paths::tmp(), kTencentPictureName);
        if (kit::files::writeAtomic(path, jpeg, 0600))
            file = path;
        else
            kit::Log::warning("quick share: picture not written, the text goes alone");
    }
    auto& s = kit::Settings::shared();
    const ShareInfo& qq = shareInfo_[1];
    // Status and body are reset before the new connection starts, so leftovers from an earlier
    // reply cannot be counted.
    status_ = 0;
    responseData_.clear();
    // The call uses the consumer key and secret from settings and the row's token pair. This
    // controller is its delegate and receives the connection callbacks below.
    connection_ = TencentZorazAsyncApi::publishMsgWithConsumerKey(
        s.get(kit::Settings::kTencentConsumerKey), s.get(kit::Settings::kTencentConsumerSecret), qq.token,
        qq.tokenSec, outsideText(content, linkString_), std::nullopt, std::nullopt, file, 1,
        std::static_pointer_cast<BlogQuickSendViewController>(selfController()));
}

void BlogQuickSendViewController::connectionDidReceiveResponse(kit::HttpRequest* r, int status) {
    // Callbacks from any connection other than the current one are ignored. A new response starts
    // the body afresh.
    if (r != connection_.get()) return;
    status_ = status;
    responseData_.clear();
}

void BlogQuickSendViewController::connectionDidReceiveData(kit::HttpRequest* r, const std::string& data) {
    if (r == connection_.get()) responseData_ += data;
}

void BlogQuickSendViewController::connectionDidFinishLoading(kit::HttpRequest* r) {
    if (r != connection_.get()) return;
    connection_.reset();
    auto json = kit::Value::fromJson(responseData_);
    const kit::ValueDict* dict = json ? json->asDict() : nullptr;
    auto it = dict ? dict->find("ret") : kit::ValueDict::const_iterator();
    // Success needs a JSON object whose "ret" is an integer equal to 0. A missing key, a value
    // that is not an integer, or a body that does not parse all count as failure.
    sendStatus(dict && it != dict->end() && it->second.asInt() && *it->second.asInt() == 0);
}

void BlogQuickSendViewController::connectionDidFailWithError(kit::HttpRequest* r, const std::string&) {
    if (r != connection_.get()) return;
    connection_.reset();
    sendStatus(false);
}

void BlogQuickSendViewController::sendStatus(bool ok) {
    // ended_ makes the first outcome final. Any later reply or auth callback leaves the shown
    // result and the close timer alone.
    if (ended_) return;
    ended_ = true;
    // A HUD is created here if none is showing, so a result can always be displayed.
    if (!hud_) setupSendingView();
    hud_->hideWithResult(ok, ok ? "分享成功" : "分享失败,请重试!");
    std::weak_ptr<kit::ViewController> weak = selfController();
    // Any pending timer, such as the Devo sign-in one, is invalidated, so the close is the only
    // timer left.
    if (timer_) timer_->invalidate();
    timer_ = kit::Timer::scheduled(kit::seconds(kCloseDelay), false, [weak](kit::Timer&) {
        if (auto self = weak.lock()) static_cast<BlogQuickSendViewController&>(*self).removeMe();
    });
}

void BlogQuickSendViewController::removeMe() {
    // The strong reference keeps this controller alive while the delegate may remove and release
    // it.
    auto keep = selfController();
    if (auto d = delegate_.lock()) d->removeBlogQuickSendView(this);
}

void BlogQuickSendViewController::setupDevoOAuthSignInView() {
    auto keep = selfController();
    if (auto d = delegate_.lock()) d->devoOAuthSignInView(this);
}

// --- binding Tencent Zoraz in the panel

void BlogQuickSendViewController::setupQQSignInView() {
    std::weak_ptr<kit::ViewController> weak = selfController();
    auto self = [weak] { return std::static_pointer_cast<BlogQuickSendViewController>(weak.lock()); };
    // The panel covers the screen below the status bar (when one shows), as the other sheets do,
    // so nothing of the screen underneath peeks out above or below it.
    auto panel = std::make_shared<kit::View>(kit::Screen::mainScreen().applicationFrame());
    panel->setBackgroundColor(kit::Color::fromWords(208, 210, 216));
    panel->layer().cornerRadius = 5;
    panel->setClipsToBounds(true);
    auto bar = std::make_shared<kit::View>(kit::Rect(0, 0, 320, 45));
    if (auto pattern = ImageScale::imageAdapterOfName("share-titlebar-bg", "png"))
        bar->setBackgroundColor(kit::Color::withPattern(pattern));
    panel->addSubview(bar);

    auto title = std::make_shared<kit::Label>(kit::Rect(0, 0, 320, 44));
    title->setText("绑定腾讯微博");
    title->setFont(kit::Font::boldSystemFont(20));
    title->setTextColor(kit::Color::fromWords(76, 86, 108));
    title->setShadowColor(kit::Color::rgba(1, 1, 1, 0.75));
    title->setShadowOffset({0, 1});
    title->setTextAlignment(kit::TextAlignment::Center);
    title->setBackgroundColor(kit::Color::clear());
    bar->addSubview(title);

    auto cancel = kit::Button::withType(kit::ButtonType::Custom, kit::Rect(13, 7, 60, 30));
    cancel->setTag(kCancelTag);
    cancel->setImage(kit::Image::named("share-cancel-normal.png"), kit::ControlStates::Normal);
    cancel->setImage(kit::Image::named("share-cancel-highlight.png"), kit::ControlStates::Highlighted);
    // Cancel closes the panel through the delegate without binding anything.
    cancel->addAction([self] { if (auto s = self()) s->removeMe(); }, kit::ControlEvent::TouchUpInside);
    bar->addSubview(cancel);
    struct Nav {
        double x;
        const char* image;
        bool back;
    };
    // The back and forward buttons drive the web view, and do nothing until it exists.
    for (Nav n : {Nav{240, "webBack.png", true}, Nav{284, "webForward.png", false}}) {
        auto b = kit::Button::withType(kit::ButtonType::Custom, kit::Rect(n.x, 13.5, 14, 17));
        b->setImage(kit::Image::named(n.image), kit::ControlStates::Normal);
        b->setShowsTouchWhenHighlighted(true);
        b->setAdjustsImageWhenHighlighted(false);
        const bool back = n.back;
        b->addAction(
            [self, back] {
                auto s = self();
                if (!s || !s->webView_) return;
                if (back)
                    s->webView_->goBack();
                else
                    s->webView_->goForward();
            },
            kit::ControlEvent::TouchUpInside);
        bar->addSubview(b);
    }
    // The panel is stored so the token callback can size the web page inside it and add the page
    // to it.
    QQSignInView_ = panel;
    view()->addSubview(panel);
    setupQQSignWebView();
}

void BlogQuickSendViewController::setupQQSignWebView() {
    // A second call reloads the existing page instead of asking for a new token.
    if (webView_) {
        webView_->stopLoading();
        webView_->reload();
        return;
    }
    // The request token is asked for without holding the main thread; the page loads once it came.
    if (!hud_) setupSendingView();
    std::weak_ptr<kit::ViewController> weak = selfController();
    // The token request is kept in connection_. That lets the destructor cancel it, and makes
    // verifierArrived ignore verifiers while it runs.
    connection_ = TencentAuthorization::requestToken([weak](TencentAuthorization::TokenPair token) {
        auto self = std::static_pointer_cast<BlogQuickSendViewController>(weak.lock());
        if (!self) return;
        self->connection_.reset();
        if (self->hud_) self->hud_->hide(true);
        self->hud_.reset();
        // If no token came back, the HUD is gone and no page is added, so cancel is the only way
        // out.
        if (!token) return;
        self->tokenKey_ = token->first;
        self->tokenSec_ = token->second;
        // Example: a 460-point panel gives a 415-point page starting at y 44. A panel shorter than
        // 45 gives a page of height 0.
        const double pageHeight = std::max(0.0, self->QQSignInView_->bounds().height() - 45);
        self->webView_ = std::make_shared<kit::WebView>(kit::Rect(0, 44, 320, pageHeight));
        self->webView_->layer().cornerRadius = 5;
        self->webView_->setDelegate(std::static_pointer_cast<BlogQuickSendViewController>(self));
        self->QQSignInView_->addSubview(self->webView_);
        self->webView_->loadRequest(TencentAuthorization::authorizeUrl(self->tokenKey_));
    });
}

bool BlogQuickSendViewController::webViewShouldStartLoadWithRequest(kit::WebView*, const std::string& url,
                                                                    kit::WebViewNavigationType) {
    // Each navigation is checked for a verifier. A URL that carries one is not loaded; the
    // verifier is exchanged instead.
    auto verifier = TencentAuthorization::verifierIn(url);
    if (!verifier) return true;
    verifierArrived(*verifier);
    return false;
}

void BlogQuickSendViewController::verifierArrived(const std::string& verifier) {
    // While any connection is running, a further verifier is ignored, so at most one exchange is
    // in flight.
    if (connection_) return;
    std::weak_ptr<kit::ViewController> weak = selfController();
    connection_ = TencentAuthorization::exchangeVerifier(tokenKey_, tokenSec_, verifier, [weak](auto info) {
        if (auto self = std::static_pointer_cast<BlogQuickSendViewController>(weak.lock()))
            self->tokenExchanged(std::move(info));
    });
}

void BlogQuickSendViewController::tokenExchanged(std::optional<std::map<std::string, std::string>> info) {
    // Clearing the connection first lets a later verifier start a new exchange if this one failed.
    connection_.reset();
    // Without token, secret and name the page stays and nothing is stored.
    if (!info) return;
    ShareInfo& qq = shareInfo_[1];
    qq.provider = "qq";
    qq.on = true;
    // Any key missing from the reply is stored as an empty string, because std::map's operator[]
    // inserts an empty value.
    qq.token = (*info)["oauth_token"];
    qq.tokenSec = (*info)["oauth_token_secret"];
    qq.uid = (*info)["name"];
    ShareInfoDao(userDatabase()).insert(qq);
    // Setting ended_ means no late send outcome can show its result over the binding message.
    ended_ = true;
    // On the window: the panel's own view goes with the panel.
    auto window = kit::Application::shared().keyWindow();
    // The result goes on the key window when there is one, and on this view only when there is
    // not.
    if (auto hud = kit::ProgressHUD::showWithText(window ? std::static_pointer_cast<kit::View>(window) : view(), ""))
        hud->hideWithResult(true, "绑定成功！");
    removeMe();
}

void BlogQuickSendViewController::webViewDidStartLoad(kit::WebView*) {
    // The network activity indicator follows the page: it turns on when a load starts and off when
    // the load finishes or fails.
    kit::Application::shared().setNetworkActivityIndicatorVisible(true);
}

void BlogQuickSendViewController::webViewDidFinishLoad(kit::WebView*) {
    kit::Application::shared().setNetworkActivityIndicatorVisible(false);
}

void BlogQuickSendViewController::webViewDidFailLoadWithError(kit::WebView*, const std::string&) {
    kit::Application::shared().setNetworkActivityIndicatorVisible(false);
}
