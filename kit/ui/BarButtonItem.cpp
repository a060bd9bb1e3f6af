/*
 * Builds bar button items and the views that show them. The factory functions set a title, an
 * image, a system item or a custom view, along with a style and an action. barView builds one
 * Button on first call, or a GlyphButton that draws an icon for some system items, and caches it.
 * Later setters push their changes into that cached button. Taps reach perform through a weak
 * reference. NavigationItem setters store their value and then tell the attached bar.
 */
#include "kit/ui/BarButtonItem.h"

#include <cmath>
#include <numbers>

#include "kit/graphics/BitmapContext.h"
#include "kit/ui/Bars.h"
#include "kit/ui/Button.h"

namespace kit {

namespace {

// Whether a system item is shown as a drawn glyph rather than a title.
bool hasGlyph(BarButtonSystemItem item) {
    switch (item) {
        case BarButtonSystemItem::Rewind:
        case BarButtonSystemItem::FastForward:
        case BarButtonSystemItem::Play:
        case BarButtonSystemItem::Pause:
        case BarButtonSystemItem::Refresh:
        case BarButtonSystemItem::Stop:
        case BarButtonSystemItem::Action:
        case BarButtonSystemItem::Search:
        case BarButtonSystemItem::Trash: return true;
        default: return false;
    }
}

// The tip lies on the centre line at tipX, and the base is a vertical edge at baseX spanning
// cy±half. A tip to the left of its base points left.
void triangle(BitmapContext& ctx, double tipX, double baseX, double cy, double half) {
    ctx.beginPath();
    ctx.moveTo(tipX, cy);
    ctx.lineTo(baseX, cy - half);
    ctx.lineTo(baseX, cy + half);
    ctx.closePath();
    ctx.fillPath();
}

// Draws the item's glyph in a 20-point square centred at (cx, cy), y down.
void drawGlyph(BitmapContext& ctx, BarButtonSystemItem item, double cx, double cy, const Color& c) {
    ctx.setFillColor(c);
    ctx.setStrokeColor(c);
    ctx.setLineWidth(2);
    ctx.setLineCap(LineCap::Round);
    ctx.setLineJoin(LineJoin::Round);
    switch (item) {
        case BarButtonSystemItem::Rewind:
            // Two left-pointing triangles side by side cover cx-9 to cx+9. FastForward mirrors
            // them.
            triangle(ctx, cx - 9, cx, cy, 6);
            triangle(ctx, cx, cx + 9, cy, 6);
            break;
        case BarButtonSystemItem::FastForward:
            triangle(ctx, cx + 9, cx, cy, 6);
            triangle(ctx, cx, cx - 9, cy, 6);
            break;
        case BarButtonSystemItem::Play: triangle(ctx, cx + 7, cx - 6, cy, 7); break;
        case BarButtonSystemItem::Pause:
            ctx.fillRect(Rect(cx - 6, cy - 7, 4, 14));
            ctx.fillRect(Rect(cx + 2, cy - 7, 4, 14));
            break;
        case BarButtonSystemItem::Refresh: {
            // Most of a circle, its open end carrying an arrow head.
            constexpr double kPi = std::numbers::pi;
            // The arc covers 1.6π of the circle and leaves a 0.4π gap. The arrow head sits at its
            // starting angle -π/3, at about (cx+3.5, cy-6.1) for r = 7.
            const double r = 7, end = -kPi / 3;
            ctx.beginPath();
            ctx.addArc(cx, cy, r, end, end + 1.6 * kPi, false);
            ctx.strokePath();
            const double ex = cx + r * std::cos(end), ey = cy + r * std::sin(end);
            ctx.beginPath();
            ctx.moveTo(ex + 4, ey - 1);
            ctx.lineTo(ex - 1, ey - 5);
            ctx.lineTo(ex - 1, ey + 4);
            ctx.closePath();
            ctx.fillPath();
            break;
        }
        case BarButtonSystemItem::Stop:
            ctx.beginPath();
            ctx.moveTo(cx - 6, cy - 6);
            ctx.lineTo(cx + 6, cy + 6);
            ctx.moveTo(cx + 6, cy - 6);
            ctx.lineTo(cx - 6, cy + 6);
            ctx.strokePath();
            break;
        case BarButtonSystemItem::Action:
            // A tray with an arrow leaving it.
            ctx.beginPath();
            ctx.moveTo(cx - 3, cy - 2);
            ctx.lineTo(cx - 8, cy - 2);
            ctx.lineTo(cx - 8, cy + 8);
            ctx.lineTo(cx + 8, cy + 8);
            ctx.lineTo(cx + 8, cy - 2);
            ctx.lineTo(cx + 3, cy - 2);
            ctx.moveTo(cx, cy + 3);
            ctx.lineTo(cx, cy - 9);
            ctx.moveTo(cx - 4, cy - 5);
            ctx.lineTo(cx, cy - 9);
            ctx.lineTo(cx + 4, cy - 5);
            ctx.strokePath();
            break;
        case BarButtonSystemItem::Search:
            // The lens is a circle of radius 5.5 centred at (cx-2.5, cy-2.5). The handle runs
            // diagonally from near its edge to (cx+8, cy+8).
            ctx.strokeEllipseInRect(Rect(cx - 8, cy - 8, 11, 11));
            ctx.beginPath();
            ctx.moveTo(cx + 2, cy + 2);
            ctx.lineTo(cx + 8, cy + 8);
            ctx.strokePath();
            break;
        case BarButtonSystemItem::Trash:
            // Drawn in order: the lid bar, the small handle above it, then the outlined body.
            ctx.fillRect(Rect(cx - 8, cy - 8, 16, 2));
            ctx.fillRect(Rect(cx - 3, cy - 10, 6, 2));
            ctx.strokeRect(Rect(cx - 6, cy - 4, 12, 13));
            break;
        default: break;
    }
}

// The button a glyph-drawn system item shows: its glyph in white, dimmed when disabled.
class GlyphButton : public Button {
public:
    explicit GlyphButton(BarButtonSystemItem item) : item_(item) {}
    // The glyph is painted after the base button so it sits on top. The disabled colour wins over
    // the highlighted one.
    void draw(BitmapContext& ctx, const Rect& rect) override {
        Button::draw(ctx, rect);
        const Rect b = bounds();
        Color c = Color::white();
        if (!isEnabled()) c = Color::rgba(1, 1, 1, 0.4);
        else if (isHighlighted()) c = Color::gray(0.75);
        drawGlyph(ctx, item_, b.x() + b.width() / 2, b.y() + b.height() / 2, c);
    }

private:
    BarButtonSystemItem item_;
};

}  // namespace

std::shared_ptr<BarButtonItem> BarButtonItem::withTitle(std::string title, BarButtonItemStyle style, Action action) {
    auto i = std::make_shared<BarButtonItem>();
    i->title_ = std::move(title);
    i->style_ = style;
    i->action_ = std::move(action);
    return i;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withImage(ImagePtr image, BarButtonItemStyle style, Action action) {
    auto i = std::make_shared<BarButtonItem>();
    i->image_ = std::move(image);
    i->style_ = style;
    i->action_ = std::move(action);
    return i;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withSystemItem(BarButtonSystemItem item, Action action) {
    auto i = std::make_shared<BarButtonItem>();
    i->systemItem_ = item;
    i->action_ = std::move(action);
    // Done gets the Done style. Flexible and fixed spaces keep the default style, and every other
    // system item is Bordered.
    if (item == BarButtonSystemItem::Done) i->style_ = BarButtonItemStyle::Done;
    else if (item != BarButtonSystemItem::FlexibleSpace && item != BarButtonSystemItem::FixedSpace)
        i->style_ = BarButtonItemStyle::Bordered;
    return i;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withCustomView(ViewPtr view) {
    auto i = std::make_shared<BarButtonItem>();
    i->customView_ = std::move(view);
    return i;
}

std::shared_ptr<BarButtonItem> BarButtonItem::flexibleSpace() { return withSystemItem(BarButtonSystemItem::FlexibleSpace); }

std::shared_ptr<BarButtonItem> BarButtonItem::fixedSpace(double width) {
    // Only the width is stored here, because barView gives spaces no view.
    auto i = withSystemItem(BarButtonSystemItem::FixedSpace);
    i->width_ = width;
    return i;
}

void BarButtonItem::setTitle(std::string t) {
    title_ = std::move(t);
    // If barView has not run yet, the new title is simply used when the button is made.
    if (auto b = std::dynamic_pointer_cast<Button>(madeView_)) b->setTitle(displayTitle());
}

void BarButtonItem::setImage(ImagePtr i) {
    image_ = std::move(i);
    if (auto b = std::dynamic_pointer_cast<Button>(madeView_)) b->setImage(image_);
}

void BarButtonItem::setCustomView(ViewPtr v) {
    customView_ = std::move(v);
    // Dropping the cached button means that clearing the custom view later makes barView build a
    // fresh button.
    madeView_.reset();
}

void BarButtonItem::setEnabled(bool e) {
    enabled_ = e;
    if (auto b = std::dynamic_pointer_cast<Button>(madeView_)) b->setEnabled(e);
    // A custom view is enabled or disabled only if it is a Control.
    if (auto c = std::dynamic_pointer_cast<Control>(customView_)) c->setEnabled(e);
}

void BarButtonItem::perform() {
    if (!enabled_ || !action_) return;
    // Holding a strong reference keeps the item alive if the action drops its last owner. Copying
    // the action keeps the running function alive if the action replaces action_. An item not
    // owned by a shared pointer gets an empty lock here.
    auto keep = weak_from_this().lock();
    auto a = action_;
    a(*this);
}

std::string BarButtonItem::displayTitle() const {
    // An explicit title wins. Otherwise Done, Cancel, Edit and Save get built-in text and Add gets
    // "+", while other items return the empty title.
    if (!title_.empty()) return title_;
    switch (systemItem_) {
        case BarButtonSystemItem::Done: return "完成";
        case BarButtonSystemItem::Cancel: return "取消";
        case BarButtonSystemItem::Edit: return "编辑";
        case BarButtonSystemItem::Save: return "存储";
        case BarButtonSystemItem::Add: return "+";
        default: return title_;
    }
}

ViewPtr BarButtonItem::barView() {
    // A custom view always takes precedence, even over a button that was already built.
    if (customView_) return customView_;
    if (isSpace()) return nullptr;
    if (!madeView_) {
        // The glyph button is used only when neither a title nor an image was given.
        const bool glyph = title_.empty() && !image_ && hasGlyph(systemItem_);
        std::shared_ptr<Button> b = glyph ? std::make_shared<GlyphButton>(systemItem_) : Button::withType(ButtonType::Custom);
        std::string t = displayTitle();
        if (!t.empty()) b->setTitle(t);
        if (image_) b->setImage(image_);
        b->setFont(Font::boldSystemFont(12));
        // Plain items get no background, border or rounded corners.
        if (style_ != BarButtonItemStyle::Plain) {
            b->setBackgroundColor(style_ == BarButtonItemStyle::Done ? Color::fromWords(40, 90, 190)
                                                                     : Color::rgba(1, 1, 1, 0.15));
            b->layer().cornerRadius = 5;
            b->layer().borderWidth = 1;
            b->layer().borderColor = Color::rgba(0, 0, 0, 0.4);
        }
        b->setContentEdgeInsets({0, 8, 0, 8});
        b->sizeToFit();
        Rect f = b->frame();
        // An explicit width wins. Otherwise the fitted width is used, but at least 30 (a 22-point
        // fit becomes 30). The height is always 30.
        double w = width_ > 0 ? width_ : std::max(f.width(), 30.0);
        b->setFrame(Rect(0, 0, w, 30));
        b->setEnabled(enabled_);
        b->setTag(tag_);
        // The button captures the item weakly, which avoids the cycle item → cached button →
        // action → item.
        std::weak_ptr<BarButtonItem> weak = weak_from_this();
        b->addAction(
            [weak] {
                if (auto i = weak.lock()) i->perform();
            },
            ControlEvent::TouchUpInside);
        madeView_ = b;
    }
    return madeView_;
}

void NavigationItem::setTitle(std::string t) {
    title_ = std::move(t);
    changed();
}
void NavigationItem::setTitleView(ViewPtr v) {
    titleView_ = std::move(v);
    changed();
}
void NavigationItem::setLeftBarButtonItem(BarButtonItemPtr i, bool) {
    left_ = std::move(i);
    changed();
}
void NavigationItem::setRightBarButtonItem(BarButtonItemPtr i, bool) {
    right_ = std::move(i);
    changed();
}
void NavigationItem::setBackBarButtonItem(BarButtonItemPtr i) {
    back_ = std::move(i);
    changed();
}
void NavigationItem::setHidesBackButton(bool h, bool) {
    hidesBack_ = h;
    changed();
}
// The animated flags on the setters are ignored. A change reaches the bar only if one is attached.
void NavigationItem::changed() {
    if (bar_) bar_->itemChanged();
}

}  // namespace kit
