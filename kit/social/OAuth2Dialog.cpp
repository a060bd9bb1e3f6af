/*
 * Runs the OAuth 2.0 authorization-code flow in a web view. viewDidLoad loads the authorize
 * address; webViewShouldStartLoadWithRequest intercepts the load of the redirect address, reads
 * code or error from its query and trades the code through exchangeOAuth2Code. Every exit goes
 * through finish, which sets done_, stops the page, dismisses the dialog and then runs the report,
 * on the first call only. exchangeOAuth2Password reuses the same posting path, requestToken,
 * without the dialog.
 */
#include "kit/social/OAuth2Dialog.h"

#include <nlohmann/json.hpp>

#include <utility>
#include <vector>

#include "kit/foundation/Log.h"
#include "kit/social/OAuth1.h"
#include "kit/ui/Button.h"
#include "kit/ui/NavigationController.h"

namespace kit {

namespace {

// Cuts at the first "?" or "#", so an address with only a fragment loses it too.
std::string_view withoutQuery(std::string_view url) {
    size_t cut = url.find_first_of("?#");
    return cut == std::string_view::npos ? url : url.substr(0, cut);
}

// Flattens a JSON member into text for OAuth2Token::fields: integers in decimal, other numbers
// through dump, booleans as "1" or "0"; arrays, objects and null become empty.
std::string jsonText(const nlohmann::json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return std::to_string(v.get<long long>());
    if (v.is_number()) return v.dump();
    if (v.is_boolean()) return v.get<bool>() ? "1" : "0";
    return {};
}

}  // namespace

std::optional<OAuth2Token> parseOAuth2TokenReply(std::string_view body) {
    // The non-throwing parse: malformed text gives a discarded value rather than an exception.
    auto j = nlohmann::json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    OAuth2Token token;
    for (auto it = j.begin(); it != j.end(); ++it) token.fields[it.key()] = jsonText(it.value());
    // The map's operator[] inserts an empty entry for a missing key, which the check below then
    // treats as no token.
    token.accessToken = token.fields["access_token"];
    if (token.accessToken.empty()) return std::nullopt;
    const std::string& expires = token.fields["expires_in"];
    // expires_in may arrive as a string or a number; stoll throws on text with no leading number,
    // so "3600" gives 3600 while "never" gives 0.
    try {
        token.expiresIn = expires.empty() ? 0 : std::stoll(expires);
    } catch (...) {
        token.expiresIn = 0;
    }
    token.uid = token.fields["uid"];
    return token;
}

namespace {

// One POST of the given fields to the token address; the reply judged as a token reply.
HttpRequestPtr requestToken(const std::string& tokenUrl, const std::vector<std::pair<std::string, std::string>>& fields,
                            OAuth2TokenCallback done) {
    auto request = HttpRequest::create(tokenUrl);
    for (const auto& [key, value] : fields) request->addPostValue(key, value);
    request->setPostFormat(HttpRequest::PostFormat::UrlEncoded);
    request->setTimeOutSeconds(30);
    // One shared copy of done serves both the completion and the failure callbacks.
    auto shared = std::make_shared<OAuth2TokenCallback>(std::move(done));
    request->setCompletionCallback([shared](HttpRequest& r) {
        int status = r.responseStatusCode();
        // Non-2xx replies are rejected before parsing, so an error body is never read as a token.
        if (status < 200 || status >= 300) return (*shared)(std::nullopt, "token exchange: HTTP " + std::to_string(status));
        auto token = parseOAuth2TokenReply(r.responseData());
        if (!token) return (*shared)(std::nullopt, "token exchange: no token in the reply");
        (*shared)(std::move(token), "");
    });
    // The transport error message gets the same prefix, even when it is empty.
    request->setFailedCallback([shared](HttpRequest& r) { (*shared)(std::nullopt, "token exchange: " + r.error().message); });
    request->startAsynchronous();
    return request;
}

}  // namespace

HttpRequestPtr exchangeOAuth2Code(const OAuth2Config& config, const std::string& code, OAuth2TokenCallback done) {
    return requestToken(config.tokenUrl,
                        {{"grant_type", "authorization_code"},
                         {"code", code},
                         {"client_id", config.clientId},
                         {"client_secret", config.clientSecret},
                         {"redirect_uri", config.redirectUri}},
                        std::move(done));
}

HttpRequestPtr exchangeOAuth2Password(const OAuth2Config& config, const std::string& username,
                                      const std::string& password, OAuth2TokenCallback done) {
    return requestToken(config.tokenUrl,
                        {{"grant_type", "password"},
                         {"username", username},
                         {"password", password},
                         {"client_id", config.clientId},
                         {"client_secret", config.clientSecret}},
                        std::move(done));
}

std::string oauth2AuthorizeAddress(const OAuth2Config& config) {
    // Client id, redirect address and scope are percent-encoded; authorizeUrl must hold no query,
    // because a "?" is always added.
    std::string url = config.authorizeUrl + "?client_id=" + oauth1::percentEncode(config.clientId) +
                      "&redirect_uri=" + oauth1::percentEncode(config.redirectUri) + "&response_type=code";
    // An empty scope leaves the parameter out instead of sending it empty.
    if (!config.scope.empty()) url += "&scope=" + oauth1::percentEncode(config.scope);
    return url + "&display=mobile";
}

bool isRedirectTo(std::string_view url, std::string_view redirectUri) {
    // An empty redirect address never matches, so then no load would be intercepted.
    if (redirectUri.empty()) return false;
    auto strip = [](std::string_view u) {
        u = withoutQuery(u);
        while (!u.empty() && u.back() == '/') u.remove_suffix(1);
        return u;
    };
    return strip(url) == strip(redirectUri);
}

std::shared_ptr<OAuth2Dialog> OAuth2Dialog::create(OAuth2Config config) {
    // Built with new because the constructor is private.
    return std::shared_ptr<OAuth2Dialog>(new OAuth2Dialog(std::move(config)));
}

void OAuth2Dialog::viewDidLoad() {
    Rect b = view()->bounds();
    // A 60-wide button starting 70 points from the right edge leaves a 10-point margin.
    auto cancelButton = Button::withType(ButtonType::RoundedRect, Rect(b.width() - 70, 6, 60, 30));
    cancelButton->setTitle(std::string("取消"));
    // Weak, so the button's action does not keep the dialog alive.
    std::weak_ptr<ViewController> weak = selfController();
    cancelButton->addAction(
        [weak] {
            if (auto self = weak.lock()) static_cast<OAuth2Dialog&>(*self).cancel();
        },
        ControlEvent::TouchUpInside);
    // The web view starts below a 44-point top strip; max keeps its height non-negative on a short
    // view.
    webView_ = std::make_shared<WebView>(Rect(0, 44, b.width(), std::max(0.0, b.height() - 44)));
    // The dialog is its own delegate, so the redirect load reaches
    // webViewShouldStartLoadWithRequest.
    webView_->setDelegate(std::static_pointer_cast<OAuth2Dialog>(selfController()));
    view()->addSubview(webView_);
    view()->addSubview(cancelButton);
    webView_->loadRequest(oauth2AuthorizeAddress(config_));
}

bool OAuth2Dialog::webViewShouldStartLoadWithRequest(WebView*, const std::string& url, WebViewNavigationType) {
    // After finish every load is refused; before it any non-redirect load is allowed. The redirect
    // itself is never loaded.
    if (done_ || !isRedirectTo(url, config_.redirectUri)) return !done_;
    std::string_view u = url;
    size_t q = u.find('?');
    oauth1::Params params;
    if (q != std::string_view::npos) {
        std::string_view query = u.substr(q + 1);
        // The fragment is cut before parsing so it cannot end up in the code value.
        params = oauth1::parseQuery(query.substr(0, query.find('#')));
    }
    std::string code = oauth1::value(params, "code");
    // Without a code the "error" parameter, if any, becomes the failure text, otherwise a generic
    // one.
    if (code.empty()) {
        std::string why = oauth1::value(params, "error");
        finish([this, why] {
            if (onFailure) onFailure(why.empty() ? "authorization refused" : why);
        });
        return false;
    }
    std::weak_ptr<ViewController> weak = selfController();
    // exchange_ keeps the request reachable for cancel; the callback holds only a weak pointer, so
    // the result is dropped when the dialog is gone.
    exchange_ = exchangeOAuth2Code(config_, code, [weak](std::optional<OAuth2Token> token, const std::string& error) {
        auto self = std::static_pointer_cast<OAuth2Dialog>(weak.lock());
        if (!self) return;
        self->exchange_.reset();
        if (token) {
            // The token is copied into the report, and self is held so that the dialog lives until
            // the report ran.
            self->finish([self, t = *token] {
                if (self->onToken) self->onToken(t);
            });
        } else {
            // Only the error text is logged, never the token.
            Log::warning("OAuth2Dialog: " + error);
            self->finish([self, error] {
                if (self->onFailure) self->onFailure(error);
            });
        }
    });
    // False keeps the web view from loading the redirect while the exchange runs.
    return false;
}

void OAuth2Dialog::webViewDidFailLoadWithError(WebView*, const std::string& error) {
    // A page that does not load leaves the dialog open: the user may cancel.
    Log::warning("OAuth2Dialog: page failed: " + error);
}

void OAuth2Dialog::cancel() {
    // Should the exchange still report after this, finish ignores it because done_ is already set.
    if (exchange_) exchange_->cancel();
    exchange_.reset();
    finish([this] {
        if (onCancel) onCancel();
    });
}

void OAuth2Dialog::finish(std::function<void()> report) {
    if (done_) return;
    // Set before dismissing, so any load or callback that arrives later is refused.
    done_ = true;
    // A strong reference, so dismissal cannot destroy the dialog before report runs.
    auto keep = selfController();
    if (webView_) webView_->stopLoading();
    if (auto presenter = presentingViewController()) presenter->dismissViewController(false);
    // The report runs last, after the dismissal without animation.
    report();
}

}  // namespace kit
