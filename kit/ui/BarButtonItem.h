/*
 * Declares the items that toolbars and navigation bars show, and the item a navigation bar reads
 * for one controller. A bar asks each BarButtonItem for barView() and places that view, and reads
 * width() and the system item to tell spaces apart. NavigationItem holds a title or title view,
 * optional left, right and back items, and a non-owning pointer to the NavigationBar showing it,
 * which that bar sets and clears.
 */
#pragma once
// Items of navigation bars and toolbars, and the navigation item a controller shows.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/graphics/Image.h"
#include "kit/ui/View.h"

namespace kit {

class Button;

enum class BarButtonItemStyle { Plain, Bordered, Done };

enum class BarButtonSystemItem {
    // None marks an item made without a system item; it is the default of systemItem_ and sits
    // outside the 0-based run of real items.
    None = -1,
    Done = 0,
    Cancel,
    Edit,
    Save,
    Add,
    FlexibleSpace,
    FixedSpace,
    Compose,
    Reply,
    Action,
    Organize,
    Bookmarks,
    Search,
    Refresh,
    Stop,
    Camera,
    Trash,
    Play,
    Pause,
    Rewind,
    FastForward,
};

class BarButtonItem : public std::enable_shared_from_this<BarButtonItem> {
public:
    using Action = std::function<void(BarButtonItem&)>;

    BarButtonItem() = default;
    static std::shared_ptr<BarButtonItem> withTitle(std::string title, BarButtonItemStyle style, Action action = {});
    static std::shared_ptr<BarButtonItem> withImage(ImagePtr image, BarButtonItemStyle style, Action action = {});
    static std::shared_ptr<BarButtonItem> withSystemItem(BarButtonSystemItem item, Action action = {});
    static std::shared_ptr<BarButtonItem> withCustomView(ViewPtr view);
    static std::shared_ptr<BarButtonItem> flexibleSpace();
    static std::shared_ptr<BarButtonItem> fixedSpace(double width);

    const std::string& title() const { return title_; }
    void setTitle(std::string t);
    const ImagePtr& image() const { return image_; }
    void setImage(ImagePtr i);
    BarButtonItemStyle style() const { return style_; }
    void setStyle(BarButtonItemStyle s) { style_ = s; }
    BarButtonSystemItem systemItem() const { return systemItem_; }
    const ViewPtr& customView() const { return customView_; }
    void setCustomView(ViewPtr v);
    // Toolbar layout reads this only for FixedSpace items; every other item takes the width of its
    // bar view's frame.
    double width() const { return width_; }
    void setWidth(double w) { width_ = w; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e);
    int tag() const { return tag_; }
    void setTag(int t) { tag_ = t; }
    const std::optional<Color>& tintColor() const { return tint_; }
    void setTintColor(std::optional<Color> c) { tint_ = std::move(c); }
    void setAction(Action a) { action_ = std::move(a); }
    bool hasAction() const { return bool(action_); }
    // What a tap on the item does.
    void perform();

    // Spaces only move the next item along in Toolbar layout; they are never given a frame there.
    bool isSpace() const {
        return systemItem_ == BarButtonSystemItem::FlexibleSpace || systemItem_ == BarButtonSystemItem::FixedSpace;
    }
    // The view a bar shows for the item: the custom view, or a button made once.
    ViewPtr barView();
    // The title shown for a system item.
    std::string displayTitle() const;

private:
    std::string title_;
    ImagePtr image_;
    BarButtonItemStyle style_ = BarButtonItemStyle::Plain;
    BarButtonSystemItem systemItem_ = BarButtonSystemItem::None;
    ViewPtr customView_;
    ViewPtr madeView_;
    double width_ = 0;
    bool enabled_ = true;
    int tag_ = 0;
    std::optional<Color> tint_;
    Action action_;
};

using BarButtonItemPtr = std::shared_ptr<BarButtonItem>;

class NavigationBar;

// NavigationBar reads the top item's left and right items, title view, title and hidesBackButton,
// and only the back item and title of the item beneath it.
class NavigationItem {
public:
    explicit NavigationItem(std::string title = {}) : title_(std::move(title)) {}

    const std::string& title() const { return title_; }
    void setTitle(std::string t);
    const ViewPtr& titleView() const { return titleView_; }
    void setTitleView(ViewPtr v);
    const BarButtonItemPtr& leftBarButtonItem() const { return left_; }
    void setLeftBarButtonItem(BarButtonItemPtr i, bool animated = false);
    const BarButtonItemPtr& rightBarButtonItem() const { return right_; }
    void setRightBarButtonItem(BarButtonItemPtr i, bool animated = false);
    // Used only while this item lies under the top one: its title becomes the bar's back-button
    // text in place of this item's own title.
    const BarButtonItemPtr& backBarButtonItem() const { return back_; }
    void setBackBarButtonItem(BarButtonItemPtr i);
    bool hidesBackButton() const { return hidesBack_; }
    // When true, the bar makes no back button for this item even if an item lies beneath it; an
    // explicit left item is still shown.
    void setHidesBackButton(bool h, bool animated = false);
    const std::string& prompt() const { return prompt_; }
    void setPrompt(std::string p) { prompt_ = std::move(p); }

    // The bar showing this item relays out when it changes.
    void setBar(NavigationBar* bar) { bar_ = bar; }

private:
    void changed();
    std::string title_;
    std::string prompt_;
    ViewPtr titleView_;
    BarButtonItemPtr left_, right_, back_;
    bool hidesBack_ = false;
    // Not owned. NavigationBar::setItems attaches and detaches it, and the bar's destructor sets
    // it back to null.
    NavigationBar* bar_ = nullptr;
};

}  // namespace kit
