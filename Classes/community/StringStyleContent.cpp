#include "Classes/community/StringStyleContent.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "Classes/shell/ShellXml.h"
#include "Classes/widgets/HtmlEntities.h"
#include "kit/foundation/Text.h"

namespace {

// The passes work on a list of pieces instead of swapping placeholders into the text, so
// nothing a member writes can be taken for a piece of markup.
struct Segment {
    // Place stands for the location link. It is filled in only after topicLinks, so the location's
    // #name# mark never becomes a keyword link.
    enum class Kind { Text, Markup, Place };
    Kind kind;
    std::string s;  // Text: raw, escaped when joined; Markup: final XHTML
};
using Segments = std::vector<Segment>;

// Adjacent texts merge, so a mark is found across a removed anchor as in the plain text.
void pushText(Segments& out, std::string_view s) {
    // Empty pieces are skipped, so no zero-length segment sits between two texts that should
    // merge.
    if (s.empty()) return;
    if (!out.empty() && out.back().kind == Segment::Kind::Text) out.back().s += s;
    else out.push_back({Segment::Kind::Text, std::string(s)});
}

void pushMarkup(Segments& out, std::string s) { out.push_back({Segment::Kind::Markup, std::move(s)}); }

// XML escaping; characters XML cannot carry (controls, U+FFFE, U+FFFF, which a numeric
// reference may have produced) become U+FFFD.
void appendEscaped(std::string& out, std::string_view s) {
    // Bytes of 0x80 and above pass through unchanged, which keeps UTF-8 sequences intact.
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            // Tab, line feed and carriage return are the only control characters kept.
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
                out += "\xEF\xBF\xBD";
            } else if (c == 0xEF && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xBF &&
                       (static_cast<unsigned char>(s[i + 2]) & 0xFE) == 0xBE) {
                out += "\xEF\xBF\xBD";
                // Skips the two continuation bytes just replaced.
                i += 2;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
}

std::string join(const Segments& segs) {
    std::string out;
    for (const auto& seg : segs) {
        // Text is escaped here and only here. Markup goes out as it is, and a Place left
        // unreplaced adds nothing because its string is empty.
        if (seg.kind == Segment::Kind::Text) appendEscaped(out, seg.s);
        else out += seg.s;
    }
    return out;
}

void replaceAll(std::string& s, std::string_view what, std::string_view with) {
    // An empty needle would match at every position without end.
    if (what.empty()) return;
    // Searching resumes after the inserted text, so a replacement that contains the needle is not
    // matched again.
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
        s.replace(at, what.size(), with);
}

std::string withoutLineFeeds(std::string_view text) {
    std::string s(text);
    // Line feeds are removed before anchors are matched, because ICU's "." does not match a line
    // terminator unless DOTALL is set.
    s.erase(std::remove(s.begin(), s.end(), '\n'), s.end());
    return s;
}

// --- ICU patterns, compiled once; matchers are made per call.

const icu::RegexPattern* compiled(const char* pattern) {
    UErrorCode status = U_ZERO_ERROR;
    icu::RegexPattern* p = icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern), 0, status);
    // A pattern that fails to compile yields null; split then returns the whole text as one
    // unmatched piece.
    if (U_FAILURE(status)) {
        delete p;
        return nullptr;
    }
    return p;
}

const icu::RegexPattern* anchorPattern() {
    // A function-local static compiles each pattern once, on first use, and owns it for the life
    // of the process. The lazy .*? ends each match at the nearest closing tag.
    static const std::unique_ptr<const icu::RegexPattern> p(compiled("<a.*?</a>"));
    return p.get();
}
const icu::RegexPattern* imagePattern() {
    static const std::unique_ptr<const icu::RegexPattern> p(compiled("<img.*?/>"));
    return p.get();
}
const icu::RegexPattern* topicPattern() {
    // A topic is #, then at least one character other than #, then #. So "##" is not a topic.
    static const std::unique_ptr<const icu::RegexPattern> p(compiled("#[^#]+#"));
    return p.get();
}
const icu::RegexPattern* tagPattern() {
    static const std::unique_ptr<const icu::RegexPattern> p(compiled("<[^>]*>"));
    return p.get();
}

struct Piece {
    std::string text;
    bool matched;
};

// The text cut into the runs between matches and the matches, in order.
std::vector<Piece> split(std::string_view text, const icu::RegexPattern* pattern) {
    std::vector<Piece> out;
    // Matching runs on UTF-16 and each piece is converted back to UTF-8, so no cut ever splits a
    // multibyte character.
    const icu::UnicodeString input = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(pattern ? pattern->matcher(input, status) : nullptr);
    if (!m || U_FAILURE(status)) {
        out.push_back({std::string(text), false});
        return out;
    }
    int32_t last = 0;
    while (m->find(status) && U_SUCCESS(status)) {
        const int32_t start = m->start(status), end = m->end(status);
        // A run between matches is pushed only when it is non-empty, so adjacent matches produce
        // no empty text pieces.
        if (start > last) {
            std::string before;
            input.tempSubStringBetween(last, start).toUTF8String(before);
            out.push_back({std::move(before), false});
        }
        std::string match;
        input.tempSubStringBetween(start, end).toUTF8String(match);
        out.push_back({std::move(match), true});
        last = end;
    }
    // Text after the last match, or all of it when nothing matched.
    if (last < input.length()) {
        std::string rest;
        input.tempSubStringBetween(last).toUTF8String(rest);
        out.push_back({std::move(rest), false});
    }
    return out;
}

// --- anchors

// The first name="..." inside the anchor, as the pattern name="[^"]*" finds it.
std::optional<std::string> attribute(std::string_view anchor, std::string_view name) {
    const std::string key = std::string(name) + "=\"";
    const size_t at = anchor.find(key);
    if (at == std::string_view::npos) return std::nullopt;
    const size_t from = at + key.size();
    const size_t close = anchor.find('"', from);
    if (close == std::string_view::npos) return std::nullopt;
    // For example, in <a type="63" title="Cafe">, the attribute title gives Cafe. A value with no
    // closing quote gives none.
    return std::string(anchor.substr(from, close - from));
}

bool isDigits(const std::string& s) {
    // An empty string is not a number.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

struct Anchor {
    std::optional<std::string> title, para, type, href;
    explicit Anchor(std::string_view text)
        : title(attribute(text, "title")), para(attribute(text, "para")), type(attribute(text, "type")),
          href(attribute(text, "href")) {
        if (para && !isDigits(*para)) para.reset();  // an id that is not a number is no id
    }
    // href is optional; title, para and type must all be present.
    bool complete() const { return title && para && type; }
    bool isRestaurant() const { return complete() && *type == "63"; }
};

// Markup kept as it came goes out as markup only when it parses on its own.
void pushKept(Segments& out, const std::string& markup) {
    // The fragment must parse on its own. An unbalanced or invalid fragment goes out as escaped
    // text instead.
    if (ShellXml::parse(markup)) pushMarkup(out, markup);
    else pushText(out, markup);
}

std::string link(std::string_view href, std::string_view text, std::string_view open = "<a href=\"") {
    // Both href and text are escaped. The opening is a parameter because one topic-link caller
    // passes a variant with two spaces.
    std::string out(open);
    appendEscaped(out, href);
    out += "\">";
    appendEscaped(out, text);
    out += "</a>";
    return out;
}

Segments restaurantPass(std::string_view text, bool flag) {
    Segments out;
    for (const Piece& p : split(withoutLineFeeds(text), anchorPattern())) {
        if (!p.matched) {
            pushText(out, p.text);
            continue;
        }
        const Anchor a(p.text);
        if (!a.isRestaurant()) pushKept(out, p.text);
        else if (flag) pushMarkup(out, link("resturant://" + *a.para, *a.title));
    }
    return out;
}

bool isWorksType(const std::string& type) {
    return type == "1" || type == "3" || type == "6" || type == "7" || type == "11";
}

Segments worksPass(std::string_view text, bool flag) {
    Segments out;
    for (const Piece& p : split(withoutLineFeeds(text), anchorPattern())) {
        if (!p.matched) {
            // Image tags between the anchors stay as they are.
            for (const Piece& q : split(p.text, imagePattern())) {
                // Image tags stay markup only when they parse; other text between anchors stays
                // text.
                if (q.matched) pushKept(out, q.text);
                else pushText(out, q.text);
            }
            continue;
        }
        const Anchor a(p.text);
        // An incomplete anchor, or one with an empty type, is kept as it came.
        if (!a.complete() || a.type->empty()) {
            pushKept(out, p.text);
        } else if (!flag) {
            // dropped
        } else if (isWorksType(*a.type)) {
            pushMarkup(out, link("zuopin://" + *a.para + "?type=" + *a.type, "点此查看"));
        } else {
            const std::string href = kit::text::orNull(a.href);
            // Other types link to the anchor's href. Type 63 keeps its title as the link text;
            // every other type gets the fixed text.
            pushMarkup(out, link(href, *a.type == "63" ? *a.title : std::string("点此查看")));
        }
    }
    return out;
}

// Topic marks inside texts become keyword links, one link per occurrence.
Segments topicLinks(const Segments& in, std::string_view open) {
    Segments out;
    for (const Segment& seg : in) {
        if (seg.kind != Segment::Kind::Text) {
            out.push_back(seg);
            continue;
        }
        for (const Piece& p : split(seg.s, topicPattern())) {
            if (!p.matched) pushText(out, p.text);
            else pushMarkup(out, link("keyword://" + p.text.substr(1, p.text.size() - 2), p.text, open));
        }
    }
    return out;
}

// Occurrences of `what` inside texts become the segment `make` gives.
template <typename Make>
Segments replaceInTexts(const Segments& in, std::string_view what, Make make) {
    Segments out;
    for (const Segment& seg : in) {
        if (seg.kind != Segment::Kind::Text) {
            out.push_back(seg);
            continue;
        }
        size_t from = 0;
        // Occurrences are found left to right without overlap. For example, "a#x#b#x#" with #x#
        // gives text a, made, text b, made.
        for (size_t at = seg.s.find(what); at != std::string::npos; at = seg.s.find(what, from)) {
            pushText(out, std::string_view(seg.s).substr(from, at - from));
            out.push_back(make());
            from = at + what.size();
        }
        pushText(out, std::string_view(seg.s).substr(from));
    }
    return out;
}

struct Mood {
    const char* text;
    const char* picture;
};
const std::array<Mood, 6> kMoods = {{
    {"#吃饭#", "xiaozhuangtai_chifan.png"},
    {"#睡觉#", "xiaozhuangtai_shuijiao.png"},
    {"#开心#", "xiaozhuangtai_kaixin.png"},
    {"#孤单#", "xiaozhuangtai_gudan.png"},
    {"#购物#", "xiaozhuangtai_gouwu.png"},
    {"#签到#", "xiaozhuangtai_qiandao.png"},
}};

Segments moodPictures(Segments segs) {
    for (const Mood& mood : kMoods) {
        // Each mood text becomes a 25-by-25 bundled picture followed by four spaces.
        const std::string tag = std::string("<img src=\"bundle://") + mood.picture + "\" width=\"25\" height=\"25\"/>";
        // Runs after the restaurant pass, so a mood mark inside link markup already produced is
        // left alone.
        segs = replaceInTexts(segs, mood.text, [&] { return Segment{Segment::Kind::Markup, tag + "    "}; });
    }
    return segs;
}

}  // namespace

std::string StringStyleContent::StyleContentNeedShowRestaurant(std::string_view text, bool needShowRestaurant) {
    return join(restaurantPass(text, needShowRestaurant));
}

std::string StringStyleContent::StyleContentNeedShowZuopin(std::string_view text, bool needShowZuopin) {
    return join(worksPass(text, needShowZuopin));
}

std::string StringStyleContent::createContentWithKwdFlag(bool kwdFlag, std::string_view scontent,
                                                         bool needShowRestaurant) {
    // Entities are decoded first, so escaped anchors in the source are matched as real anchors.
    Segments segs = restaurantPass(HtmlEntities::decode(scontent), needShowRestaurant);
    if (kwdFlag) segs = topicLinks(segs, "<a  href=\"");
    return join(segs);
}

std::string StringStyleContent::createContentWithKwdFlag(bool kwdFlag, std::string_view scontent,
                                                         bool needShowRestaurant, std::string_view locationName,
                                                         std::string_view gps) {
    // The works output is joined, which escapes its text, and then entity-decoded, so the
    // restaurant pass sees plain characters again.
    const std::string works = HtmlEntities::decode(join(worksPass(scontent, needShowRestaurant)));
    Segments segs = moodPictures(restaurantPass(works, needShowRestaurant));
    if (!locationName.empty()) {
        const std::string mark = "#" + std::string(locationName) + "#";
        // The location mark becomes a Place segment before topic links run, so #name# is not
        // turned into a keyword.
        segs = replaceInTexts(segs, mark, [] { return Segment{Segment::Kind::Place, {}}; });
    }
    if (kwdFlag) segs = topicLinks(segs, "<a href=\"");
    if (!locationName.empty()) {
        const std::string place = "#" + link("gps://" + std::string(gps), locationName) + "#";
        for (Segment& seg : segs) {
            if (seg.kind == Segment::Kind::Place) seg = {Segment::Kind::Markup, place};
        }
    }
    return join(segs);
}

std::string StringStyleContent::resid(std::string_view text, bool needShowRestaurant) {
    // Returns the first restaurant anchor's para id; it is empty when the flag is off or no
    // restaurant anchor exists.
    if (!needShowRestaurant) return {};
    for (const Piece& p : split(withoutLineFeeds(text), anchorPattern())) {
        if (!p.matched) continue;
        const Anchor a(p.text);
        if (a.isRestaurant()) return *a.para;
    }
    return {};
}

std::string StringStyleContent::removeAllHtmlTag(std::string_view text) {
    std::string out(text);
    // Tags are found in the unchanged input. Each one is removed from the copy everywhere its text
    // occurs, and any "</a>" still left is removed at the end.
    for (const Piece& p : split(text, tagPattern())) {
        if (p.matched) replaceAll(out, p.text, "");
    }
    replaceAll(out, "</a>", "");
    return out;
}
