/*
 * Declares Button, a Control whose title, colours, image and background are kept per ControlState
 * and chosen for the current state, plus helpers that attach cap sizes to a copy of a picture.
 * Setters store or clear one state's entry; the current-value getters resolve state() through the
 * fallback; the lazily made title label and image view mirror those values; and the rect methods
 * compute where they sit inside the bounds after content, title and image insets.
 */
#pragma once
// Buttons with a title, an image and a background image per state. A state without
// its own value shows the normal state's.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "kit/graphics/Image.h"
#include "kit/ui/Control.h"
#include "kit/graphics/Text.h"

namespace kit {

class Label;
class ImageView;

enum class ButtonType { Custom, RoundedRect, DetailDisclosure, InfoLight, InfoDark, ContactAdd };

// A picture drawn stretched with fixed caps (the platform's stretchable images).
struct CapInsets {
    // Only left and top caps are kept; capsOf returns both zero for a picture never registered or
    // already gone.
    double left = 0, top = 0;
};
// A copy of the picture that remembers its caps; the caps of any picture (none = {0, 0}).
ImagePtr stretchableImage(const ImagePtr& image, double leftCap, double topCap);
CapInsets capsOf(const Image* image);

class Button : public Control {
public:
    // The type picks the initial colours and border, and no setter changes it afterwards.
    explicit Button(const Rect& frame = {}, ButtonType type = ButtonType::Custom);
    static std::shared_ptr<Button> withType(ButtonType type, const Rect& frame = {});

    ButtonType buttonType() const { return type_; }

    // The title label is created on the first call that makes the current title non-empty.
    void setTitle(std::optional<std::string> title, ControlState state = ControlStates::Normal);
    std::optional<std::string> titleForState(ControlState state) const;
    void setTitleColor(std::optional<Color> c, ControlState state = ControlStates::Normal);
    std::optional<Color> titleColorForState(ControlState state) const;
    void setTitleShadowColor(std::optional<Color> c, ControlState state = ControlStates::Normal);
    std::optional<Color> titleShadowColorForState(ControlState state) const;
    // A null image removes that state's entry, so the state falls back again.
    void setImage(ImagePtr image, ControlState state = ControlStates::Normal);
    ImagePtr imageForState(ControlState state) const;
    void setBackgroundImage(ImagePtr image, ControlState state = ControlStates::Normal);
    ImagePtr backgroundImageForState(ControlState state) const;

    // What shows in the current state.
    std::string currentTitle() const;
    std::optional<Color> currentTitleColor() const;
    ImagePtr currentImage() const;
    ImagePtr currentBackgroundImage() const;

    // The title label and image view (made on first use; their look follows the state).
    Label& titleLabel();
    ImageView& imageView();
    // Reads the title label's font when the label exists; otherwise a bold system font of size 15.
    const Font& font() const;
    void setFont(const Font& f);

    EdgeInsets contentEdgeInsets() const { return contentInsets_; }
    // Inset setters only mark layout; content insets also add to sizeThatFits.
    void setContentEdgeInsets(EdgeInsets e) { contentInsets_ = e; setNeedsLayout(); }
    EdgeInsets titleEdgeInsets() const { return titleInsets_; }
    void setTitleEdgeInsets(EdgeInsets e) { titleInsets_ = e; setNeedsLayout(); }
    EdgeInsets imageEdgeInsets() const { return imageInsets_; }
    void setImageEdgeInsets(EdgeInsets e) { imageInsets_ = e; setNeedsLayout(); }

    bool showsTouchWhenHighlighted() const { return showsTouch_; }
    void setShowsTouchWhenHighlighted(bool s) { showsTouch_ = s; }
    bool adjustsImageWhenHighlighted() const { return adjustsHighlighted_; }
    void setAdjustsImageWhenHighlighted(bool a) { adjustsHighlighted_ = a; }
    bool adjustsImageWhenDisabled() const { return adjustsDisabled_; }
    void setAdjustsImageWhenDisabled(bool a) { adjustsDisabled_ = a; }
    bool reversesTitleShadowWhenHighlighted() const { return reversesShadow_; }
    void setReversesTitleShadowWhenHighlighted(bool r) { reversesShadow_ = r; }

    // Layout rectangles in bounds coordinates.
    Rect backgroundRectForBounds(const Rect& b) const { return b; }
    Rect contentRectForBounds(const Rect& b) const;
    Rect titleRectForContentRect(const Rect& content) const;
    Rect imageRectForContentRect(const Rect& content) const;

    void layoutSubviews() override;
    Size sizeThatFits(Size s) const override;
    void draw(BitmapContext& ctx, const Rect& rect) override;
    std::vector<std::string> visibleTexts() const override;

protected:
    void stateChanged() override;

private:
    // Resolves a state to its own entry, then to Selected if the state has that flag, then to
    // Normal.
    template <typename T>
    static std::optional<T> lookup(const std::map<ControlState, T>& m, ControlState s);
    void refreshSubviews();
    Size titleSize() const;

    ButtonType type_;
    // One table per property, keyed by exact state combination; missing keys fall back through
    // lookup.
    std::map<ControlState, std::string> titles_;
    std::map<ControlState, Color> titleColors_;
    std::map<ControlState, Color> shadowColors_;
    std::map<ControlState, ImagePtr> images_;
    std::map<ControlState, ImagePtr> backgrounds_;
    // Both stay null until refreshSubviews, titleLabel() or imageView() first needs them.
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<ImageView> imageView_;
    EdgeInsets contentInsets_, titleInsets_, imageInsets_;
    bool showsTouch_ = false;
    bool adjustsHighlighted_ = true;
    bool adjustsDisabled_ = true;
    bool reversesShadow_ = false;
};

}  // namespace kit
