#pragma once
// Text measuring and drawing. Every font name maps to the one installed CJK font
// ("WenQuanYi Micro Hei"), so sizes are the same on every machine; bold is by weight.
// Drawing assumes a y-down user space (image contexts and views) and fills with the
// context's fill colour.
#include <string>

#include "kit/graphics/BitmapContext.h"
#include "kit/graphics/Geometry.h"

namespace kit {

namespace text {
// Same order as the view layer's alignment and line-break enums, so they convert by value.
enum class Alignment { Left, Center, Right };
enum class LineBreak { WordWrap, CharacterWrap, Clip, HeadTruncation, TailTruncation, MiddleTruncation };
}  // namespace text

struct Font {
    std::string name = "WenQuanYi Micro Hei";
    double size = 17;  // points
    bool bold = false;
    bool operator==(const Font&) const = default;

    static Font systemFont(double size) { return Font{"WenQuanYi Micro Hei", size, false}; }
    static Font boldSystemFont(double size) { return Font{"WenQuanYi Micro Hei", size, true}; }
    // Any name; a name with "Bold" in it (any case) is bold.
    static Font named(const std::string& name, double size);

    double lineHeight() const;  // the height of one line of text
    double ascender() const;
    double descender() const;  // positive, below the baseline
};

// One line, nothing wrapped: the size the text takes, rounded up to whole points.
Size measureText(const std::string& text, const Font& font);
// Within constraint.width (lines break by mode) and, when constraint.height > 0, only the
// lines that fit (at least one); truncation modes cut the last line with an ellipsis.
Size measureText(const std::string& text, const Font& font, Size constraint, text::LineBreak mode);

// In rect (top-left), lines broken and aligned as asked, clipped to whole lines that fit.
// Returns the size drawn.
Size drawText(BitmapContext& ctx, const std::string& text, const Rect& rect, const Font& font,
              text::LineBreak mode = text::LineBreak::WordWrap, text::Alignment align = text::Alignment::Left);
// One line with its top-left at p.
Size drawText(BitmapContext& ctx, const std::string& text, Point p, const Font& font);

}  // namespace kit
