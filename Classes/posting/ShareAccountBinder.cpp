/*
 * Keeps one share record for each of the four outside networks, loaded from the share table at
 * creation and edited in memory through info. Each login path fills the matching record when its
 * dialog or engine reports success, stores it through the DAO and only then calls the host's
 * changed callback. unbind follows the same store-then-notify order. tapRow and answerAlert form a
 * question-and-answer pair: tapRow raises a logout or unbind alert, and answerAlert recognises it
 * by identity or tag and acts. layRow only builds row views and touches no state.
 */
#include "Classes/posting/ShareAccountBinder.h"

#include "Classes/ExceptionReportting/Reporting.h"
#include "Classes/base/AppState.h"
#include "Classes/base/NetworkUtils.h"
#include "Classes/base/UserDatabase.h"
#include "Classes/base/VexaUtils.h"
#include "Classes/posting/model/TokenHandOver.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/HttpRequest.h"
#include "kit/social/OAuth2Session.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ViewController.h"

namespace {
// Scopes requested by Renren's authorize dialog in loginRenren.
const std::vector<std::string> kRenrenPermissions = {"read_user_album", "status_update", "photo_upload",
                                                     "publish_feed",    "create_album",  "operate_like"};
// Scopes requested by QQ Zone's authorize dialog in loginQZone.
const std::vector<std::string> kQZonePermissions = {"get_user_info", "add_share",  "add_topic",
                                                    "add_one_blog",  "list_album", "upload_pic",
                                                    "list_photo",    "add_album",  "check_page_fans"};
}  // namespace

// Binders must be made here, inside a shared_ptr, because the login callbacks use shared_from_this
// and weak_from_this. Records are loaded before the engine and sessions exist.
std::shared_ptr<ShareAccountBinder> ShareAccountBinder::create(std::weak_ptr<kit::ViewController> host,
                                                               std::function<void(OutsideNetwork)> changed) {
    // Plain new is needed because make_shared cannot reach the private constructor.
    std::shared_ptr<ShareAccountBinder> b(new ShareAccountBinder());
    b->host_ = std::move(host);
    b->changed_ = std::move(changed);
    b->loadShareInfo();
    b->zorAzEngine_ = DevoZorazEngine::create();
    // The engine holds the binder only weakly, so it never keeps the binder alive.
    b->zorAzEngine_->setDelegate(std::weak_ptr<DevoZorazEngineDelegate>(b));
    b->zorAzEngine_->setRootViewController(b->host_);
    b->zorAzEngine_->setIsUserExclusive(false);
    b->renren_ = kit::RenrenSession::create();
    b->qqZone_ = kit::QQSession::create();
    return b;
}

// Detaches from the engine and cancels any Tencent request still pending, so neither reports into
// a destroyed binder.
ShareAccountBinder::~ShareAccountBinder() {
    if (zorAzEngine_) zorAzEngine_->setDelegate({});
    if (tencentToken_) tencentToken_->cancel();
}

std::shared_ptr<kit::Database> ShareAccountBinder::db() const {
    // Prefers the app's already-open user database and opens one only when there is none.
    if (auto app = AppState::shared(); app && app->userDb) return app->userDb;
    return UserDatabase::open();
}

void ShareAccountBinder::loadShareInfo() {
    // Indices 0 to 3 match both OutsideNetwork's values and kProviders.
    for (int i = 0; i < 4; ++i) reload(static_cast<OutsideNetwork>(i));
}

void ShareAccountBinder::reload(OutsideNetwork n) {
    const int i = static_cast<int>(n);
    auto row = ShareInfoDao(db()).loadShareInfo(kProviders[i]);
    // A missing row becomes that provider's default record, so every slot carries its provider
    // name after loading.
    shareInfo_[i] = row ? *row : ShareInfo(kProviders[i], "", "", "oauth", "", false, false);
}

bool ShareAccountBinder::store(OutsideNetwork n) { return ShareInfoDao(db()).insert(info(n)); }

void ShareAccountBinder::changed(OutsideNetwork n) {
    if (changed_) changed_(n);
}

std::string ShareAccountBinder::renrenUserId(const std::string& token) {
    // Example: a 12-character token "abcdefghijkl" gives "defghijkl"; a token of 9 or fewer
    // characters is used whole.
    if (auto kept = kit::UserDefaults::standard().stringForKey(kit::RenrenSession::kUserIdDefault)) return *kept;
    return token.size() > 9 ? token.substr(token.size() - 9) : token;
}

void ShareAccountBinder::login(OutsideNetwork n) {
    auto host = host_.lock();
    switch (n) {
        // The engine's outcome arrives later in engineDidLogIn or engineDidFailToLogInWithError.
        case OutsideNetwork::Devo: zorAzEngine_->logIn(); break;
        case OutsideNetwork::Tencent:
            // Without a live host nothing starts, and a tap while a request is pending is ignored.
            // The result comes back through TencentVerifySuccesss.
            if (!host || tencentToken_) return;
            // The request token comes without holding the main thread; the screen is then pushed.
            tencentToken_ = TencentAuthorization::start(
                host, std::static_pointer_cast<TencentVerifyWebViewDelegate>(shared_from_this()),
                [weak = weak_from_this()](bool) {
                    // Clearing the handle on completion lets a later tap start a new login.
                    if (auto self = weak.lock()) self->tencentToken_.reset();
                });
            break;
        case OutsideNetwork::Renren: loginRenren(); break;
        case OutsideNetwork::QZone: loginQZone(); break;
    }
}

void ShareAccountBinder::loginRenren() {
    auto host = host_.lock();
    if (!host) return;
    // A still-valid session is logged out first, so authorize begins from a signed-out state.
    if (renren_->isSessionValid()) renren_->logout();
    std::weak_ptr<ShareAccountBinder> weak = weak_from_this();
    auto dialog = renren_->authorize(kRenrenPermissions, [weak](bool ok, const std::string& error) {
        auto self = weak.lock();
        if (!self) return;
        if (!ok) {
            // A failure without error text closes quietly; otherwise the text is shown in an
            // alert.
            if (!error.empty())
                kit::AlertView::create("Error code:0", error, {}, std::string("ok"))->show();
            return;
        }
        ShareInfo& r = self->info(OutsideNetwork::Renren);
        // Rewritten to "renren", which matches kProviders[2] for the row key.
        r.provider = "renren";
        r.on = r.sharing = true;
        r.token = self->renren_->accessToken();
        r.tokenSec = self->renren_->secret();
        r.uid = renrenUserId(r.token);
        // Stored before changed runs, so a listener that rereads the table sees the new row.
        self->store(OutsideNetwork::Renren);
        self->changed(OutsideNetwork::Renren);
    });
    host->presentViewController(dialog, true);
}

void ShareAccountBinder::loginQZone() {
    auto host = host_.lock();
    if (!host) return;
    std::weak_ptr<ShareAccountBinder> weak = weak_from_this();
    // The session keeps its token in the keychain and its expiry and ids in the defaults.
    auto dialog = qqZone_->authorize(kQZonePermissions, [weak](bool ok, const std::string&) {
        auto self = weak.lock();
        // Unlike Renren, a QQ Zone failure shows nothing.
        if (!self || !ok) return;
        ShareInfo& q = self->info(OutsideNetwork::QZone);
        q.on = q.sharing = true;
        q.token = self->qqZone_->accessToken();
        // QQ Zone keeps its open id in the tokenSec field; uid stays as loaded.
        q.tokenSec = self->qqZone_->openId();
        self->store(OutsideNetwork::QZone);
        self->changed(OutsideNetwork::QZone);
    });
    host->presentViewController(dialog, true);
}

// The flags change in memory first, then each network's own state is cleared, then the record is
// stored and reported. Tencent has no session, so only its record changes.
void ShareAccountBinder::unbind(OutsideNetwork n, bool sharingOff) {
    ShareInfo& r = info(n);
    r.on = false;
    if (sharingOff) r.sharing = false;
    auto& d = kit::UserDefaults::standard();
    switch (n) {
        case OutsideNetwork::Devo:
            // The engine keeps its saved login.
            d.removeObjectForKey(kDevoOAuthDataKey);
            d.synchronize();
            break;
        case OutsideNetwork::Renren: renren_->logout(); break;
        case OutsideNetwork::QZone: qqZone_->logout(); break;
        case OutsideNetwork::Tencent: break;
    }
    store(n);
    changed(n);
}

void ShareAccountBinder::engineDidLogIn(DevoZorazEngine* engine) {
    auto& d = kit::UserDefaults::standard();
    // The expiry goes to the defaults under kDevoExpireTimeKey, separately from the stored record.
    d.setDouble(kDevoExpireTimeKey, engine->expireTime());
    d.synchronize();
    // The whole Devo record is replaced. A missing token or user id becomes an empty string, and
    // both flags are on.
    info(OutsideNetwork::Devo) =
        ShareInfo("devo", engine->accessToken().value_or(""), "", "oauth", engine->userID().value_or(""), true, true);
    store(OutsideNetwork::Devo);
    changed(OutsideNetwork::Devo);
}

void ShareAccountBinder::engineDidFailToLogInWithError(DevoZorazEngine*, const std::string& error) {
    kit::Log::warning("Devo Zoraz login failed: " + error);
    kit::AlertView::create("", "验证失败，请重试！", {}, std::string("确定"))->show();
}

void ShareAccountBinder::TencentVerifySuccesss(const std::map<std::string, std::string>& authInfo) {
    auto get = [&](const char* k) {
        auto it = authInfo.find(k);
        return it == authInfo.end() ? std::string() : it->second;
    };
    const std::string token = get("oauth_token"), secret = get("oauth_token_secret"), name = get("name");
    // A reply missing the token, secret or name changes nothing and does not call changed.
    if (token.empty() || secret.empty() || name.empty()) return;
    ShareInfo& q = info(OutsideNetwork::Tencent);
    q.on = q.sharing = true;
    q.token = token;
    q.tokenSec = secret;
    q.uid = name;
    store(OutsideNetwork::Tencent);
    // Only when the composer turned hand-over on is the new token and secret also sent to the own
    // service. handOver_ holds that request.
    if (handsOverTencent_)
        handOver_ = TokenHandOver::start(NetworkUtils::creatRequestUrl(TokenHandOver::kPath), "tam_sel_iphone", token,
                                         secret, "qqweibo", name, {});
    changed(OutsideNetwork::Tencent);
}

void ShareAccountBinder::tapRow(std::optional<OutsideNetwork> n, const std::shared_ptr<kit::AlertViewDelegate>& alerts) {
    auto& reporting = *Reporting::sharedInstance();
    // No network means the own community's row. Without a login id the app's login runs from the
    // host; otherwise a logout question is kept in logoutAlert_ so that answerAlert can recognise
    // it.
    if (!n) {
        if (VexaUtils::loginId().value_or("").empty()) {
            if (auto app = AppState::shared()) app->loginFromCtl(host_.lock());
        } else {
            logoutAlert_ = kit::AlertView::create("", "确定注销？", alerts, std::string("取消"), {"确定"});
            logoutAlert_->show();
        }
        reporting.pushEvent(102098, std::string());
        return;
    }
    // A bound network gets an unbind question tagged kUnbindTag plus its value, e.g. Renren (2)
    // gives 1002.
    if (info(*n).on) {
        auto alert = kit::AlertView::create("确定取消绑定?", "", alerts, std::string("取消"), {"确定"});
        alert->setTag(kUnbindTag + static_cast<int>(*n));
        alert->show();
    } else {
        login(*n);
    }
    // Only Devo and Tencent row taps are reported; Renren and QQ Zone taps are not.
    if (*n == OutsideNetwork::Devo) reporting.pushEvent(102099, std::string());
    if (*n == OutsideNetwork::Tencent) reporting.pushEvent(102098, std::string());
}

bool ShareAccountBinder::answerAlert(kit::AlertView* alert, int index, const std::function<void()>& reload) {
    // The logout question is matched by identity and released at once. Button index 1 confirms and
    // empties the "vexa_uid" default.
    if (alert == logoutAlert_.get()) {
        logoutAlert_.reset();
        if (index != 1) return true;
        auto& d = kit::UserDefaults::standard();
        d.setString("vexa_uid", "");
        d.synchronize();
        reload();
        return true;
    }
    const int tag = alert->tag();
    // Only tags 1000 to 1003 are unbind questions; e.g. 1003 unbinds QZone. Any other tag returns
    // false so the caller handles the alert.
    if (tag < kUnbindTag || tag > kUnbindTag + static_cast<int>(OutsideNetwork::QZone)) return false;
    // Only the first other button ("确定") unbinds; cancelling still counts as handled.
    if (index != alert->firstOtherButtonIndex()) return true;
    unbind(static_cast<OutsideNetwork>(tag - kUnbindTag), true);
    reload();
    return true;
}

void ShareAccountBinder::layRow(kit::View& content, std::optional<OutsideNetwork> n, double x, const std::string& state,
                                double stateX, int stateTag) {
    struct Look {
        const char* icon;
        const char* title;
    };
    static constexpr Look kOwn{"share_vexa.png", "分享到VEXA微博"};
    static constexpr Look kNetworks[] = {{"share_devo.png", "分享到新浪微博"},
                                         {"share_qq.png", "分享到腾讯微博"},
                                         {"share_renren.png", "分享到人人网"},
                                         {"share_qzone.png", "分享到QQ空间"}};
    // A network indexes kNetworks by its enum value; no network uses the own community's look.
    const Look& look = n ? kNetworks[static_cast<int>(*n)] : kOwn;
    auto icon = kit::View::make<kit::ImageView>(kit::Rect{x, 6, 32, 32});
    icon->setImage(kit::Image::named(look.icon));
    content.addSubview(icon);
    // The title starts 37 points right of the 32-point icon, leaving a 5-point gap.
    auto title = kit::View::make<kit::Label>(kit::Rect{x + 37, 9, 150, 25});
    title->setText(look.title);
    title->setFont(kit::Font::systemFont(16));
    title->setTextColor(kit::Color::gray(0.4));
    title->setBackgroundColor(kit::Color::clear());
    content.addSubview(title);
    auto label = kit::View::make<kit::Label>(kit::Rect{stateX, 9, 100, 25});
    label->setTag(stateTag);
    label->setText(state);
    label->setFont(kit::Font::systemFont(14));
    // The bound state "已绑定" uses the darker 0.4 gray; any other state uses 0.6.
    label->setTextColor(kit::Color::gray(state == "已绑定" ? 0.4 : 0.6));
    label->setBackgroundColor(kit::Color::clear());
    content.addSubview(label);
}
