#pragma once
// Tencent Zoraz over OAuth 1.0a: the authorisation screen that catches the verifier and trades
// it for the access token, the client's three signed calls, and the one helper every caller
// uses to start an authorisation (request token, then the screen). Nothing here blocks the
// main thread; tokens, secrets and verifiers never reach the log.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "kit/ui/ViewController.h"
#include "kit/ui/WebView.h"

namespace kit {
class HttpRequest;
}

class TencentVerifyWebViewDelegate {
public:
    virtual ~TencentVerifyWebViewDelegate() = default;
    virtual void TencentVerifySuccesss(const std::map<std::string, std::string>& authInfo) = 0;
    virtual void TencentVerifyFail() = 0;
};

class TencentVerifyWebViewController : public kit::ViewController, public kit::WebViewDelegate {
public:
    static std::shared_ptr<TencentVerifyWebViewController> init();

    void viewDidLoad() override;
    bool webViewShouldStartLoadWithRequest(kit::WebView*, const std::string& url, kit::WebViewNavigationType) override;

    // The query's first "key=value" piece (exactly one "=") for the key, undecoded.
    static std::optional<std::string> valueForKey(const std::string& key, const std::optional<std::string>& query);

    // Pops the screen; a completed exchange is then reported to the delegate.
    void showVerifyCompleted();
    void back() { showVerifyCompleted(); }

    const std::string& tokenKey() const { return tokenKey_; }
    void setTokenKey(std::string t) { tokenKey_ = std::move(t); }
    const std::string& tokenSec() const { return tokenSec_; }
    void setTokenSec(std::string t) { tokenSec_ = std::move(t); }
    void setDelegate(std::weak_ptr<TencentVerifyWebViewDelegate> d) { delegate_ = std::move(d); }
    bool verifyOK() const { return verifyOK_; }
    const std::optional<std::map<std::string, std::string>>& authInfo() const { return authInfo_; }
    kit::WebView* webView() const { return mWebView_.get(); }

private:
    TencentVerifyWebViewController() = default;
    void exchanged(std::optional<std::map<std::string, std::string>> info);

    std::shared_ptr<kit::WebView> mWebView_;
    std::string tokenKey_;
    std::string tokenSec_;
    std::weak_ptr<TencentVerifyWebViewDelegate> delegate_;
    bool verifyOK_ = false;
    std::optional<std::map<std::string, std::string>> authInfo_;
    std::shared_ptr<kit::HttpRequest> exchange_;
};

// Receives a client call's outcome, as a URL connection's delegate would.
class TencentConnectionDelegate {
public:
    virtual ~TencentConnectionDelegate() = default;
    virtual void connectionDidReceiveResponse(kit::HttpRequest*, int status) { (void)status; }
    virtual void connectionDidReceiveData(kit::HttpRequest*, const std::string& data) { (void)data; }
    virtual void connectionDidFinishLoading(kit::HttpRequest*) {}
    virtual void connectionDidFailWithError(kit::HttpRequest*, const std::string& error) { (void)error; }
};

class TencentZorazAsyncApi {
public:
    // POST "/api/t/add_pic" with a picture file, "/api/t/add" without.
    static std::shared_ptr<kit::HttpRequest> publishMsgWithConsumerKey(
        const std::string& consumerKey, const std::string& consumerSecret, const std::string& accessTokenKey,
        const std::string& accessTokenSecret, const std::string& content, const std::optional<std::string>& latitude,
        const std::optional<std::string>& longitude, const std::optional<std::string>& imageFile, int resultType,
        std::weak_ptr<TencentConnectionDelegate> delegate);
    static std::shared_ptr<kit::HttpRequest> getFriendList(const std::string& consumerKey,
                                                           const std::string& consumerSecret,
                                                           const std::string& accessTokenKey,
                                                           const std::string& accessTokenSecret, int resultType,
                                                           int nReqNum, int nCursor,
                                                           std::weak_ptr<TencentConnectionDelegate> delegate);
    static std::shared_ptr<kit::HttpRequest> getHomeMsgWithConsumerKey(
        const std::string& consumerKey, const std::string& consumerSecret, const std::string& accessTokenKey,
        const std::string& accessTokenSecret, int resultType, int pageFlage, int nReqNum,
        std::weak_ptr<TencentConnectionDelegate> delegate);
};

class TencentAuthorization {
public:
    using TokenPair = std::optional<std::pair<std::string, std::string>>;  // token, secret
    // Asks for a request token; `done` runs once on the calling thread's loop with the token and
    // its secret, or nothing when the request failed or the reply held no token.
    static std::shared_ptr<kit::HttpRequest> requestToken(std::function<void(TokenPair)> done);
    // Trades the request token and the verifier for the access token; `done` gets the reply's
    // fields when "oauth_token", "oauth_token_secret" and "name" are all there, else nothing.
    static std::shared_ptr<kit::HttpRequest> exchangeVerifier(
        const std::string& tokenKey, const std::string& tokenSec, const std::string& verifier,
        std::function<void(std::optional<std::map<std::string, std::string>>)> done);
    // The authorize page of a request token.
    static std::string authorizeUrl(const std::string& tokenKey);
    // The verifier a load of our callback address carries; nothing for any other load.
    static std::optional<std::string> verifierIn(const std::string& url);

    // Asks for a request token; once it came, pushes the authorisation screen (animated) on the
    // caller's navigation controller with the delegate. A reply without "oauth_token" or a
    // failed request pushes nothing. The returned request may be cancelled.
    static std::shared_ptr<kit::HttpRequest> start(const std::shared_ptr<kit::ViewController>& caller,
                                                   std::weak_ptr<TencentVerifyWebViewDelegate> delegate,
                                                   std::function<void(bool pushed)> done = {});
};
