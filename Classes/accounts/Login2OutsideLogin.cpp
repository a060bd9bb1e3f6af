// The login screen's outside-network side: Devo Zoraz and Tencent Zoraz authorisation, the
// share account they leave, and the service's bind of an own account to the outside one.
#include "Classes/ExceptionReportting/Reporting.h"
#include "Classes/accounts/DevoLoginStep2ViewController.h"
#include "Classes/accounts/Login2ViewController.h"
#include "Classes/base/AppState.h"
#include "Classes/base/NetworkUtils.h"
#include "Classes/base/ShellXml.h"
#include "Classes/base/UserDatabase.h"
#include "Classes/posting/model/ShareInfo.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/HttpRequest.h"
#include "kit/net/UrlEncoding.h"
#include "kit/ui/AlertView.h"

using namespace kit;

namespace {

// Uses the app state's open user database when there is one; otherwise it opens one afresh through
// UserDatabase::open.
std::shared_ptr<kit::Database> userDatabase() {
    if (auto app = AppState::shared(); app && app->userDb) return app->userDb;
    return UserDatabase::open();
}

// Alert with an empty title, the text as its message, a single 确定 button and no delegate.
void messageAlert(const std::string& message) { AlertView::create("", message, {}, std::string("确定"))->show(); }

// Same alert, with the text as the title and an empty message.
void titleAlert(const std::string& title) { AlertView::create(title, "", {}, std::string("确定"))->show(); }

// The reply-side text ends in "!" and the request-side one below does not; that is the only
// on-screen difference between the two failures.
const char* kBindFailedReply = "绑定VEXA账户失败，请重试!";
const char* kBindFailedRequest = "绑定VEXA账户失败，请重试";

}  // namespace

// Points the engine's delegate and root view controller at this screen, both weakly, before logIn,
// so the outcome returns to engineDidLogIn or engineDidFailToLogInWithError below.
void Login2ViewController::devoLogin() {
    hideKeyboard();
    _zorAzEngine->setDelegate(std::weak_ptr<DevoZorazEngineDelegate>(sharedAs<Login2ViewController>()));
    _zorAzEngine->setRootViewController(std::weak_ptr<ViewController>(sharedAs<Login2ViewController>()));
    _zorAzEngine->logIn();
    Reporting::sharedInstance()->pushEvent(102117, "");
}

void Login2ViewController::engineDidLogIn(DevoZorazEngine* engine) {
    auto& defaults = UserDefaults::standard();
    // The expiry time is written and synchronised first, so it is kept even when the bind below is
    // not started.
    defaults.setDouble("devo-zoraz-oauth-expireTime", engine->expireTime());
    defaults.synchronize();
    ShareInfo info("devo", engine->accessToken().value_or(""), "", "oauth", engine->userID().value_or(""), true, true);
    // The share row is inserted before the check, so it is written even with an empty token or
    // user id; missing values were already turned into empty strings above.
    ShareInfoDao(userDatabase()).insert(info);
    // The bind needs both the user id and the token; the literal "string" is passed in the secret
    // slot.
    if (!info.uid.empty() && !info.token.empty())
        createBindAccount(info.uid, info.token, "string", "", "", "tam_sel_iphone", "devo", "oauth");
    else
        messageAlert("登录失败，请重试！");
}

void Login2ViewController::engineDidFailToLogInWithError(DevoZorazEngine*, const std::string& error) {
    Log::warning("login: Devo Zoraz authorisation failed: " + error);
    messageAlert("验证失败，请重试！");
}

void Login2ViewController::qqLogin() {
    hideKeyboard();
    // Cancels an earlier token request so only the newest can call back; the destructor also
    // cancels this handle.
    if (tencentTokenRequest_) tencentTokenRequest_->cancel();
    auto self = sharedAs<Login2ViewController>();
    tencentTokenRequest_ = TencentAuthorization::start(self, std::weak_ptr<TencentVerifyWebViewDelegate>(self));
}

// Token, secret and name must all be present; a missing key reads as empty and ends in the failure
// alert. The name then serves as the bind's sid.
void Login2ViewController::TencentVerifySuccesss(const std::map<std::string, std::string>& authInfo) {
    auto value = [&](const char* key) {
        auto it = authInfo.find(key);
        return it == authInfo.end() ? std::string() : it->second;
    };
    const std::string token = value("oauth_token"), secret = value("oauth_token_secret"), name = value("name");
    if (token.empty() || secret.empty() || name.empty()) {
        messageAlert("登入失败，请重试！");
        return;
    }
    ShareInfoDao(userDatabase()).insert(ShareInfo("qq", token, secret, "oauth", name, true, true));
    createBindAccount(name, token, secret, "", "", "tam_sel_iphone", "qq", "oauth");
}

void Login2ViewController::TencentVerifyFail() { messageAlert("登入失败，请重试！"); }

// Builds the bind URL, replaces any running bind request and starts it. The reply goes to
// createBindAccountDidFinish, and a transport failure goes to createBindAccountDidFail.
void Login2ViewController::createBindAccount(const std::string& sid, const std::string& key, const std::string& secret,
                                             const std::string& username, const std::string& password,
                                             const std::string& ctype, const std::string& partner,
                                             const std::string& atype) {
    // Each value escaped on its own: a token or name cannot change the query. The URL carries
    // tokens, so it stays out of the log.
    const std::string url = NetworkUtils::creatOtherRequestUrl(url::QueryBuilder()
                                                                   .add("sid", sid)
                                                                   .add("token", key)
                                                                   .add("secret", secret)
                                                                   .add("sname", username)
                                                                   .add("spass", password)
                                                                   .add("ctype", ctype)
                                                                   .add("partner", partner)
                                                                   .add("atype", atype)
                                                                   .appendTo("API/partner_login/create_bind_account.php"));
    if (bindRequest_) bindRequest_->cancel();
    std::weak_ptr<Login2ViewController> weak = sharedAs<Login2ViewController>();
    bindRequest_ = HttpRequest::create(url);
    // Waits up to 90 seconds and retries once on a timeout.
    bindRequest_->setTimeOutSeconds(90);
    bindRequest_->setNumberOfTimesToRetryOnTimeout(1);
    bindRequest_->setUserInfo({{"access_token", key}, {"access_token_secret", secret}, {"user_id", sid}});
    // Callbacks hold only a weak pointer, so once the screen is gone a late reply is dropped.
    bindRequest_->setCompletionCallback([weak](HttpRequest& r) {
        if (auto s = weak.lock()) s->createBindAccountDidFinish(r);
    });
    bindRequest_->setFailedCallback([weak](HttpRequest& r) {
        if (auto s = weak.lock()) s->createBindAccountDidFail(r);
    });
    bindRequest_->startAsynchronous();
}

// Accepts only a reply with no error, status 200 and a non-empty body that parses as XML, with
// result "0000" and a non-empty vexa-id and password; every other case shows the same title alert.
// For example, result "0000", vexa-id "123" and password "p" saves ("123", "p") and 0.3 s later
// reports LoginSuccess("123").
void Login2ViewController::createBindAccountDidFinish(HttpRequest& request) {
    // The reply carries the account's password: only its size is logged.
    Log::info("login: bind reply of " + std::to_string(request.responseData().size()) + " bytes, status " +
              std::to_string(request.responseStatusCode()));
    if (request.error() || request.responseStatusCode() != 200 || request.responseData().empty()) {
        titleAlert(kBindFailedReply);
        return;
    }
    auto doc = ShellXml::parse(request.responseData());
    if (!doc) {
        titleAlert(kBindFailedReply);
        return;
    }
    auto root = doc->root();
    const std::string result = root.childText("result").value_or("");
    const std::string uid = root.childText("vexa-id").value_or("");
    const std::string password = root.childText("password").value_or("");
    if (result != "0000" || uid.empty() || password.empty()) {
        titleAlert(kBindFailedReply);
        return;
    }
    if (auto app = AppState::shared()) app->saveUserId(uid, password);
    // With no login delegate the account is still saved, but no success is reported.
    if (!loginDelegate()) return;
    // Any earlier pending timer is invalidated, so a repeated reply reports success only once.
    if (bindTimer_) bindTimer_->invalidate();
    std::weak_ptr<Login2ViewController> weak = sharedAs<Login2ViewController>();
    bindTimer_ = Timer::scheduled(seconds(0.3), false, [weak, uid](Timer&) {
        if (auto s = weak.lock()) s->bindVexaAccountTimer(uid);
    });
}

void Login2ViewController::createBindAccountDidFail(HttpRequest& request) {
    // Only the error kind is logged, not the URL with its tokens.
    Log::warning(std::string("login: bind request failed: ") + toString(request.error().kind));
    titleAlert(kBindFailedRequest);
}

void Login2ViewController::bindVexaAccountTimer(const std::string& userId) {
    // The handle is dropped first, so the destructor and a later bind find no timer to invalidate.
    bindTimer_.reset();
    if (auto d = loginDelegate()) d->LoginSuccess(userId);
}

// Confirming and skipping the second step end the same way.
void Login2ViewController::DevoLoginStep2OK(const Info& info) { stepDone(info); }

void Login2ViewController::DevoLoginStep2Ignore(const Info& info) { stepDone(info); }

// Reads vexa_id and vexa_password, where a missing key reads as empty, and tears down the
// second-step screen. It saves the account only when both values are present, then reports
// LoginSuccess with uid even when uid is empty.
void Login2ViewController::stepDone(const Info& info) {
    auto value = [&](const char* key) {
        auto it = info.find(key);
        return it == info.end() ? std::string() : it->second;
    };
    const std::string uid = value("vexa_id"), password = value("vexa_password");
    // std::exchange clears the member before teardown, so a second call finds nothing to remove.
    if (auto step = std::exchange(_devoLoginStep2View, nullptr)) {
        if (step->isViewLoaded()) {
            // Walks a copy of the subview list, since each removal changes the parent's own list.
            for (auto& sub : std::vector<ViewPtr>(step->view()->subviews())) sub->removeFromSuperview();
            step->view()->removeFromSuperview();
        }
        step->setDelegate({});
    }
    if (!uid.empty() && !password.empty())
        if (auto app = AppState::shared()) app->saveUserId(uid, password);
    if (auto d = loginDelegate()) d->LoginSuccess(uid);
}
