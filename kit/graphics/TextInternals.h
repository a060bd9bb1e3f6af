#pragma once
// The text layer's Pango context and font descriptions, for kit code that lays out text
// itself (internal; includes Pango). Using them keeps every layout on the same metrics.
#include <pango/pango.h>

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "kit/graphics/Text.h"

namespace kit::text_internal {

// The calling thread's context (unhinted metrics, unrounded glyph positions).
PangoContext* sharedContext();
// A new description of the one font at the font's size and weight; the caller frees it.
PangoFontDescription* newFontDescription(const Font& font);

// Pango's time grows with the square of a run that has no break opportunity, and with the
// length of the text: a layout is given at most this many characters of a text, and a zero-width
// space wherever this many characters went by without a chance to break. No text the app shows
// comes near either; they keep a hostile text's layout short and linear.
constexpr size_t kMaxLaidOutCharacters = 8192;
constexpr size_t kMaxUnbrokenCharacters = 256;
// The byte length of what is laid out of text (valid UTF-8): all of it when it has at most
// kMaxLaidOutCharacters characters; else the whole graphemes (a flag, a letter and its marks,
// an emoji sequence) that leave room for kEllipsis within that many, which the caller puts
// after them to show the text goes on. A grapheme longer than the bound leaves nothing.
size_t laidOutLength(std::string_view text);
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
// The byte offsets in text (valid UTF-8), in order, before which a zero-width space is to go:
// one wherever kMaxUnbrokenCharacters characters passed without a line-break opportunity, put
// at a character boundary (a cluster is split only when it is twice that long).
std::vector<size_t> forcedBreaks(std::string_view text);
// text with a zero-width space before each offset.
std::string withBreaks(std::string_view text, const std::vector<size_t>& breaks);
constexpr std::string_view kZeroWidthSpace = "\xE2\x80\x8B";

// Told of every layout the text layer makes on this thread, once its text and attributes are set
// (tests see what Pango is given); nothing by default.
void setLayoutWatcher(std::function<void(PangoLayout*)> watcher);
void layoutMade(PangoLayout* layout);

}  // namespace kit::text_internal
