#pragma once
// Login sessions of the OAuth 2.0 networks reached through calls of our own format (Renren,
// QQ Zone): authorised by the OAuth 2.0 dialog, the token (and Renren's secret or QQ's open
// id) in kit::Keychain, the expiry and ids in user defaults. A call is a form POST to the
// host + "/" + method with "access_token"; its JSON reply succeeds when "ret" is 0.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/net/HttpRequest.h"
#include "kit/social/JsonReply.h"
#include "kit/social/OAuth2Dialog.h"

namespace kit {

class OAuth2Session : public std::enable_shared_from_this<OAuth2Session> {
public:
    using Params = std::vector<std::pair<std::string, std::string>>;
    using CallDone = std::function<void(social::JsonReply)>;
    using LoginDone = std::function<void(bool ok, const std::string& error)>;  // error "" on cancel

    // Keychain service of the outside accounts' tokens.
    static constexpr const char* kKeychainService = "razoz.outside-accounts";

    virtual ~OAuth2Session() = default;

    // A token whose expiry is still ahead.
    bool isSessionValid() const;
    const std::string& accessToken() const { return accessToken_; }
    // Renren: the session secret; QQ Zone: the open id.
    const std::string& secret() const { return secret_; }
    double expirationDate() const { return expirationDate_; }  // seconds since 1970

    // The dialog to present; the session is stored before `done` runs.
    std::shared_ptr<OAuth2Dialog> authorize(const std::vector<std::string>& permissions, LoginDone done);
    // Forgets the token and its stored items.
    virtual void logout();
    // Re-reads the stored session.
    virtual void restore();

    // Starts a call; `done` runs once on the calling thread's loop unless cancelled.
    HttpRequestPtr call(const std::string& method, const Params& params, CallDone done,
                        const std::optional<std::pair<std::string, std::string>>& file = std::nullopt);

protected:
    struct Names {
        std::string hostKey;          // settings key of the host (scheme included)
        std::string clientIdKey;      // settings key of the app key or id
        std::string clientSecretKey;  // settings key of the secret
        std::string tokenAccount;     // keychain account of the token
        std::string secretAccount;    // keychain account of the secret or open id
        std::string expiryDefault;    // user default of the expiry (a date)
        std::string secretField;      // member of the token reply that gives the secret
    };
    explicit OAuth2Session(Names names) : names_(std::move(names)) {}
    // Extra fields of every call.
    virtual void addCallParams(Params&) const {}
    // Extra values to keep from a token reply.
    virtual void keepToken(const OAuth2Token&) {}
    void setSession(std::string token, std::string secret, double expiration);

    Names names_;
    std::string accessToken_;
    std::string secret_;
    double expirationDate_ = 0;
};

class RenrenSession : public OAuth2Session {
public:
    static constexpr const char* kUserIdDefault = "rr-session_UserId";
    static std::shared_ptr<RenrenSession> create();
    // The Renren user id kept by the last login.
    std::string userId() const;
    void logout() override;

protected:
    RenrenSession();
    void keepToken(const OAuth2Token& token) override;
};

class QQSession : public OAuth2Session {
public:
    static constexpr const char* kAccessTokenAccount = "QQZone-access_token";
    static constexpr const char* kOpenIdAccount = "QQZone-openid";
    static constexpr const char* kExpirationDefault = "QQZone-expiration_date";
    static constexpr const char* kLocalAppIdDefault = "QQZone-local_appid";
    static std::shared_ptr<QQSession> create();
    const std::string& openId() const { return secret_; }
    std::string appId() const;
    std::string localAppId() const;
    void logout() override;

protected:
    QQSession();
    void addCallParams(Params& params) const override;
    void keepToken(const OAuth2Token& token) override;
};

}  // namespace kit
