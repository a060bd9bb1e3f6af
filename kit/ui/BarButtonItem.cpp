#include "kit/ui/BarButtonItem.h"

#include "kit/ui/Bars.h"
#include "kit/ui/Button.h"

namespace kit {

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
    auto i = withSystemItem(BarButtonSystemItem::FixedSpace);
    i->width_ = width;
    return i;
}

void BarButtonItem::setTitle(std::string t) {
    title_ = std::move(t);
    if (auto b = std::dynamic_pointer_cast<Button>(madeView_)) b->setTitle(displayTitle());
}

void BarButtonItem::setImage(ImagePtr i) {
    image_ = std::move(i);
    if (auto b = std::dynamic_pointer_cast<Button>(madeView_)) b->setImage(image_);
}

void BarButtonItem::setCustomView(ViewPtr v) {
    customView_ = std::move(v);
    madeView_.reset();
}

void BarButtonItem::setEnabled(bool e) {
    enabled_ = e;
    if (auto b = std::dynamic_pointer_cast<Button>(madeView_)) b->setEnabled(e);
    if (auto c = std::dynamic_pointer_cast<Control>(customView_)) c->setEnabled(e);
}

void BarButtonItem::perform() {
    if (!enabled_ || !action_) return;
    auto keep = weak_from_this().lock();
    auto a = action_;
    a(*this);
}

std::string BarButtonItem::displayTitle() const {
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
    if (customView_) return customView_;
    if (isSpace()) return nullptr;
    if (!madeView_) {
        auto b = Button::withType(ButtonType::Custom);
        std::string t = displayTitle();
        if (!t.empty()) b->setTitle(t);
        if (image_) b->setImage(image_);
        b->setFont(Font::boldSystemFont(12));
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
        double w = width_ > 0 ? width_ : std::max(f.width(), 30.0);
        b->setFrame(Rect(0, 0, w, 30));
        b->setEnabled(enabled_);
        b->setTag(tag_);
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
void NavigationItem::changed() {
    if (bar_) bar_->itemChanged();
}

}  // namespace kit
