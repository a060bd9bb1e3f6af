#include "Classes/widgets/KWXTabView.h"

#include <cstdio>

#include "kit/foundation/Log.h"

using namespace kit;

// --- KWXTabItemView

KWXTabItemView::KWXTabItemView(const Rect& frame) : View(frame) {
    itemTitle_ = std::make_shared<Label>();
    itemTitle_->setFont(Font::systemFont(16));
    itemTitle_->setLineBreakMode(LineBreakMode::WordWrap);
    itemTitle_->setTextAlignment(TextAlignment::Center);
    itemTitle_->setBackgroundColor(Color::clear());
    itemLine_ = std::make_shared<ImageView>(Image::named("tab_line.png"));
    itemLine_->setFrame(Rect(0, 0, 1, 40));
    itemSanjiao_ = std::make_shared<ImageView>(Image::named("tab_sj.png"));
    itemSanjiao_->setFrame(Rect(0, 0, 16, 16));
    itemButton_ = Button::withType(ButtonType::Custom);
    // The sender's parent is the tab, so the button never keeps a dead tab's pointer.
    itemButton_->addTarget(
        [](Control& sender, ControlEvents) {
            if (auto* item = dynamic_cast<KWXTabItemView*>(sender.parent())) item->itemPressed();
        },
        ControlEvent::TouchUpInside);
    addSubview(itemButton_);
    addSubview(itemTitle_);
    addSubview(itemSanjiao_);
    addSubview(itemLine_);
}

void KWXTabItemView::itemPressed() {
    // The owner may rebuild its tabs from the callback: stay alive until it returns.
    auto keep = weak_from_this().lock();
    if (auto d = viewDelegate_.lock()) d->tabItemView(this);
}

void KWXTabItemView::touchesEnded(const Touches& touches, const Event& event) {
    auto keep = weak_from_this().lock();
    View::touchesEnded(touches, event);
    if (!touches.empty() && touches.front()->tapCount == 1) itemPressed();
}

void KWXTabItemView::layoutSubviews() {
    Size s = bounds().size;
    double w = s.width, h = s.height;
    if (itemButton_) itemButton_->setFrame(Rect(0, 0, w, h));
    if (itemTitle_) itemTitle_->setFrame(Rect(5, 0, w - 25, h));
    if (itemLine_) itemLine_->setFrame(Rect(w - 1, (h - 40) / 2, 1, 40));
    if (itemSanjiao_) itemSanjiao_->setFrame(Rect(w - 24, (h - 16) / 2, 16, 16));
    setNeedsDisplay();
}

// --- KWXTabView

KWXTabView::KWXTabView(const Rect& frame, double itemWidth, double itemHeight, double marginLeft,
                       double itemMarginLeft)
    : View(frame),
      marginLeft_(marginLeft),
      itemMarginLeft_(itemMarginLeft),
      itemWidth_(itemWidth),
      itemHeight_(itemHeight) {}

KWXTabView::KWXTabView(const Rect& frame) : KWXTabView(frame, 0, 0, 0, 0) {}

KWXTabView::~KWXTabView() { itemViews_.clear(); }

std::shared_ptr<KWXTabView> KWXTabView::createWithMarginLeft(const Rect& frame, double marginLeft,
                                                             double itemMarginLeft) {
    return std::make_shared<KWXTabView>(frame, 0, 0, marginLeft, itemMarginLeft);
}

std::shared_ptr<KWXTabView> KWXTabView::createWithItemWidth(const Rect& frame, double itemWidth, double itemHeight) {
    return std::make_shared<KWXTabView>(frame, itemWidth, itemHeight, 0, 0);
}

void KWXTabView::setNumberOfTabs(int numberOfTabs, int selectedIndex) {
    numberOfTabs_ = numberOfTabs;
    selectedIndex_ = selectedIndex;
    updateTabs();
}

void KWXTabView::updateTabs() {
    for (int i = 0; i < numberOfTabs_; ++i) {
        // Looked up each turn: the data source may drop itself while answering.
        if (auto ds = dataSource_.lock()) ds->tabViewItemForIndex(this, i);
    }
}

void KWXTabView::createTab(const std::string& title, const TitleStyle* style, ImagePtr image, double width,
                           double height, int index) {
    const double x = stripItemLeft(itemViews_, index, marginLeft_, itemMarginLeft_);
    if (width == 0) width = itemWidth_;
    if (height == 0) height = itemHeight_;
    auto item = std::make_shared<KWXTabItemView>(Rect(x, 0, width, height));
    if (auto me = std::dynamic_pointer_cast<KWXTabView>(weak_from_this().lock())) item->setViewDelegate(me);
    item->setTag(index);
    item->itemTitle()->setText(title);
    applyStripTitleStyle(*item->itemTitle(), style);
    item->itemButton()->setBackgroundImage(std::move(image), ControlStates::Normal);
    addSubview(item);
    itemViews_[index] = item;
}

void KWXTabView::setTabTitle(const std::string& title, const Font& font, const Color& textColor,
                             TextAlignment textAlignment, LineBreakMode lineBreakMode, ImagePtr image, double width,
                             double height, int index) {
    TitleStyle style{font, textColor, textAlignment, lineBreakMode};
    createTab(title, &style, std::move(image), width, height, index);
}

void KWXTabView::setTabTitle(const std::string& title, ImagePtr image, double width, double height, int index) {
    createTab(title, nullptr, std::move(image), width, height, index);
}

void KWXTabView::setTabTitle(const std::string& title, const Font& font, const Color& textColor,
                             TextAlignment textAlignment, LineBreakMode lineBreakMode, ImagePtr image, int index) {
    setTabTitle(title, font, textColor, textAlignment, lineBreakMode, std::move(image), 0, 0, index);
}

void KWXTabView::setTabTitle(const std::string& title, ImagePtr image, int index) {
    setTabTitle(title, std::move(image), 0, 0, index);
}

void KWXTabView::setItem(int index, double width, double height) {
    auto it = itemViews_.find(index);
    if (it == itemViews_.end()) return;
    double x = marginLeft_ + index * itemMarginLeft_ + index * itemWidth_;
    it->second->setFrame(Rect(x, 0, width, height));
}

void KWXTabView::tabItemView(KWXTabItemView* item) {
    if (!item) return;
    int tag = item->tag();
    if (auto d = viewDelegate_.lock()) d->tabViewDidSelected(this, tag);
    selectedIndex_ = tag;
}

// --- KWXSelectedBarView

KWXSelectedBarView::KWXSelectedBarView(const Rect& frame) : View(frame) {}

void KWXSelectedBarView::tabViewItemForIndex(KWXTabView* tabView, int index) {
    if (!tabView) return;
    static const char* const kTitles[] = {"资料", "作品", "食评", "签到"};
    std::string title = index >= 0 && index < 4 ? kTitles[index] : "";
    char name[48];
    std::snprintf(name, sizeof name, "tab-%d-%d.png", index, index == tabView->selectedIndex() ? 1 : 0);
    tabView->setTabTitle(title, Image::named(name), index);
}

void KWXSelectedBarView::tabViewDidSelected(KWXTabView*, int index) {
    selectedIndex_ = index;
    Log::info("selectedIndex " + std::to_string(index));
}
