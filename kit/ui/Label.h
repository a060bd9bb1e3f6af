/*
 * Declares a text view whose inline setters store the new value and then call setNeedsDisplay, so
 * the change shows on the next draw pass. Sizing, text placement and drawing are View overrides
 * declared here. Per their comments, currentTextColor and fittedFont combine several fields into
 * what is drawn: the highlight and enabled state into the colour, and the minimum font size into
 * the font.
 */
#pragma once
// A read-only text view.
#include <optional>
#include <string>

#include "kit/graphics/Text.h"
#include "kit/ui/View.h"

namespace kit {

// Each inline setter assigns and then calls setNeedsDisplay. A new inline property needs the same
// call, or its change stays invisible until something else redraws the view.
class Label : public View {
public:
    explicit Label(const Rect& frame = {});

    const std::string& text() const { return text_; }
    void setText(std::string t);
    const Font& font() const { return font_; }
    void setFont(const Font& f);
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& c) { textColor_ = c; setNeedsDisplay(); }
    const std::optional<Color>& highlightedTextColor() const { return highlightedTextColor_; }
    // nullopt means no separate highlighted colour is set.
    void setHighlightedTextColor(std::optional<Color> c) { highlightedTextColor_ = std::move(c); setNeedsDisplay(); }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool h) { highlighted_ = h; setNeedsDisplay(); }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; setNeedsDisplay(); }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a) { alignment_ = a; setNeedsDisplay(); }
    // 0 = as many as fit.
    int numberOfLines() const { return lines_; }
    void setNumberOfLines(int n) { lines_ = n; setNeedsDisplay(); }
    LineBreakMode lineBreakMode() const { return lineBreak_; }
    void setLineBreakMode(LineBreakMode m) { lineBreak_ = m; setNeedsDisplay(); }
    const std::optional<Color>& shadowColor() const { return shadowColor_; }
    void setShadowColor(std::optional<Color> c) { shadowColor_ = std::move(c); setNeedsDisplay(); }
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size s) { shadowOffset_ = s; setNeedsDisplay(); }
    bool adjustsFontSizeToFitWidth() const { return adjusts_; }
    void setAdjustsFontSizeToFitWidth(bool a) { adjusts_ = a; setNeedsDisplay(); }
    double minimumFontSize() const { return minimumFontSize_; }
    void setMinimumFontSize(double s) { minimumFontSize_ = s; setNeedsDisplay(); }

    // The colour the text is drawn in now (highlight and enabled applied).
    Color currentTextColor() const;
    // The font drawn: shrunk towards the minimum size when the text is too wide.
    Font fittedFont() const;
    // Where the text goes inside bounds (single line: centred vertically).
    virtual Rect textRectForBounds(const Rect& bounds, int lines) const;

    Size sizeThatFits(Size s) const override;
    void draw(BitmapContext& ctx, const Rect& rect) override;
    std::vector<std::string> visibleTexts() const override;

private:
    std::string text_;
    Font font_ = Font::systemFont(17);
    Color textColor_ = Color::black();
    // Optional, like shadowColor_, so "not set" can be told apart from any real colour value.
    std::optional<Color> highlightedTextColor_;
    bool highlighted_ = false;
    bool enabled_ = true;
    TextAlignment alignment_ = TextAlignment::Left;
    // One line by default. The setter stores any int as given, with no range check.
    int lines_ = 1;
    LineBreakMode lineBreak_ = LineBreakMode::TailTruncation;
    std::optional<Color> shadowColor_;
    // Read together with shadowColor_. Defaults to width 0 and height -1.
    Size shadowOffset_{0, -1};
    bool adjusts_ = false;
    // Starts at 0. It is paired with adjusts_, which is off until set.
    double minimumFontSize_ = 0;
};

}  // namespace kit
