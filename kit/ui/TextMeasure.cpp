/*
 * Measures text with Pango. Each call builds a layout on a per-thread context, sets one fixed font
 * family with the Font's size and weight, and reads the pixel extents. Font::lineHeight and
 * Font::withName are defined here next to measureText.
 */
#include "kit/ui/TextMeasure.h"

#include <pango/pangocairo.h>

#include <cmath>

namespace kit {

namespace {
constexpr const char* kFamily = "WenQuanYi Micro Hei";

// Owns the thread's Pango context; the font map is released right away because the context keeps
// its own reference to it.
struct LayoutHolder {
    PangoContext* context = nullptr;
    LayoutHolder() {
        // One font map per thread keeps Pango's caches thread-safe.
        PangoFontMap* map = pango_cairo_font_map_new();
        context = pango_font_map_create_context(map);
        g_object_unref(map);
    }
    ~LayoutHolder() {
        if (context) g_object_unref(context);
    }
};

// The caller owns the returned layout and must g_object_unref it. Sizes below 1 point are raised
// to 1, and the family never depends on the Font's name.
PangoLayout* makeLayout(const std::string& text, const Font& font) {
    thread_local LayoutHolder holder;
    PangoLayout* layout = pango_layout_new(holder.context);
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, kFamily);
    pango_font_description_set_absolute_size(desc, std::max(1.0, font.pointSize) * PANGO_SCALE);
    pango_font_description_set_weight(desc, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    pango_layout_set_text(layout, text.c_str(), int(text.size()));
    return layout;
}
}  // namespace

// The pixel height of a one-line layout of "Ag", which spans both a capital and a descender.
double Font::lineHeight() const {
    PangoLayout* layout = makeLayout("Ag", *this);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    g_object_unref(layout);
    return h;
}

Font Font::withName(const std::string& name, double size) {
    Font f{name, size, false, false};
    auto ends = [&](const char* suffix) {
        std::string s(suffix);
        return name.size() >= s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0;
    };
    // Bold when the name ends in Bold or bold or contains -Bold; italic when it contains Oblique
    // or Italic. "Sans-BoldOblique" sets both.
    f.bold = ends("Bold") || ends("bold") || name.find("-Bold") != std::string::npos;
    f.italic = name.find("Oblique") != std::string::npos || name.find("Italic") != std::string::npos;
    return f;
}

Size measureText(const std::string& text, const Font& font, double maxWidth, int maxLines, LineBreakMode mode) {
    if (text.empty()) return {0, 0};
    PangoLayout* layout = makeLayout(text, font);
    if (maxWidth > 0) {
        pango_layout_set_width(layout, int(maxWidth * PANGO_SCALE));
        pango_layout_set_wrap(layout, mode == LineBreakMode::CharacterWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    }
    PangoRectangle logical{};
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    double width = logical.width, height = logical.height;
    int lines = pango_layout_get_line_count(layout);
    // The height is cut to the first maxLines lines, and y1 ends as the bottom of line maxLines.
    // Three 20-pixel lines with maxLines 2 give y1 = 40 * PANGO_SCALE, so the height is 40.
    if (maxLines > 0 && lines > maxLines) {
        // Height of the first maxLines lines.
        PangoLayoutIter* it = pango_layout_get_iter(layout);
        int y1 = 0;
        for (int i = 0; i < maxLines; ++i) {
            int y0 = 0;
            pango_layout_iter_get_line_yrange(it, &y0, &y1);
            if (!pango_layout_iter_next_line(it)) break;
        }
        pango_layout_iter_free(it);
        height = std::ceil(double(y1) / PANGO_SCALE);
    }
    if (maxWidth > 0) width = std::min(width, maxWidth);
    g_object_unref(layout);
    return {std::ceil(width), std::ceil(height)};
}

}  // namespace kit
