#pragma once
// Navigation bar and toolbar: they lay out their items' views (buttons made for plain
// items, custom views as they are), so a tap on an item is a tap on its view.
#include <memory>
#include <vector>

#include "kit/graphics/Image.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/View.h"

namespace kit {

class Label;

enum class BarStyle { Default, Black, BlackTranslucent };
// Bar heights: 44 points upright, 32 for a phone turned on its side.
enum class BarMetrics { Default, LandscapePhone };

class Toolbar : public View {
public:
    explicit Toolbar(const Rect& frame = {});
    const std::vector<BarButtonItemPtr>& items() const { return items_; }
    void setItems(std::vector<BarButtonItemPtr> items, bool animated = false);
    BarStyle barStyle() const { return style_; }
    void setBarStyle(BarStyle s) { style_ = s; setNeedsDisplay(); }
    bool isTranslucent() const { return style_ == BarStyle::BlackTranslucent; }
    const ImagePtr& backgroundImage() const { return background_; }
    void setBackgroundImage(ImagePtr i) { background_ = std::move(i); setNeedsDisplay(); }
    void layoutSubviews() override;
    void draw(BitmapContext& ctx, const Rect& rect) override;

private:
    std::vector<BarButtonItemPtr> items_;
    std::vector<ViewPtr> itemViews_;
    BarStyle style_ = BarStyle::Default;
    ImagePtr background_;
};

class NavigationBar : public View {
public:
    explicit NavigationBar(const Rect& frame = {});
    ~NavigationBar() override;

    // The items the bar shows: the top one, with the one below for the back button.
    void setItems(std::vector<NavigationItem*> items);
    NavigationItem* topItem() const { return items_.empty() ? nullptr : items_.back(); }
    NavigationItem* backItem() const { return items_.size() < 2 ? nullptr : items_[items_.size() - 2]; }
    BarStyle barStyle() const { return style_; }
    void setBarStyle(BarStyle s) { style_ = s; setNeedsDisplay(); }
    bool isTranslucent() const { return translucent_ || style_ == BarStyle::BlackTranslucent; }
    void setTranslucent(bool t) { translucent_ = t; }
    // The bar's own picture (none: the appearance default is drawn).
    const ImagePtr& backgroundImage() const { return background_; }
    void setBackgroundImage(ImagePtr i) { background_ = std::move(i); setNeedsDisplay(); }
    // The appearance default of every bar without its own picture, per metrics; a bar on
    // its side without a landscape picture uses the upright one. Main thread only.
    static void setDefaultBackgroundImage(ImagePtr i, BarMetrics m = BarMetrics::Default);
    static ImagePtr defaultBackgroundImage(BarMetrics m = BarMetrics::Default);
    BarMetrics barMetrics() const;
    // What the bar draws: its own picture, else the default for its metrics.
    ImagePtr shownBackgroundImage() const;
    // The back action (the navigation controller pops).
    void setBackAction(std::function<void()> a) { backAction_ = std::move(a); }

    void itemChanged() { rebuild(); }
    void layoutSubviews() override;
    void draw(BitmapContext& ctx, const Rect& rect) override;

    // What the bar shows now (tests).
    ViewPtr leftView() const { return left_; }
    ViewPtr rightView() const { return right_; }
    ViewPtr titleView() const { return title_; }

private:
    void rebuild();
    std::vector<NavigationItem*> items_;
    ViewPtr left_, right_, title_;
    BarButtonItemPtr madeBack_;
    BarStyle style_ = BarStyle::Default;
    bool translucent_ = false;
    ImagePtr background_;
    std::function<void()> backAction_;
};

}  // namespace kit
