/*
 * Replaces the page control's drawn dots with image views. Either setter re-images the existing
 * subviews in place, while updateDots2 removes every subview and adds one image view per page.
 */
#include "Classes/widgets/LXPageControl.h"

#include <cstdio>
#include <vector>

#include "kit/foundation/Log.h"
#include "kit/ui/ImageView.h"

using namespace kit;

LXPageControl::LXPageControl(const Rect& frame) : PageControl(frame) {}

void LXPageControl::setImagePageStateNormal(ImagePtr image) {
    imagePageStateNormal_ = std::move(image);
    updateDots();
}

void LXPageControl::setImagePageStateHightlighted(ImagePtr image) {
    imagePageStateHightlighted_ = std::move(image);
    updateDots();
}

void LXPageControl::updateDots() {
    // With neither picture set, both methods leave the dots untouched.
    if (!imagePageStateNormal_ && !imagePageStateHightlighted_) return;
    const auto& views = subviews();
    for (size_t i = 0; i < views.size(); ++i) {
        if (auto* dot = dynamic_cast<ImageView*>(views[i].get()))
            dot->setImage(int(i) == currentPage() ? imagePageStateHightlighted_ : imagePageStateNormal_);
    }
}

void LXPageControl::updateDots2() {
    if (!imagePageStateNormal_ && !imagePageStateHightlighted_) return;
    const double n = double(subviews().size());
    double firstX;
    if (n < 2) {
        firstX = (320 - 5.5 * n) / 2;
    } else {
        // firstX uses the subview count from before the rebuild: with 3 old dots it is (320 -
        // (16.5 + 10)) / 2 = 146.75, while the new dots step 10 apart.
        firstX = (320 - (5.5 * n + 5 * (n - 1))) / 2;
        char buf[64];
        std::snprintf(buf, sizeof buf, "firstX:%f", firstX);
        Log::info(buf);
    }
    std::vector<ViewPtr> old = subviews();
    for (const ViewPtr& v : old) v->removeFromSuperview();
    // Dots are centred vertically in the control's own height.
    const double y = (frame().height() - kDotSize) / 2;
    for (int i = 0; i < numberOfPages(); ++i) {
        auto dot = std::make_shared<ImageView>(Rect(firstX + 10 * i, y, kDotSize, kDotSize));
        dot->setImage(i == currentPage() ? imagePageStateHightlighted_ : imagePageStateNormal_);
        addSubview(dot);
    }
}

void LXPageControl::draw(BitmapContext&, const Rect&) {}
