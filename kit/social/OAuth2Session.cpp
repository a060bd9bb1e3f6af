/*
 * Keeps one network's OAuth 2.0 session: token and secret in the keychain and the expiry in user
 * defaults, loaded again by restore. authorize builds the dialog from the settings keys in names_
 * and, on a token, stores it through setSession and then the subclass hook keepToken. call posts
 * an API method with access_token plus the subclass's addCallParams and judges the reply by "ret".
 * RenrenSession and QQSession differ in their names, their extra stored defaults and, for QQ, the
 * openid and consumer key sent with each call.
 */
#include "kit/social/OAuth2Session.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/Keychain.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"

namespace kit {

// Valid only with a non-empty token whose expiry, in Clock seconds, is still ahead; restore's
// default of 0 makes a missing date count as expired.
bool OAuth2Session::isSessionValid() const { return !accessToken_.empty() && expirationDate_ > Clock::nowSeconds(); }

// Memory is updated first, then persisted: two keychain entries and the expiry default,
// synchronized at once.
void OAuth2Session::setSession(std::string token, std::string secret, double expiration) {
    accessToken_ = std::move(token);
    secret_ = std::move(secret);
    expirationDate_ = expiration;
    Keychain::setPassword(accessToken_, kKeychainService, names_.tokenAccount);
    Keychain::setPassword(secret_, kKeychainService, names_.secretAccount);
    auto& defaults = UserDefaults::standard();
    defaults.setDate(names_.expiryDefault, expiration);
    defaults.synchronize();
}

void OAuth2Session::restore() {
    // Missing entries become empty strings, so a first start restores an invalid session rather
    // than failing.
    accessToken_ = Keychain::password(kKeychainService, names_.tokenAccount).value_or("");
    secret_ = Keychain::password(kKeychainService, names_.secretAccount).value_or("");
    expirationDate_ = UserDefaults::standard().dateForKey(names_.expiryDefault).value_or(0);
}

void OAuth2Session::logout() {
    accessToken_.clear();
    secret_.clear();
    expirationDate_ = 0;
    Keychain::removePassword(kKeychainService, names_.tokenAccount);
    Keychain::removePassword(kKeychainService, names_.secretAccount);
    auto& defaults = UserDefaults::standard();
    defaults.removeObjectForKey(names_.expiryDefault);
    defaults.synchronize();
}

std::shared_ptr<OAuth2Dialog> OAuth2Session::authorize(const std::vector<std::string>& permissions, LoginDone done) {
    auto& settings = Settings::shared();
    OAuth2Config config;
    // Every address derives from one host setting: host H gives H/oauth2/authorize,
    // H/oauth2/access_token and the redirect H/oauth2/done.
    const std::string host = settings.get(names_.hostKey);
    config.authorizeUrl = host + "/oauth2/authorize";
    config.tokenUrl = host + "/oauth2/access_token";
    config.clientId = settings.get(names_.clientIdKey);
    config.clientSecret = settings.get(names_.clientSecretKey);
    config.redirectUri = host + "/oauth2/done";
    // Permissions are joined by commas, e.g. "a" and "b" give "a,b"; none leaves scope empty, so
    // no scope is asked for.
    for (auto& p : permissions) config.scope += (config.scope.empty() ? "" : ",") + p;
    auto dialog = OAuth2Dialog::create(std::move(config));
    // One login callback is shared by the three dialog reports, of which finish lets at most one
    // run.
    auto shared = std::make_shared<LoginDone>(std::move(done));
    // Weak, so an open dialog does not keep the session alive; shared_from_this requires the
    // session to be owned by a shared_ptr.
    std::weak_ptr<OAuth2Session> weak = shared_from_this();
    dialog->onToken = [weak, shared](const OAuth2Token& token) {
        auto self = weak.lock();
        if (!self) return;
        // The secret comes from the reply field named by names_.secretField ("secret" for Renren,
        // "openid" for QQ); when absent it is stored empty.
        auto it = token.fields.find(self->names_.secretField);
        std::string secret = it == token.fields.end() ? std::string() : it->second;
        // expires_in is relative, so it is turned into an absolute time; an expires_in of 0 gives
        // a session that is invalid at once.
        double expiry = Clock::nowSeconds() + double(token.expiresIn);
        self->setSession(token.accessToken, secret, expiry);
        // The subclass hook runs after the common session is stored.
        self->keepToken(token);
        if (*shared) (*shared)(true, "");
    };
    dialog->onFailure = [shared](const std::string& error) {
        if (*shared) (*shared)(false, error.empty() ? "authorization failed" : error);
    };
    dialog->onCancel = [shared] {
        // A cancel reports false with an empty error, unlike a failure, which always carries text.
        if (*shared) (*shared)(false, "");
    };
    return dialog;
}

HttpRequestPtr OAuth2Session::call(const std::string& method, const Params& params, CallDone done,
                                   const std::optional<std::pair<std::string, std::string>>& file) {
    auto request = HttpRequest::create(Settings::shared().get(names_.hostKey) + "/" + method);
    request->setRequestMethod("POST");
    Params all = params;
    // The token is sent as stored, without checking isSessionValid.
    all.emplace_back("access_token", accessToken_);
    addCallParams(all);
    for (auto& [k, v] : all) request->addPostValue(k, v);
    // `file` is a field name and a file path; its presence alone switches the body to multipart.
    if (file) request->addFile(file->second, file->first, {}, "image/jpeg");
    request->setPostFormat(file ? HttpRequest::PostFormat::Multipart : HttpRequest::PostFormat::UrlEncoded);
    request->setTimeOutSeconds(60);
    auto shared = std::make_shared<CallDone>(std::move(done));
    request->setCompletionCallback([shared](HttpRequest& r) { (*shared)(social::judgeRetReply(r)); });
    request->setFailedCallback([shared](HttpRequest& r) { (*shared)(social::transportFailure(r)); });
    request->startAsynchronous();
    return request;
}

RenrenSession::RenrenSession()
    : OAuth2Session({Settings::kRenrenHost, Settings::kRenrenAppKey, Settings::kRenrenSecret,
                     "rr-session_AccessToken", "rr-session_Secret", "rr-session_ExpirationDate", "secret"}) {}

std::shared_ptr<RenrenSession> RenrenSession::create() {
    auto s = std::shared_ptr<RenrenSession>(new RenrenSession());
    // restore runs before the session is handed out, so a stored login is available at once.
    s->restore();
    return s;
}

std::string RenrenSession::userId() const { return UserDefaults::standard().stringForKey(kUserIdDefault).value_or(""); }

void RenrenSession::keepToken(const OAuth2Token& token) {
    // A reply without uid leaves any earlier stored id in place.
    if (token.uid.empty()) return;
    auto& defaults = UserDefaults::standard();
    defaults.setString(kUserIdDefault, token.uid);
    defaults.synchronize();
}

// The base logout clears token, secret and expiry; the stored uid is removed as well.
void RenrenSession::logout() {
    OAuth2Session::logout();
    auto& defaults = UserDefaults::standard();
    defaults.removeObjectForKey(kUserIdDefault);
    defaults.synchronize();
}

QQSession::QQSession()
    : OAuth2Session({Settings::kQzoneHost, Settings::kQqAppId, "", kAccessTokenAccount,
                     kOpenIdAccount, kExpirationDefault, "openid"}) {}

std::shared_ptr<QQSession> QQSession::create() {
    auto s = std::shared_ptr<QQSession>(new QQSession());
    s->restore();
    return s;
}

std::string QQSession::appId() const { return Settings::shared().get(Settings::kQqAppId); }

std::string QQSession::localAppId() const {
    return UserDefaults::standard().stringForKey(kLocalAppIdDefault).value_or("");
}

void QQSession::addCallParams(Params& params) const {
    // QQ's secret slot holds the openid taken from the token reply, sent with every call.
    params.emplace_back("openid", secret_);
    params.emplace_back("oauth_consumer_key", appId());
}

void QQSession::keepToken(const OAuth2Token&) {
    auto& defaults = UserDefaults::standard();
    // Stored as "tencent" followed by the app id, e.g. app id 123 gives "tencent123".
    defaults.setString(kLocalAppIdDefault, "tencent" + appId());
    defaults.synchronize();
}

void QQSession::logout() {
    // The base logout clears the session first; then the stored local app id is removed.
    OAuth2Session::logout();
    auto& defaults = UserDefaults::standard();
    defaults.removeObjectForKey(kLocalAppIdDefault);
    defaults.synchronize();
}

}  // namespace kit
