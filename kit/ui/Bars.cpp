/*
 * Lays out toolbar and navigation-bar contents. Toolbar keeps its items and, at the same index,
 * the view each one supplies; it measures fixed widths and shares the rest among flexible spaces.
 * NavigationBar keeps a stack of non-owned NavigationItem pointers; rebuild() turns the top item,
 * and the one under it for the back button, into left, right and title views, and layoutSubviews
 * places them. Default background images are process-wide, one per BarMetrics value.
 */
#include "kit/ui/Bars.h"

#include <algorithm>

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"

namespace kit {

namespace {
// Indexed by int(BarMetrics): Default is slot 0, LandscapePhone slot 1.
ImagePtr gDefaultBackground[2];  // by BarMetrics; main thread only, like every view
}

Toolbar::Toolbar(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::fromWords(110, 120, 140));
}

// itemViews_ stays parallel to items_: a null item or one with no view gets a null slot, so index
// i pairs the two in both layout passes.
void Toolbar::setItems(std::vector<BarButtonItemPtr> items, bool) {
    for (auto& v : itemViews_)
        if (v) v->removeFromSuperview();
    itemViews_.clear();
    items_ = std::move(items);
    for (auto& i : items_) {
        ViewPtr v = i ? i->barView() : nullptr;
        if (v) addSubview(v);
        itemViews_.push_back(v);
    }
    setNeedsLayout();
    // Lays out at once, so the new frames are set before setItems returns.
    layoutSubviews();
}

// Example: bounds 320 wide, a 60-wide button, a flexible space and an 80-wide button, with views
// only for the buttons: used is 140, two views give one 10 gap, free = 320 - 12 - 140 - 10 = 158;
// the first button sits at 6, the space moves x from 76 to 234, and the second button ends at 314,
// 6 from the right edge.
void Toolbar::layoutSubviews() {
    // Fixed widths first; flexible spaces share what is left.
    constexpr double kMargin = 6, kGap = 10;
    double used = 0;
    int flexible = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        auto& item = items_[i];
        if (!item) continue;
        if (item->systemItem() == BarButtonSystemItem::FlexibleSpace) ++flexible;
        else if (item->systemItem() == BarButtonSystemItem::FixedSpace) used += item->width();
        else if (itemViews_[i]) used += itemViews_[i]->frame().width();
    }
    size_t shown = std::count_if(itemViews_.begin(), itemViews_.end(), [](auto& v) { return bool(v); });
    double gaps = shown > 1 ? double(shown - 1) * kGap : 0;
    double free = bounds().width() - 2 * kMargin - used - gaps;
    // Negative free space clamps to zero, so crowded items simply run past the right edge.
    double flexWidth = flexible > 0 ? std::max(0.0, free / flexible) : 0;
    double x = kMargin;
    if (flexible == 0 && free > 0 && shown == 1) x = kMargin;  // one item stays at the left
    for (size_t i = 0; i < items_.size(); ++i) {
        auto& item = items_[i];
        if (!item) continue;
        if (item->systemItem() == BarButtonSystemItem::FlexibleSpace) {
            x += flexWidth;
            continue;
        }
        if (item->systemItem() == BarButtonSystemItem::FixedSpace) {
            x += item->width();
            continue;
        }
        auto& v = itemViews_[i];
        if (!v) continue;
        Rect f = v->frame();
        v->setFrame(Rect(x, (bounds().height() - f.height()) / 2, f.width(), f.height()));
        // The gap follows every placed view, including the last, but never a space.
        x += f.width() + kGap;
    }
}

NavigationBar::NavigationBar(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::fromWords(110, 120, 140));
}

void NavigationBar::setDefaultBackgroundImage(ImagePtr i, BarMetrics m) { gDefaultBackground[int(m)] = std::move(i); }

ImagePtr NavigationBar::defaultBackgroundImage(BarMetrics m) { return gDefaultBackground[int(m)]; }

// Bars shorter than 44 points count as on their side; a 32-high bar picks LandscapePhone.
BarMetrics NavigationBar::barMetrics() const {
    return bounds().height() < 44 ? BarMetrics::LandscapePhone : BarMetrics::Default;
}

// Order: the bar's own picture, then for a landscape bar the landscape default if one is set, then
// the upright default, which may also be null.
ImagePtr NavigationBar::shownBackgroundImage() const {
    if (background_) return background_;
    if (barMetrics() == BarMetrics::LandscapePhone)
        if (auto landscape = defaultBackgroundImage(BarMetrics::LandscapePhone)) return landscape;
    return defaultBackgroundImage(BarMetrics::Default);
}

NavigationBar::~NavigationBar() {
    for (auto* i : items_) i->setBar(nullptr);
}

// Old items are detached before new ones attach, so an item present in both lists ends up pointing
// at this bar.
void NavigationBar::setItems(std::vector<NavigationItem*> items) {
    for (auto* i : items_) i->setBar(nullptr);
    items_ = std::move(items);
    for (auto* i : items_) i->setBar(this);
    rebuild();
}

void NavigationBar::rebuild() {
    for (auto* v : {&left_, &right_, &title_})
        if (*v) {
            (*v)->removeFromSuperview();
            v->reset();
        }
    NavigationItem* top = topItem();
    if (!top) return;
    if (top->leftBarButtonItem()) {
        left_ = top->leftBarButtonItem()->barView();
    } else if (NavigationItem* back = backItem(); back && !top->hidesBackButton()) {
        std::string t = back->backBarButtonItem() ? back->backBarButtonItem()->title() : back->title();
        // A fixed fallback label is used when neither the back item's own back item nor its title
        // gives text.
        if (t.empty()) t = "返回";
        // The action holds only a weak pointer: the bar owns madeBack_, which owns this closure,
        // so a strong one would form a cycle keeping the bar alive.
        std::weak_ptr<View> weak = self();
        madeBack_ = BarButtonItem::withTitle(t, BarButtonItemStyle::Bordered, [weak](BarButtonItem&) {
            auto bar = std::static_pointer_cast<NavigationBar>(weak.lock());
            if (bar && bar->backAction_) bar->backAction_();
        });
        left_ = madeBack_->barView();
    }
    if (top->rightBarButtonItem()) right_ = top->rightBarButtonItem()->barView();
    if (top->titleView()) {
        title_ = top->titleView();
    } else if (!top->title().empty()) {
        auto l = std::make_shared<Label>();
        l->setText(top->title());
        l->setFont(Font::boldSystemFont(20));
        l->setTextColor(Color::white());
        l->setBackgroundColor(std::nullopt);
        l->setTextAlignment(TextAlignment::Center);
        l->sizeToFit();
        title_ = l;
    }
    // The title goes in first so the side views are added above it.
    for (auto& v : {title_, left_, right_})
        if (v) addSubview(v);
    layoutSubviews();
}

// Example: width 320, a 60-wide left view gives leftEdge 70; a 50-wide right view sits at 265, so
// rightEdge is 260; a 200-wide title is cut to 190, centred at 65, then pushed to 70 so it ends
// exactly at 260.
void NavigationBar::layoutSubviews() {
    double h = bounds().height(), w = bounds().width();
    double leftEdge = 5, rightEdge = w - 5;
    if (left_) {
        Rect f = left_->frame();
        left_->setFrame(Rect(5, (h - f.height()) / 2, f.width(), f.height()));
        leftEdge = 5 + f.width() + 5;
    }
    if (right_) {
        Rect f = right_->frame();
        right_->setFrame(Rect(w - 5 - f.width(), (h - f.height()) / 2, f.width(), f.height()));
        rightEdge = w - 5 - f.width() - 5;
    }
    if (title_) {
        Rect f = title_->frame();
        double tw = std::min(f.width(), std::max(0.0, rightEdge - leftEdge));
        double x = (w - tw) / 2;
        // Keep the centred title clear of the side items.
        if (x < leftEdge) x = leftEdge;
        if (x + tw > rightEdge) x = std::max(leftEdge, rightEdge - tw);
        title_->setFrame(Rect(x, (h - f.height()) / 2, tw, f.height()));
    }
}

}  // namespace kit
