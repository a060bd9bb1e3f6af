#pragma once
// A web view that loads pages through the HTTP client and runs no script. It asks its
// delegate before every load, keeps a back/forward history, and answers the one script
// the system asks, "document.title", from the page's <title>. Redirects are followed by the
// view itself, each asked of the delegate like any load; the page's links show as rows a
// person can tap (no HTML is drawn beyond the text).
#include <memory>
#include <string>
#include <vector>

#include "kit/ui/View.h"

namespace kit {

class HttpRequest;
class WebView;

enum class WebViewNavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    virtual bool webViewShouldStartLoadWithRequest(WebView*, const std::string& url, WebViewNavigationType type) {
        (void)url;
        (void)type;
        return true;
    }
    virtual void webViewDidStartLoad(WebView*) {}
    virtual void webViewDidFinishLoad(WebView*) {}
    virtual void webViewDidFailLoadWithError(WebView*, const std::string& error) { (void)error; }
};

class WebView : public View {
public:
    explicit WebView(const Rect& frame = {});
    ~WebView() override;

    void setDelegate(std::weak_ptr<WebViewDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }

    void loadRequest(const std::string& url) { load(url, WebViewNavigationType::Other, true); }
    // The page from text; links resolve against the base URL (recorded).
    void loadHTMLString(const std::string& html, const std::string& baseUrl);
    void reload();
    void stopLoading();
    void goBack();
    void goForward();
    bool canGoBack() const { return index_ > 0; }
    bool canGoForward() const { return index_ + 1 < int(history_.size()); }
    bool isLoading() const { return request_ != nullptr; }
    // The page's address ("" before the first load); the base URL for HTML strings.
    std::string currentURL() const;
    const std::string& html() const { return html_; }
    std::string title() const;
    // Scripts do not run; "document.title" gives the page's title, anything else "".
    std::string stringByEvaluatingJavaScriptFromString(const std::string& script) const;
    // A person followed a link on the page.
    void userClickedLink(const std::string& url) { load(url, WebViewNavigationType::LinkClicked, true); }

    bool scalesPageToFit() const { return scalesPageToFit_; }
    void setScalesPageToFit(bool s) { scalesPageToFit_ = s; }
    double timeOutSeconds() const { return timeOut_; }
    void setTimeOutSeconds(double s) { timeOut_ = s; }

    struct Link {
        std::string url;  // resolved against the page's address
        std::string text;
    };
    // The links of the page shown, in order.
    const std::vector<Link>& links() const { return links_; }
    // Redirects followed in a row before the load fails.
    static constexpr int kMaxRedirects = 10;

    void draw(BitmapContext& ctx, const Rect& rect) override;
    std::vector<std::string> visibleTexts() const override;

private:
    // record: a new history entry; else the entry `entry` (back, forward, reload) on success.
    void load(const std::string& url, WebViewNavigationType type, bool record, int entry = -1, int hops = 0);
    void finished(const std::string& url, bool record, int entry, int status, const std::string& body,
                  const std::string& error, const std::string& location, int hops);
    void showLinks(const std::string& pageUrl);
    std::vector<Link> links_;
    std::vector<std::shared_ptr<View>> linkRows_;
    std::weak_ptr<WebViewDelegate> delegate_;
    std::shared_ptr<HttpRequest> request_;
    std::vector<std::string> history_;
    int index_ = -1;
    std::string html_;
    std::string baseUrl_;
    bool scalesPageToFit_ = false;
    double timeOut_ = 60;
};

// The text of the first <title> element, entities decoded and blanks trimmed.
std::string htmlTitle(const std::string& html);
// The page's text as the blocks it is drawn in: block elements (paragraphs, list items,
// table rows, divisions, line breaks) each start a block; a heading is a block of its own
// with its level (1-6; 0 for body text). Inline tags join their text without a blank.
struct HtmlBlock {
    std::string text;
    int heading = 0;
    bool operator==(const HtmlBlock&) const = default;
};
std::vector<HtmlBlock> htmlBlocks(const std::string& html);
// The page's text without tags, scripts or styles: its blocks joined by one blank.
std::string htmlText(const std::string& html);
// The <a href> links of the page, resolved against its address (absolute, root-relative or
// relative to its folder).
std::vector<WebView::Link> htmlLinks(const std::string& html, const std::string& pageUrl);
std::string resolveUrl(const std::string& base, const std::string& ref);

}  // namespace kit
