#pragma once
// The older crop screen's crop window: a red outline of the chosen proportion centred in a
// 320 x 406 area, drawn only once set up; the last window drawn is kept.
#include "kit/ui/View.h"

class CropView : public kit::View {
public:
    explicit CropView(const kit::Rect& frame = {});

    // Display width and height of the photo and the proportion code (0 1:1, 1 4:3, 2 16:9).
    void setupRectWidth(double width, double height, int type);
    // The window for the current set-up (the empty rectangle for another code).
    kit::Rect windowRect() const;
    void draw(kit::BitmapContext& ctx, const kit::Rect& rect) override;

    bool showRect() const { return showRect_; }
    void setShowRect(bool s) { showRect_ = s; setNeedsDisplay(); }
    const kit::Rect& cropRect() const { return cropRect_; }
    void setCropRect(const kit::Rect& r) { cropRect_ = r; }

private:
    bool showRect_ = false;
    int type_ = 0;
    double width_ = 0, height_ = 0;
    kit::Rect cropRect_;
};
