#pragma once
// What the tab strip and the check strip share: the item body (a title and a full-size
// button; a tap or a single-tap touch reports the item to its owner) and the strip body
// (items by index, rebuilt on request from a data source, laid out left to right).
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "kit/graphics/Image.h"
#include "kit/graphics/Text.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"

struct StripTitleStyle {
    kit::Font font;
    kit::Color textColor;
    kit::TextAlignment alignment;
    kit::LineBreakMode lineBreakMode;
};

inline void applyStripTitleStyle(kit::Label& title, const StripTitleStyle* style) {
    if (!style) return;
    title.setFont(style->font);
    title.setTextColor(style->textColor);
    title.setTextAlignment(style->alignment);
    title.setLineBreakMode(style->lineBreakMode);
}

// Removes the item at `index`, then gives the left edge of its replacement: the margins
// plus the widths of the items before it.
template <typename ItemView>
double stripItemLeft(std::map<int, std::shared_ptr<ItemView>>& items, int index, double marginLeft,
                     double itemMarginLeft) {
    if (auto it = items.find(index); it != items.end()) {
        it->second->removeFromSuperview();
        items.erase(it);
    }
    double x = index * itemMarginLeft + marginLeft;
    for (int i = 0; i < index; ++i)
        if (auto it = items.find(i); it != items.end()) x += it->second->frame().width();
    return x;
}

// One item: a centred 16-point title over a custom button, both its subviews in that order.
class StripItemView : public kit::View {
public:
    void itemPressed();
    void touchesEnded(const kit::Touches& touches, const kit::Event& event) override;

    const std::shared_ptr<kit::Button>& itemButton() const { return itemButton_; }
    void setItemButton(std::shared_ptr<kit::Button> b) { itemButton_ = std::move(b); }
    const std::shared_ptr<kit::Label>& itemTitle() const { return itemTitle_; }
    void setItemTitle(std::shared_ptr<kit::Label> l) { itemTitle_ = std::move(l); }

protected:
    explicit StripItemView(const kit::Rect& frame);
    // Tells the item's delegate; the owner may rebuild this item from the call.
    virtual void reportPressed() = 0;

    std::shared_ptr<kit::Button> itemButton_;
    std::shared_ptr<kit::Label> itemTitle_;
};

// The strip: owns its items by index. A subclass asks its data source for one index and
// makes an item view wired to itself; the owner answers with one of the setTitle forms.
template <typename Item>
class StripView : public kit::View {
public:
    using ItemViews = std::map<int, std::shared_ptr<Item>>;

    int selectedIndex() const { return selectedIndex_; }
    void setSelectedIndex(int i) { selectedIndex_ = i; }
    const ItemViews& itemViews() const { return itemViews_; }
    void setItemViews(ItemViews v) { itemViews_ = std::move(v); }

    // Puts item `index` where it would stand among items of the strip's item width.
    void setItem(int index, double width, double height) {
        auto it = itemViews_.find(index);
        if (it == itemViews_.end()) return;
        double x = marginLeft_ + index * itemMarginLeft_ + index * itemWidth_;
        it->second->setFrame(kit::Rect(x, 0, width, height));
    }

protected:
    StripView(const kit::Rect& frame, double itemWidth, double itemHeight, double marginLeft, double itemMarginLeft)
        : View(frame),
          marginLeft_(marginLeft),
          itemMarginLeft_(itemMarginLeft),
          itemWidth_(itemWidth),
          itemHeight_(itemHeight) {}
    ~StripView() override { itemViews_.clear(); }

    virtual void askForItem(int index) = 0;
    virtual std::shared_ptr<Item> makeItem(const kit::Rect& frame) = 0;

    int itemCount() const { return itemCount_; }
    void setItemCount(int count, int selectedIndex) {
        itemCount_ = count;
        selectedIndex_ = selectedIndex;
        askForItems();
    }
    void askForItems() {
        for (int i = 0; i < itemCount_; ++i) askForItem(i);
    }

    // (Re)builds item `index`: styled or not, of the given size or (for 0) the strip's.
    void setTitle(const std::string& title, const kit::Font& font, const kit::Color& textColor,
                  kit::TextAlignment textAlignment, kit::LineBreakMode lineBreakMode, kit::ImagePtr image, double width,
                  double height, int index) {
        const StripTitleStyle style{font, textColor, textAlignment, lineBreakMode};
        createItem(title, &style, std::move(image), width, height, index);
    }
    void setTitle(const std::string& title, kit::ImagePtr image, double width, double height, int index) {
        createItem(title, nullptr, std::move(image), width, height, index);
    }
    void setTitle(const std::string& title, const kit::Font& font, const kit::Color& textColor,
                  kit::TextAlignment textAlignment, kit::LineBreakMode lineBreakMode, kit::ImagePtr image, int index) {
        setTitle(title, font, textColor, textAlignment, lineBreakMode, std::move(image), 0, 0, index);
    }
    void setTitle(const std::string& title, kit::ImagePtr image, int index) {
        setTitle(title, std::move(image), 0, 0, index);
    }

private:
    void createItem(const std::string& title, const StripTitleStyle* style, kit::ImagePtr image, double width,
                    double height, int index) {
        const double x = stripItemLeft(itemViews_, index, marginLeft_, itemMarginLeft_);
        if (width == 0) width = itemWidth_;
        if (height == 0) height = itemHeight_;
        std::shared_ptr<Item> item = makeItem(kit::Rect(x, 0, width, height));
        item->setTag(index);
        item->itemTitle()->setText(title);
        applyStripTitleStyle(*item->itemTitle(), style);
        item->itemButton()->setBackgroundImage(std::move(image), kit::ControlStates::Normal);
        addSubview(item);
        itemViews_[index] = item;
    }

    ItemViews itemViews_;
    int itemCount_ = 0;
    int selectedIndex_ = 0;
    double marginLeft_ = 0;
    double itemMarginLeft_ = 0;
    double itemWidth_ = 0;
    double itemHeight_ = 0;
};
