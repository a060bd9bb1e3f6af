/*
 * Signs a user in to the Devo service and sends authorized API calls for them. The user id, access
 * token and expiry time live in memory and in the keychain under three accounts of one service;
 * they are read when the engine is created, written after each successful login and removed on
 * logout or expiry. A login comes either from an OAuth2 dialog or from a password grant. Both end
 * in authorizeDidSucceedWithAccessToken, which stores the token, hands it over through
 * TokenHandOver and only then tells the delegate. Every API call goes through
 * loadRequestWithMethodName, which keeps at most one request in flight. Reply callbacks hold weak
 * pointers, so an engine that is already gone ignores late replies.
 */
#include "Classes/posting/model/DevoZorazEngine.h"

#include <cstdio>
#include <cstdlib>

#include "Classes/posting/model/LogText.h"
#include "Classes/posting/model/TokenHandOver.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Keychain.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Settings.h"
#include "kit/net/HttpRequest.h"
#include "kit/social/DevoRequest.h"
#include "kit/social/OAuth2Dialog.h"

namespace {
// The three keychain accounts are always written, read and removed together under
// keychainServiceName().
constexpr const char* kUserIdAccount = "ZorAzUserID";
constexpr const char* kTokenAccount = "ZorAzAccessToken";
constexpr const char* kExpireAccount = "ZorAzExpireTime";
}  // namespace

// Stored credentials are loaded right away, so isLoggedIn already reports a session kept from an
// earlier run.
std::shared_ptr<DevoZorazEngine> DevoZorazEngine::initWithAppKey(std::string appKey, std::string appSecret) {
    std::shared_ptr<DevoZorazEngine> engine(new DevoZorazEngine());
    engine->appKey_ = std::move(appKey);
    engine->appSecret_ = std::move(appSecret);
    engine->readAuthorizeDataFromKeychain();
    return engine;
}

std::shared_ptr<DevoZorazEngine> DevoZorazEngine::create() {
    auto& s = kit::Settings::shared();
    auto engine = initWithAppKey(s.get(kit::Settings::kDevoAppKey), s.get(kit::Settings::kDevoAppSecret));
    engine->setRedirectURI(s.get(kit::Settings::kDevoRedirectUri));
    return engine;
}

// Cancels whichever of the three operations may still be running and detaches the dialog's
// callbacks, so the dialog, if it is still on screen, calls nothing after this point.
DevoZorazEngine::~DevoZorazEngine() {
    if (request_) request_->cancel();
    if (passwordGrant_) passwordGrant_->cancel();
    if (form_req_) form_req_->cancel();
    if (authorize_) {
        authorize_->onToken = nullptr;
        authorize_->onFailure = nullptr;
        authorize_->onCancel = nullptr;
    }
}

void DevoZorazEngine::saveAuthorizeDataToKeychain() {
    const std::string service = keychainServiceName();
    char expire[64];
    // The expiry is stored as text. A missing id or token is stored as an empty string.
    std::snprintf(expire, sizeof expire, "%lf", expireTime_);
    kit::Keychain::setPassword(userID_.value_or(""), service, kUserIdAccount);
    kit::Keychain::setPassword(accessToken_.value_or(""), service, kTokenAccount);
    kit::Keychain::setPassword(expire, service, kExpireAccount);
}

void DevoZorazEngine::readAuthorizeDataFromKeychain() {
    const std::string service = keychainServiceName();
    userID_ = kit::Keychain::password(service, kUserIdAccount);
    accessToken_ = kit::Keychain::password(service, kTokenAccount);
    auto expire = kit::Keychain::password(service, kExpireAccount);
    // A missing expiry reads back as 0, which isLoggedIn treats as signed out.
    expireTime_ = expire ? std::strtod(expire->c_str(), nullptr) : 0;
}

void DevoZorazEngine::deleteAuthorizeDataInKeychain() {
    userID_.reset();
    accessToken_.reset();
    expireTime_ = 0;
    const std::string service = keychainServiceName();
    for (const char* account : {kUserIdAccount, kTokenAccount, kExpireAccount})
        kit::Keychain::removePassword(service, account);
}

bool DevoZorazEngine::isLoggedIn() const { return userID_ && accessToken_ && expireTime_ > 0; }

bool DevoZorazEngine::isAuthorizeExpired() {
    // Whole seconds: a token is still valid during its expiry second.
    if (double(static_cast<long long>(kit::Clock::nowSeconds())) > expireTime_) {
        deleteAuthorizeDataInKeychain();
        return true;
    }
    return false;
}

kit::OAuth2Config DevoZorazEngine::authorizeConfig() const {
    const std::string host = kit::Settings::shared().get(kit::Settings::kDevoHost);
    return {host + "/oauth2/authorize", host + "/oauth2/access_token", appKey_, appSecret_,
            redirectURI_.empty() ? "http://" : redirectURI_, ""};
}

void DevoZorazEngine::authorizeDidFailWithError(const std::string& error) {
    if (auto d = delegate_.lock()) d->engineDidFailToLogInWithError(this, error);
}

void DevoZorazEngine::logIn() {
    // Keeps the engine alive while delegate callbacks run. If the user is already signed in and
    // the engine is not user-exclusive, a new dialog still opens after the notice.
    auto keep = shared_from_this();
    if (isLoggedIn()) {
        if (auto d = delegate_.lock()) d->engineAlreadyLoggedIn(this);
        if (isUserExclusive_) return;
    }
    // The old dialog's token callback is cleared, so a token that arrives late from it is ignored.
    if (authorize_) authorize_->onToken = nullptr;
    authorize_ = kit::OAuth2Dialog::create(authorizeConfig());
    std::weak_ptr<DevoZorazEngine> weak = weak_from_this();
    authorize_->onToken = [weak](const kit::OAuth2Token& token) {
        if (auto self = weak.lock()) self->authorizeDidSucceedWithAccessToken(token.accessToken, token.uid, token.expiresIn);
    };
    authorize_->onFailure = [weak](const std::string& error) {
        if (auto self = weak.lock()) self->authorizeDidFailWithError(error);
    };
    authorize_->onCancel = [weak] {
        auto self = weak.lock();
        if (!self) return;
        if (auto d = self->delegate_.lock()) d->engineDidCancel();
    };
    // The dialog is shown only while the root controller is still alive. Otherwise it is created
    // but never presented.
    if (auto root = rootViewController_.lock()) root->presentViewController(authorize_, true);
}

void DevoZorazEngine::logInUsingUserID(const std::string& userName, const std::string& password) {
    auto keep = shared_from_this();
    if (isLoggedIn()) {
        // The signed-in account keeps its id: its token must not be paired with another name.
        if (auto d = delegate_.lock()) d->engineAlreadyLoggedIn(this);
        if (isUserExclusive_) return;
    } else {
        // When signed out, the typed name becomes the id at once. A successful reply overwrites it
        // later.
        userID_ = userName;
    }
    // Only one password grant runs at a time, so an earlier one is cancelled.
    if (passwordGrant_) passwordGrant_->cancel();
    std::weak_ptr<DevoZorazEngine> weak = weak_from_this();
    passwordGrant_ = kit::exchangeOAuth2Password(
        authorizeConfig(), userName, password,
        [weak, userName](std::optional<kit::OAuth2Token> token, const std::string& error) {
            auto self = weak.lock();
            if (!self) return;
            // The handle is dropped before the result is handled, so a delegate reacting to the
            // result can start a new grant.
            self->passwordGrant_.reset();
            if (!token) return self->authorizeDidFailWithError(error);
            // If the token carries no uid, the captured user name is used instead.
            self->authorizeDidSucceedWithAccessToken(token->accessToken, token->uid.empty() ? userName : token->uid,
                                                     token->expiresIn);
        });
}

void DevoZorazEngine::authorizeDidSucceedWithAccessToken(const std::string& token, const std::string& userID,
                                                         long long expiresIn) {
    accessToken_ = token;
    userID_ = userID;
    // expiresIn is in seconds from now. Example: a time of 5000 and expiresIn 3600 give 8600.
    expireTime_ = kit::Clock::nowSeconds() + double(expiresIn);
    // Saved before the hand-over, so a restart keeps the login even if the hand-over never ends.
    saveAuthorizeDataToKeychain();
    std::weak_ptr<DevoZorazEngine> weak = weak_from_this();
    // The delegate hears of the login once the hand-over ended, as the screens expect.
    vexa_shareagent_saveoauth_async("tam_sel_iphone", token, "", "sinaweibo2", userID, [weak] {
        auto self = weak.lock();
        if (!self) return;
        if (auto d = self->delegate_.lock()) d->engineDidLogIn(self.get());
    });
}

void DevoZorazEngine::requestDidFinished(kit::HttpRequest& request) {
    // The reply body is logged only after log_text::withoutSecrets has removed its secrets.
    kit::Log::info("Devo engine reply: " + log_text::withoutSecrets(request.responseData()));
}

void DevoZorazEngine::requestDidFailed(kit::HttpRequest& request) {
    kit::Log::info("Devo engine request failed: " + log_text::withoutSecrets(request.responseData()));
}

// Clears the memory copies and the keychain entries before telling the delegate.
void DevoZorazEngine::logOut() {
    deleteAuthorizeDataInKeychain();
    if (auto d = delegate_.lock()) d->engineDidLogOut(this);
}

void DevoZorazEngine::cancelRequest() {
    if (request_) request_->cancel();
    request_.reset();
}

void DevoZorazEngine::loadRequestWithMethodName(const std::string& method, const std::string& httpMethod,
                                                const Params& params, int postDataType,
                                                const std::optional<std::string>& picture, const Params& headers) {
    // The checks run in this order: a signed-out engine reports engineNotAuthorized, and an
    // expired one loses its stored data and reports engineAuthorizeExpired. Only after both checks
    // is the previous request cancelled.
    auto keep = shared_from_this();
    if (!isLoggedIn()) {
        if (auto d = delegate_.lock()) d->engineNotAuthorized(this);
        return;
    }
    if (isAuthorizeExpired()) {
        if (auto d = delegate_.lock()) d->engineAuthorizeExpired(this);
        return;
    }
    // Keeps a single request in flight; the reply to any unanswered earlier call is lost.
    cancelRequest();
    std::optional<kit::DevoRequest::Picture> pic;
    // The picture is attached under the form field "pic".
    if (picture) pic = kit::DevoRequest::Picture{"pic", *picture};
    std::weak_ptr<DevoZorazEngine> weak = weak_from_this();
    request_ = kit::DevoRequest::start(
        method, httpMethod, params,
        postDataType == kMultipart ? kit::DevoRequest::PostDataType::Multipart : kit::DevoRequest::PostDataType::UrlEncoded,
        pic, headers, *accessToken_, [weak](kit::social::JsonReply reply) {
            auto self = weak.lock();
            if (!self) return;
            // Cleared before the delegate runs, so the delegate may start the next request from
            // inside its callback.
            self->request_.reset();
            auto d = self->delegate_.lock();
            if (!d) return;
            if (reply.ok)
                d->engineRequestDidSucceedWithResult(self.get(), *reply.json);
            else
                d->engineRequestDidFailWithError(self.get(), reply.error);
        });
}

void DevoZorazEngine::sendZorAzWithText(const std::optional<std::string>& text, const std::optional<std::string>& picture,
                                        const std::optional<std::string>& latitude,
                                        const std::optional<std::string>& longitude) {
    Params params{{"status", text.value_or("")}};
    // The coordinates are sent only when the latitude is present and not empty. A missing
    // longitude is then sent as an empty string.
    if (latitude && !latitude->empty()) {
        params.emplace_back("lat", *latitude);
        params.emplace_back("long", longitude.value_or(""));
    }
    // A call with a picture goes to the upload method as multipart. Otherwise the status is posted
    // URL-encoded to the update method.
    if (picture)
        loadRequestWithMethodName("statuses/upload.json", "POST", params, kMultipart, picture);
    else
        loadRequestWithMethodName("statuses/update.json", "POST", params, kUrlEncoded, std::nullopt);
}

void DevoZorazEngine::getUserInfo() {
    loadRequestWithMethodName("users/show.json", "GET", {{"user_id", userID_.value_or("")}}, kUrlEncoded, std::nullopt);
}

void DevoZorazEngine::getFriendWithSource(const std::string& source, int count, int cursor) {
    // Returns without a word when signed out, while loadRequestWithMethodName would notify the
    // delegate.
    if (!isLoggedIn()) return;
    // The request adds the token itself.
    loadRequestWithMethodName("friendships/friends.json", "GET",
                              {{"source", source}, {"uid", *userID_}, {"count", std::to_string(count)},
                               {"cursor", std::to_string(cursor)}},
                              kUrlEncoded, std::nullopt);
}

void DevoZorazEngine::vexa_shareagent_saveoauth_async(const std::string& appname, const std::string& accessToken,
                                                      const std::string& tokenSecret, const std::string& partner,
                                                      const std::string& uid, std::function<void()> ended) {
    // A previous hand-over goes on unwatched.
    if (form_req_) form_req_->clearDelegates();
    // The ended callback is the only signal the caller gets; authorizeDidSucceedWithAccessToken
    // relies on it to report engineDidLogIn.
    form_req_ = TokenHandOver::start(TokenHandOver::wifiHostUrl(), appname, accessToken, tokenSecret, partner, uid,
                                     std::move(ended));
}
