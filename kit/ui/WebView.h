#pragma once
// A web view that loads pages through the HTTP client and runs no script. It asks its
// delegate before every load, keeps a back/forward history, and answers the one script
// the system asks, "document.title", from the page's <title>. Redirects are followed by the
// view itself, each asked of the delegate like any load. It draws the page's text; its links
// show as rows a person can tap, and the controls of its forms (text inputs, text areas,
// submit buttons) as fields and buttons: a submit sends the form URL-encoded, by GET or POST,
// through the same loads as pages, and shows the reply. A form whose data cannot go out as it
// is (text that is not UTF-8, more than the bounds below) is not sent: the page stays with a
// note at its top and the field at fault outlined, and the delegate hears of the failure (no
// load was started, and none was asked of it).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/ui/HtmlPage.h"
#include "kit/ui/View.h"

namespace kit {

class HttpRequest;
class Label;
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

    void loadRequest(const std::string& url) { load({url}, WebViewNavigationType::Other, true); }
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
    void userClickedLink(const std::string& url) { load({url}, WebViewNavigationType::LinkClicked, true); }

    bool scalesPageToFit() const { return scalesPageToFit_; }
    void setScalesPageToFit(bool s) { scalesPageToFit_ = s; }
    // Idle time-out of each load; its whole-transfer deadline is the HTTP client's default
    // for that time-out.
    double timeOutSeconds() const { return timeOut_; }
    void setTimeOutSeconds(double s) { timeOut_ = s; }
    // The largest reply a load accepts, pages and form replies alike; a larger one fails the
    // load and the page shown stays, with what was typed into it.
    static constexpr uint64_t kDefaultMaxPageBytes = 8u << 20;
    uint64_t maxPageBytes() const { return maxPageBytes_; }
    void setMaxPageBytes(uint64_t bytes) { maxPageBytes_ = bytes ? bytes : kDefaultMaxPageBytes; }

    using Link = HtmlLink;
    // The links of the page shown, in order.
    const std::vector<Link>& links() const { return page_.links; }
    // The forms of the page shown, as the page gives them (what was typed is in their views).
    const std::vector<HtmlForm>& forms() const { return page_.forms; }
    // The most a form sends: its URL-encoded body for a POST, and the whole address with the
    // data for a GET. Servers commonly refuse a request line past 8 KiB (the demo service's
    // does), so a GET's address stays below it with room for the method and version.
    static constexpr size_t kMaxFormBodyBytes = 256u << 10;
    static constexpr size_t kMaxFormUrlBytes = 8000;
    // Redirects followed in a row before the load fails.
    static constexpr int kMaxRedirects = 10;

    void layoutSubviews() override;
    void draw(BitmapContext& ctx, const Rect& rect) override;
    std::vector<std::string> visibleTexts() const override;

private:
    // What a load asks for; history keeps it, so going back to a form's reply sends the form again.
    struct Load {
        std::string url;
        bool post = false;
        std::string body = {};  // the form's data, URL-encoded
    };
    // A form control on screen (none for a hidden one).
    struct ShownControl {
        size_t form = 0, control = 0;
        std::shared_ptr<View> view;
    };

    // record: a new history entry; else the entry `entry` (back, forward, reload) on success.
    void load(Load page, WebViewNavigationType type, bool record, int entry = -1, int hops = 0);
    void startRequest(const Load& page, bool record, int entry, int hops);
    void finished(const Load& page, bool record, int entry, int status, const std::string& body,
                  const std::string& error, const std::string& location, int hops);
    void loadEntry(int entry, WebViewNavigationType type);
    // Reads html_ and makes the rows and controls for it.
    void showPage(const std::string& pageUrl);
    void addLinkRows();
    void addControls();
    std::shared_ptr<View> makeControl(size_t form, size_t control);
    // Sends the form as its submit control `submitter` would (none: -1).
    void submit(size_t form, int submitter);
    std::string valueOf(const ShownControl& shown) const;
    // Keeps the form from going: the note, the control at fault outlined (none: -1), the log
    // and the delegate.
    void refuseForm(int control, const std::string& why, const char* note);
    void clearFormNote();
    // The bottom of the space for the page's text and controls, above the link rows.
    double contentBottom() const;

    HtmlPage page_;
    std::vector<std::shared_ptr<View>> linkRows_;
    std::vector<ShownControl> controls_;  // in page order
    std::vector<double> blockTops_;       // where each text block is drawn, from the layout
    std::shared_ptr<Label> formNote_;     // why the last form was not sent, atop the page
    std::weak_ptr<View> faultView_;       // the control outlined, with the border it had
    Layer faultBorder_;
    std::weak_ptr<WebViewDelegate> delegate_;
    std::shared_ptr<HttpRequest> request_;
    std::vector<Load> history_;
    int index_ = -1;
    std::string html_;
    std::string baseUrl_;
    bool scalesPageToFit_ = false;
    double timeOut_ = 60;
    uint64_t maxPageBytes_ = kDefaultMaxPageBytes;
};

}  // namespace kit
