#pragma once
// What the tab strip and the check strip share when they (re)build one item.
#include <map>
#include <memory>

#include "kit/graphics/Text.h"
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
