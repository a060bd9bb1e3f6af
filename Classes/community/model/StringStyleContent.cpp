#include "Classes/community/model/StringStyleContent.h"

#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "Classes/base/HtmlEntities.h"
#include "Classes/base/ShellXml.h"
#include "kit/foundation/Text.h"

namespace {

// The passes work on a list of pieces instead of swapping placeholders into the text, so
// nothing a member writes can be taken for a piece of markup.
struct Segment {
    enum class Kind { Text, Markup, Place };
    Kind kind;
    std::string s;  // Text: raw, escaped when joined; Markup: final XHTML
};
using Segments = std::vector<Segment>;

// Adjacent texts merge, so a mark is found across a removed anchor as in the plain text.
void pushText(Segments& out, std::string_view s) {
    if (s.empty()) return;
    if (!out.empty() && out.back().kind == Segment::Kind::Text) out.back().s += s;
    else out.push_back({Segment::Kind::Text, std::string(s)});
}

void pushMarkup(Segments& out, std::string s) { out.push_back({Segment::Kind::Markup, std::move(s)}); }

// Bytes appendEscaped must look at: the five XML specials, the controls XML cannot carry and
// 0xEF, the lead byte of U+FFFE and U+FFFF. Every other byte is copied as it is.
constexpr std::array<bool, 256> kCareBytes = [] {
    std::array<bool, 256> care{};
    for (int c = 0; c < 0x20; ++c) care[size_t(c)] = c != '\t' && c != '\n' && c != '\r';
    for (unsigned char c : {'&', '<', '>', '"', '\'', '\xEF'}) care[c] = true;
    return care;
}();

// XML escaping; characters XML cannot carry (controls, U+FFFE, U+FFFF, which a numeric
// reference may have produced) become U+FFFD. Plain runs go over in one piece.
void appendEscaped(std::string& out, std::string_view s) {
    size_t plain = 0;  // start of the bytes not yet copied
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (!kCareBytes[c]) continue;
        const char* with = nullptr;
        size_t skip = 0;
        switch (c) {
        case '&': with = "&amp;"; break;
        case '<': with = "&lt;"; break;
        case '>': with = "&gt;"; break;
        case '"': with = "&quot;"; break;
        case '\'': with = "&apos;"; break;
        case 0xEF:
            if (i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xBF &&
                (static_cast<unsigned char>(s[i + 2]) & 0xFE) == 0xBE) {
                with = "\xEF\xBF\xBD";
                skip = 2;
            }
            break;
        default: with = "\xEF\xBF\xBD";
        }
        if (!with) continue;
        out.append(s, plain, i - plain);
        out += with;
        i += skip;
        plain = i + 1;
    }
    out.append(s, plain, std::string_view::npos);
}

// Where the escaped text goes: into markup `open` + href + "\">" + text + "</a>".
void appendLink(std::string& out, std::string_view open, std::string_view scheme, std::string_view href,
                std::string_view text) {
    out += open;
    out += scheme;
    appendEscaped(out, href);
    out += "\">";
    appendEscaped(out, text);
    out += "</a>";
}

std::string withoutLineFeeds(std::string_view text) {
    std::string s(text);
    s.erase(std::remove(s.begin(), s.end(), '\n'), s.end());
    return s;
}

// --- the service's markup, found by scanning
//
// Each scan below finds what an ICU expression with default options finds ("<a.*?</a>",
// "<img.*?/>", "#[^#]+#", "<[^>]*>"), in one pass: the lazy patterns rescan the rest of the
// line from every unclosed "<a", which made a long post freeze the feed.

// ICU reads the text as UTF-16, so what comes out has every ill-formed sequence replaced;
// well-formed text is used as it is, other text is mended into `storage`.
std::string_view wellFormed(std::string_view text, std::string& storage) {
    if (kit::text::isValidUtf8(text)) return text;
    storage.clear();
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size()))).toUTF8String(storage);
    return storage;
}

// The first line end at or after `from` where "." stops: U+000A-U+000D, U+0085, U+2028, U+2029.
size_t nextLineEnd(std::string_view s, size_t from) {
    for (size_t i = from; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x0A && c <= 0x0D) return i;
        if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x85) return i;
        if (c == 0xE2 && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(s[i + 2]) == 0xA8 || static_cast<unsigned char>(s[i + 2]) == 0xA9))
            return i;
    }
    return std::string_view::npos;
}

// Hands `piece(text, matched)` the runs between matches and the matches, in order; `match(at)`
// gives the end of a match starting at `at`, or npos. The views live as long as `text`.
template <typename Match, typename Piece>
void cut(std::string_view text, char first, Match match, Piece piece) {
    size_t last = 0;
    for (size_t at = text.find(first); at != std::string_view::npos; at = text.find(first, at)) {
        const size_t end = match(at);
        if (end == std::string_view::npos) {
            ++at;
            continue;
        }
        if (at > last) piece(text.substr(last, at - last), false);
        piece(text.substr(at, end - at), true);
        last = at = end;
    }
    if (last < text.size()) piece(text.substr(last), false);
}

// `open` up to the nearest `close` on the same line ("<a.*?</a>"). The next close and the next
// line end are remembered while they lie ahead, so no part of the text is read twice.
template <typename Piece>
void splitTags(std::string_view text, std::string_view open, std::string_view close, Piece piece) {
    std::string storage;
    const std::string_view v = wellFormed(text, storage);
    size_t closeAt = 0, lineEnd = 0;
    cut(
        v, open[0],
        [&](size_t at) {
            if (v.compare(at, open.size(), open) != 0) return std::string_view::npos;
            const size_t body = at + open.size();
            if (closeAt < body) closeAt = v.find(close, body);
            if (lineEnd < body) lineEnd = nextLineEnd(v, body);
            if (closeAt == std::string_view::npos || closeAt > lineEnd) return std::string_view::npos;
            return closeAt + close.size();
        },
        piece);
}

template <typename Piece>
void splitAnchors(std::string_view text, Piece piece) {
    splitTags(text, "<a", "</a>", piece);
}
template <typename Piece>
void splitImages(std::string_view text, Piece piece) {
    splitTags(text, "<img", "/>", piece);
}

// "#[^#]+#": a mark up to the next "#", which must not be the very next character.
template <typename Piece>
void splitTopics(std::string_view text, Piece piece) {
    std::string storage;
    const std::string_view v = wellFormed(text, storage);
    cut(
        v, '#',
        [&](size_t at) {
            const size_t close = v.find('#', at + 1);
            return close == std::string_view::npos || close == at + 1 ? std::string_view::npos : close + 1;
        },
        piece);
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
    return std::string(anchor.substr(from, close - from));
}

bool isDigits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

struct Anchor {
    std::optional<std::string> title, para, type, href;
    explicit Anchor(std::string_view text)
        : title(attribute(text, "title")), para(attribute(text, "para")), type(attribute(text, "type")),
          href(attribute(text, "href")) {
        if (para && !isDigits(*para)) para.reset();  // an id that is not a number is no id
    }
    bool complete() const { return title && para && type; }
    bool isRestaurant() const { return complete() && *type == "63"; }
};

// Markup kept as it came goes out as markup only when it parses on its own.
void pushKept(Segments& out, std::string_view markup) {
    if (ShellXml::parse(markup)) pushMarkup(out, std::string(markup));
    else pushText(out, markup);
}

std::string link(std::string_view href, std::string_view text, std::string_view open = "<a href=\"") {
    std::string out;
    appendLink(out, open, {}, href, text);
    return out;
}

Segments restaurantPass(std::string_view text, bool flag) {
    Segments out;
    splitAnchors(withoutLineFeeds(text), [&](std::string_view p, bool matched) {
        if (!matched) {
            pushText(out, p);
            return;
        }
        const Anchor a(p);
        if (!a.isRestaurant()) pushKept(out, p);
        else if (flag) pushMarkup(out, link("resturant://" + *a.para, *a.title));
    });
    return out;
}

bool isWorksType(const std::string& type) {
    return type == "1" || type == "3" || type == "6" || type == "7" || type == "11";
}

Segments worksPass(std::string_view text, bool flag) {
    Segments out;
    splitAnchors(withoutLineFeeds(text), [&](std::string_view p, bool matched) {
        if (!matched) {
            // Image tags between the anchors stay as they are.
            splitImages(p, [&](std::string_view q, bool image) {
                if (image) pushKept(out, q);
                else pushText(out, q);
            });
            return;
        }
        const Anchor a(p);
        if (!a.complete() || a.type->empty()) {
            pushKept(out, p);
        } else if (!flag) {
            // dropped
        } else if (isWorksType(*a.type)) {
            pushMarkup(out, link("zuopin://" + *a.para + "?type=" + *a.type, "点此查看"));
        } else {
            const std::string href = kit::text::orNull(a.href);
            pushMarkup(out, link(href, *a.type == "63" ? *a.title : std::string("点此查看")));
        }
    });
    return out;
}

// The segments as XHTML; with `topicOpen`, topic marks inside texts become keyword links
// opened by it, one link per occurrence; place segments become `place`.
std::string join(const Segments& segs, std::string_view topicOpen = {}, std::string_view place = {}) {
    size_t size = 0;
    for (const auto& seg : segs) size += seg.s.size();
    std::string out;
    out.reserve(size + size / 4);
    for (const Segment& seg : segs) {
        if (seg.kind == Segment::Kind::Markup) {
            out += seg.s;
        } else if (seg.kind == Segment::Kind::Place) {
            out += place;
        } else if (topicOpen.empty()) {
            appendEscaped(out, seg.s);
        } else {
            splitTopics(seg.s, [&](std::string_view p, bool mark) {
                if (mark) appendLink(out, topicOpen, "keyword://", p.substr(1, p.size() - 2), p);
                else appendEscaped(out, p);
            });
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
        const std::string tag = std::string("<img src=\"bundle://") + mood.picture + "\" width=\"25\" height=\"25\"/>";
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
    return join(restaurantPass(HtmlEntities::decode(scontent), needShowRestaurant),
                             kwdFlag ? "<a  href=\"" : "");
}

std::string StringStyleContent::createContentWithKwdFlag(bool kwdFlag, std::string_view scontent,
                                                         bool needShowRestaurant, std::string_view locationName,
                                                         std::string_view gps) {
    const std::string works = HtmlEntities::decode(join(worksPass(scontent, needShowRestaurant)));
    Segments segs = moodPictures(restaurantPass(works, needShowRestaurant));
    if (!locationName.empty()) {
        const std::string mark = "#" + std::string(locationName) + "#";
        segs = replaceInTexts(segs, mark, [] { return Segment{Segment::Kind::Place, {}}; });
    }
    const std::string place =
        locationName.empty() ? std::string() : "#" + link("gps://" + std::string(gps), locationName) + "#";
    return join(segs, kwdFlag ? "<a href=\"" : "", place);
}

std::string StringStyleContent::resid(std::string_view text, bool needShowRestaurant) {
    if (!needShowRestaurant) return {};
    std::optional<std::string> id;
    splitAnchors(withoutLineFeeds(text), [&](std::string_view p, bool matched) {
        if (!matched || id) return;
        const Anchor a(p);
        if (a.isRestaurant()) id = *a.para;
    });
    return id.value_or("");
}

std::string StringStyleContent::removeAllHtmlTag(std::string_view text) {
    // Every run from "<" to the nearest ">" ("<[^>]*>") goes. What is left can hold no "</a>":
    // a "<" that stays has no ">" after it.
    std::string out;
    size_t last = 0;
    for (size_t open = text.find('<'); open != std::string_view::npos; open = text.find('<', last)) {
        const size_t close = text.find('>', open + 1);
        if (close == std::string_view::npos) break;
        out.append(text.substr(last, open - last));
        last = close + 1;
    }
    out.append(text.substr(last));
    return out;
}
