#pragma once
// The one way into Devo Zoraz: the signed-in account (user id, token, expiry) in the
// keychain under a service named from the app key, the authorize dialog over a given screen,
// version-2 API calls with the token, and one delegate told every outcome. After each
// authorisation the token is handed to the own service before the delegate hears of it.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/foundation/Value.h"

namespace kit {
class HttpRequest;
class ViewController;
class OAuth2Dialog;
struct OAuth2Config;
}  // namespace kit

class DevoZorazEngine;

class DevoZorazEngineDelegate {
public:
    virtual ~DevoZorazEngineDelegate() = default;
    virtual void engineAlreadyLoggedIn(DevoZorazEngine*) {}
    virtual void engineDidLogIn(DevoZorazEngine*) {}
    virtual void engineDidCancel() {}
    virtual void engineDidFailToLogInWithError(DevoZorazEngine*, const std::string& error) { (void)error; }
    virtual void engineDidLogOut(DevoZorazEngine*) {}
    virtual void engineNotAuthorized(DevoZorazEngine*) {}
    virtual void engineAuthorizeExpired(DevoZorazEngine*) {}
    virtual void engineRequestDidFailWithError(DevoZorazEngine*, const std::string& error) { (void)error; }
    virtual void engineRequestDidSucceedWithResult(DevoZorazEngine*, const kit::Value& result) { (void)result; }
};

class DevoZorazEngine : public std::enable_shared_from_this<DevoZorazEngine> {
public:
    using Params = std::vector<std::pair<std::string, std::string>>;
    enum PostDataType { kUrlEncoded = 1, kMultipart = 2 };

    // Reads the account from the keychain.
    static std::shared_ptr<DevoZorazEngine> initWithAppKey(std::string appKey, std::string appSecret);
    // With the app key and secret of the settings.
    static std::shared_ptr<DevoZorazEngine> create();
    ~DevoZorazEngine();

    std::string urlSchemeString() const { return "WB_" + appKey_; }
    std::string keychainServiceName() const { return urlSchemeString() + "_ZorAzServiceName"; }
    void saveAuthorizeDataToKeychain();
    void readAuthorizeDataFromKeychain();
    void deleteAuthorizeDataInKeychain();

    bool isLoggedIn() const;
    // Removes the account when the current second is past the expiry.
    bool isAuthorizeExpired();

    // Presents the authorize dialog over the root view controller.
    void logIn();
    // The same without the dialog: the name and password are traded for a token directly.
    // The name stands for the user id until the trade names the account; a signed-in
    // account keeps its own id meanwhile.
    void logInUsingUserID(const std::string& userName, const std::string& password);
    void logOut();

    void loadRequestWithMethodName(const std::string& method, const std::string& httpMethod, const Params& params,
                                   int postDataType, const std::optional<std::string>& picture,
                                   const Params& headers = {});
    // Picture: JPEG bytes; an empty latitude sends no position.
    void sendZorAzWithText(const std::optional<std::string>& text, const std::optional<std::string>& picture,
                           const std::optional<std::string>& latitude, const std::optional<std::string>& longitude);
    void sendZorAzWithText(const std::optional<std::string>& text, const std::optional<std::string>& picture) {
        sendZorAzWithText(text, picture, std::nullopt, std::nullopt);
    }
    void getUserInfo();
    // Only while signed in; otherwise nothing is sent and nobody is told.
    void getFriendWithSource(const std::string& source, int count, int cursor);
    // The hand-over of a token to the own service, on the Wi-Fi API host.
    void vexa_shareagent_saveoauth_async(const std::string& appname, const std::string& accessToken,
                                         const std::string& tokenSecret, const std::string& partner,
                                         const std::string& uid, std::function<void()> ended = {});
    // Drops the call in flight without a report.
    void cancelRequest();

    // The dialog's outcomes.
    void authorizeDidSucceedWithAccessToken(const std::string& token, const std::string& userID, long long expiresIn);
    // Log callbacks for a plain HTTP request: the reply body goes to the log with its
    // credentials masked.
    void requestDidFinished(kit::HttpRequest& request);
    void requestDidFailed(kit::HttpRequest& request);

    const std::string& appKey() const { return appKey_; }
    const std::string& appSecret() const { return appSecret_; }
    const std::optional<std::string>& userID() const { return userID_; }
    const std::optional<std::string>& accessToken() const { return accessToken_; }
    double expireTime() const { return expireTime_; }
    const std::string& redirectURI() const { return redirectURI_; }
    void setRedirectURI(std::string uri) { redirectURI_ = std::move(uri); }
    bool isUserExclusive() const { return isUserExclusive_; }
    void setIsUserExclusive(bool e) { isUserExclusive_ = e; }
    void setDelegate(std::weak_ptr<DevoZorazEngineDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<DevoZorazEngineDelegate> delegate() const { return delegate_.lock(); }
    void setRootViewController(std::weak_ptr<kit::ViewController> vc) { rootViewController_ = std::move(vc); }
    bool isRequestInFlight() const { return request_ != nullptr; }

private:
    DevoZorazEngine() = default;
    kit::OAuth2Config authorizeConfig() const;
    void authorizeDidFailWithError(const std::string& error);

    std::string appKey_;
    std::string appSecret_;
    std::optional<std::string> userID_;
    std::optional<std::string> accessToken_;
    double expireTime_ = 0;
    std::string redirectURI_;
    bool isUserExclusive_ = false;
    std::shared_ptr<kit::HttpRequest> request_;
    std::shared_ptr<kit::OAuth2Dialog> authorize_;
    std::shared_ptr<kit::HttpRequest> passwordGrant_;
    std::shared_ptr<kit::HttpRequest> form_req_;
    std::weak_ptr<DevoZorazEngineDelegate> delegate_;
    std::weak_ptr<kit::ViewController> rootViewController_;
};
