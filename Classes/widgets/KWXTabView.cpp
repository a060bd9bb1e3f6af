/*
 * Builds the tab strip, its tab item and a four-tab owner. Each tab item adds a 1 by 40 line and a
 * 16 by 16 picture (itemSanjiao_), both placed at its right edge on every layout. A tab's press
 * goes to the strip, which passes the tab's tag to its delegate and selects it without refetching
 * the tabs. The owner answers each index with a fixed title and a picture whose name marks whether
 * that index is selected.
 */
#include "Classes/widgets/KWXTabView.h"

#include <cstdio>

#include "kit/foundation/Log.h"

using namespace kit;

// --- KWXTabItemView

KWXTabItemView::KWXTabItemView(const Rect& frame) : StripItemView(frame) {
    itemLine_ = std::make_shared<ImageView>(Image::named("tab_line.png"));
    itemLine_->setFrame(Rect(0, 0, 1, 40));
    itemSanjiao_ = std::make_shared<ImageView>(Image::named("tab_sj.png"));
    itemSanjiao_->setFrame(Rect(0, 0, 16, 16));
    addSubview(itemSanjiao_);
    addSubview(itemLine_);
}

void KWXTabItemView::reportPressed() {
    if (auto d = viewDelegate_.lock()) d->tabItemView(this);
}

void KWXTabItemView::layoutSubviews() {
    Size s = bounds().size;
    double w = s.width, h = s.height;
    if (itemButton_) itemButton_->setFrame(Rect(0, 0, w, h));
    // For a tab 80 by 44, the title spans x 5 to 60, the line sits at x 79, y 2, and itemSanjiao_
    // at x 56, y 14.
    if (itemTitle_) itemTitle_->setFrame(Rect(5, 0, w - 25, h));
    if (itemLine_) itemLine_->setFrame(Rect(w - 1, (h - 40) / 2, 1, 40));
    if (itemSanjiao_) itemSanjiao_->setFrame(Rect(w - 24, (h - 16) / 2, 16, 16));
    setNeedsDisplay();
}

// --- KWXTabView

KWXTabView::KWXTabView(const Rect& frame, double itemWidth, double itemHeight, double marginLeft,
                       double itemMarginLeft)
    : StripView(frame, itemWidth, itemHeight, marginLeft, itemMarginLeft) {}

KWXTabView::KWXTabView(const Rect& frame) : KWXTabView(frame, 0, 0, 0, 0) {}

std::shared_ptr<KWXTabView> KWXTabView::createWithMarginLeft(const Rect& frame, double marginLeft,
                                                             double itemMarginLeft) {
    return std::make_shared<KWXTabView>(frame, 0, 0, marginLeft, itemMarginLeft);
}

std::shared_ptr<KWXTabView> KWXTabView::createWithItemWidth(const Rect& frame, double itemWidth, double itemHeight) {
    return std::make_shared<KWXTabView>(frame, itemWidth, itemHeight, 0, 0);
}

void KWXTabView::askForItem(int index) {
    if (auto ds = dataSource_.lock()) ds->tabViewItemForIndex(this, index);
}

std::shared_ptr<KWXTabItemView> KWXTabView::makeItem(const Rect& frame) {
    auto item = std::make_shared<KWXTabItemView>(frame);
    if (auto me = std::dynamic_pointer_cast<KWXTabView>(weak_from_this().lock())) item->setViewDelegate(me);
    return item;
}

void KWXTabView::tabItemView(KWXTabItemView* item) {
    if (!item) return;
    int tag = item->tag();
    if (auto d = viewDelegate_.lock()) d->tabViewDidSelected(this, tag);
    // No refetch follows here, unlike the check strip.
    setSelectedIndex(tag);
}

// --- KWXSelectedBarView

KWXSelectedBarView::KWXSelectedBarView(const Rect& frame) : View(frame) {}

void KWXSelectedBarView::tabViewItemForIndex(KWXTabView* tabView, int index) {
    if (!tabView) return;
    static const char* const kTitles[] = {"资料", "作品", "食评", "签到"};
    // Indexes outside 0 to 3 get an empty title but still a picture name built from the index.
    std::string title = index >= 0 && index < 4 ? kTitles[index] : "";
    char name[48];
    // Index 2 on a strip whose selected index is 2 asks for "tab-2-1.png"; any other selection
    // gives "tab-2-0.png".
    std::snprintf(name, sizeof name, "tab-%d-%d.png", index, index == tabView->selectedIndex() ? 1 : 0);
    tabView->setTabTitle(title, Image::named(name), index);
}

void KWXSelectedBarView::tabViewDidSelected(KWXTabView*, int index) {
    selectedIndex_ = index;
    Log::info("selectedIndex " + std::to_string(index));
}
