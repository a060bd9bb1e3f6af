/*
 * Builds the check strip on the shared strip base: the strip makes items through makeItem and asks
 * the data source for each index through askForItem. An item reports a press to its item delegate,
 * which makeItem sets to the strip. The strip then tells its own delegate, records the index and
 * asks for every item again.
 */
#include "Classes/widgets/KWXCheckView.h"

using namespace kit;

// --- KWXCheckItemView

KWXCheckItemView::KWXCheckItemView(const Rect& frame, Size checkItemSize, double textMarginLeft)
    : StripItemView(frame), itemSize_(checkItemSize), marginLeft_(textMarginLeft) {}

void KWXCheckItemView::reportPressed() {
    if (auto d = viewDelegate_.lock()) d->checkItemView(this);
}

void KWXCheckItemView::layoutSubviews() {
    Size s = bounds().size;
    double w = s.width, h = s.height;
    // The check area keeps its configured size but is clamped to the item: a 30 by 20 check in 100
    // by 40 bounds lands at (0, 10, 30, 20), and with margin 3 the title starts at x 33 with width
    // 67.
    double c = itemSize_.width < w ? itemSize_.width : w;
    double y = 0, ch = h;
    if (itemSize_.height < h) {
        ch = itemSize_.height;
        y = (h - ch) / 2;
    }
    if (itemButton_) itemButton_->setFrame(Rect(0, y, c, ch));
    if (itemTitle_) itemTitle_->setFrame(Rect(c + marginLeft_, 0, w - marginLeft_ - c, h));
    setNeedsDisplay();
}

// --- KWXCheckView

KWXCheckView::KWXCheckView(const Rect& frame, double itemWidth, double itemHeight, double marginLeft,
                           double itemMarginLeft)
    : StripView(frame, itemWidth, itemHeight, marginLeft, itemMarginLeft),
      checkItemWidth_(itemWidth),
      checkItemHeight_(itemHeight) {}

KWXCheckView::KWXCheckView(const Rect& frame) : KWXCheckView(frame, 0, 0, 0, 0) {}

std::shared_ptr<KWXCheckView> KWXCheckView::createWithMarginLeft(const Rect& frame, double marginLeft,
                                                                 double itemMarginLeft) {
    return std::make_shared<KWXCheckView>(frame, 0, 0, marginLeft, itemMarginLeft);
}

std::shared_ptr<KWXCheckView> KWXCheckView::createWithItemWidth(const Rect& frame, double itemWidth,
                                                                double itemHeight) {
    return std::make_shared<KWXCheckView>(frame, itemWidth, itemHeight, 0, 0);
}

void KWXCheckView::askForItem(int index) {
    if (auto ds = dataSource_.lock()) ds->checkViewItemForIndex(this, index);
}

std::shared_ptr<KWXCheckItemView> KWXCheckView::makeItem(const Rect& frame) {
    auto item = std::make_shared<KWXCheckItemView>(frame, Size{checkItemWidth_, checkItemHeight_}, kTextMarginLeft);
    if (auto me = std::dynamic_pointer_cast<KWXCheckView>(weak_from_this().lock())) item->setViewDelegate(me);
    return item;
}

void KWXCheckView::checkItemView(KWXCheckItemView* item) {
    if (!item) return;
    // The strong reference held across the delegate call keeps the strip alive if the delegate
    // releases it while handling the selection.
    auto keep = weak_from_this().lock();
    int tag = item->tag();
    if (auto d = viewDelegate_.lock()) d->checkViewDidSelected(this, tag);
    setSelectedIndex(tag);
    updateChecks();
}
