#pragma once
// A page control whose dots are two pictures: one for the current page, one for the
// others. Owners call updateDots2 after every page change.
#include "kit/graphics/Image.h"
#include "kit/ui/Controls.h"

class LXPageControl : public kit::PageControl {
public:
    static constexpr double kDotSize = 5;

    explicit LXPageControl(const kit::Rect& frame = {});

    const kit::ImagePtr& imagePageStateNormal() const { return imagePageStateNormal_; }
    void setImagePageStateNormal(kit::ImagePtr image);
    const kit::ImagePtr& imagePageStateHightlighted() const { return imagePageStateHightlighted_; }
    void setImagePageStateHightlighted(kit::ImagePtr image);

    // Re-images the dots in place.
    void updateDots();
    // Lays the dots out afresh, centred on a 320-point screen by the old dot count.
    void updateDots2();
    void viewDidUnLoad() {}

    // The picture dots replace the platform's drawn ones.
    void draw(kit::BitmapContext& ctx, const kit::Rect& rect) override;

private:
    kit::ImagePtr imagePageStateNormal_;
    kit::ImagePtr imagePageStateHightlighted_;
};
