#pragma once
// A small rounded count badge: its text in a filled pill with an optional frame and shine,
// sized to the text (times its scale). It draws itself and takes no touches unless told.
#include <string>

#include "kit/graphics/Color.h"
#include "kit/ui/View.h"

namespace kit {

class BadgeView : public View {
public:
    explicit BadgeView(std::string text = {});

    const std::string& text() const { return text_; }
    void setText(std::string t);
    void setTextColor(const Color& c) { textColor_ = c; setNeedsDisplay(); }
    void setFillColor(const Color& c) { fillColor_ = c; setNeedsDisplay(); }
    void setFrameColor(const Color& c) { frameColor_ = c; setNeedsDisplay(); }
    void setHasFrame(bool f) { hasFrame_ = f; setNeedsDisplay(); }
    void setShining(bool s) { shining_ = s; setNeedsDisplay(); }
    bool shining() const { return shining_; }
    double scale() const { return scale_; }
    void setScale(double s);
    // The size the text needs at the current scale (never narrower than it is high).
    Size fittingSize() const;

    void draw(BitmapContext& ctx, const Rect& rect) override;
    std::vector<std::string> visibleTexts() const override { return {text_}; }

private:
    std::string text_;
    Color textColor_ = Color::white();
    Color fillColor_ = Color::red();
    Color frameColor_ = Color::white();
    bool hasFrame_ = true;
    bool shining_ = true;
    double scale_ = 1.0;
};

}  // namespace kit
