/*
 * Runs drag-to-reorder for one tile. touchesBegan lifts the tile and snapshots every tile's top,
 * and touchesMoved follows the finger, starting a swap timer or an edge-scroll timer. playReplace
 * animates each swap and commits it in the shared array, and drop returns the tile to its home
 * slot. MosaicCenterY stays in the column's content coordinates, so it can be compared with the
 * neighbours' centres while scrolling.
 */
#include "Classes/CameraNew/Mosaic.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kit/ui/ScrollView.h"

Mosaic::Mosaic(const kit::Rect& frame) : kit::ImageView(frame) {}

Mosaic::~Mosaic() {
    stopSwap();
    stopScroll();
}

// imageAllHeight sums the tile heights without gaps and bounds auto-scrolling. selfIndex is found
// by pointer identity and keeps its old value if this tile is absent.
void Mosaic::setImageArray(const std::shared_ptr<TileArray>& tiles) {
    imageArray = tiles;
    imageAllHeight = 0;
    if (!tiles) return;
    for (size_t i = 0; i < tiles->size(); ++i) {
        imageAllHeight += (*tiles)[i]->frame().height();
        if ((*tiles)[i].get() == this) selfIndex = int(i);
    }
}

Mosaic* Mosaic::tileAt(int index) const {
    auto tiles = imageArray.lock();
    if (!tiles || index < 0 || size_t(index) >= tiles->size()) return nullptr;
    // An entry that is not a Mosaic yields null, which callers treat as having no neighbour on
    // that side.
    return dynamic_cast<Mosaic*>((*tiles)[size_t(index)].get());
}

void Mosaic::startSwap(Mosaic* neighbour, bool down) {
    isDown = down;
    // playIndex restarts at 1, so ticks 1 to 20 move the neighbour and tick 21 settles it. The
    // timer captures a weak pointer, so a destroyed tile just stops receiving ticks.
    replaceObj = std::static_pointer_cast<Mosaic>(neighbour->self());
    playIndex = 1;
    std::weak_ptr<Mosaic> weak = std::static_pointer_cast<Mosaic>(self());
    replaceTimer = kit::Timer::scheduled(kit::seconds(kTick), true, [weak](kit::Timer&) {
        if (auto tile = weak.lock()) tile->playReplace();
    });
}

void Mosaic::startScroll(bool up) {
    isScrollUp = up;
    std::weak_ptr<Mosaic> weak = std::static_pointer_cast<Mosaic>(self());
    playScrollTimer = kit::Timer::scheduled(kit::seconds(kTick), true, [weak](kit::Timer&) {
        if (auto tile = weak.lock()) tile->playScroll();
    });
}

void Mosaic::stopSwap() {
    if (replaceTimer) replaceTimer->invalidate();
    replaceTimer.reset();
}

void Mosaic::stopScroll() {
    if (playScrollTimer) playScrollTimer->invalidate();
    playScrollTimer.reset();
}

void Mosaic::touchesBegan(const kit::Touches&, const kit::Event&) {
    auto column = scrollView.lock();
    if (!column) return;
    auto keep = self();
    startPt = frame().origin;
    column->setScrollEnabled(false);
    MosaicCenterY = center().y;
    scrollOffsetY = column->contentOffset().y;
    imageArrayY.clear();
    if (auto tiles = imageArray.lock())
        for (const auto& tile : *tiles) imageArrayY.push_back(tile->frame().y());
    // Lifted into the column's superview where it was on screen (moved, so the finger stays).
    setAlpha(0.5);
    kit::Rect f = frame();
    f.origin.y -= column->contentOffset().y;
    setFrame(f);
    if (auto holder = column->superview()) holder->addSubview(keep);
}

void Mosaic::touchesMoved(const kit::Touches& touches, const kit::Event&) {
    if (touches.empty()) return;
    const kit::Point at = touches.front()->locationInView(this);
    const double dy = at.y - touches.front()->previousLocationInView(this).y;
    kit::Rect f = frame();
    f.origin.y += dy;
    setFrame(f);
    MosaicCenterY += dy;
    // While a swap is animating, the tile still follows the finger, but no further swap or scroll
    // decision is made.
    if (replaceTimer) return;
    const double fingerY = at.y + f.y();
    if (dy > 0) {
        Mosaic* next = tileAt(selfIndex + 1);
        if (!next) return;
        if (fingerY > viewStartY && playScrollTimer && isScrollUp) stopScroll();
        if (fingerY > viewEndY && !playScrollTimer) startScroll(false);
        if (MosaicCenterY >= next->center().y) {
            startSwap(next, true);
            // The home slot moves down by the neighbour's height plus the gap, so a drop lands
            // where the neighbour was.
            startPt.y += next->frame().height() + kGap;
        }
    } else {
        Mosaic* previous = tileAt(selfIndex - 1);
        if (!previous) return;
        if (fingerY < viewEndY && playScrollTimer && !isScrollUp) stopScroll();
        if (fingerY < viewStartY && !playScrollTimer) startScroll(true);
        if (MosaicCenterY < previous->center().y) {
            startSwap(previous, false);
            startPt.y -= previous->frame().height() + kGap;
        }
    }
}

void Mosaic::playReplace() {
    auto neighbour = replaceObj.lock();
    if (!neighbour) {
        stopSwap();
        return;
    }
    const double h = frame().height();
    // With h = 100 the neighbour moves 5 per tick, 100 in all over ticks 1 to 20, towards the slot
    // the dragged tile left. On tick 21, playIndex % 21 is 0 and the swap is committed.
    if (playIndex % (kSwapSteps + 1) != 0) {
        kit::Point c = neighbour->center();
        c.y += isDown ? -kSwapStep * h : kSwapStep * h;
        neighbour->setCenter(c);
        ++playIndex;
        return;
    }
    const int from = isDown ? selfIndex + 1 : selfIndex - 1;
    if (from >= 0 && size_t(from) < imageArrayY.size() && selfIndex >= 0 && size_t(selfIndex) < imageArrayY.size()) {
        const double y0 = imageArrayY[size_t(from)];
        kit::Rect f = neighbour->frame();
        // The neighbour is set exactly one dragged height plus gap from its recorded top, which
        // drops any per-tick drift. Its new top is recorded at this tile's old index.
        f.origin.y = isDown ? y0 - (h + kGap) : y0 + (h + kGap);
        neighbour->setFrame(f);
        imageArrayY[size_t(selfIndex)] = f.y();
    }
    if (auto tiles = imageArray.lock()) {
        // The neighbour moves to this tile's old index. Dragging A at 0 down past B turns [A, B,
        // C] into [B, A, C], then B gets index 0 and this tile gets 1.
        for (size_t i = 0; i < tiles->size(); ++i) {
            if ((*tiles)[i] != neighbour) continue;
            auto moved = (*tiles)[i];
            tiles->erase(tiles->begin() + long(i));
            const size_t at = std::min(size_t(std::max(selfIndex, 0)), tiles->size());
            tiles->insert(tiles->begin() + long(at), moved);
            break;
        }
    }
    neighbour->setIndex(selfIndex);
    selfIndex += isDown ? 1 : -1;
    stopSwap();
}

void Mosaic::playScroll() {
    const double step = isScrollUp ? -kScrollStep : kScrollStep;
    scrollOffsetY += step;
    MosaicCenterY += step;
    if (scrollOffsetY <= 0) {
        scrollOffsetY = 0;
        stopScroll();
        return;
    }
    if (scrollOffsetY >= imageAllHeight) {
        scrollOffsetY = imageAllHeight;
        stopScroll();
        return;
    }
    if (!replaceTimer) {
        const double h = frame().height();
        const int slot = int(h + kGap);
        // q counts slots down to the tile's top. With h = 195, a slot of 200 and a centre of 1000,
        // q is 902 / 200 = 4, well under 20.
        const int q = slot != 0 ? int(MosaicCenterY - h / 2) / slot : 0;
        if (std::abs(q) < kNearTiles) {
            if (isScrollUp) {
                if (Mosaic* previous = tileAt(selfIndex - 1); previous && MosaicCenterY <= previous->center().y) {
                    startSwap(previous, false);
                    startPt.y -= previous->frame().height() + kGap;
                }
            } else if (Mosaic* next = tileAt(selfIndex + 1); next && MosaicCenterY >= next->center().y) {
                startSwap(next, true);
                startPt.y += next->frame().height() + kGap;
            }
        }
    }
    if (auto column = scrollView.lock()) column->setContentOffset({column->frame().x(), scrollOffsetY});
}

void Mosaic::drop() {
    auto column = scrollView.lock();
    if (!column) return;
    auto keep = self();
    column->setScrollEnabled(true);
    kit::Rect f = frame();
    // The tile returns to startPt, its original slot shifted by every swap made during the drag.
    // It then goes back into the column with scrolling re-enabled.
    f.origin = startPt;
    setFrame(f);
    stopScroll();
    setAlpha(1);
    column->addSubview(keep);
}

void Mosaic::touchesEnded(const kit::Touches&, const kit::Event&) { drop(); }

void Mosaic::touchesCancelled(const kit::Touches&, const kit::Event&) { drop(); }
