/*
 * Measures and draws text with Pango, filling Cairo glyph outlines on a BitmapContext. Each call
 * builds a layout with makeLayout on a per-thread context, using one fixed family. The text is
 * made valid UTF-8, cut at a character bound with an ellipsis, and given zero-width spaces in long
 * unbreakable runs. constrain then sets width, wrapping and ellipsizing; linesThatFit chooses
 * whole lines, layoutSize measures them, and outline turns them into a Path to fill. The
 * text_internal helpers share the context, the font description and the bounding rules, and call a
 * per-thread watcher on every new layout.
 */
#include "kit/graphics/Text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include <pango/pangocairo.h>
#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include "kit/graphics/TextInternals.h"

namespace kit {

namespace {

// Used for every Font whatever its name; Font::named reads the name only to decide bold.
constexpr const char* kFamily = "WenQuanYi Micro Hei";

// Pango's default font map is per thread; so is this context over it.
PangoContext* pangoContext() {
    // Made lazily on a thread's first call and released through g_object_unref when that thread
    // exits.
    thread_local std::unique_ptr<PangoContext, void (*)(gpointer)> context(nullptr, g_object_unref);
    if (!context) {
        PangoFontMap* map = pango_cairo_font_map_get_default();
        context.reset(pango_font_map_create_context(map));
        // Unhinted outlines and metrics: the same layout at every scale.
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(context.get(), options);
        cairo_font_options_destroy(options);
        // Fractional glyph advances are kept, so widths scale smoothly with font size.
        pango_context_set_round_glyph_positions(context.get(), FALSE);
    }
    return context.get();
}

struct LayoutDeleter {
    void operator()(PangoLayout* l) const { g_object_unref(l); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;

// The caller frees the result. A size that is NaN, infinite, zero or negative becomes 1 point; 17
// points becomes 17 * PANGO_SCALE Pango units.
PangoFontDescription* describe(const Font& font) {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, kFamily);
    const double size = std::isfinite(font.size) && font.size > 0 ? font.size : 1.0;
    pango_font_description_set_absolute_size(d, size * PANGO_SCALE);
    pango_font_description_set_weight(d, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    return d;
}

// Empty by default, so layoutMade does nothing until setLayoutWatcher installs a function for this
// thread.
thread_local std::function<void(PangoLayout*)> tLayoutWatcher;

LayoutPtr makeLayout(const std::string& text, const Font& font) {
    LayoutPtr layout(pango_layout_new(pangoContext()));
    PangoFontDescription* d = describe(font);
    pango_layout_set_font_description(layout.get(), d);
    pango_font_description_free(d);
    // Bad bytes in user text become replacement characters instead of failing the layout.
    gchar* valid = g_utf8_make_valid(text.data(), gssize(text.size()));
    const std::string_view whole(valid);
    // shown views the valid buffer, so that buffer must outlive every use of shown below.
    const std::string_view shown = whole.substr(0, text_internal::laidOutLength(whole));
    const bool cut = shown.size() < whole.size();
    const std::vector<size_t> breaks = text_internal::forcedBreaks(shown);
    // Nothing to insert or append: the text goes to Pango directly, without building a copy.
    if (breaks.empty() && !cut) {
        pango_layout_set_text(layout.get(), shown.data(), int(shown.size()));
    } else {
        std::string laidOut = text_internal::withBreaks(shown, breaks);
        // The ellipsis is appended after the breaks are inserted, so it always ends the laid-out
        // text.
        if (cut) laidOut += text_internal::kEllipsis;
        pango_layout_set_text(layout.get(), laidOut.data(), int(laidOut.size()));
    }
    // Freed only after set_text, because shown and the breaks were taken from this buffer.
    g_free(valid);
    text_internal::layoutMade(layout.get());
    return layout;
}

// Ascent plus descent of the layout's font, in points; 1 when that is not positive, since
// constrain divides by it.
double lineHeightOf(PangoLayout* layout) {
    const PangoFontDescription* d = pango_layout_get_font_description(layout);
    PangoFontMetrics* m = pango_context_get_metrics(pangoContext(), d, nullptr);
    const double h = double(pango_font_metrics_get_ascent(m) + pango_font_metrics_get_descent(m)) / PANGO_SCALE;
    pango_font_metrics_unref(m);
    return h > 0 ? h : 1;
}

void constrain(PangoLayout* layout, double width, double height, text::LineBreak mode) {
    // Without a usable width Pango keeps its unlimited width, so text breaks only at newlines.
    if (width > 0 && std::isfinite(width)) pango_layout_set_width(layout, int(width * PANGO_SCALE));
    // Every mode except CharacterWrap, Clip and the truncations included, breaks at words and
    // falls back to characters inside a word too long for the line.
    pango_layout_set_wrap(layout, mode == text::LineBreak::CharacterWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    PangoEllipsizeMode e = PANGO_ELLIPSIZE_NONE;
    if (mode == text::LineBreak::TailTruncation) e = PANGO_ELLIPSIZE_END;
    if (mode == text::LineBreak::HeadTruncation) e = PANGO_ELLIPSIZE_START;
    if (mode == text::LineBreak::MiddleTruncation) e = PANGO_ELLIPSIZE_MIDDLE;
    pango_layout_set_ellipsize(layout, e);
    if (e != PANGO_ELLIPSIZE_NONE) {
        // Lines that fit, the last one cut; without a height, one line.
        const int lines = height > 0 ? std::max(1, int(std::floor(height / lineHeightOf(layout)))) : 1;
        // A negative height asks Pango for a number of lines rather than a length.
        pango_layout_set_height(layout, -lines);
    }
}

// The lines of a laid-out text that fit into height (all when height <= 0; at least one).
int linesThatFit(PangoLayout* layout, double height) {
    const int count = pango_layout_get_line_count(layout);
    if (!(height > 0)) return count;
    int fit = 0;
    PangoLayoutIter* it = pango_layout_get_iter(layout);
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        // The first line always counts, even if taller than height; the 1e-6 slack lets a line
        // that ends exactly at height fit. Line bottoms 20, 40, 60 with height 45 give 2.
        if (double(logical.y + logical.height) / PANGO_SCALE > height + 1e-6 && fit > 0) break;
        ++fit;
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    return fit;
}

Size layoutSize(PangoLayout* layout, int lines) {
    double width = 0, height = 0;
    PangoLayoutIter* it = pango_layout_get_iter(layout);
    int i = 0;
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        width = std::max(width, double(logical.width) / PANGO_SCALE);
        height = double(logical.y + logical.height) / PANGO_SCALE;
    } while (++i < lines && pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    // The slack stops float noise from adding a point: 20.0000001 gives 20, while 20.3 gives 21.
    return {std::ceil(width - 1e-6), std::ceil(height - 1e-6)};
}

// The outline of the first `lines` lines, in layout space (y down) moved by origin.
Path outline(PangoLayout* layout, int lines, Point origin) {
    // An unbounded surface: glyph outlines are not culled to any extents.
    cairo_surface_t* s = cairo_recording_surface_create(CAIRO_CONTENT_ALPHA, nullptr);
    cairo_t* cr = cairo_create(s);
    PangoLayoutIter* it = pango_layout_get_iter(layout);
    int i = 0;
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        const int baseline = pango_layout_iter_get_baseline(it);
        // The pen starts at the line's logical x, which carries the alignment offset, on its
        // baseline, both moved by origin.
        cairo_move_to(cr, origin.x + double(logical.x) / PANGO_SCALE, origin.y + double(baseline) / PANGO_SCALE);
        pango_cairo_layout_line_path(cr, line);
    } while (++i < lines && pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    Path path;
    cairo_path_t* cp = cairo_copy_path(cr);
    // Cairo path data is a header followed by its points, so k advances by header.length and d[1],
    // d[2], d[3] are the element's points.
    for (int k = 0; k < cp->num_data; k += cp->data[k].header.length) {
        const cairo_path_data_t* d = &cp->data[k];
        switch (d->header.type) {
            case CAIRO_PATH_MOVE_TO: path.moveTo({d[1].point.x, d[1].point.y}); break;
            case CAIRO_PATH_LINE_TO: path.lineTo({d[1].point.x, d[1].point.y}); break;
            case CAIRO_PATH_CURVE_TO:
                path.curveTo({d[1].point.x, d[1].point.y}, {d[2].point.x, d[2].point.y}, {d[3].point.x, d[3].point.y});
                break;
            case CAIRO_PATH_CLOSE_PATH: path.closeSubpath(); break;
        }
    }
    // Freed in reverse order of creation: the copied path, the context, then the recording
    // surface.
    cairo_path_destroy(cp);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return path;
}

// The caller unrefs the returned metrics.
PangoFontMetrics* metricsOf(const Font& font) {
    PangoFontDescription* d = describe(font);
    PangoFontMetrics* m = pango_context_get_metrics(pangoContext(), d, nullptr);
    pango_font_description_free(d);
    return m;
}

}  // namespace

// The lowercase copy makes the match case-insensitive ("Helvetica-BOLD" is bold); the name is
// stored exactly as given.
Font Font::named(const std::string& name, double size) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return Font{name, size, lower.find("bold") != std::string::npos};
}

double Font::ascender() const {
    PangoFontMetrics* m = metricsOf(*this);
    const double v = double(pango_font_metrics_get_ascent(m)) / PANGO_SCALE;
    pango_font_metrics_unref(m);
    return v;
}

double Font::descender() const {
    PangoFontMetrics* m = metricsOf(*this);
    const double v = double(pango_font_metrics_get_descent(m)) / PANGO_SCALE;
    pango_font_metrics_unref(m);
    return v;
}

// Two separate metrics lookups, one per call.
double Font::lineHeight() const { return ascender() + descender(); }

Size measureText(const std::string& text, const Font& font) {
    LayoutPtr layout = makeLayout(text, font);
    // The layout is still made, so a watcher sees it; empty text is as tall as one line, rounded
    // up, 23.4 becoming 24.
    if (text.empty()) return {0, std::ceil(font.lineHeight() - 1e-6)};
    return layoutSize(layout.get(), pango_layout_get_line_count(layout.get()));
}

Size measureText(const std::string& text, const Font& font, Size constraint, text::LineBreak mode) {
    LayoutPtr layout = makeLayout(text, font);
    constrain(layout.get(), constraint.width, constraint.height, mode);
    // Unlike the one-line overload, empty text measures 0 x 0 here.
    if (text.empty()) return {0, 0};
    const int lines = linesThatFit(layout.get(), constraint.height);
    Size s = layoutSize(layout.get(), lines);
    // Wider lines are clamped to the constraint, itself rounded up: 100.2 allows 101.
    if (constraint.width > 0) s.width = std::min(s.width, std::ceil(constraint.width));
    return s;
}

Size drawText(BitmapContext& ctx, const std::string& text, const Rect& rect, const Font& font, text::LineBreak mode,
              text::Alignment align) {
    if (text.empty()) return {0, 0};
    const Rect r = rect.standardized();
    LayoutPtr layout = makeLayout(text, font);
    constrain(layout.get(), r.width(), r.height(), mode);
    pango_layout_set_alignment(layout.get(), align == text::Alignment::Center  ? PANGO_ALIGN_CENTER
                                             : align == text::Alignment::Right ? PANGO_ALIGN_RIGHT
                                                                               : PANGO_ALIGN_LEFT);
    const int lines = linesThatFit(layout.get(), r.height());
    Path path = outline(layout.get(), lines, r.origin);
    ctx.saveGState();
    // Only Clip needs a clip, because the other modes already keep to the lines that fit; save and
    // restore keep the clip off later drawing.
    if (mode == text::LineBreak::Clip) ctx.clipToRect(r);
    ctx.fill(path);
    ctx.restoreGState();
    // The size of the lines drawn, which is not clipped to r.
    return layoutSize(layout.get(), lines);
}

Size drawText(BitmapContext& ctx, const std::string& text, Point p, const Font& font) {
    if (text.empty()) return {0, 0};
    LayoutPtr layout = makeLayout(text, font);
    // No width is set, so only newlines in the text start new lines.
    const int lines = pango_layout_get_line_count(layout.get());
    ctx.fill(outline(layout.get(), lines, p));
    return layoutSize(layout.get(), lines);
}

namespace text_internal {
PangoContext* sharedContext() { return pangoContext(); }
PangoFontDescription* newFontDescription(const Font& font) { return describe(font); }

namespace {
// The last grapheme boundary at or before byte at of text (valid UTF-8); at itself when the
// boundaries cannot be found.
size_t graphemeStartAtOrBefore(std::string_view text, size_t at) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> graphemes(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    UText* utext = utext_openUTF8(nullptr, text.data(), int64_t(text.size()), &status);
    // The text is set only when the UTF-8 wrapper opened; on any failure status start stays at.
    if (U_SUCCESS(status)) graphemes->setText(utext, status);
    size_t start = at;
    if (U_SUCCESS(status) && !graphemes->isBoundary(int32_t(at))) {
        const int32_t before = graphemes->preceding(int32_t(at));
        start = before == icu::BreakIterator::DONE ? 0 : size_t(before);
    }
    utext_close(utext);
    return start;
}
}  // namespace

size_t laidOutLength(std::string_view text) {
    // keepEnd: where the character after the last one that may be kept starts. Whether a
    // grapheme goes on past there is decided by the character after it; the grapheme rules are
    // shown one more and no further, so a long text costs no more than one at the bound.
    size_t chars = 0, keepEnd = text.size();
    for (size_t i = 0; i < text.size(); ++i) {
        // Continuation bytes (10xxxxxx) are skipped, so chars counts code points.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (chars == kMaxLaidOutCharacters - 1) keepEnd = i;
        // With the bound at 8192 and 9000 ASCII characters, keepEnd is byte 8191 and the scan
        // stops at character 8193. 8191 characters are kept, and the ellipsis makes 8192.
        if (chars++ == kMaxLaidOutCharacters + 1) return graphemeStartAtOrBefore(text.substr(0, i), keepEnd);
    }
    if (chars <= kMaxLaidOutCharacters) return text.size();
    // Reached only when the text has exactly kMaxLaidOutCharacters + 1 characters, since longer
    // texts return inside the loop.
    return graphemeStartAtOrBefore(text, keepEnd);
}

std::vector<size_t> forcedBreaks(std::string_view text) {
    std::vector<size_t> out;
    const glong chars = g_utf8_strlen(text.data(), gssize(text.size()));
    if (chars <= glong(kMaxUnbrokenCharacters)) return out;
    // Pango needs one attribute per character plus one for the end of the text.
    std::vector<PangoLogAttr> attrs(size_t(chars) + 1);
    pango_get_log_attrs(text.data(), int(text.size()), -1, pango_language_get_default(), attrs.data(),
                        int(attrs.size()));
    size_t since = 0;  // characters since the last chance to break
    const char* p = text.data();
    for (glong i = 0; i < chars; ++i, p = g_utf8_next_char(p)) {
        const PangoLogAttr& a = attrs[size_t(i)];
        if (a.is_line_break || a.is_mandatory_break) {
            since = 0;
        } else if (since >= kMaxUnbrokenCharacters && (a.is_cursor_position || since >= 2 * kMaxUnbrokenCharacters)) {
            out.push_back(size_t(p - text.data()));
            since = 0;
        }
        // After a reset the current character is the first counted.
        ++since;
    }
    return out;
}

// Breaks must be ascending and within text. "abcdef" with {2, 4} becomes "ab", a zero-width space,
// "cd", another, then "ef".
std::string withBreaks(std::string_view text, const std::vector<size_t>& breaks) {
    std::string out;
    out.reserve(text.size() + breaks.size() * kZeroWidthSpace.size());
    size_t at = 0;
    for (size_t b : breaks) {
        out.append(text.substr(at, b - at));
        out.append(kZeroWidthSpace);
        at = b;
    }
    out.append(text.substr(at));
    return out;
}

void setLayoutWatcher(std::function<void(PangoLayout*)> watcher) { tLayoutWatcher = std::move(watcher); }

void layoutMade(PangoLayout* layout) {
    // The hook sees the layout after its font and text are set and before constrain or alignment
    // change it.
    if (tLayoutWatcher) tLayoutWatcher(layout);
}
}  // namespace text_internal

}  // namespace kit
