#pragma once
// Text sizes for layout, on the graphics layer's text measuring.
#include <string>

#include "kit/graphics/Geometry.h"
#include "kit/graphics/Text.h"
#include "kit/ui/Types.h"

namespace kit {

inline text::LineBreak toTextLineBreak(LineBreakMode m) { return text::LineBreak(int(m)); }
inline text::Alignment toTextAlignment(TextAlignment a) { return text::Alignment(int(a)); }

// The size of `text` wrapped at maxWidth (0 = one unwrapped line), cut to maxLines
// (0 = every line).
inline Size textSize(const std::string& text, const Font& font, double maxWidth = 0, int maxLines = 0,
                     LineBreakMode mode = LineBreakMode::WordWrap) {
    if (text.empty()) return {0, 0};
    if (maxWidth <= 0) return measureText(text, font);
    double maxHeight = maxLines > 0 ? maxLines * font.lineHeight() + 0.5 : 0;
    return measureText(text, font, Size{maxWidth, maxHeight}, toTextLineBreak(mode));
}

}  // namespace kit
