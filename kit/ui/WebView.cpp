/*
 * Shows an HTML page natively. readHtmlPage splits it into text blocks, links and forms: blocks
 * are drawn in draw(), links become button rows pinned to the bottom edge, and form controls
 * become text fields, text views and buttons. Loads run load → startRequest → finished; finished
 * follows redirects itself so the delegate can veto each hop, then records history and calls
 * showPage to rebuild the subviews. submit gathers control values under UTF-8 and size limits. A
 * refused form shows a note and outlines the offending control until the next clearFormNote. `keep
 * = self()` holds the view alive across delegate callbacks.
 */
#include "kit/ui/WebView.h"

#include <algorithm>
#include <cctype>

#include "kit/foundation/Log.h"
#include "kit/graphics/Text.h"
#include "kit/net/HttpRequest.h"
#include "kit/net/UrlEncoding.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"

namespace kit {

namespace {

constexpr double kMargin = 8, kParagraphGap = 8, kHeadingGap = 12;
constexpr double kLinkRowPitch = 40, kLinkRowHeight = 36;
constexpr double kFieldHeight = 32, kButtonHeight = 36;
// A text area's lines when the page gives none, and the most it is given.
constexpr int kDefaultRows = 4, kMaxRows = 12;
constexpr double kBodyFontSize = 15;
constexpr const char* kFormContentType = "application/x-www-form-urlencoded; charset=utf-8";
// What the page says when its form was kept from going.
constexpr const char* kNoteNotText = "标出的一栏里有无法发送的字符，表单没有发送。";
constexpr const char* kNoteTooMuch = "填写的内容太多，表单没有发送。";
constexpr const char* kNoteTooLong = "填写的内容太长，放不进网址，表单没有发送。";

// A field's name for the log: as it is when it is text, else escaped.
std::string quotedName(const std::string& name) {
    // Used only in log text, so a name that is not UTF-8 never reaches the log raw.
    return "\"" + (url::isValidUtf8(name) ? name : url::escapeUrl(name)) + "\"";
}

bool isWebUrl(const std::string& url) {
    std::string l = url.substr(0, 8);
    std::transform(l.begin(), l.end(), l.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return l.rfind("http://", 0) == 0 || l.rfind("https://", 0) == 0;
}

Font blockFont(const HtmlBlock& block) {
    static const double kHeadingSizes[] = {22, 19, 17, 16, 15, 15};
    // Heading levels 1 to 6 index the table; 0 means body text.
    return block.heading > 0 ? Font::boldSystemFont(kHeadingSizes[block.heading - 1]) : Font::systemFont(kBodyFontSize);
}

// Line breaks go as CR LF, whichever way they were typed, as forms send them.
std::string withNetworkLineBreaks(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    // Example: "a\rb\nc\r\nd" becomes "a\r\nb\r\nc\r\nd". A CR LF pair is consumed as one break
    // rather than doubled.
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') {
            out += "\r\n";
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
        } else if (s[i] == '\n') {
            out += "\r\n";
        } else {
            out += s[i];
        }
    }
    return out;
}

double controlHeight(const HtmlControl& c) {
    switch (c.kind) {
        case HtmlControl::Kind::TextArea: {
            // Example: rows 0 gives 4 lines and rows 20 gives 12, each plus 16 points of margin.
            const int rows = std::clamp(c.rows > 0 ? c.rows : kDefaultRows, 1, kMaxRows);
            return rows * Font::systemFont(kBodyFontSize).lineHeight() + 2 * kMargin;
        }
        case HtmlControl::Kind::Submit: return kButtonHeight;
        default: return kFieldHeight;
    }
}

}  // namespace

WebView::WebView(const Rect& frame) : View(frame) { setBackgroundColor(Color::white()); }

WebView::~WebView() {
    if (request_) request_->cancel();
}

// With no history entry, as after loadHTMLString alone, the base URL is answered; finished clears
// it once history takes over.
std::string WebView::currentURL() const {
    if (index_ >= 0 && index_ < int(history_.size())) return history_[size_t(index_)].url;
    return baseUrl_;
}

std::string WebView::title() const { return page_.title; }

std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script) const {
    std::string s = script;
    s.erase(std::remove_if(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c) || c == ';'; }), s.end());
    return s == "document.title" ? title() : std::string();
}

// Not recorded in history, and the delegate is not asked first; the start and finish callbacks
// come back to back after the page is built.
void WebView::loadHTMLString(const std::string& html, const std::string& baseUrl) {
    stopLoading();
    auto keep = self();
    html_ = html;
    baseUrl_ = baseUrl;
    showPage(baseUrl);
    if (auto d = delegate_.lock()) d->webViewDidStartLoad(this);
    if (auto d = delegate_.lock()) d->webViewDidFinishLoad(this);
}

// The delegate's veto comes before stopLoading, so a refused navigation leaves any request in
// flight running. `record` appends a history entry; otherwise `entry` selects the index to show;
// `hops` counts redirects.
void WebView::load(Load page, WebViewNavigationType type, bool record, int entry, int hops) {
    auto keep = self();
    if (auto d = delegate_.lock())
        if (!d->webViewShouldStartLoadWithRequest(this, page.url, type)) return;
    stopLoading();
    if (auto d = delegate_.lock()) d->webViewDidStartLoad(this);
    if (!isWebUrl(page.url)) {
        // Only web pages load here; other schemes belong to the delegate.
        if (auto d = delegate_.lock()) d->webViewDidFailLoadWithError(this, "unsupported URL: " + page.url);
        return;
    }
    startRequest(page, record, entry, hops);
}

void WebView::startRequest(const Load& page, bool record, int entry, int hops) {
    request_ = HttpRequest::create(page.url);
    request_->setTimeOutSeconds(timeOut_);
    request_->setMaxDownloadBytes(maxPageBytes_);
    // The view follows redirects itself, so the delegate is asked about each one.
    request_->setFollowRedirects(false);
    if (page.post) {
        request_->setPostBody(page.body);
        request_->addRequestHeader("Content-Type", kFormContentType);
    }
    // The callbacks hold the view weakly, so a released view ignores replies.
    std::weak_ptr<View> weak = self();
    request_->setCompletionCallback([weak, page, record, entry, hops](HttpRequest& r) {
        if (auto v = std::static_pointer_cast<WebView>(weak.lock()))
            v->finished(page, record, entry, r.responseStatusCode(), r.responseData(), "",
                        r.responseHeader("Location").value_or(""), hops);
    });
    // A failure reaches finished with status 0 and the error text, which takes the failure branch.
    request_->setFailedCallback([weak, page, record, entry, hops](HttpRequest& r) {
        if (auto v = std::static_pointer_cast<WebView>(weak.lock()))
            v->finished(page, record, entry, 0, "", r.error().message, "", hops);
    });
    request_->startAsynchronous();
}

void WebView::finished(const Load& page, bool record, int entry, int status, const std::string& body,
                       const std::string& error, const std::string& location, int hops) {
    // `request_` is cleared first so a delegate may start a new load from its callbacks.
    request_.reset();
    auto keep = self();
    // A 3xx without a Location header is not followed; it fails below as a non-2xx status.
    if (error.empty() && status >= 300 && status < 400 && !location.empty()) {
        if (hops >= kMaxRedirects) {
            if (auto d = delegate_.lock()) d->webViewDidFailLoadWithError(this, "too many redirects");
            return;
        }
        // Only 307 and 308 send a form on as it was; the others fetch the new address.
        Load next{resolveUrl(page.url, location)};
        // Example: a POST answered by 302 becomes a GET of the new address without a body, while
        // 307 re-posts the same body.
        if (page.post && (status == 307 || status == 308)) {
            next.post = true;
            next.body = page.body;
        }
        // Routing through load lets the delegate veto each hop. `record` and `entry` carry through
        // so the final page lands where the first would have.
        load(std::move(next), WebViewNavigationType::Other, record, entry, hops + 1);
        return;
    }
    if (!error.empty() || status < 200 || status >= 300) {
        std::string why = !error.empty() ? error : "HTTP status " + std::to_string(status);
        if (auto d = delegate_.lock()) d->webViewDidFailLoadWithError(this, why);
        return;
    }
    html_ = body;
    baseUrl_.clear();
    if (record) {
        // Recording drops forward history. Example: [A, B, C] with index 0, loading D, becomes [A,
        // D] with index 1.
        history_.resize(size_t(index_ + 1));
        history_.push_back(page);
        index_ = int(history_.size()) - 1;
    } else if (entry >= 0 && entry < int(history_.size())) {
        index_ = entry;
    }
    showPage(page.url);
    if (auto d = delegate_.lock()) d->webViewDidFinishLoad(this);
}

// Clearing the note first restores any outlined control before that control's view is discarded.
// Emptying `blockTops_` tells draw that layout is stale.
void WebView::showPage(const std::string& pageUrl) {
    clearFormNote();
    for (auto& row : linkRows_) row->removeFromSuperview();
    linkRows_.clear();
    for (auto& c : controls_)
        if (c.view) c.view->removeFromSuperview();
    controls_.clear();
    blockTops_.clear();
    page_ = readHtmlPage(html_, pageUrl);
    addLinkRows();
    addControls();
    setNeedsLayout();
    setNeedsDisplay();
}

void WebView::addLinkRows() {
    Rect b = bounds();
    // Example: height 480 with two links puts the last link at y 440 and the first at 400, each 36
    // high. Width is bounds minus 16, never negative.
    double y = b.height();
    std::weak_ptr<View> weak = self();
    // Rows stack up from the bottom edge, below the page's text.
    for (auto it = page_.links.rbegin(); it != page_.links.rend(); ++it) {
        y -= kLinkRowPitch;
        auto row = Button::withType(ButtonType::RoundedRect, Rect(8, y, std::max(0.0, b.width() - 16), kLinkRowHeight));
        row->setTitle(it->text.empty() ? it->url : it->text);
        row->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleTopMargin);
        row->addAction(
            [weak, url = it->url] {
                if (auto v = std::static_pointer_cast<WebView>(weak.lock())) v->userClickedLink(url);
            },
            ControlEvent::TouchUpInside);
        addSubview(row);
        linkRows_.push_back(row);
    }
}

// Every control gets an entry, even hidden ones with no view, so `controls_` stays in page order
// for submit and layout.
void WebView::addControls() {
    for (size_t f = 0; f < page_.forms.size(); ++f)
        for (size_t c = 0; c < page_.forms[f].controls.size(); ++c) {
            auto view = makeControl(f, c);
            if (view) addSubview(view);
            controls_.push_back({f, c, std::move(view)});
        }
}

std::shared_ptr<View> WebView::makeControl(size_t form, size_t control) {
    const HtmlControl& c = page_.forms[form].controls[control];
    std::weak_ptr<View> weak = self();
    // The first submit control of the form, which the return key of a field presses.
    int firstSubmit = -1;
    for (size_t i = 0; i < page_.forms[form].controls.size() && firstSubmit < 0; ++i)
        if (page_.forms[form].controls[i].kind == HtmlControl::Kind::Submit) firstSubmit = int(i);
    switch (c.kind) {
        case HtmlControl::Kind::Hidden: return nullptr;
        case HtmlControl::Kind::Text:
        case HtmlControl::Kind::Email: {
            auto field = View::make<TextField>();
            field->setText(c.value);
            field->setPlaceholder(c.placeholder);
            field->setFont(Font::systemFont(kBodyFontSize));
            field->setBorderStyle(TextBorderStyle::RoundedRect);
            // The return key ends editing and submits with the form's first submit control, or −1
            // when the form has none, in which case no submit value is sent.
            field->setReturnKeyType(ReturnKeyType::Go);
            if (c.kind == HtmlControl::Kind::Email) {
                field->setKeyboardType(KeyboardType::EmailAddress);
                field->setAutocapitalizationType(TextAutocapitalizationType::None);
            }
            field->addAction(
                [weak, form, firstSubmit] {
                    if (auto v = std::static_pointer_cast<WebView>(weak.lock())) v->submit(form, firstSubmit);
                },
                ControlEvent::EditingDidEndOnExit);
            return field;
        }
        case HtmlControl::Kind::TextArea: {
            auto area = View::make<TextView>();
            area->setText(c.value);
            area->setFont(Font::systemFont(kBodyFontSize));
            area->layer().borderWidth = 1;
            area->layer().borderColor = Color::fromWords(200, 200, 200);
            area->layer().cornerRadius = 4;
            return area;
        }
        case HtmlControl::Kind::Submit: {
            auto button = Button::withType(ButtonType::RoundedRect);
            button->setTitle(c.caption);
            button->addAction(
                [weak, form, control] {
                    if (auto v = std::static_pointer_cast<WebView>(weak.lock())) v->submit(form, int(control));
                },
                ControlEvent::TouchUpInside);
            return button;
        }
    }
    return nullptr;
}

// Prefers the text the person typed; otherwise it uses the page's own value, which covers hidden
// and submit controls.
std::string WebView::valueOf(const ShownControl& shown) const {
    if (auto* field = dynamic_cast<const TextField*>(shown.view.get())) return field->text();
    if (auto* area = dynamic_cast<const TextView*>(shown.view.get())) return area->text();
    return page_.forms[shown.form].controls[shown.control].value;
}

void WebView::submit(size_t form, int submitter) {
    if (form >= page_.forms.size()) return;
    const HtmlForm& f = page_.forms[form];
    clearFormNote();
    // A fragment is never sent; a GET's data takes the place of the action's own query.
    Load next;
    next.post = f.post;
    // Example: GET action "/s?x=1#top" becomes "/s?" before data is appended. POST keeps the
    // action's query and drops only the fragment.
    next.url = f.post ? f.action.substr(0, f.action.find('#')) : f.action.substr(0, f.action.find_first_of("?#")) + "?";
    const size_t limit = f.post ? kMaxFormBodyBytes : kMaxFormUrlBytes;
    // For GET, the address prefix counts against the limit; a POST body is measured alone.
    const size_t fixed = f.post ? 0 : next.url.size();
    if (fixed > limit)
        return refuseForm(-1, "the form's address passes " + std::to_string(limit) + " bytes", kNoteTooLong);
    // The named controls in page order; of the submit controls only the one pressed. A value
    // is never left out: the form goes whole or not at all.
    url::QueryBuilder data;
    for (size_t i = 0; i < controls_.size(); ++i) {
        const ShownControl& shown = controls_[i];
        if (shown.form != form) continue;
        const HtmlControl& c = f.controls[shown.control];
        if (c.name.empty()) continue;
        // Only the pressed submit control is included; a submitter of −1 excludes all of them.
        if (c.kind == HtmlControl::Kind::Submit && int(shown.control) != submitter) continue;
        data.add(c.name, withNetworkLineBreaks(valueOf(shown)));
        // Checking after every field lets the refusal name and outline the field that broke the
        // rule.
        if (!data.ok()) return refuseForm(int(i), "field " + quotedName(c.name) + " is not UTF-8 text", kNoteNotText);
        if (fixed + data.size() > limit)
            return refuseForm(int(i),
                              std::string(f.post ? "the form's data" : "the form's address") + " passes " +
                                  std::to_string(limit) + " bytes at field " + quotedName(c.name),
                              f.post ? kNoteTooMuch : kNoteTooLong);
    }
    if (f.post) next.body = data.str();
    else next.url += data.str();
    // A successful submission becomes a new history entry.
    load(std::move(next), WebViewNavigationType::FormSubmitted, true);
}

// `control` indexes `controls_`; −1 outlines nothing. submit clears any earlier note first, so
// only one note is shown at a time.
void WebView::refuseForm(int control, const std::string& why, const char* note) {
    auto keep = self();
    Log::warning("web form not sent: " + why);
    formNote_ = View::make<Label>();
    formNote_->setText(note);
    formNote_->setFont(Font::systemFont(kBodyFontSize));
    formNote_->setTextColor(Color::fromWords(200, 30, 30));
    formNote_->setNumberOfLines(0);
    formNote_->setLineBreakMode(LineBreakMode::WordWrap);
    addSubview(formNote_);
    if (control >= 0 && size_t(control) < controls_.size() && controls_[size_t(control)].view) {
        const auto& view = controls_[size_t(control)].view;
        faultView_ = view;
        // The whole layer is copied before the outline is applied, so clearFormNote can restore
        // the border width and colour.
        faultBorder_ = view->layer();
        view->layer().borderWidth = 2;
        view->layer().borderColor = Color::fromWords(200, 30, 30);
    }
    setNeedsLayout();
    setNeedsDisplay();
    if (auto d = delegate_.lock()) d->webViewDidFailLoadWithError(this, "form not sent: " + why);
}

void WebView::clearFormNote() {
    if (formNote_) {
        formNote_->removeFromSuperview();
        formNote_.reset();
        setNeedsLayout();
    }
    // The border is restored only if the outlined view still exists.
    if (auto view = faultView_.lock()) {
        view->layer().borderWidth = faultBorder_.borderWidth;
        view->layer().borderColor = faultBorder_.borderColor;
    }
    faultView_.reset();
}

// Callers pass a valid index. The stored Load keeps the POST body, so a form reply is sent again.
void WebView::loadEntry(int entry, WebViewNavigationType type) {
    const Load& page = history_[size_t(entry)];
    // Going back to a form's reply sends the form again: the delegate is told so.
    load(page, page.post ? WebViewNavigationType::FormResubmitted : type, false, entry);
}

void WebView::reload() {
    // Does nothing when there is no history.
    if (index_ >= 0) loadEntry(index_, WebViewNavigationType::Reload);
}

// Safe to call with no request running.
void WebView::stopLoading() {
    if (request_) request_->cancel();
    request_.reset();
}

void WebView::goBack() {
    if (canGoBack()) loadEntry(index_ - 1, WebViewNavigationType::BackForward);
}

void WebView::goForward() {
    if (canGoForward()) loadEntry(index_ + 1, WebViewNavigationType::BackForward);
}

double WebView::contentBottom() const {
    const Rect b = bounds();
    // Example: bounds y 0 and height 480 with two link rows gives 480 − 8 − 80 = 392.
    return b.y() + b.height() - kMargin - kLinkRowPitch * double(linkRows_.size());
}

void WebView::layoutSubviews() {
    // Text blocks and controls flow down in page order; what does not fit above the link
    // rows is not shown.
    const Rect b = bounds();
    const double width = std::max(0.0, b.width() - 2 * kMargin);
    const double bottom = contentBottom();
    double y = b.y() + kMargin;
    if (formNote_) {
        const double h = formNote_->sizeThatFits(Size{width, 0}).height;
        formNote_->setFrame(Rect(b.x() + kMargin, y, width, h));
        y += h + kParagraphGap;
    }
    bool first = true;
    // Every block top defaults to the bottom, so blocks never reached read as off the page in
    // draw.
    blockTops_.assign(page_.blocks.size(), bottom);
    size_t next = 0;
    // Runs one past the last block so controls after every block get placed. A control with
    // afterBlock k goes just before block k.
    for (size_t i = 0; i <= page_.blocks.size(); ++i) {
        for (; next < controls_.size(); ++next) {
            const ShownControl& shown = controls_[next];
            const HtmlControl& c = page_.forms[shown.form].controls[shown.control];
            if (c.afterBlock > i) break;
            if (!shown.view) continue;
            const double h = controlHeight(c);
            double w = width;
            if (c.kind == HtmlControl::Kind::Submit)
                w = std::min(width, std::max(88.0, measureText(c.caption, Font::systemFont(kBodyFontSize)).width + 32));
            shown.view->setFrame(Rect(b.x() + kMargin, y, w, h));
            // A control crossing the bottom is hidden but still advances y, so later items fall
            // off the page too.
            shown.view->setHidden(y + h > bottom);
            y += h + kParagraphGap;
            first = false;
        }
        if (i == page_.blocks.size()) break;
        const HtmlBlock& block = page_.blocks[i];
        // Headings stand apart from what comes before them.
        if (!first && block.heading > 0) y += kHeadingGap - kParagraphGap;
        blockTops_[i] = y;
        // Blocks starting at or below the bottom are not measured and advance only by their gap.
        if (y < bottom) {
            const Size size = measureText(block.text, blockFont(block), Size{width, 0}, text::LineBreak::WordWrap);
            y += size.height;
        }
        y += block.heading > 0 ? kHeadingGap : kParagraphGap;
        first = false;
    }
}

void WebView::draw(BitmapContext& ctx, const Rect&) {
    // Lays out on demand when showPage has cleared the tops and no layout pass has run yet.
    if (blockTops_.size() != page_.blocks.size()) layoutSubviews();
    const Rect b = bounds();
    const double width = std::max(0.0, b.width() - 2 * kMargin);
    const double bottom = contentBottom();
    ctx.setFillColor(Color::black());
    for (size_t i = 0; i < page_.blocks.size(); ++i) {
        const double top = blockTops_[i];
        // Tops never decrease, so the first off-page block ends drawing. Each text rect stops at
        // the link rows.
        if (top >= bottom) break;
        drawText(ctx, page_.blocks[i].text, Rect(b.x() + kMargin, top, width, bottom - top), blockFont(page_.blocks[i]),
                 text::LineBreak::WordWrap, text::Alignment::Left);
    }
}

// Only the page title is reported as this view's own text.
std::vector<std::string> WebView::visibleTexts() const {
    std::vector<std::string> out;
    std::string t = title();
    if (!t.empty()) out.push_back(t);
    return out;
}

}  // namespace kit
