#pragma once
// The view tree: geometry, appearance, subviews, hit-testing, layout and drawing.
// Views are shared; a view owns its subviews and points weakly at its superview.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "kit/graphics/Color.h"
#include "kit/graphics/Geometry.h"
#include "kit/ui/Responder.h"
#include "kit/ui/Types.h"

namespace kit {

class BitmapContext;
class GestureRecognizer;
class View;
class ViewController;
class Window;

using ViewPtr = std::shared_ptr<View>;

// The layer's look: corners, border, clipping and shadow.
struct Layer {
    double cornerRadius = 0;
    double borderWidth = 0;
    Color borderColor = Color::black();
    bool masksToBounds = false;
    double shadowOpacity = 0;
    double shadowRadius = 3;
    Size shadowOffset{0, -3};
    Color shadowColor = Color::black();
};

class View : public Responder {
public:
    explicit View(const Rect& frame = {});
    ~View() override;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    template <typename T = View, typename... Args>
    static std::shared_ptr<T> make(Args&&... args) {
        return std::make_shared<T>(std::forward<Args>(args)...);
    }

    // Geometry. The frame is the transformed bounds around the centre, in the
    // superview's coordinates; sizes may be zero or negative.
    Rect frame() const;
    void setFrame(const Rect& frame);
    const Rect& bounds() const { return bounds_; }
    void setBounds(const Rect& bounds);
    Point center() const { return center_; }
    void setCenter(Point c);
    const AffineTransform& transform() const { return transform_; }
    void setTransform(const AffineTransform& t);

    double alpha() const { return alpha_; }
    void setAlpha(double a);
    bool isHidden() const { return hidden_; }
    void setHidden(bool h);
    int tag() const { return tag_; }
    void setTag(int t) { tag_ = t; }
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool o) { opaque_ = o; }
    const std::optional<Color>& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<Color> c);
    bool clipsToBounds() const { return clipsToBounds_ || layer_.masksToBounds; }
    void setClipsToBounds(bool c) { clipsToBounds_ = c; }
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool e) { userInteractionEnabled_ = e; }
    bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
    void setMultipleTouchEnabled(bool e) { multipleTouchEnabled_ = e; }
    bool isExclusiveTouch() const { return exclusiveTouch_; }
    void setExclusiveTouch(bool e) { exclusiveTouch_ = e; }
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned m) { autoresizingMask_ = m; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool a) { autoresizesSubviews_ = a; }
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode m);
    Layer& layer() { setNeedsDisplay(); return layer_; }
    const Layer& layer() const { return layer_; }
    // Accessibility label, also a handle tests find views by.
    const std::string& accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(std::string l) { accessibilityLabel_ = std::move(l); }

    // Hierarchy.
    const std::vector<ViewPtr>& subviews() const { return subviews_; }
    std::shared_ptr<View> superview() const { return superview_ ? superview_->self() : nullptr; }
    // The parent even while it is still being built (before it is shared).
    View* parent() const { return superview_; }
    Window* window() const;
    void addSubview(const ViewPtr& v);
    void insertSubview(const ViewPtr& v, size_t index);
    void insertSubviewBelow(const ViewPtr& v, const View* sibling);
    void insertSubviewAbove(const ViewPtr& v, const View* sibling);
    void bringSubviewToFront(const View* v);
    void sendSubviewToBack(const View* v);
    void exchangeSubviews(size_t a, size_t b);
    void removeFromSuperview();
    bool isDescendantOf(const View* v) const;
    // This view or the first descendant (depth first, in subview order) with the tag.
    View* viewWithTag(int tag);
    template <typename T>
    bool isKindOf() const {
        if constexpr (std::is_base_of_v<T, View>) return true;
        else return dynamic_cast<const T*>(this) != nullptr;
    }
    std::shared_ptr<View> self() { return std::static_pointer_cast<View>(weak_from_this().lock()); }
    std::shared_ptr<const View> self() const { return std::static_pointer_cast<const View>(weak_from_this().lock()); }

    // Conversion between this view's bounds and another view's (nullptr = window).
    Point convertPointTo(Point p, const View* to) const;
    Point convertPointFrom(Point p, const View* from) const;
    Rect convertRectTo(const Rect& r, const View* to) const;
    Rect convertRectFrom(const Rect& r, const View* from) const;
    // Points between this view's bounds and its superview's coordinates.
    Point toSuperview(Point p) const;
    Point fromSuperview(Point p) const;

    // Hit-testing: the deepest visible, interactive view under the point (in bounds coordinates).
    virtual View* hitTest(Point p, const Event* event = nullptr);
    virtual bool pointInside(Point p, const Event* event = nullptr) const;

    // Layout.
    virtual void layoutSubviews() {}
    void setNeedsLayout() { needsLayout_ = true; }
    void layoutIfNeeded();
    bool needsLayout() const { return needsLayout_; }
    virtual Size sizeThatFits(Size s) const { (void)s; return bounds_.size; }
    void sizeToFit();

    // Drawing: draw() paints the content in bounds coordinates (top-left origin); the
    // background, corners and border are painted before it by the renderer.
    virtual void draw(BitmapContext& ctx, const Rect& rect);
    void setNeedsDisplay() { needsDisplay_ = true; }
    void setNeedsDisplayInRect(const Rect&) { needsDisplay_ = true; }
    bool needsDisplay() const { return needsDisplay_; }
    void clearNeedsDisplay() { needsDisplay_ = false; }
    // Number of draw() calls (tests see whether a view drew).
    int drawCount() const { return drawCount_; }
    void markDrawn() { ++drawCount_; needsDisplay_ = false; }

    // Gestures.
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g);
    void removeGestureRecognizer(const GestureRecognizer* g);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return gestures_; }

    // Hooks.
    virtual void willMoveToSuperview(View* newSuperview) { (void)newSuperview; }
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(Window* newWindow) { (void)newWindow; }
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(View* v) { (void)v; }
    virtual void willRemoveSubview(View* v) { (void)v; }

    Responder* nextResponder() const override;
    // The controller whose view this is (set by the controller).
    ViewController* viewDelegate() const { return controller_; }

    // Every visible text this view shows itself (labels, titles, fields): tests and the
    // script host find views by it.
    virtual std::vector<std::string> visibleTexts() const { return {}; }

    // Platform tint (bars, switches).
    const std::optional<Color>& tintColor() const { return tintColor_; }
    void setTintColor(std::optional<Color> c) { tintColor_ = std::move(c); setNeedsDisplay(); }

protected:
    Window* responderWindow() const override { return window(); }
    // Resizes subviews by their masks after this view's size changed.
    void resizeSubviews(Size oldSize);
    virtual void boundsSizeChanged(Size oldSize) { (void)oldSize; }

private:
    friend class ViewController;
    friend class Window;
    void applyAutoresizing(Size oldParent, Size newParent);
    void detach(bool notify);
    void notifyWindowChange(Window* w);

    Rect bounds_;
    Point center_;
    AffineTransform transform_;
    double alpha_ = 1;
    bool hidden_ = false;
    int tag_ = 0;
    bool opaque_ = true;
    std::optional<Color> backgroundColor_;
    std::optional<Color> tintColor_;
    bool clipsToBounds_ = false;
    bool userInteractionEnabled_ = true;
    bool multipleTouchEnabled_ = false;
    bool exclusiveTouch_ = false;
    unsigned autoresizingMask_ = Autoresizing::None;
    bool autoresizesSubviews_ = true;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    Layer layer_;
    std::string accessibilityLabel_;
    std::vector<ViewPtr> subviews_;
    View* superview_ = nullptr;  // the parent clears it when it goes
    ViewController* controller_ = nullptr;  // cleared by the controller when it goes
    bool needsLayout_ = true;
    bool needsDisplay_ = true;
    int drawCount_ = 0;
    std::vector<std::shared_ptr<GestureRecognizer>> gestures_;

protected:
    // Window overrides this to answer itself.
    virtual Window* asWindow() { return nullptr; }
    virtual const Window* asWindow() const { return nullptr; }
};

// Depth-first walk of a tree (the view itself first); stop by returning false.
void walkViews(View* root, const std::function<bool(View*)>& visit);

}  // namespace kit
