#pragma once
// Text sizes as the drawing lays the text out (the one installed font).
#include <string>

#include "kit/graphics/Geometry.h"
#include "kit/ui/Font.h"
#include "kit/ui/Types.h"

namespace kit {

// The size of `text` in `font`, wrapped at maxWidth (0 = one unwrapped line) and cut to
// maxLines (0 = all lines).
Size measureText(const std::string& text, const Font& font, double maxWidth = 0, int maxLines = 0,
                 LineBreakMode mode = LineBreakMode::WordWrap);

}  // namespace kit
