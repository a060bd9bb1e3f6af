#include "kit/ui/WebView.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "kit/graphics/Text.h"
#include "kit/ui/Button.h"
#include "kit/net/HttpRequest.h"
#include "kit/ui/TextMeasure.h"

namespace kit {

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::string decodeEntities(const std::string& s) {
    static const std::pair<const char*, const char*> kEntities[] = {
        {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&apos;", "'"}, {"&nbsp;", " "}};
    std::string out;
    for (size_t i = 0; i < s.size();) {
        bool done = false;
        if (s[i] == '&') {
            for (auto& [from, to] : kEntities) {
                size_t n = std::char_traits<char>::length(from);
                if (s.compare(i, n, from) == 0) {
                    out += to;
                    i += n;
                    done = true;
                    break;
                }
            }
        }
        if (!done) out += s[i++];
    }
    return out;
}

std::string collapse(const std::string& s) {
    std::string out;
    bool blank = true;
    for (unsigned char c : s) {
        if (std::isspace(c)) {
            if (!blank) out += ' ';
            blank = true;
        } else {
            out += char(c);
            blank = false;
        }
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

bool isWebUrl(const std::string& url) {
    std::string l = lower(url.substr(0, 8));
    return l.rfind("http://", 0) == 0 || l.rfind("https://", 0) == 0;
}

}  // namespace

std::string htmlTitle(const std::string& html) {
    std::string l = lower(html);
    size_t open = l.find("<title");
    if (open == std::string::npos) return {};
    size_t start = l.find('>', open);
    if (start == std::string::npos) return {};
    size_t end = l.find("</title", start);
    if (end == std::string::npos) return {};
    return collapse(decodeEntities(html.substr(start + 1, end - start - 1)));
}

namespace {

bool isBlockTag(const std::string& name) {
    static const char* const kBlocks[] = {"p",     "div",     "br",      "li",     "ul",     "ol",         "dl",
                                          "dt",    "dd",      "tr",      "table",  "hr",     "blockquote", "pre",
                                          "section", "article", "header", "footer", "nav",    "aside",      "main",
                                          "form",  "figure",  "figcaption", "address", "body", "center"};
    return std::find(std::begin(kBlocks), std::end(kBlocks), name) != std::end(kBlocks);
}

// 1-6 for h1-h6, else 0.
int headingLevel(const std::string& name) {
    return name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6' ? name[1] - '0' : 0;
}

}  // namespace

std::vector<HtmlBlock> htmlBlocks(const std::string& html) {
    const std::string l = lower(html);
    std::vector<HtmlBlock> out;
    std::string pending;
    int level = 0;
    auto flush = [&] {
        std::string text = collapse(decodeEntities(pending));
        pending.clear();
        if (!text.empty()) out.push_back({std::move(text), level});
    };
    for (size_t i = 0; i < html.size();) {
        if (html[i] != '<') {
            pending += html[i++];
            continue;
        }
        // Comments, and whole script, style and head blocks, show nothing.
        if (l.compare(i, 4, "<!--") == 0) {
            size_t close = l.find("-->", i + 4);
            i = close == std::string::npos ? html.size() : close + 3;
            continue;
        }
        for (const char* block : {"script", "style", "head", "title"}) {
            std::string tag = std::string("<") + block;
            if (l.compare(i, tag.size(), tag) == 0) {
                size_t close = l.find(std::string("</") + block, i);
                if (close != std::string::npos) i = close;
                break;
            }
        }
        size_t end = html.find('>', i);
        if (end == std::string::npos) break;
        size_t nameStart = i + 1 + (l[i + 1] == '/' ? 1 : 0);
        size_t nameEnd = l.find_first_of(" \t\r\n/>", nameStart);
        const std::string name = l.substr(nameStart, std::min(nameEnd, end) - nameStart);
        const int h = headingLevel(name);
        if (h > 0) {
            flush();
            level = l[i + 1] == '/' ? 0 : h;
        } else if (isBlockTag(name)) {
            flush();
        }
        i = end + 1;
    }
    flush();
    return out;
}

std::string htmlText(const std::string& html) {
    std::string out;
    for (const HtmlBlock& block : htmlBlocks(html)) out += (out.empty() ? "" : " ") + block.text;
    return out;
}

std::string resolveUrl(const std::string& base, const std::string& ref) {
    if (isWebUrl(ref) || ref.find("://") != std::string::npos) return ref;
    size_t schemeEnd = base.find("://");
    if (schemeEnd == std::string::npos) return ref;
    size_t pathStart = base.find('/', schemeEnd + 3);
    std::string origin = pathStart == std::string::npos ? base : base.substr(0, pathStart);
    if (!ref.empty() && ref[0] == '/') return origin + ref;
    std::string path = pathStart == std::string::npos ? "/" : base.substr(pathStart);
    path = path.substr(0, path.find_first_of("?#"));
    path = path.substr(0, path.rfind('/') + 1);
    return origin + path + ref;
}

std::vector<WebView::Link> htmlLinks(const std::string& html, const std::string& pageUrl) {
    std::vector<WebView::Link> out;
    std::string l = lower(html);
    size_t at = 0;
    while ((at = l.find("<a", at)) != std::string::npos) {
        size_t tagEnd = l.find('>', at);
        if (tagEnd == std::string::npos) break;
        size_t href = l.find("href=", at);
        size_t close = l.find("</a", tagEnd);
        if (href != std::string::npos && href < tagEnd && close != std::string::npos) {
            size_t vStart = href + 5;
            char quote = html[vStart];
            std::string value;
            if (quote == '"' || quote == '\'') {
                size_t vEnd = html.find(quote, vStart + 1);
                if (vEnd != std::string::npos && vEnd < tagEnd) value = html.substr(vStart + 1, vEnd - vStart - 1);
            } else {
                size_t vEnd = html.find_first_of(" >", vStart);
                value = html.substr(vStart, vEnd - vStart);
            }
            if (!value.empty())
                out.push_back({resolveUrl(pageUrl, decodeEntities(value)),
                               htmlText(html.substr(tagEnd + 1, close - tagEnd - 1))});
        }
        at = tagEnd;
    }
    return out;
}

WebView::WebView(const Rect& frame) : View(frame) { setBackgroundColor(Color::white()); }

WebView::~WebView() {
    if (request_) request_->cancel();
}

std::string WebView::currentURL() const {
    if (index_ >= 0 && index_ < int(history_.size())) return history_[size_t(index_)];
    return baseUrl_;
}

std::string WebView::title() const { return htmlTitle(html_); }

std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script) const {
    std::string s = script;
    s.erase(std::remove_if(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c) || c == ';'; }), s.end());
    return s == "document.title" ? title() : std::string();
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseUrl) {
    stopLoading();
    auto keep = self();
    html_ = html;
    baseUrl_ = baseUrl;
    showLinks(baseUrl);
    if (auto d = delegate_.lock()) d->webViewDidStartLoad(this);
    if (auto d = delegate_.lock()) d->webViewDidFinishLoad(this);
    setNeedsDisplay();
}

void WebView::load(const std::string& url, WebViewNavigationType type, bool record, int entry, int hops) {
    auto keep = self();
    if (auto d = delegate_.lock())
        if (!d->webViewShouldStartLoadWithRequest(this, url, type)) return;
    stopLoading();
    if (auto d = delegate_.lock()) d->webViewDidStartLoad(this);
    if (!isWebUrl(url)) {
        // Only web pages load here; other schemes belong to the delegate.
        if (auto d = delegate_.lock()) d->webViewDidFailLoadWithError(this, "unsupported URL: " + url);
        return;
    }
    request_ = HttpRequest::create(url);
    request_->setTimeOutSeconds(timeOut_);
    request_->setMaxDownloadBytes(8u << 20);
    // The view follows redirects itself, so the delegate is asked about each one.
    request_->setFollowRedirects(false);
    std::weak_ptr<View> weak = self();
    request_->setCompletionCallback([weak, url, record, entry, hops](HttpRequest& r) {
        if (auto v = std::static_pointer_cast<WebView>(weak.lock()))
            v->finished(url, record, entry, r.responseStatusCode(), r.responseData(), "",
                        r.responseHeader("Location").value_or(""), hops);
    });
    request_->setFailedCallback([weak, url, record, entry, hops](HttpRequest& r) {
        if (auto v = std::static_pointer_cast<WebView>(weak.lock()))
            v->finished(url, record, entry, 0, "", r.error().message, "", hops);
    });
    request_->startAsynchronous();
}

void WebView::finished(const std::string& url, bool record, int entry, int status, const std::string& body,
                       const std::string& error, const std::string& location, int hops) {
    request_.reset();
    auto keep = self();
    if (error.empty() && status >= 300 && status < 400 && !location.empty()) {
        if (hops >= kMaxRedirects) {
            if (auto d = delegate_.lock()) d->webViewDidFailLoadWithError(this, "too many redirects");
            return;
        }
        load(resolveUrl(url, location), WebViewNavigationType::Other, record, entry, hops + 1);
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
        history_.resize(size_t(index_ + 1));
        history_.push_back(url);
        index_ = int(history_.size()) - 1;
    } else if (entry >= 0 && entry < int(history_.size())) {
        index_ = entry;
    }
    showLinks(url);
    setNeedsDisplay();
    if (auto d = delegate_.lock()) d->webViewDidFinishLoad(this);
}

void WebView::showLinks(const std::string& pageUrl) {
    for (auto& row : linkRows_) row->removeFromSuperview();
    linkRows_.clear();
    links_ = htmlLinks(html_, pageUrl);
    Rect b = bounds();
    double y = b.height();
    std::weak_ptr<View> weak = self();
    // Rows stack up from the bottom edge, below the page's text.
    for (auto it = links_.rbegin(); it != links_.rend(); ++it) {
        y -= 40;
        auto row = Button::withType(ButtonType::RoundedRect, Rect(8, y, std::max(0.0, b.width() - 16), 36));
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

void WebView::reload() {
    std::string url = currentURL();
    if (index_ >= 0) load(url, WebViewNavigationType::Reload, false, index_);
}

void WebView::stopLoading() {
    if (request_) request_->cancel();
    request_.reset();
}

void WebView::goBack() {
    if (!canGoBack()) return;
    load(history_[size_t(index_ - 1)], WebViewNavigationType::BackForward, false, index_ - 1);
}

void WebView::goForward() {
    if (!canGoForward()) return;
    load(history_[size_t(index_ + 1)], WebViewNavigationType::BackForward, false, index_ + 1);
}

void WebView::draw(BitmapContext& ctx, const Rect&) {
    constexpr double kMargin = 8, kParagraphGap = 8, kHeadingGap = 12;
    const Rect b = bounds();
    const double width = std::max(0.0, b.width() - 2 * kMargin);
    // The text stops above the link rows stacked at the bottom.
    const double bottom = b.y() + b.height() - kMargin - 40.0 * double(linkRows_.size());
    double y = b.y() + kMargin;
    bool first = true;
    ctx.setFillColor(Color::black());
    for (const HtmlBlock& block : htmlBlocks(html_)) {
        static const double kHeadingSizes[] = {22, 19, 17, 16, 15, 15};
        const Font font = block.heading > 0 ? Font::boldSystemFont(kHeadingSizes[block.heading - 1]) : Font::systemFont(15);
        // Headings stand apart from what comes before them.
        if (!first && block.heading > 0) y += kHeadingGap - kParagraphGap;
        if (y >= bottom) break;
        Size drawn = drawText(ctx, block.text, Rect(b.x() + kMargin, y, width, bottom - y), font, text::LineBreak::WordWrap,
                              text::Alignment::Left);
        y += drawn.height + (block.heading > 0 ? kHeadingGap : kParagraphGap);
        first = false;
    }
}

std::vector<std::string> WebView::visibleTexts() const {
    std::vector<std::string> out;
    std::string t = title();
    if (!t.empty()) out.push_back(t);
    return out;
}

}  // namespace kit
