#pragma once
// A view whose bounds origin is the content offset. A finger drag goes through its pan
// gesture: will-begin-dragging, did-scroll per move, did-end-dragging, and when it
// decelerates (paging, out of range, or a quick flick) will-begin-decelerating, the
// settled offset and did-end-decelerating on the next loop turn.
#include <memory>

#include "kit/ui/View.h"

namespace kit {

class ScrollView;
class PanGestureRecognizer;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView*) {}
    virtual void scrollViewWillBeginDragging(ScrollView*) {}
    virtual void scrollViewDidEndDragging(ScrollView*, bool willDecelerate) { (void)willDecelerate; }
    virtual void scrollViewWillBeginDecelerating(ScrollView*) {}
    virtual void scrollViewDidEndDecelerating(ScrollView*) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView*) {}
    virtual ViewPtr viewForZoomingInScrollView(ScrollView*) { return nullptr; }
    virtual void scrollViewWillBeginZooming(ScrollView*, View*) {}
    virtual void scrollViewDidZoom(ScrollView*) {}
    virtual void scrollViewDidEndZooming(ScrollView*, View*, double scale) { (void)scale; }
    virtual bool scrollViewShouldScrollToTop(ScrollView*) { return true; }
    virtual void scrollViewDidScrollToTop(ScrollView*) {}
};

class ScrollView : public View {
public:
    explicit ScrollView(const Rect& frame = {});
    ~ScrollView() override;

    Size contentSize() const { return contentSize_; }
    void setContentSize(Size s);
    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point p, bool animated = false);
    EdgeInsets contentInset() const { return inset_; }
    void setContentInset(EdgeInsets i) { inset_ = i; }
    EdgeInsets scrollIndicatorInsets() const { return indicatorInsets_; }
    void setScrollIndicatorInsets(EdgeInsets i) { indicatorInsets_ = i; }
    bool isPagingEnabled() const { return paging_; }
    void setPagingEnabled(bool p) { paging_ = p; }
    bool bounces() const { return bounces_; }
    void setBounces(bool b) { bounces_ = b; }
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool b) { alwaysBounceVertical_ = b; }
    bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool b) { alwaysBounceHorizontal_ = b; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool e);
    bool showsVerticalScrollIndicator() const { return showsVertical_; }
    void setShowsVerticalScrollIndicator(bool s) { showsVertical_ = s; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
    void setShowsHorizontalScrollIndicator(bool s) { showsHorizontal_ = s; }
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool s) { scrollsToTop_ = s; }
    bool delaysContentTouches() const { return delaysContentTouches_; }
    void setDelaysContentTouches(bool d) { delaysContentTouches_ = d; }
    bool canCancelContentTouches() const { return canCancelContentTouches_; }
    void setCanCancelContentTouches(bool c) { canCancelContentTouches_ = c; }
    bool isDirectionalLockEnabled() const { return directionalLock_; }
    void setDirectionalLockEnabled(bool d) { directionalLock_ = d; }
    double decelerationRate() const { return decelerationRate_; }
    void setDecelerationRate(double r) { decelerationRate_ = r; }

    // Zoom: the delegate's view for zooming is scaled by a transform.
    double minimumZoomScale() const { return minZoom_; }
    void setMinimumZoomScale(double s) { minZoom_ = s; }
    double maximumZoomScale() const { return maxZoom_; }
    void setMaximumZoomScale(double s) { maxZoom_ = s; }
    double zoomScale() const { return zoom_; }
    void setZoomScale(double s, bool animated = false);
    void zoomToRect(const Rect& r, bool animated);
    bool isZooming() const { return zooming_; }

    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }
    bool isTracking() const { return tracking_; }

    void setDelegate(std::weak_ptr<ScrollViewDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }

    // Scrolls the least so the rectangle (content coordinates) shows.
    void scrollRectToVisible(const Rect& r, bool animated);
    // Offsets the content can rest at (insets included).
    Point minimumOffset() const;
    Point maximumOffset() const;
    Point clampedOffset(Point p) const;
    PanGestureRecognizer& panGestureRecognizer() { return *pan_; }

    // Tests: a finger drag by (dx, dy) of content movement, as the window would deliver it.
    void simulateDrag(double dx, double dy, bool flick = false);

protected:
    void didMoveToWindow() override;
    virtual void offsetChanged() {}
    void boundsSizeChanged(Size old) override;

private:
    void onPan();
    void endDragging(bool flick);
    void settle();
    Size contentSize_;
    EdgeInsets inset_, indicatorInsets_;
    bool paging_ = false;
    bool bounces_ = true;
    bool alwaysBounceVertical_ = false;
    bool alwaysBounceHorizontal_ = false;
    bool scrollEnabled_ = true;
    bool showsVertical_ = true;
    bool showsHorizontal_ = true;
    bool scrollsToTop_ = true;
    // Content takes a touch at once unless its scroll view asks to hold it back until the
    // touch is known not to be a drag.
    bool delaysContentTouches_ = false;
    bool canCancelContentTouches_ = true;
    bool directionalLock_ = false;
    double decelerationRate_ = 0.998;
    double minZoom_ = 1, maxZoom_ = 1, zoom_ = 1;
    bool zooming_ = false;
    bool dragging_ = false;
    bool decelerating_ = false;
    bool tracking_ = false;
    Point dragStartOffset_;
    double pinchStart_ = 1;
    bool flicked_ = false;
    std::shared_ptr<PanGestureRecognizer> pan_;
    std::weak_ptr<ScrollViewDelegate> delegate_;
};

}  // namespace kit
