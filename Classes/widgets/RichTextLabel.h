#pragma once
// A label that shows an HTML fragment in a web view: background, margin, padding, font size,
// letter spacing, line height, font family and alignment go into the page's styles. It takes
// no touches and does not scroll.
#include <optional>
#include <string>

#include "kit/ui/WebView.h"

class RichTextLabel : public kit::WebView {
public:
    explicit RichTextLabel(const kit::Rect& frame = {});

    const std::string& bgColor() const { return bgColor_; }
    void setBgColor(std::string c) { bgColor_ = std::move(c); }
    int margin() const { return margin_; }
    void setMargin(int m) { margin_ = m; }
    int padding() const { return padding_; }
    void setPadding(int p) { padding_ = p; }
    int fontSize() const { return fontSize_; }
    void setFontSize(int s) { fontSize_ = s; }
    int letterSpacing() const { return letterSpacing_; }
    void setLetterSpacing(int s) { letterSpacing_ = s; }
    int lineHeight() const { return lineHeight_; }
    void setLineHeight(int h) { lineHeight_ = h; }
    const std::string& fontFamily() const { return fontFamily_; }
    void setFontFamily(std::string f) { fontFamily_ = std::move(f); }
    // 1 left, 2 centre, 3 right.
    int align() const { return align_; }
    void setAlign(int a) { align_ = a; }
    const std::optional<std::string>& text() const { return html_; }

    // Shows a new text (nothing: the empty page); the text already shown is not loaded again.
    void changeText(std::optional<std::string> text);
    // The page a text is shown in.
    std::string pageFor(const std::string& text) const;
    std::string description() const;

private:
    void initialize();
    std::string bgColor_ = "transparent";
    int margin_ = 0;
    int padding_ = 0;
    int fontSize_ = 16;
    int letterSpacing_ = 0;
    int lineHeight_ = 0;
    std::optional<std::string> html_;
    std::string fontFamily_ = "Helvetica";
    int align_ = 1;
};
