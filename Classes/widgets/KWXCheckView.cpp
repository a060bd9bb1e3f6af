#include "Classes/widgets/KWXCheckView.h"

using namespace kit;

// --- KWXCheckItemView

KWXCheckItemView::KWXCheckItemView(const Rect& frame, Size checkItemSize, double textMarginLeft)
    : View(frame), itemSize_(checkItemSize), marginLeft_(textMarginLeft) {
    itemTitle_ = std::make_shared<Label>();
    itemTitle_->setFont(Font::systemFont(16));
    itemTitle_->setLineBreakMode(LineBreakMode::WordWrap);
    itemTitle_->setTextAlignment(TextAlignment::Center);
    itemTitle_->setBackgroundColor(Color::clear());
    itemButton_ = Button::withType(ButtonType::Custom);
    itemButton_->addTarget(
        [](Control& sender, ControlEvents) {
            if (auto* item = dynamic_cast<KWXCheckItemView*>(sender.parent())) item->itemPressed();
        },
        ControlEvent::TouchUpInside);
    addSubview(itemButton_);
    addSubview(itemTitle_);
}

void KWXCheckItemView::itemPressed() {
    // The strip rebuilds every item from this callback, this one included.
    auto keep = weak_from_this().lock();
    if (auto d = viewDelegate_.lock()) d->checkItemView(this);
}

void KWXCheckItemView::touchesEnded(const Touches& touches, const Event& event) {
    auto keep = weak_from_this().lock();
    View::touchesEnded(touches, event);
    if (!touches.empty() && touches.front()->tapCount == 1) itemPressed();
}

void KWXCheckItemView::layoutSubviews() {
    Size s = bounds().size;
    double w = s.width, h = s.height;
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
    : View(frame),
      marginLeft_(marginLeft),
      itemMarginLeft_(itemMarginLeft),
      itemWidth_(itemWidth),
      itemHeight_(itemHeight),
      checkItemWidth_(itemWidth),
      checkItemHeight_(itemHeight) {}

KWXCheckView::KWXCheckView(const Rect& frame) : KWXCheckView(frame, 0, 0, 0, 0) {}

KWXCheckView::~KWXCheckView() { itemViews_.clear(); }

std::shared_ptr<KWXCheckView> KWXCheckView::createWithMarginLeft(const Rect& frame, double marginLeft,
                                                                 double itemMarginLeft) {
    return std::make_shared<KWXCheckView>(frame, 0, 0, marginLeft, itemMarginLeft);
}

std::shared_ptr<KWXCheckView> KWXCheckView::createWithItemWidth(const Rect& frame, double itemWidth,
                                                                double itemHeight) {
    return std::make_shared<KWXCheckView>(frame, itemWidth, itemHeight, 0, 0);
}

void KWXCheckView::setNumberOfChecks(int numberOfChecks, int selectedIndex) {
    numberOfChecks_ = numberOfChecks;
    selectedIndex_ = selectedIndex;
    updateChecks();
}

void KWXCheckView::updateChecks() {
    for (int i = 0; i < numberOfChecks_; ++i) {
        if (auto ds = dataSource_.lock()) ds->checkViewItemForIndex(this, i);
    }
}

void KWXCheckView::createCheck(const std::string& title, const TitleStyle* style, ImagePtr image, double width,
                               double height, int index) {
    const double x = stripItemLeft(itemViews_, index, marginLeft_, itemMarginLeft_);
    if (width == 0) width = itemWidth_;
    if (height == 0) height = itemHeight_;
    auto item = std::make_shared<KWXCheckItemView>(Rect(x, 0, width, height), Size{checkItemWidth_, checkItemHeight_},
                                                   kTextMarginLeft);
    if (auto me = std::dynamic_pointer_cast<KWXCheckView>(weak_from_this().lock())) item->setViewDelegate(me);
    item->setTag(index);
    item->itemTitle()->setText(title);
    applyStripTitleStyle(*item->itemTitle(), style);
    item->itemButton()->setBackgroundImage(std::move(image), ControlStates::Normal);
    addSubview(item);
    itemViews_[index] = item;
}

void KWXCheckView::setCheckTitle(const std::string& title, const Font& font, const Color& textColor,
                                 TextAlignment textAlignment, LineBreakMode lineBreakMode, ImagePtr image, double width,
                                 double height, int index) {
    TitleStyle style{font, textColor, textAlignment, lineBreakMode};
    createCheck(title, &style, std::move(image), width, height, index);
}

void KWXCheckView::setCheckTitle(const std::string& title, ImagePtr image, double width, double height, int index) {
    createCheck(title, nullptr, std::move(image), width, height, index);
}

void KWXCheckView::setCheckTitle(const std::string& title, const Font& font, const Color& textColor,
                                 TextAlignment textAlignment, LineBreakMode lineBreakMode, ImagePtr image, int index) {
    setCheckTitle(title, font, textColor, textAlignment, lineBreakMode, std::move(image), 0, 0, index);
}

void KWXCheckView::setCheckTitle(const std::string& title, ImagePtr image, int index) {
    setCheckTitle(title, std::move(image), 0, 0, index);
}

void KWXCheckView::setItem(int index, double width, double height) {
    auto it = itemViews_.find(index);
    if (it == itemViews_.end()) return;
    double x = marginLeft_ + index * itemMarginLeft_ + index * itemWidth_;
    it->second->setFrame(Rect(x, 0, width, height));
}

void KWXCheckView::checkItemView(KWXCheckItemView* item) {
    if (!item) return;
    auto keep = weak_from_this().lock();
    int tag = item->tag();
    if (auto d = viewDelegate_.lock()) d->checkViewDidSelected(this, tag);
    selectedIndex_ = tag;
    updateChecks();
}
