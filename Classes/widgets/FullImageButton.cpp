/*
 * Records where a single-tap touch starts and ends, both in float precision, and tells the
 * delegate when isTap accepts the move; other touch events do nothing.
 */
#include "Classes/widgets/FullImageButton.h"

#include <cmath>
#include <cstdlib>

FullImageButton::FullImageButton(const kit::Rect& frame) : kit::Button(frame, kit::ButtonType::Custom) {}

bool FullImageButton::isTap(kit::Point begin, kit::Point end) {
    // Single precision as the points are kept, then cut toward zero.
    const long dx = std::lround(std::trunc(float(end.x) - float(begin.x)));
    const long dy = std::lround(std::trunc(float(end.y) - float(begin.y)));
    return std::labs(dx) <= kMaxMove && std::labs(dy) <= kMaxMove;
}

void FullImageButton::touchesBegan(const kit::Touches& touches, const kit::Event&) {
    // A second tap leaves beginPoint_ from the first.
    if (touches.empty() || touches.front()->tapCount != 1) return;
    const kit::Point p = touches.front()->locationInView(this);
    beginPoint_ = {double(float(p.x)), double(float(p.y))};
}

void FullImageButton::touchesEnded(const kit::Touches& touches, const kit::Event&) {
    if (touches.empty() || touches.front()->tapCount != 1) return;
    const kit::Point p = touches.front()->locationInView(this);
    endPoint_ = {double(float(p.x)), double(float(p.y))};
    if (!isTap(beginPoint_, endPoint_)) return;
    if (auto d = myDeleagte_.lock()) d->onClikFullImageButton(this);
}
