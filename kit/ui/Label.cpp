/*
 * Shows text in a view with a font, colour, alignment and line limit. Changing the text or the
 * font asks for a redraw. The text colour depends on the highlighted and enabled state. A one-line
 * label may shrink its font to fit its width, and textRectForBounds uses that fitted font to place
 * the text. sizeThatFits reports the unshrunk size.
 */
#include "kit/ui/Label.h"

#include <algorithm>
#include <cmath>

#include "kit/ui/TextMeasure.h"

namespace kit {

Label::Label(const Rect& frame) : View(frame) {
    setUserInteractionEnabled(false);
    setBackgroundColor(Color::white());
}

void Label::setText(std::string t) {
    text_ = std::move(t);
    setNeedsDisplay();
}

void Label::setFont(const Font& f) {
    font_ = f;
    setNeedsDisplay();
}

Color Label::currentTextColor() const {
    // A highlighted colour wins over dimming; when disabled, the text is drawn at 44% of its
    // alpha.
    if (highlighted_ && highlightedTextColor_) return *highlightedTextColor_;
    if (!enabled_) return textColor_.withAlpha(textColor_.a * 0.44);
    return textColor_;
}

Font Label::fittedFont() const {
    // Shrinking applies only to one-line labels that adjust and have text.
    if (!adjusts_ || lines_ != 1 || text_.empty()) return font_;
    double width = bounds().width();
    Font f = font_;
    double minSize = minimumFontSize_ > 0 ? minimumFontSize_ : 1;
    // Shrink in half-point steps until the line fits or the minimum is reached.
    while (f.size > minSize && measureText(text_, f).width > width) f.size = std::max(minSize, f.size - 0.5);
    return f;
}

Rect Label::textRectForBounds(const Rect& b, int lines) const {
    Font f = fittedFont();
    // A single line is measured with a wrap width of 0, so it never wraps, then clamped to the
    // bounds.
    Size s = textSize(text_, f, lines == 1 ? 0 : b.width(), lines, lineBreak_);
    s.width = std::min(s.width, b.width());
    s.height = std::min(s.height, b.height());
    double x = b.x();
    if (alignment_ == TextAlignment::Center) x = b.x() + (b.width() - s.width) / 2;
    else if (alignment_ == TextAlignment::Right) x = b.x() + b.width() - s.width;
    // The platform centres the text block vertically.
    double y = b.y() + (b.height() - s.height) / 2;
    return Rect(x, y, s.width, s.height);
}

Size Label::sizeThatFits(Size s) const {
    if (text_.empty()) return {0, 0};
    // This uses the set font, not the fitted one, so the size is the text's natural width.
    if (lines_ == 1) return measureText(text_, font_);
    // A width of zero or less is passed as 0.
    double w = s.width > 0 ? s.width : 0;
    return textSize(text_, font_, w, lines_, lineBreak_);
}

std::vector<std::string> Label::visibleTexts() const {
    if (text_.empty()) return {};
    return {text_};
}

}  // namespace kit
