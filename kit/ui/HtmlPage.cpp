/*
 * Turns an HTML string into an HtmlPage: its title, blocks of visible text with heading levels,
 * links with resolved targets and text, and forms with their controls. A single PageReader pass
 * walks the markup from one '<' to the next. It sends each text run to whichever collectors are
 * open: the current block, an open link's text, or a button's caption. Each tag then flushes
 * blocks, opens or closes links, forms and buttons, or adds controls. Attribute values are decoded
 * as tags are read, while text is decoded only when a block, link, title or caption is finished.
 * Every public function builds the whole page and keeps the part asked for.
 */
#include "kit/ui/HtmlPage.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>

namespace kit {

namespace {

constexpr auto npos = std::string::npos;
// A submit button that names no title of its own.
constexpr const char* kDefaultCaption = "提交";
// Attributes kept per tag; a tag with more keeps its first ones.
constexpr size_t kMaxAttributes = 64;

// Lowers byte by byte; bytes of multibyte UTF-8 pass through unchanged in the default C locale, so
// the result has the same length and offsets as the input.
std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

bool isBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string trim(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && isBlank(s[a])) ++a;
    while (b > a && isBlank(s[b - 1])) --b;
    return std::string(s.substr(a, b - a));
}

// Encodes a code point as UTF-8 in one to four bytes, e.g. U+00E9 gives 0xC3 0xA9;
// numericReference only yields values up to 0x10FFFF with no surrogates.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// "&#NNN;" or "&#xHH;" at s[i]: the code point and the reference's length, or nothing (a
// reference to no character stays as it is written).
std::optional<std::pair<uint32_t, size_t>> numericReference(std::string_view s, size_t i) {
    // Skips the two leading characters of the reference.
    size_t p = i + 2;
    const bool hex = p < s.size() && (s[p] == 'x' || s[p] == 'X');
    if (hex) ++p;
    uint32_t cp = 0;
    size_t digits = 0;
    // At most 8 digits are read, which keeps cp within 32 bits; a longer run finds no ';' after
    // eight digits and stays as written.
    for (; p < s.size() && digits < 8; ++p, ++digits) {
        const char c = s[p];
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else break;
        cp = cp * (hex ? 16 : 10) + uint32_t(d);
    }
    // A reference needs at least one digit and a closing ';', so "&#65" with nothing after it is
    // kept as text.
    if (digits == 0 || p >= s.size() || s[p] != ';') return std::nullopt;
    // Zero, values beyond Unicode and surrogate halves are refused. Example: "&#x41;" gives 0x41
    // and a length of 6.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    return std::pair{cp, p + 1 - i};
}

std::string decodeEntities(std::string_view s) {
    // Named references match case-sensitively, in table order; any other '&' is copied through.
    static const std::pair<std::string_view, std::string_view> kEntities[] = {
        {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&apos;", "'"}, {"&nbsp;", " "}};
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        bool done = false;
        if (s[i] == '&') {
            for (auto& [from, to] : kEntities) {
                if (s.compare(i, from.size(), from) == 0) {
                    out += to;
                    i += from.size();
                    done = true;
                    break;
                }
            }
            // Numeric references are tried only when no named one matched.
            if (!done && i + 1 < s.size() && s[i + 1] == '#') {
                if (auto ref = numericReference(s, i)) {
                    appendUtf8(out, ref->first);
                    i += ref->second;
                    done = true;
                }
            }
        }
        if (!done) out += s[i++];
    }
    return out;
}

// Whitespace runs become one space, and leading and trailing blanks go: "  a \n b " gives "a b".
// blank starts true so leading space is dropped.
std::string collapse(std::string_view s) {
    std::string out;
    bool blank = true;
    for (char c : s) {
        if (isBlank(c)) {
            if (!blank) out += ' ';
            blank = true;
        } else {
            out += c;
            blank = false;
        }
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// Tags that end the block being read, whether they open or close.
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

// RFC 3986: ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":"
bool hasScheme(std::string_view ref) {
    // "mailto:x" has a scheme, while "1ab:" and "a/b:c" do not; a name never followed by ':' also
    // has none.
    if (ref.empty() || !std::isalpha(static_cast<unsigned char>(ref[0]))) return false;
    for (char c : ref.substr(1)) {
        if (c == ':') return true;
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    }
    return false;
}

// "/a/./b/../c?q" -> "/a/c?q": dot segments of the path go, the query and fragment stay.
std::string removeDotSegments(const std::string& target) {
    // Only the path is rewritten; the part from the first '?' or '#' is appended unchanged.
    const size_t end = target.find_first_of("?#");
    const std::string path = target.substr(0, end);
    std::vector<std::string> kept;
    size_t from = 1;  // the path starts with "/"
    for (;;) {
        const size_t slash = path.find('/', from);
        const std::string segment = path.substr(from, slash == npos ? npos : slash - from);
        const bool last = slash == npos;
        // ".." drops the last kept segment, never going above the root; as the final segment it
        // leaves a trailing slash, as does a final ".". Example: "/a/b/.." gives "/a/".
        if (segment == "..") {
            if (!kept.empty()) kept.pop_back();
            if (last) kept.emplace_back();
        } else if (segment == ".") {
            if (last) kept.emplace_back();
        } else {
            kept.push_back(segment);
        }
        if (last) break;
        from = slash + 1;
    }
    std::string out;
    for (const auto& s : kept) out += "/" + s;
    if (out.empty()) out = "/";
    return out + (end == npos ? std::string() : target.substr(end));
}

// A parsed start or end tag, with its attributes in document order.
struct Tag {
    std::string name;  // lower case
    bool closing = false;
    std::vector<std::pair<std::string, std::string>> attributes;  // names lower case, values decoded

    // The first value of the attribute ("" when absent).
    std::string attribute(std::string_view name) const {
        for (auto& [n, v] : attributes)
            if (n == name) return v;
        return {};
    }
};

bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':'; }

// The tag whose "<" is at html[at]; the position after its ">", or npos when the page ends
// first (a quoted value may hold a ">").
size_t readTag(const std::string& html, size_t at, Tag& tag) {
    const size_t n = html.size();
    size_t p = at + 1;
    // A '/' right after '<' marks a closing tag; its name and attributes are read the same way.
    if (p < n && html[p] == '/') {
        tag.closing = true;
        ++p;
    }
    const size_t nameStart = p;
    while (p < n && isNameChar(html[p])) ++p;
    tag.name = lower(std::string_view(html).substr(nameStart, p - nameStart));
    for (;;) {
        while (p < n && (isBlank(html[p]) || html[p] == '/')) ++p;
        // The input ended inside the tag.
        if (p >= n) return npos;
        if (html[p] == '>') return p + 1;
        const size_t attrStart = p;
        while (p < n && !isBlank(html[p]) && html[p] != '>' && html[p] != '/' && html[p] != '=') ++p;
        // Attribute names stop at a blank, '>', '/' or '='; a lone '/' between attributes is
        // skipped, so "<br/>" ends normally.
        std::string name = lower(std::string_view(html).substr(attrStart, p - attrStart));
        while (p < n && isBlank(html[p])) ++p;
        std::string_view value;
        // An attribute without '=' gets an empty value.
        if (p < n && html[p] == '=') {
            ++p;
            while (p < n && isBlank(html[p])) ++p;
            // A quoted value runs to the matching quote and may hold '>' or blanks; without a
            // closing quote, the tag never ends.
            if (p < n && (html[p] == '"' || html[p] == '\'')) {
                const size_t close = html.find(html[p], p + 1);
                if (close == npos) return npos;
                value = std::string_view(html).substr(p + 1, close - p - 1);
                p = close + 1;
            } else {
                // An unquoted value ends at a blank or '>', so the slashes in href=/a/b stay in
                // it.
                const size_t valueStart = p;
                while (p < n && !isBlank(html[p]) && html[p] != '>') ++p;
                value = std::string_view(html).substr(valueStart, p - valueStart);
            }
        }
        // Attributes without a name, or past kMaxAttributes, are parsed but not kept.
        if (!name.empty() && tag.attributes.size() < kMaxAttributes)
            tag.attributes.emplace_back(std::move(name), decodeEntities(value));
    }
}

// One pass over the markup: text goes to the pending block (and to an open link's text, or
// to a submit button's title); tags break blocks, open and close links and forms, and add
// controls.
class PageReader {
public:
    // lower_ is a lowered copy with the same offsets, used to find comments, raw-text ends and the
    // last "</head" regardless of case.
    PageReader(const std::string& html, const std::string& pageUrl)
        : html_(html), lower_(lower(html)), pageUrl_(pageUrl), lastHeadEnd_(lower_.rfind("</head")) {}

    HtmlPage read() {
        const size_t n = html_.size();
        size_t i = 0;
        while (i < n) {
            // Text up to the next '<', or to the end, reaches the collectors before the tag is
            // handled.
            const size_t lt = html_.find('<', i);
            text(std::string_view(html_).substr(i, (lt == npos ? n : lt) - i));
            if (lt == npos) break;
            i = lt;
            if (lower_.compare(i, 4, "<!--") == 0) {
                const size_t close = lower_.find("-->", i + 4);
                // A comment with no "-->" hides the rest of the page.
                i = close == npos ? n : close + 3;
                continue;
            }
            const char next = i + 1 < n ? html_[i + 1] : '\0';
            if (next == '!' || next == '?') {  // a declaration
                const size_t close = html_.find('>', i);
                i = close == npos ? n : close + 1;
                continue;
            }
            // For "</x" the letter after the slash decides; a '<' not followed by a letter is
            // literal text.
            const char first = next == '/' ? (i + 2 < n ? html_[i + 2] : '\0') : next;
            if (!std::isalpha(static_cast<unsigned char>(first))) {  // "a < b" is text
                text("<");
                ++i;
                continue;
            }
            Tag tag;
            const size_t end = readTag(html_, i, tag);
            if (end == npos) break;  // a tag cut off: nothing after it shows
            if (tag.closing) {
                endTag(tag);
                i = end;
            } else {
                // startTag returns past the content of raw-text elements, or the tag's end
                // otherwise.
                i = startTag(tag, end);
            }
        }
        // Elements still open when the input ends are finished as if closed here.
        endCaption();
        closeLink();
        flush();
        return std::move(page_);
    }

private:
    void text(std::string_view run) {
        // Head text is dropped; inside a button, text goes only to the caption, not to the page or
        // a link.
        if (run.empty() || inHead_) return;
        if (capturing_) {
            captured_ += run;
            return;
        }
        pending_ += run;
        // Link text is gathered alongside, so a link's words also stay in the block.
        if (link_) linkText_ += run;
    }

    void flush() {
        // Entities are decoded before collapsing, so "&nbsp;" becomes a space that merges with its
        // neighbours.
        std::string text = collapse(decodeEntities(pending_));
        pending_.clear();
        // Blank blocks are not added; each block records the heading level current when it is
        // flushed.
        if (!text.empty()) page_.blocks.push_back({std::move(text), level_});
    }

    void breakBlock() {
        flush();
        // A block break still separates words inside an open link or caption: "<a>one<br>two</a>"
        // gives link text "one two".
        if (link_) linkText_ += ' ';
        if (capturing_) captured_ += ' ';
    }

    // Returns where reading goes on: past the element for those whose content is not markup.
    size_t startTag(const Tag& tag, size_t at) {
        const std::string& name = tag.name;
        // These elements hold raw text: reading skips to the next "</name" found in lower_, and no
        // tags inside are read.
        if (name == "script" || name == "style" || name == "title" || name == "textarea") {
            const size_t close = lower_.find("</" + name, at);
            const std::string_view content = std::string_view(html_).substr(at, close == npos ? npos : close - at);
            // Only the first title counts.
            if (name == "title" && !titleSeen_) {
                titleSeen_ = true;
                page_.title = collapse(decodeEntities(content));
            }
            if (name == "textarea") textArea(tag, content);
            // A raw-text element that is never closed runs to the end of the page.
            if (close == npos) return html_.size();
            const size_t gt = html_.find('>', close);
            return gt == npos ? html_.size() : gt + 1;
        }
        // The head's text shows nothing; a head never closed is not skipped at all.
        if (name == "head") inHead_ = lastHeadEnd_ != npos && lastHeadEnd_ >= at;
        // A body start ends head mode even if no "</head" preceded it.
        if (name == "body") inHead_ = false;
        // h1 to h6 flush the text before them and set the level for the following block; other
        // block tags only break.
        if (const int h = headingLevel(name)) {
            flush();
            level_ = h;
        } else if (isBlockTag(name)) {
            breakBlock();
        }
        if (name == "a") openLink(tag);
        else if (name == "form") openForm(tag);
        else if (name == "input") input(tag);
        else if (name == "button") button(tag);
        return at;
    }

    void endTag(const Tag& tag) {
        const std::string& name = tag.name;
        // Any closing head tag ends head mode.
        if (name == "head") inHead_ = false;
        if (headingLevel(name) > 0) {
            flush();
            // The level returns to 0 after the heading's text is flushed.
            level_ = 0;
        } else if (isBlockTag(name)) {
            breakBlock();
        }
        if (name == "a") {
            closeLink();
        } else if (name == "button") {
            endCaption();
        } else if (name == "form") {
            endCaption();
            // Any closing form tag leaves no form open, so later controls are dropped by add.
            form_ = -1;
        }
    }

    void openLink(const Tag& tag) {
        closeLink();  // a link left open ends where the next one starts
        const std::string href = trim(tag.attribute("href"));
        // An anchor without href opens no link, and its text stays page text only.
        if (href.empty()) return;
        // The target is resolved against the page URL now; its text is filled in by closeLink.
        link_ = HtmlLink{resolveUrl(pageUrl_, href), {}};
    }

    void closeLink() {
        if (!link_) return;
        link_->text = collapse(decodeEntities(linkText_));
        // Links past kMaxHtmlLinks are dropped, though their text stays in the blocks.
        if (page_.links.size() < kMaxHtmlLinks) page_.links.push_back(std::move(*link_));
        link_.reset();
        linkText_.clear();
    }

    void openForm(const Tag& tag) {
        // A form inside a form is no form: its controls belong to the outer one.
        if (form_ >= 0 || page_.forms.size() >= kMaxHtmlForms) return;
        HtmlForm form;
        // An empty action resolves to the page itself; "post" in any case sets post, and any other
        // method leaves it false.
        form.action = resolveUrl(pageUrl_, trim(tag.attribute("action")));
        form.post = lower(trim(tag.attribute("method"))) == "post";
        page_.forms.push_back(std::move(form));
        form_ = int(page_.forms.size()) - 1;
    }

    // The control joins the open form, below the text read so far; false when there is no
    // form open or the page has all the controls it may have.
    bool add(HtmlControl control) {
        // Controls outside a form, or past kMaxHtmlControls across the whole page, are dropped.
        if (form_ < 0 || controls_ >= kMaxHtmlControls) return false;
        // Visible controls flush the pending text so they come after it; hidden ones do not break
        // the text.
        if (control.kind != HtmlControl::Kind::Hidden) flush();
        // afterBlock counts the blocks before the control, e.g. 2 when two blocks precede it.
        control.afterBlock = page_.blocks.size();
        page_.forms[size_t(form_)].controls.push_back(std::move(control));
        ++controls_;
        return true;
    }

    void input(const Tag& tag) {
        const std::string type = lower(trim(tag.attribute("type")));
        HtmlControl c;
        // A missing type counts as text; unknown types such as checkbox add nothing.
        if (type.empty() || type == "text") c.kind = HtmlControl::Kind::Text;
        else if (type == "email") c.kind = HtmlControl::Kind::Email;
        else if (type == "hidden") c.kind = HtmlControl::Kind::Hidden;
        else if (type == "submit") c.kind = HtmlControl::Kind::Submit;
        else return;
        c.name = tag.attribute("name");
        c.value = tag.attribute("value");
        // A submit input shows its value, or the default caption when the value is empty.
        if (c.kind == HtmlControl::Kind::Submit) c.caption = c.value.empty() ? kDefaultCaption : collapse(c.value);
        else c.placeholder = tag.attribute("placeholder");
        add(std::move(c));
    }

    void textArea(const Tag& tag, std::string_view content) {
        HtmlControl c;
        c.kind = HtmlControl::Kind::TextArea;
        c.name = tag.attribute("name");
        c.placeholder = tag.attribute("placeholder");
        // A line break right after the start tag is part of the markup, not of the text.
        if (content.substr(0, 2) == "\r\n") content.remove_prefix(2);
        else if (!content.empty() && content[0] == '\n') content.remove_prefix(1);
        // The value keeps its line breaks and spacing; only entities are decoded.
        c.value = decodeEntities(content);
        const std::string rows = trim(tag.attribute("rows"));
        // rows is taken only as one to three plain digits, so std::stoi cannot throw or overflow;
        // otherwise the default stays.
        if (!rows.empty() && rows.size() <= 3 && rows.find_first_not_of("0123456789") == npos) c.rows = std::stoi(rows);
        add(std::move(c));
    }

    // A button's content is its title, never page text; only a submit button in a form shows.
    void button(const Tag& tag) {
        endCaption();  // a button left open ends where the next one starts
        // Capturing starts for every button, so the text of a non-submit button also stays out of
        // the page.
        capturing_ = true;
        const std::string type = lower(trim(tag.attribute("type")));
        // Non-submit buttons add no control; their captured text is discarded at endCaption.
        if (!type.empty() && type != "submit") return;
        HtmlControl c;
        c.kind = HtmlControl::Kind::Submit;
        c.name = tag.attribute("name");
        c.value = tag.attribute("value");
        // captionOf_ is set only when a control was added, so a button outside a form captures
        // text that endCaption discards.
        if (add(std::move(c))) captionOf_ = std::pair{size_t(form_), page_.forms[size_t(form_)].controls.size() - 1};
    }

    void endCaption() {
        if (!capturing_) return;
        if (captionOf_) {
            // An empty caption falls back to the default caption.
            std::string caption = collapse(decodeEntities(captured_));
            page_.forms[captionOf_->first].controls[captionOf_->second].caption =
                caption.empty() ? kDefaultCaption : caption;
        }
        capturing_ = false;
        captured_.clear();
        captionOf_.reset();
    }

    const std::string& html_;
    const std::string lower_;  // for finding tags in any case
    const std::string& pageUrl_;
    const size_t lastHeadEnd_;  // where the last "</head" starts
    HtmlPage page_;
    std::string pending_;  // the block being read
    int level_ = 0;
    bool inHead_ = false;
    bool titleSeen_ = false;
    std::optional<HtmlLink> link_;  // the open link
    std::string linkText_;
    int form_ = -1;  // the open form
    size_t controls_ = 0;
    bool capturing_ = false;           // inside a button
    std::string captured_;             // its text so far
    std::optional<std::pair<size_t, size_t>> captionOf_;  // the form and control it titles
};

}  // namespace

// The reader holds references to both strings, which outlive it here because it is a temporary.
HtmlPage readHtmlPage(const std::string& html, const std::string& pageUrl) { return PageReader(html, pageUrl).read(); }

// An empty page URL is enough here, since only the title is kept.
std::string htmlTitle(const std::string& html) { return readHtmlPage(html, {}).title; }

std::vector<HtmlBlock> htmlBlocks(const std::string& html) { return readHtmlPage(html, {}).blocks; }

std::string htmlText(const std::string& html) {
    std::string out;
    // Blocks are joined by single spaces, so headings and paragraphs run together on one line.
    for (const HtmlBlock& block : htmlBlocks(html)) out += (out.empty() ? "" : " ") + block.text;
    return out;
}

std::vector<HtmlLink> htmlLinks(const std::string& html, const std::string& pageUrl) {
    return readHtmlPage(html, pageUrl).links;
}

std::string resolveUrl(const std::string& base, const std::string& ref) {
    // A reference with its own scheme is returned unchanged.
    if (hasScheme(ref)) return ref;
    const size_t schemeEnd = base.find("://");
    // A base without "://" resolves nothing, and the reference is returned as given.
    if (schemeEnd == npos) return ref;
    if (ref.rfind("//", 0) == 0) return base.substr(0, schemeEnd + 1) + ref;
    const size_t pathStart = base.find_first_of("/?#", schemeEnd + 3);
    const std::string origin = base.substr(0, pathStart);
    const std::string rest = pathStart == npos ? std::string() : base.substr(pathStart);
    const std::string withQuery = rest.substr(0, rest.find('#'));
    std::string path = withQuery.substr(0, withQuery.find('?'));
    if (path.empty()) path = "/";
    if (ref.empty()) return origin + (withQuery.empty() || withQuery[0] != '/' ? "/" + withQuery : withQuery);
    if (ref[0] == '#') return resolveUrl(base, "") + ref;
    if (ref[0] == '?') return origin + path + ref;
    // Other references join the base's directory, or the root when they start with '/', and then
    // lose their dot segments.
    return origin + removeDotSegments(ref[0] == '/' ? ref : path.substr(0, path.rfind('/') + 1) + ref);
}

}  // namespace kit
