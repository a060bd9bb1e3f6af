#pragma once
// The OAuth 2.0 login dialog of the outside networks: a screen with a web view on the
// network's authorize page. The page ends by sending the browser to the redirect address with
// a code; the dialog catches that load (it is never made), trades the code for a token by a
// form POST and reports once: token, failure or cancel. Tokens never reach the log.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kit/net/HttpRequest.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/WebView.h"

namespace kit {

struct OAuth2Config {
    std::string authorizeUrl;  // full address of the authorize page, without query
    std::string tokenUrl;      // full address of the code exchange
    std::string clientId;
    std::string clientSecret;
    std::string redirectUri;
    std::string scope;  // comma-separated permissions; empty: none asked
};

struct OAuth2Token {
    std::string accessToken;
    long long expiresIn = 0;  // seconds
    std::string uid;
    std::map<std::string, std::string> fields;  // every member of the reply, as text
};

// A token reply: a JSON object with a non-empty "access_token"; nothing otherwise.
std::optional<OAuth2Token> parseOAuth2TokenReply(std::string_view body);

// POSTs grant_type, code, client_id, client_secret and redirect_uri to the token address;
// the callback runs once on the calling thread's loop (token, or nothing and why).
using OAuth2TokenCallback = std::function<void(std::optional<OAuth2Token>, const std::string& error)>;
HttpRequestPtr exchangeOAuth2Code(const OAuth2Config& config, const std::string& code, OAuth2TokenCallback done);
// The password grant, without the dialog: POSTs grant_type=password, username, password,
// client_id and client_secret to the token address; the callback as above.
HttpRequestPtr exchangeOAuth2Password(const OAuth2Config& config, const std::string& username,
                                      const std::string& password, OAuth2TokenCallback done);

// The authorize page's address: client_id, redirect_uri, response_type=code, scope, display.
std::string oauth2AuthorizeAddress(const OAuth2Config& config);

// True when `url` is a load of the redirect address (same scheme, host and path).
bool isRedirectTo(std::string_view url, std::string_view redirectUri);

class OAuth2Dialog : public ViewController, public WebViewDelegate {
public:
    static std::shared_ptr<OAuth2Dialog> create(OAuth2Config config);

    // Exactly one of them runs, after the dialog dismissed itself (when it was presented).
    std::function<void(const OAuth2Token&)> onToken;
    std::function<void(const std::string& error)> onFailure;
    std::function<void()> onCancel;

    void viewDidLoad() override;
    bool webViewShouldStartLoadWithRequest(WebView*, const std::string& url, WebViewNavigationType type) override;
    void webViewDidFailLoadWithError(WebView*, const std::string& error) override;

    // "取消": closes the dialog and reports the cancel.
    void cancel();
    WebView* webView() const { return webView_.get(); }
    const OAuth2Config& config() const { return config_; }

private:
    explicit OAuth2Dialog(OAuth2Config config) : config_(std::move(config)) {}
    void finish(std::function<void()> report);

    OAuth2Config config_;
    std::shared_ptr<WebView> webView_;
    HttpRequestPtr exchange_;
    bool done_ = false;
};

}  // namespace kit
