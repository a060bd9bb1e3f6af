/*
 * Turns a small XHTML subset, or plain text, into a flat table of elements that point to their
 * parents by index, plus an ordered list of text runs, each tied to one element; URLs found in
 * text become link elements of their own. Layout joins all runs into one string, lays it out with
 * Pango at a width, and cuts the result into frames: one per run per line, each with a rectangle,
 * baseline, font and text. The label lays out lazily before any use of frames, then draws them
 * with styles from the process-wide style sheet. It highlights a touched link and reports its
 * href, either itself or, inside a StyledTextTableView, through the table on touch end.
 */
#include "kit/ui/StyledText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include <libxml/parser.h>
#include <libxml/dict.h>
#include <libxml/tree.h>
#include <pango/pango.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/Path.h"
#include "kit/graphics/TextInternals.h"
#include "kit/ui/XmlReady.h"

namespace kit {

// --- style sheet

namespace {
std::mutex gSheetMutex;  // guards gSheet
std::shared_ptr<StyleSheet> gSheet;

// Past this depth markup is refused (shown as text): the walk is recursive.
constexpr int kMaxDepth = 64;
constexpr const char* kObjectReplacement = "\xEF\xBF\xBC";  // U+FFFC stands for an image
}  // namespace

StyleSheet::StyleSheet() = default;

Color StyleSheet::linkTextColor() const { return Color::fromWords(0x33, 0x66, 0x99); }

// An exact (name, state) entry always wins, so a sheet entry for the link style replaces the
// fallback for that state. No other name has a fallback, and an unknown name gives nullopt. The
// highlighted fallback adds a filled background with corner radius 3.
std::optional<TextStyle> StyleSheet::styleWithSelector(const std::string& name, StyleState state) const {
    auto it = styles_.find({name, state});
    if (it != styles_.end()) return it->second;
    if (name == kLinkStyle) {
        TextStyle s;
        s.textColor = linkTextColor();
        if (state == StyleState::Highlighted) {
            s.fillColor = Color::rgba(0.8, 0.8, 0.8);
            s.cornerRadius = 3;
        }
        return s;
    }
    return std::nullopt;
}

// Replaces any style set earlier for the same name and state.
void StyleSheet::setStyle(const std::string& name, StyleState state, TextStyle style) {
    styles_[{name, state}] = std::move(style);
}

// Created lazily on first use. After setGlobalStyleSheet(nullptr), the next call makes a fresh,
// empty sheet. Callers keep the pointer they got, so a sheet swapped out meanwhile stays alive for
// them.
std::shared_ptr<StyleSheet> StyleSheet::globalStyleSheet() {
    std::lock_guard<std::mutex> lock(gSheetMutex);
    if (!gSheet) gSheet = std::make_shared<StyleSheet>();
    return gSheet;
}

void StyleSheet::setGlobalStyleSheet(std::shared_ptr<StyleSheet> sheet) {
    std::lock_guard<std::mutex> lock(gSheetMutex);
    gSheet = std::move(sheet);
}

std::string bundleResourcePath(std::string_view src) {
    constexpr std::string_view kScheme = "bundle://";
    if (src.substr(0, kScheme.size()) != kScheme) return {};
    std::string_view name = src.substr(kScheme.size());
    if (!files::isSafeName(name)) return {};
    const size_t dot = name.rfind('.');
    auto path = dot == std::string_view::npos ? Bundle::main().pathForResource(name, "")
                                              : Bundle::main().pathForResource(name.substr(0, dot), name.substr(dot + 1));
    return path.value_or("");
}

// --- parsing

struct StyledTextBuilder {
    // Elements and runs are appended straight into out, so an element's index is its position in
    // out.elements_ at the moment it is pushed.
    StyledText& out;
    bool lineBreaks;
    bool urls;
    // Cleared once the depth limit is passed; the loop in walk stops at once and fromXHTML
    // discards everything built so far.
    bool ok = true;

    // A missing attribute and an empty one both come back as an empty string.
    static std::string attr(xmlNode* n, const char* name) {
        xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
        if (!v) return {};
        std::string s(reinterpret_cast<const char*>(v));
        xmlFree(v);
        return s;
    }
    // "12" gives 12 and "12px" also gives 12, since stod stops at the first non-digit. "1e9" is
    // capped at 4096, while "-3", "inf" and "abc" all give 0.
    static double number(const std::string& s) {
        try {
            const double d = std::stod(s);
            return std::isfinite(d) && d > 0 ? std::min(d, 4096.0) : 0;
        } catch (...) {
            return 0;
        }
    }

    // element is the index of the enclosing element, starting at 0. Text nodes become runs of it;
    // other elements are pushed and their children are walked with the new index.
    void walk(xmlNode* parent, int element, int depth) {
        if (depth > kMaxDepth) {
            ok = false;
            return;
        }
        for (xmlNode* n = parent->children; n && ok; n = n->next) {
            if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
                std::string t = n->content ? reinterpret_cast<const char*>(n->content) : "";
                if (!lineBreaks) std::replace(t.begin(), t.end(), '\n', ' ');
                // Inside a link, URL detection is turned off so that no link is nested in another.
                const bool inLink = out.linkOf(element) >= 0;
                out.addText(t, element, urls && !inLink);
                continue;
            }
            if (n->type != XML_ELEMENT_NODE) continue;
            const std::string name = reinterpret_cast<const char*>(n->name);
            StyledElement e;
            e.parent = element;
            e.className = attr(n, "class");
            // A line break is an element with a run of "\n" of its own; any children it has are
            // not walked.
            if (name == "br") {
                e.kind = StyledElement::Kind::LineBreak;
                out.elements_.push_back(e);
                out.runs_.push_back({int(out.elements_.size()) - 1, "\n"});
                continue;
            }
            // An image is one replacement character in the text, which layout turns into a Pango
            // shape of the given size; missing or invalid sizes become 0.
            if (name == "img") {
                e.kind = StyledElement::Kind::Image;
                e.src = attr(n, "src");
                e.width = number(attr(n, "width"));
                e.height = number(attr(n, "height"));
                out.elements_.push_back(e);
                out.runs_.push_back({int(out.elements_.size()) - 1, kObjectReplacement});
                continue;
            }
            if (name == "a") {
                e.kind = StyledElement::Kind::Link;
                e.href = attr(n, "href");
            } else {
                e.kind = StyledElement::Kind::Span;  // span, div, b, ...: a named style at most
            }
            out.elements_.push_back(e);
            walk(n, int(out.elements_.size()) - 1, depth + 1);
        }
    }
};

namespace {

// Text the reader would hand back unchanged as one text node: no tag, reference or "]]>", no
// carriage return (read as a line feed) and only characters markup may hold. Most posts are
// such text, and skip the parser.
bool readsAsItself(std::string_view s) {
    constexpr size_t kLongest = 1 << 20;  // the reader's own limits stay far above this
    if (s.size() > kLongest) return false;
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        // Any ']' sends the text to the parser, even where no "]]>" follows. Tab and line feed are
        // the only control bytes accepted.
        if (c < 0x20 ? (c != '\t' && c != '\n') : (c == '<' || c == '&' || c == ']')) return false;
    }
    // Invalid UTF-8 is left to the parser to judge.
    if (!g_utf8_validate(s.data(), gssize(s.size()), nullptr)) return false;
    return s.find("\xEF\xBF\xBE") == std::string_view::npos && s.find("\xEF\xBF\xBF") == std::string_view::npos;
}

}  // namespace

std::optional<StyledText> StyledText::fromXHTML(std::string_view markup, bool lineBreaks, bool urls) {
    // For example, "hello\nworld" with lineBreaks false becomes one run, "hello world", on element
    // 0, and no parser is touched.
    if (readsAsItself(markup)) {
        StyledText out;
        std::string t(markup);
        if (!lineBreaks) std::replace(t.begin(), t.end(), '\n', ' ');
        out.addText(t, 0, urls);
        return out;
    }
    // The wrapper gives markup with several top-level nodes, or bare text, a single root. The div
    // itself becomes no element: the walk starts at its children, under element 0.
    std::string doc = "<div>";
    doc.append(markup);
    doc += "</div>";
    // No network, no entity expansion beyond the predefined ones, errors kept quiet. The
    // document starts "<div>", so it is read as UTF-8 without a converter. One parser per thread
    // is reused: making one (and its name dictionary) costs as much as reading a post.
    xmlReady();
    struct CtxtFree {
        void operator()(xmlParserCtxtPtr c) const { xmlFreeParserCtxt(c); }
    };
    thread_local std::unique_ptr<xmlParserCtxt, CtxtFree> parser;
    // Names met are kept in its dictionary: a fresh one once it holds many.
    if (parser && parser->dict && xmlDictSize(parser->dict) > 4096) parser.reset();
    if (!parser) parser.reset(xmlNewParserCtxt());
    if (!parser) return std::nullopt;
    xmlDocPtr d = xmlCtxtReadMemory(parser.get(), doc.data(), int(doc.size()), nullptr, nullptr,
                                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    // Markup that is not well formed, such as an unclosed tag, gives nullopt; fromXHTMLOrText then
    // shows it as text.
    if (!d) return std::nullopt;
    StyledText out;
    StyledTextBuilder b{out, lineBreaks, urls};
    if (xmlNode* root = xmlDocGetRootElement(d)) b.walk(root, 0, 0);
    xmlFreeDoc(d);
    if (!b.ok) return std::nullopt;
    return out;
}

// Reads no markup and keeps line feeds: "<b>x</b>" stays literally as written.
StyledText StyledText::fromText(std::string_view text, bool urls) {
    StyledText out;
    out.addText(std::string(text), 0, urls);
    return out;
}

// Line feeds in markup become spaces. For example, "a < b" fails the fast check on '<', fails to
// parse, and is shown unchanged through fromText.
StyledText StyledText::fromXHTMLOrText(std::string_view markup, bool urls) {
    if (auto t = fromXHTML(markup, false, urls)) return std::move(*t);
    return fromText(markup, urls);
}

// Empty text adds no run. Otherwise a text yields runs on element alternating with new link
// elements whose parent is element.
void StyledText::addText(const std::string& text, int element, bool urls) {
    if (text.empty()) return;
    // Every address holds "://": most texts have none and need no search.
    if (!urls || text.find("://") == std::string::npos) {
        runs_.push_back({element, text});
        return;
    }
    // The pattern is compiled once; each search has a matcher of its own.
    static const icu::RegexPattern* const kPattern = [] {
        UErrorCode st = U_ZERO_ERROR;
        icu::RegexPattern* p =
            icu::RegexPattern::compile(u"https?://[A-Za-z0-9\\-._~:/?#\\[\\]@!$&'()*+,;=%]+", 0, st);
        return U_SUCCESS(st) ? p : nullptr;
    }();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(kPattern ? kPattern->matcher(status) : nullptr);
    if (!m || U_FAILURE(status)) {
        runs_.push_back({element, text});
        return;
    }
    icu::RegexMatcher& matcher = *m;
    // The matcher works in UTF-16 indices; piece converts each slice back to UTF-8.
    const icu::UnicodeString u = icu::UnicodeString::fromUTF8(text);
    matcher.reset(u);
    int32_t last = 0;
    auto piece = [&](int32_t a, int32_t b) {
        std::string s;
        u.tempSubStringBetween(a, b).toUTF8String(s);
        return s;
    };
    while (matcher.find(status) && U_SUCCESS(status)) {
        const int32_t s = matcher.start(status), e = matcher.end(status);
        if (s > last) runs_.push_back({element, piece(last, s)});
        StyledElement link;
        link.kind = StyledElement::Kind::Link;
        link.parent = element;
        link.href = piece(s, e);
        elements_.push_back(link);
        runs_.push_back({int(elements_.size()) - 1, link.href});
        last = e;
    }
    if (last < u.length()) runs_.push_back({element, piece(last, u.length())});
}

std::string StyledText::plainText() const {
    std::string s;
    for (const auto& r : runs_)
        if (elements_[size_t(r.element)].kind != StyledElement::Kind::Image) s += r.text;
    return s;
}

// Returns the nearest link at or above element, so a span inside an <a> maps to the a's index. The
// walk stops, returning -1, once a parent index leaves the table.
int StyledText::linkOf(int element) const {
    for (int e = element; e >= 0 && e < int(elements_.size()); e = elements_[size_t(e)].parent)
        if (elements_[size_t(e)].kind == StyledElement::Kind::Link) return e;
    return -1;
}

// --- layout

namespace {

// The named style's font of an element or of its nearest ancestor that has one.
Font fontFor(const std::vector<StyledElement>& elements, int element, const Font& base, const StyleSheet& sheet) {
    // The loop stops before element 0, so that element's class never supplies a font.
    for (int e = element; e > 0; e = elements[size_t(e)].parent) {
        const auto& cls = elements[size_t(e)].className;
        if (cls.empty()) continue;
        if (auto st = sheet.styleWithSelector(cls, StyleState::Normal); st && st->font) return *st->font;
    }
    return base;
}

// The x of a byte index on a line, found as pango_layout_line_index_to_x finds it but with the
// character index of every byte at hand: Pango counts characters from the start of the text on
// every call, which makes a long text's layout quadratic.
int lineIndexToX(const PangoLayoutLine* line, const char* text, int index, bool trailing,
                 const std::vector<int>& charOf, const PangoLogAttr* attrs, int nChars) {
    // Widths of earlier runs accumulate. An index that falls in no run of the line yields the
    // whole line width.
    int width = 0;
    for (GSList* l = line->runs; l; l = l->next) {
        auto* run = static_cast<PangoLayoutRun*>(l->data);
        PangoItem* item = run->item;
        if (item->offset <= index && index < item->offset + item->length) {
            // Onto the grapheme's edge, as Pango does.
            int offset = charOf[size_t(index)];
            if (trailing) {
                while (index < line->start_index + line->length && offset + 1 < nChars &&
                       !attrs[offset + 1].is_cursor_position) {
                    ++offset;
                    index = int(g_utf8_next_char(text + index) - text);
                }
            } else {
                while (index > line->start_index && !attrs[offset].is_cursor_position) {
                    --offset;
                    index = int(g_utf8_prev_char(text + index) - text);
                }
            }
            int x = 0;
            // The attributes are offset to the item's first character because the call counts
            // characters from the start of the item.
            pango_glyph_string_index_to_x_full(run->glyphs, const_cast<char*>(text + item->offset), item->length,
                                               &item->analysis,
                                               const_cast<PangoLogAttr*>(attrs + charOf[size_t(item->offset)]),
                                               index - item->offset, trailing, &x);
            return width + x;
        }
        width += pango_glyph_string_get_width(run->glyphs);
    }
    return width;
}

}  // namespace

// Cached on width and font only: a change to the style sheet alone does not redo the layout.
// Frames and size are cleared first, so runs with no text leave both empty.
void StyledText::layout(double width, const Font& font) {
    if (width == width_ && font == font_) return;
    width_ = width;
    font_ = font;
    frames_.clear();
    size_ = {};
    if (runs_.empty()) return;
    auto sheet = StyleSheet::globalStyleSheet();

    std::string all;
    for (const auto& r : runs_) all += r.text;
    if (!g_utf8_validate(all.data(), gssize(all.size()), nullptr)) {
        // Bad bytes: lay out a valid copy of the same length so the run ranges hold.
        for (auto& c : all)
            if (static_cast<unsigned char>(c) >= 0x80) c = '?';
        for (auto& r : runs_)
            for (auto& c : r.text)
                if (static_cast<unsigned char>(c) >= 0x80) c = '?';
    }
    // Past a length no real text reaches nothing is laid out (an ellipsis, a piece of no run,
    // ends what is), and a long run without a chance to break gets one (a zero-width space,
    // taken out of the pieces again).
    const size_t shown = text_internal::laidOutLength(all);
    const bool cut = shown < all.size();
    const std::vector<size_t> breaks = text_internal::forcedBreaks(std::string_view(all).substr(0, shown));
    const size_t zw = text_internal::kZeroWidthSpace.size();
    auto moved = [&](size_t x) {
        // Shifts a byte offset by one zero-width space per break strictly before it. With breaks
        // {10, 20} and zw 3, offset 10 stays 10, 15 becomes 18 and 25 becomes 31, so a space
        // placed at a run boundary belongs to the run that follows.
        return x + zw * size_t(std::lower_bound(breaks.begin(), breaks.end(), x) - breaks.begin());
    };
    std::vector<std::pair<size_t, size_t>> spans;  // byte range of each run in the laid-out text
    spans.reserve(runs_.size());
    size_t at = 0;
    for (const auto& r : runs_) {
        // Spans are clipped to the shown length, so runs wholly past the cut get empty spans and
        // later produce neither attributes nor pieces.
        const size_t start = std::min(at, shown), end = std::min(at + r.text.size(), shown);
        spans.push_back({moved(start), moved(end)});
        at += r.text.size();
    }
    if (!breaks.empty()) all = text_internal::withBreaks(std::string_view(all).substr(0, shown), breaks);
    else all.resize(shown);
    // The ellipsis, if any, starts here; it belongs to no run.
    const size_t ellipsisAt = all.size();
    if (cut) all += text_internal::kEllipsis;
    std::vector<size_t> inserted;  // where the zero-width spaces went
    // Break positions in the new text: breaks {10, 20} with zw 3 give {10, 23}, because the first
    // space pushes the second break along.
    for (size_t k = 0; k < breaks.size(); ++k) inserted.push_back(breaks[k] + k * zw);

    std::vector<Font> fonts;
    fonts.reserve(runs_.size());
    PangoAttrList* attrs = pango_attr_list_new();
    for (size_t i = 0; i < runs_.size(); ++i) {
        const Run& r = runs_[i];
        const auto [start, end] = spans[i];
        const StyledElement& el = elements_[size_t(r.element)];
        // Pushed even for an empty span, so fonts[r] always matches run r.
        const Font f = fontFor(elements_, r.element, font, *sheet);
        fonts.push_back(f);
        if (start == end) continue;
        // Only fonts that differ from the base font get an attribute; everything else inherits the
        // layout's font.
        if (!(f == font)) {
            PangoFontDescription* d = text_internal::newFontDescription(f);
            PangoAttribute* a = pango_attr_font_desc_new(d);
            pango_font_description_free(d);
            a->start_index = guint(start);
            a->end_index = guint(end);
            pango_attr_list_insert(attrs, a);
        }
        if (el.kind == StyledElement::Kind::Image) {
            // The shape box rises h above the baseline and is w wide, in Pango units.
            const int w = int(el.width * PANGO_SCALE), h = int(el.height * PANGO_SCALE);
            PangoRectangle box{0, -h, w, h};
            PangoAttribute* a = pango_attr_shape_new(&box, &box);
            a->start_index = guint(start);
            a->end_index = guint(end);
            pango_attr_list_insert(attrs, a);
        }
    }
    PangoLayout* layout = pango_layout_new(text_internal::sharedContext());
    PangoFontDescription* d = text_internal::newFontDescription(font);
    pango_layout_set_font_description(layout, d);
    pango_font_description_free(d);
    pango_layout_set_text(layout, all.data(), int(all.size()));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
    // Without a positive, finite width nothing wraps, and lines end only at line feeds.
    if (width > 0 && std::isfinite(width)) pango_layout_set_width(layout, int(width * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    text_internal::layoutMade(layout);

    // The character index of every byte, and Pango's attributes of the characters.
    const char* text = pango_layout_get_text(layout);
    std::vector<int> charOf(all.size() + 1, 0);
    int nChars = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        charOf[i] = nChars;
        // Counts every byte that is not a UTF-8 continuation byte. For "aé", with bytes 61 C3 A9,
        // charOf is {0, 1, 1, 2}.
        nChars += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    }
    charOf[all.size()] = nChars;
    int nAttrs = 0;
    // Pango gives one attribute per character plus one at the end, hence nAttrs - 1 as the
    // character count below.
    const PangoLogAttr* logAttrs = pango_layout_get_log_attrs_readonly(layout, &nAttrs);

    // A piece is a run on a line, and runs follow each other: at most one piece more than
    // runs per line break. Frames are large; room for all of them is made once.
    frames_.reserve(runs_.size() + size_t(pango_layout_get_line_count(layout)));
    PangoLayoutIter* it = pango_layout_get_iter(layout);
    double maxRight = 0, bottom = 0;
    std::vector<int> firstOfRun(runs_.size(), -1);
    size_t firstRun = 0;  // lines go forward through the text, so runs before this one are done
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        const double top = double(logical.y) / PANGO_SCALE, height = double(logical.height) / PANGO_SCALE;
        const double baseline = double(pango_layout_iter_get_baseline(it)) / PANGO_SCALE;
        bottom = std::max(bottom, top + height);
        maxRight = std::max(maxRight, double(logical.x + logical.width) / PANGO_SCALE);
        const size_t ls = size_t(line->start_index), le = ls + size_t(line->length);
        // The piece of bytes [s, e) of this line.
        auto piece = [&](size_t s, size_t e, int element, const Font& f) {
            // x0 is the leading edge of the first character and x1 the trailing edge of the last;
            // min and max give right-to-left pieces a positive width.
            const char* lastChar = g_utf8_find_prev_char(all.data() + s, all.data() + e);
            const int x0 = lineIndexToX(line, text, int(s), false, charOf, logAttrs, nAttrs - 1);
            const int x1 = lineIndexToX(line, text, int(lastChar ? lastChar - all.data() : s), true, charOf,
                                        logAttrs, nAttrs - 1);
            const double lx = double(logical.x) / PANGO_SCALE;
            const double a = lx + double(std::min(x0, x1)) / PANGO_SCALE;
            const double b = lx + double(std::max(x0, x1)) / PANGO_SCALE;
            StyledFrame frame;
            frame.rect = Rect(a, top, b - a, height);
            frame.element = element;
            frame.font = f;
            frame.baseline = baseline - top;
            // Image frames carry no text; draw positions the picture from the rectangle and
            // baseline instead.
            if (elements_[size_t(element)].kind != StyledElement::Kind::Image) {
                frame.text = all.substr(s, e - s);
                // Without the breaks put in (from the back, so the offsets hold).
                auto from = std::lower_bound(inserted.begin(), inserted.end(), s);
                auto to = std::lower_bound(from, inserted.end(), e);
                for (auto k = to; k != from;) {
                    --k;
                    frame.text.erase(*k - s, zw);
                }
            }
            return frame;
        };
        while (firstRun < runs_.size() && spans[firstRun].second <= ls) ++firstRun;
        for (size_t r = firstRun; r < runs_.size() && spans[r].first < le; ++r) {
            size_t s = std::max(spans[r].first, ls), e = std::min(spans[r].second, le);
            if (s >= e) continue;
            // Line-break runs get no frame; their "\n" only ends the line.
            if (elements_[size_t(runs_[r].element)].kind == StyledElement::Kind::LineBreak) continue;
            // Trailing line feeds belong to no piece.
            while (e > s && all[e - 1] == '\n') --e;
            if (s >= e) continue;
            StyledFrame f = piece(s, e, runs_[r].element, fonts[r]);
            f.run = int(r);
            const int index = int(frames_.size());
            // A run split across lines keeps the index of its first frame in every piece of it.
            if (firstOfRun[r] < 0) firstOfRun[r] = index;
            f.firstPiece = firstOfRun[r];
            frames_.push_back(std::move(f));
        }
        // The ellipsis piece uses element 0 and the base font, and its run of -1 keeps it out of
        // the other runs' piece ranges.
        if (cut && ellipsisAt >= ls && ellipsisAt < le) {
            StyledFrame f = piece(ellipsisAt, all.size(), 0, font);
            f.run = -1;
            f.firstPiece = int(frames_.size());
            frames_.push_back(std::move(f));
        }
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    g_object_unref(layout);
    // Each piece learns the run's last piece.
    for (size_t i = frames_.size(); i-- > 0;) {
        const bool last = i + 1 == frames_.size() || frames_[i + 1].run != frames_[i].run;
        frames_[i].lastPiece = last ? int(i) : frames_[i + 1].lastPiece;
    }
    // The small epsilon keeps rounding noise from adding a point: a right edge of 120.0000004
    // measures 120.
    size_ = {std::ceil(maxRight - 1e-6), std::ceil(bottom - 1e-6)};
}

// Linear scan; the first frame containing the point wins, and -1 means none does.
int StyledText::frameAt(Point p) const {
    for (size_t i = 0; i < frames_.size(); ++i)
        if (frames_[i].rect.contains(p)) return int(i);
    return -1;
}

// --- label

StyledTextLabel::StyledTextLabel(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::clear());
    setUserInteractionEnabled(true);
}

void StyledTextLabel::setText(StyledText t) {
    // The highlight is dropped before the text changes, since highlightedFrame_ indexes the old
    // frames.
    setHighlightedFrame(-1);
    text_ = std::move(t);
    setNeedsDisplay();
}

void StyledTextLabel::setFont(const Font& f) {
    font_ = f;
    setNeedsDisplay();
}

// Cheap when bounds width and font are unchanged, because layout returns early in that case.
void StyledTextLabel::ensureLayout() const { text_.layout(bounds().width(), font_); }

const std::vector<StyledFrame>& StyledTextLabel::frames() const {
    ensureLayout();
    return text_.frames();
}

std::pair<int, int> StyledTextLabel::pieceRange(int frame) const {
    const auto& fs = frames();
    // An out-of-range frame gives {0, -1}, an empty range.
    if (frame < 0 || frame >= int(fs.size())) return {0, -1};
    return {fs[size_t(frame)].firstPiece, fs[size_t(frame)].lastPiece};
}

void StyledTextLabel::setStyleForFrame(const std::optional<TextStyle>& style, int frame) {
    ensureLayout();
    auto& fs = text_.frames();
    if (frame < 0 || frame >= int(fs.size())) return;
    // The override lives in the frame, so a relayout caused by a width or font change discards it.
    fs[size_t(frame)].style = style;
    setNeedsDisplay();
}

std::string StyledTextLabel::styleNameOf(int element) const {
    const auto& els = text_.elements();
    if (element < 0 || element >= int(els.size())) return {};
    const auto& e = els[size_t(element)];
    if (!e.className.empty()) return e.className;
    // A class name wins over the link style; an element with neither gives "".
    return e.kind == StyledElement::Kind::Link ? StyleSheet::kLinkStyle : "";
}

// Passing -1 removes the current highlight. Only elements whose style name holds a ':' take part;
// for any other the call returns without changing state.
void StyledTextLabel::setHighlightedFrame(int frame) {
    if (frame == highlightedFrame_) return;
    ensureLayout();
    const auto& fs = text_.frames();
    if (frame >= int(fs.size())) return;
    const int element = frame >= 0 ? fs[size_t(frame)].element : highlightedElement_;
    const std::string name = styleNameOf(element);
    if (name.find(':') == std::string::npos) return;
    auto sheet = StyleSheet::globalStyleSheet();
    if (frame >= 0) {
        setStyleForFrame(sheet->styleWithSelector(name, StyleState::Highlighted), frame);
        highlightedFrame_ = frame;
        highlightedElement_ = element;
    } else {
        // Unhighlighting restores the Normal style explicitly rather than clearing the override.
        setStyleForFrame(sheet->styleWithSelector(name, StyleState::Normal), highlightedFrame_);
        highlightedFrame_ = -1;
        highlightedElement_ = -1;
    }
    // Inside a table view the table is told which label holds the highlight, and it clears that
    // only if it is still this label.
    if (auto* table = enclosingTableView()) {
        if (frame >= 0) table->setHighlightedLabel(this);
        else if (table->highlightedLabel().get() == this) table->setHighlightedLabel(nullptr);
    }
    setNeedsDisplay();
}

StyledTextTableView* StyledTextLabel::enclosingTableView() const {
    for (View* v = parent(); v; v = v->parent())
        if (auto* t = dynamic_cast<StyledTextTableView*>(v)) return t;
    return nullptr;
}

void StyledTextLabel::touchesBegan(const Touches& touches, const Event& event) {
    if (!touches.empty()) {
        ensureLayout();
        const int f = text_.frameAt(touches.front()->locationInView(this));
        if (f >= 0) {
            // The touched link's frame carries the highlight: its innermost element may be a span.
            const int link = text_.linkOf(text_.frames()[size_t(f)].element);
            if (link >= 0) {
                setHighlightedFrame(f);
                return;
            }
        }
    }
    View::touchesBegan(touches, event);
}

void StyledTextLabel::touchesEnded(const Touches& touches, const Event& event) {
    // Inside a table view the label does not fire its callback; StyledTextTableView::touchesEnded
    // reads the highlighted element and reports the link instead.
    if (!enclosingTableView() && highlightedElement_ >= 0) {
        const int link = text_.linkOf(highlightedElement_);
        if (link >= 0) {
            const std::string url = text_.elements()[size_t(link)].href;
            if (onLinkActivated) onLinkActivated(url);
        }
        setHighlightedFrame(-1);
    }
    View::touchesEnded(touches, event);
}

void StyledTextLabel::touchesCancelled(const Touches& touches, const Event& event) {
    setHighlightedFrame(-1);
    View::touchesCancelled(touches, event);
}

Size StyledTextLabel::sizeThatFits(Size s) const {
    // A width of 0 or less means the label's own width. Any other width is measured on a copy, so
    // the label's cached layout is left untouched.
    const double width = s.width > 0 ? s.width : bounds().width();
    if (width == bounds().width()) {
        // The label's own layout: laid out once for the measure and the drawing.
        ensureLayout();
        return text_.size();
    }
    StyledText copy = text_;
    copy.layout(width, font_);
    return copy.size();
}

void StyledTextLabel::sizeToFit() {
    ensureLayout();
    Rect f = frame();
    // Keeps the frame's width and origin and sets the height that this width needs.
    setFrame(Rect(f.x(), f.y(), f.width(), text_.size().height));
}

void StyledTextLabel::draw(BitmapContext& ctx, const Rect&) {
    ensureLayout();
    auto sheet = StyleSheet::globalStyleSheet();
    // A long text in a scrolled list is mostly outside the clip: its pieces there are not drawn.
    // A piece's ink stays within its height of its rectangle (images, overhanging glyphs).
    const Rect clip = ctx.clipBoundingBox();
    for (const auto& f : text_.frames()) {
        if (!clip.isNull()) {
            // Pieces farther than their own height, but at least 8, outside the clip are skipped.
            const double margin = std::max(f.rect.height(), 8.0);
            if (!f.rect.insetBy(-margin, -margin).intersects(clip)) continue;
        }
        const StyledElement& el = text_.elements()[size_t(f.element)];
        std::optional<TextStyle> style = f.style;
        // A frame's own override wins; otherwise the style sheet's Normal style for the element's
        // name is used.
        if (!style) {
            const std::string name = styleNameOf(f.element);
            if (!name.empty()) style = sheet->styleWithSelector(name, StyleState::Normal);
        }
        if (style && style->fillColor) {
            ctx.setFillColor(*style->fillColor);
            if (style->cornerRadius > 0) ctx.fill(Path::roundedRect(f.rect, style->cornerRadius));
            else ctx.fillRect(f.rect);
        }
        if (el.kind == StyledElement::Kind::Image) {
            // The picture is looked up and loaded on every draw, and a src that resolves to no
            // bundle path draws only the background.
            const std::string path = bundleResourcePath(el.src);
            if (path.empty()) continue;
            if (ImagePtr img = Image::fromFile(path)) {
                const double h = el.height;
                // The picture's bottom sits on the baseline, and its height is the element's own
                // height.
                ctx.drawImageOriented(Rect(f.rect.x(), f.rect.y() + f.baseline - h, f.rect.width(), h), img);
            }
            continue;
        }
        ctx.setFillColor(style && style->textColor ? *style->textColor : textColor_);
        // The baseline minus the font's ascender gives the top of the text for drawText.
        drawText(ctx, f.text, Point{f.rect.x(), f.rect.y() + f.baseline - f.font.ascender()}, f.font);
    }
}

std::vector<std::string> StyledTextLabel::visibleTexts() const {
    std::string t = text_.plainText();
    if (t.empty()) return {};
    // Returns one entry holding all the text, or none when the text is empty.
    return {t};
}

// --- table view

void StyledTextTableView::setHighlightedLabel(StyledTextLabel* label) {
    highlightedLabel_.reset();
    // Kept weakly through the label's own shared pointer, so the table never keeps a removed label
    // alive.
    if (label) highlightedLabel_ = std::dynamic_pointer_cast<StyledTextLabel>(label->self());
}

void StyledTextTableView::touchesEnded(const Touches& touches, const Event& event) {
    if (auto label = highlightedLabel_.lock()) {
        // The element is read before unhighlighting, because setHighlightedFrame(-1) resets it to
        // -1.
        const int element = label->highlightedElement();
        const int link = label->text().linkOf(element);
        const std::string url = link >= 0 ? label->text().elements()[size_t(link)].href : "";
        label->setHighlightedFrame(-1);
        highlightedLabel_.reset();
        // The callback runs after all highlight state is cleared, so it may replace the label's
        // text or the table's contents.
        if (!url.empty() && onLinkSelected) onLinkSelected(url);
    }
    TableView::touchesEnded(touches, event);
}

}  // namespace kit
