#pragma once
// The text layer's Pango context and font descriptions, for kit code that lays out text
// itself (internal; includes Pango). Using them keeps every layout on the same metrics.
#include <pango/pango.h>

#include "kit/graphics/Text.h"

namespace kit::text_internal {

// The calling thread's context (unhinted metrics, unrounded glyph positions).
PangoContext* sharedContext();
// A new description of the one font at the font's size and weight; the caller frees it.
PangoFontDescription* newFontDescription(const Font& font);

}  // namespace kit::text_internal
