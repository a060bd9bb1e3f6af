#pragma once
// A white panel with corners rounded by 4 points, drawn by the view itself.
#include "kit/ui/View.h"

class RoundCornerView : public kit::View {
public:
    static constexpr double kRadius = 4;
    explicit RoundCornerView(const kit::Rect& frame = {});
    void draw(kit::BitmapContext& ctx, const kit::Rect& rect) override;
};
