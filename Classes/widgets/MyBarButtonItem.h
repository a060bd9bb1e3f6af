#pragma once
// The navigation-bar look every screen shares: back, text and image items, the title view,
// the titled image button used as a custom view, the bar background and a button whose
// image and title both fill it.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kit/graphics/Image.h"
#include "kit/graphics/Text.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"

namespace kit {
class BitmapContext;
class NavigationBar;
}  // namespace kit

class MyBarButtonItem;

class NavigationBarDelegate {
public:
    virtual ~NavigationBarDelegate() = default;
    virtual void navigationBarBtnAction(MyBarButtonItem* item) = 0;
};

// Text buttons of bar items: they keep their text aligned on later systems.
class NavButton : public kit::Button {
public:
    explicit NavButton(const kit::Rect& frame = {});

    bool isTextButton() const { return isTextButton_; }
    void setIsTextButton(bool t) { isTextButton_ = t; }
    bool isLeftButton() const;
    // Consulted for bar layout; for text buttons it first sets the title insets.
    kit::EdgeInsets alignmentRectInsets();

private:
    bool isTextButton_ = false;
};

class MyBarButtonItem : public kit::BarButtonItem {
public:
    using Selector = std::function<void()>;
    static constexpr int kButtonTag = 100;

    // type 0 is a left item, 1 a right one; a missing title makes an image item.
    MyBarButtonItem(kit::ImagePtr image, kit::ImagePtr highlightedImage, std::optional<std::string> buttonTitle,
                    kit::Size buttonSize, Selector selector, int buttonType);

    static std::shared_ptr<MyBarButtonItem> navLeftBarButtonItemWithTarget(Selector selector);
    static std::shared_ptr<MyBarButtonItem> navLeftBarButtonItemWithTitle(std::optional<std::string> title,
                                                                          Selector selector);
    static std::shared_ptr<MyBarButtonItem> navRightBarButtonItemWithTitle(std::optional<std::string> title,
                                                                           Selector selector);
    static std::shared_ptr<MyBarButtonItem> navRightBarButtonItemWithTarget(Selector selector, kit::ImagePtr normal,
                                                                            kit::ImagePtr highlight);

    static std::shared_ptr<kit::Label> titleView(std::optional<std::string> text);
    static std::shared_ptr<kit::Button> customTextButton(const kit::Rect& frame, const std::string& text);
    static std::shared_ptr<kit::Button> customTextButton(const kit::Rect& frame, const std::string& text,
                                                         kit::ImagePtr backgoundImage, const kit::Font& font);

    void setButtonEnabled(bool enabled);
    void changeRightTitle(const std::string& title);
    void btnAction();

    int buttonType() const { return buttonType_; }
    void setButtonType(int t) { buttonType_ = t; }
    const std::shared_ptr<kit::Label>& lab() const { return lab_; }
    void setLab(std::shared_ptr<kit::Label> l) { lab_ = std::move(l); }
    std::shared_ptr<NavigationBarDelegate> _delegate() const { return delegate_.lock(); }
    void set_delegate(std::weak_ptr<NavigationBarDelegate> d) { delegate_ = std::move(d); }

private:
    int buttonType_ = 0;  // the init leaves it at 0 whatever type it built
    std::shared_ptr<kit::Label> lab_;
    std::weak_ptr<NavigationBarDelegate> delegate_;
};

// A view the size of its image holding one button.
class MyBarButton : public kit::View {
public:
    static constexpr int kButtonTag = 268;

    explicit MyBarButton(const kit::Rect& frame = {});
    MyBarButton(kit::ImagePtr image, kit::Control::Action action, kit::ControlEvents events,
                std::optional<std::string> title);
    // Without a title or tag, the button 3 points lower.
    MyBarButton(kit::ImagePtr image, kit::Control::Action action, kit::ControlEvents events);

    kit::Button* button() const { return button_.get(); }

private:
    std::shared_ptr<kit::Button> button_;
};

// The drawn background of every navigation bar.
class NavigationBarCategory {
public:
    NavigationBarCategory() = delete;
    static constexpr const char* kBackgroundName = "navigationBg.png";
    // Draws the background picture stretched into the rectangle.
    static void drawRect(kit::BitmapContext& ctx, const kit::Rect& rect);
    // Gives a bar that drawing (our bars draw their background picture).
    static void apply(kit::NavigationBar& bar);
    // Makes the picture every bar's appearance default, upright and on its side.
    static void installAppearance();
};

// Image and title both fill the button, whatever content rectangle they are given.
class rectImageButton : public kit::Button {
public:
    explicit rectImageButton(const kit::Rect& frame = {});

    const kit::Rect& imageRect() const { return imageRect_; }
    void setImageRect(const kit::Rect& r) { imageRect_ = r; setNeedsLayout(); }
    kit::Rect imageRectForContentRect(const kit::Rect& content) const;
    kit::Rect titleRectForContentRect(const kit::Rect& content) const;
    void layoutSubviews() override;

private:
    kit::Rect imageRect_;
};
