#pragma once
// The text benches' yardstick: one plain Pango layout of the text, on the context and font
// description the app's text uses; like the app, a new layout each time.
#include <pango/pango.h>

#include <string>

#include "kit/graphics/TextInternals.h"
#include "kit/graphics/Text.h"

namespace bench {

class PlainPango {
public:
    PlainPango(double fontSize, double width)
        : font_(kit::text_internal::newFontDescription(kit::Font::systemFont(fontSize))), width_(width) {}
    ~PlainPango() { pango_font_description_free(font_); }
    PlainPango(const PlainPango&) = delete;
    PlainPango& operator=(const PlainPango&) = delete;

    // The wrapped text's height, in Pango units.
    int height(const std::string& text) const {
        PangoLayout* layout = pango_layout_new(kit::text_internal::sharedContext());
        pango_layout_set_font_description(layout, font_);
        pango_layout_set_text(layout, text.data(), int(text.size()));
        pango_layout_set_width(layout, int(width_ * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        g_object_unref(layout);
        return logical.height;
    }

private:
    PangoFontDescription* font_;
    double width_;
};

}  // namespace bench
