/*
 * Implements Tencent Zoraz login over OAuth 1.0a and three signed client calls.
 * TencentAuthorization::start fetches a request token and then pushes
 * TencentVerifyWebViewController holding that token and its secret. The screen loads the authorize
 * page and inspects every navigation for a redirect to the configured callback address. When it
 * finds one, it takes the oauth_verifier, trades it for the access token, pops itself and hands
 * the reply's fields to its delegate. The client calls build signed requests against the
 * configured host, and startCall forwards each outcome to a TencentConnectionDelegate. The host,
 * consumer key and secret, and callback address are read from kit::Settings on every use.
 */
#include "Classes/posting/TencentZoraz.h"

#include "Classes/widgets/MyBarButtonItem.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Settings.h"
#include "kit/net/HttpRequest.h"
#include "kit/social/OAuth1.h"
#include "kit/social/OAuth2Dialog.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"

namespace {

std::string tencentHost() { return kit::Settings::shared().get(kit::Settings::kTencentHost); }

// Consumer credentials plus an optional token pair. The empty defaults are used when asking for a
// request token, before any token exists.
kit::oauth1::Credentials consumer(const std::string& token = {}, const std::string& secret = {}) {
    auto& s = kit::Settings::shared();
    return {s.get(kit::Settings::kTencentConsumerKey), s.get(kit::Settings::kTencentConsumerSecret), token, secret};
}

// Gives each client call a 60-second timeout. On completion it reports the status, then the body,
// then the finish, in the order a URL connection's delegate expects. On failure it reports only
// the error. The delegate is held weakly, so once it is gone the outcome is dropped. The request
// is returned so the caller can cancel it.
std::shared_ptr<kit::HttpRequest> startCall(std::shared_ptr<kit::HttpRequest> request,
                                            std::weak_ptr<TencentConnectionDelegate> delegate) {
    request->setTimeOutSeconds(60);
    request->setCompletionCallback([delegate](kit::HttpRequest& r) {
        auto d = delegate.lock();
        if (!d) return;
        d->connectionDidReceiveResponse(&r, r.responseStatusCode());
        d->connectionDidReceiveData(&r, r.responseData());
        d->connectionDidFinishLoading(&r);
    });
    request->setFailedCallback([delegate](kit::HttpRequest& r) {
        if (auto d = delegate.lock()) d->connectionDidFailWithError(&r, r.error().message);
    });
    request->startAsynchronous();
    return request;
}

}  // namespace

// The constructor is private, so init is the only way to create the screen, and the result is
// always owned by a shared_ptr.
std::shared_ptr<TencentVerifyWebViewController> TencentVerifyWebViewController::init() {
    return std::shared_ptr<TencentVerifyWebViewController>(new TencentVerifyWebViewController());
}

void TencentVerifyWebViewController::viewDidLoad() {
    navigationItem().setTitleView(MyBarButtonItem::titleView(std::string("腾讯微博授权")));
    // Cancel goes through back into showVerifyCompleted, which pops the screen. It reports success
    // only if an exchange has already succeeded.
    std::weak_ptr<kit::ViewController> weak = selfController();
    navigationItem().setLeftBarButtonItem(MyBarButtonItem::navLeftBarButtonItemWithTitle(std::string("取消"), [weak] {
        if (auto self = weak.lock()) static_cast<TencentVerifyWebViewController&>(*self).back();
    }));
    kit::Rect b = view()->bounds();
    // The web view fills the view except the bottom 44 points, and its height is clamped at zero
    // for very short views.
    mWebView_ = std::make_shared<kit::WebView>(kit::Rect(0, 0, b.width(), std::max(0.0, b.height() - 44)));
    // The screen is its own web view delegate so it can intercept the callback redirect before it
    // loads.
    mWebView_->setDelegate(std::static_pointer_cast<TencentVerifyWebViewController>(selfController()));
    view()->addSubview(mWebView_);
    // The token is escaped: a token holding "&" or "=" must not change the query.
    mWebView_->loadRequest(TencentAuthorization::authorizeUrl(tokenKey_));
}

// Splits the query on '&' and returns the value of the first piece whose name equals key and which
// holds exactly one '='. Example: key "oauth_verifier" in "a=1&oauth_verifier=xyz" first checks
// "a=1", which does not match, then "oauth_verifier=xyz", which returns "xyz". A piece such as
// "k=a=b" is skipped. Values are not percent-decoded.
std::optional<std::string> TencentVerifyWebViewController::valueForKey(const std::string& key,
                                                                      const std::optional<std::string>& query) {
    if (!query) return std::nullopt;
    size_t start = 0;
    // Using <= lets an empty last piece be examined when the query ends in '&'. Setting start to
    // end + 1 after the final piece moves it past size and ends the loop.
    while (start <= query->size()) {
        size_t end = query->find('&', start);
        if (end == std::string::npos) end = query->size();
        std::string piece = query->substr(start, end - start);
        size_t eq = piece.find('=');
        if (eq != std::string::npos && piece.find('=', eq + 1) == std::string::npos && piece.substr(0, eq) == key)
            return piece.substr(eq + 1);
        start = end + 1;
    }
    return std::nullopt;
}

// Every navigation except a callback redirect carrying a verifier loads normally. The callback
// redirect itself is never loaded, because returning false stops it. A second verifier that
// arrives while an exchange is running is ignored.
bool TencentVerifyWebViewController::webViewShouldStartLoadWithRequest(kit::WebView*, const std::string& url,
                                                                       kit::WebViewNavigationType) {
    auto verifier = TencentAuthorization::verifierIn(url);
    if (!verifier) return true;
    if (exchange_) return false;
    std::weak_ptr<kit::ViewController> weak = selfController();
    // exchange_ holds the request so it stays alive and can be cancelled. The callback captures
    // only a weak pointer to the screen.
    exchange_ = TencentAuthorization::exchangeVerifier(tokenKey_, tokenSec_, *verifier, [weak](auto info) {
        if (auto self = weak.lock()) static_cast<TencentVerifyWebViewController&>(*self).exchanged(std::move(info));
    });
    return false;
}

// exchange_ is cleared before showVerifyCompleted, so the finished request is not cancelled again.
// verifyOK_ is true only when exchangeVerifier found all three required fields.
void TencentVerifyWebViewController::exchanged(std::optional<std::map<std::string, std::string>> info) {
    exchange_.reset();
    verifyOK_ = info.has_value();
    authInfo_ = std::move(info);
    kit::Log::info(std::string("Tencent access token exchange ") + (verifyOK_ ? "succeeded" : "failed"));
    showVerifyCompleted();
}

// keep holds the screen alive while popping it from the navigation stack, so the rest of this
// method still runs on a live object. A running exchange is cancelled, which is the cancel-button
// case.
void TencentVerifyWebViewController::showVerifyCompleted() {
    auto keep = selfController();
    if (exchange_) exchange_->cancel();
    exchange_.reset();
    // The screen pops only when it is on top, so a screen pushed above it is never popped instead.
    if (auto* nav = navigationController()) {
        if (nav->topViewController() == keep) nav->popViewController(true);
    }
    // The delegate hears only about success. Cancelling or a failed exchange makes no delegate
    // call here.
    if (auto d = delegate_.lock(); d && verifyOK_ && authInfo_) d->TencentVerifySuccesss(*authInfo_);
}

std::shared_ptr<kit::HttpRequest> TencentZorazAsyncApi::publishMsgWithConsumerKey(
    const std::string& consumerKey, const std::string& consumerSecret, const std::string& accessTokenKey,
    const std::string& accessTokenSecret, const std::string& content, const std::optional<std::string>& latitude,
    const std::optional<std::string>& longitude, const std::optional<std::string>& imageFile, int,
    std::weak_ptr<TencentConnectionDelegate> delegate) {
    // A non-empty latitude adds both location fields, and the longitude defaults to an empty
    // string when absent.
    kit::oauth1::Params params{{"content", content}, {"clientip", "127.0.0.1"}};
    if (latitude && !latitude->empty()) {
        params.emplace_back("jing", *latitude);
        params.emplace_back("wei", longitude.value_or(""));
    }
    std::vector<kit::oauth1::FilePart> files;
    // A picture is sent as a file part named "pic", and its presence also picks the upload
    // endpoint below.
    if (imageFile) files.push_back({*imageFile, "pic"});
    auto request = kit::oauth1::makeRequest("POST", tencentHost() + (imageFile ? "/api/t/add_pic" : "/api/t/add"),
                                            params, {consumerKey, consumerSecret, accessTokenKey, accessTokenSecret},
                                            {}, files);
    return startCall(request, std::move(delegate));
}

std::shared_ptr<kit::HttpRequest> TencentZorazAsyncApi::getFriendList(
    const std::string& consumerKey, const std::string& consumerSecret, const std::string& accessTokenKey,
    const std::string& accessTokenSecret, int resultType, int nReqNum, int nCursor,
    std::weak_ptr<TencentConnectionDelegate> delegate) {
    // A non-zero resultType asks for JSON and zero asks for XML. nCursor becomes the start index
    // of the page.
    auto request = kit::oauth1::makeRequest(
        "GET", tencentHost() + "/api/friends/idollist",
        {{"format", resultType ? "json" : "xml"}, {"reqnum", std::to_string(nReqNum)}, {"startindex", std::to_string(nCursor)}},
        {consumerKey, consumerSecret, accessTokenKey, accessTokenSecret});
    return startCall(request, std::move(delegate));
}

std::shared_ptr<kit::HttpRequest> TencentZorazAsyncApi::getHomeMsgWithConsumerKey(
    const std::string& consumerKey, const std::string& consumerSecret, const std::string& accessTokenKey,
    const std::string& accessTokenSecret, int resultType, int pageFlage, int nReqNum,
    std::weak_ptr<TencentConnectionDelegate> delegate) {
    // Uses the same format rule as getFriendList, with pageFlage passed through as the page flag.
    auto request = kit::oauth1::makeRequest(
        "GET", tencentHost() + "/api/statuses/home_timeline",
        {{"format", resultType ? "json" : "xml"}, {"pageflag", std::to_string(pageFlage)}, {"reqnum", std::to_string(nReqNum)}},
        {consumerKey, consumerSecret, accessTokenKey, accessTokenSecret});
    return startCall(request, std::move(delegate));
}

std::string TencentAuthorization::authorizeUrl(const std::string& tokenKey) {
    // The token is escaped: a token holding "&" or "=" must not change the query.
    return tencentHost() + "/cgi-bin/authorize?oauth_token=" + kit::oauth1::percentEncode(tokenKey);
}

// Returns nothing for any load that is not a redirect to the configured callback address, and
// nothing for an empty verifier.
std::optional<std::string> TencentAuthorization::verifierIn(const std::string& url) {
    // Only a load of our own callback address carries the verifier.
    if (!kit::isRedirectTo(url, kit::Settings::shared().get(kit::Settings::kTencentCallbackUrl))) return std::nullopt;
    std::optional<std::string> query;
    // The query runs from after '?' up to '#'. When there is no '#', find returns npos, and the
    // oversized length makes substr stop at the end of the URL. Example:
    // "…?oauth_token=t&oauth_verifier=v#f" gives the query "oauth_token=t&oauth_verifier=v" and
    // the verifier "v".
    if (size_t q = url.find('?'); q != std::string::npos) query = url.substr(q + 1, url.find('#', q) - q - 1);
    auto verifier = TencentVerifyWebViewController::valueForKey("oauth_verifier", query);
    if (!verifier || verifier->empty()) return std::nullopt;
    return verifier;
}

// The callback address goes out as an OAuth protocol parameter, not a query parameter, and the
// request is signed with the consumer credentials alone. done is kept in a shared_ptr so both
// callbacks reach the same function.
std::shared_ptr<kit::HttpRequest> TencentAuthorization::requestToken(std::function<void(TokenPair)> done) {
    auto request = kit::oauth1::makeRequest(
        "GET", tencentHost() + "/cgi-bin/request_token", {}, consumer(),
        {{"oauth_callback", kit::Settings::shared().get(kit::Settings::kTencentCallbackUrl)}});
    request->setTimeOutSeconds(30);
    auto finish = std::make_shared<std::function<void(TokenPair)>>(std::move(done));
    request->setCompletionCallback([finish](kit::HttpRequest& r) {
        auto params = kit::oauth1::parseQuery(r.responseData());
        std::string token = kit::oauth1::value(params, "oauth_token");
        TokenPair pair;
        // A token is accepted only from a 2xx reply that holds a non-empty oauth_token; the secret
        // may still be empty. Any other reply yields nothing, and only a warning is logged, never
        // the token.
        if (r.responseStatusCode() >= 200 && r.responseStatusCode() < 300 && !token.empty())
            pair.emplace(token, kit::oauth1::value(params, "oauth_token_secret"));
        else
            kit::Log::warning("Tencent request token: no token in the reply");
        if (*finish) (*finish)(std::move(pair));
    });
    request->setFailedCallback([finish](kit::HttpRequest& r) {
        kit::Log::warning("Tencent request token failed: " + r.error().message);
        if (*finish) (*finish)(std::nullopt);
    });
    request->startAsynchronous();
    return request;
}

std::shared_ptr<kit::HttpRequest> TencentAuthorization::exchangeVerifier(
    const std::string& tokenKey, const std::string& tokenSec, const std::string& verifier,
    std::function<void(std::optional<std::map<std::string, std::string>>)> done) {
    // Passed on as it came, escapes included.
    auto request = kit::oauth1::makeRequest("GET", tencentHost() + "/cgi-bin/access_token", {},
                                            consumer(tokenKey, tokenSec), {{"oauth_verifier", verifier}});
    request->setTimeOutSeconds(30);
    auto finish = std::make_shared<decltype(done)>(std::move(done));
    // The request is signed with the request token and its secret, and the verifier goes out as an
    // OAuth protocol parameter.
    request->setCompletionCallback([finish](kit::HttpRequest& r) {
        std::optional<std::map<std::string, std::string>> result;
        if (r.responseStatusCode() >= 200 && r.responseStatusCode() < 300) {
            std::map<std::string, std::string> info;
            // emplace keeps the first value when the reply repeats a key.
            for (auto& [k, v] : kit::oauth1::parseQuery(r.responseData())) info.emplace(k, v);
            // operator[] inserts an empty entry for a missing key. That can only happen when this
            // check fails, and then info is discarded.
            if (!info["oauth_token"].empty() && !info["oauth_token_secret"].empty() && !info["name"].empty())
                result = std::move(info);
        }
        if (*finish) (*finish)(std::move(result));
    });
    // A transport failure, like a non-2xx reply or a missing field, gives done nothing.
    request->setFailedCallback([finish](kit::HttpRequest&) {
        if (*finish) (*finish)(std::nullopt);
    });
    request->startAsynchronous();
    return request;
}

// The caller is held weakly, so a screen closed while the token is pending is not kept alive. The
// authorisation screen is pushed only when a token came back and the caller is still alive inside
// a navigation controller. done always runs with whether the push happened.
std::shared_ptr<kit::HttpRequest> TencentAuthorization::start(const std::shared_ptr<kit::ViewController>& caller,
                                                              std::weak_ptr<TencentVerifyWebViewDelegate> delegate,
                                                              std::function<void(bool)> done) {
    std::weak_ptr<kit::ViewController> weakCaller = caller;
    auto finish = std::make_shared<std::function<void(bool)>>(std::move(done));
    return requestToken([weakCaller, delegate, finish](TokenPair token) {
        auto callerVc = weakCaller.lock();
        bool ok = token && callerVc && callerVc->navigationController();
        if (ok) {
            auto screen = TencentVerifyWebViewController::init();
            screen->setTokenKey(token->first);
            screen->setTokenSec(token->second);
            screen->setDelegate(delegate);
            callerVc->navigationController()->pushViewController(screen, true);
        }
        if (*finish) (*finish)(ok);
    });
}
