/*
 * Declares the small controls. Switch, Slider, SegmentedControl and PageControl derive from
 * Control and override its tracking hooks to change their value and send value-changed.
 * ActivityIndicatorView and ProgressView derive from View and only hold what they draw. Each type
 * overrides draw, which renders from the stored fields, so setters that change appearance call
 * setNeedsDisplay instead of painting.
 */
#pragma once
// Small controls: switch, slider, segmented control, page control, activity indicator,
// progress view.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/RunLoop.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Control.h"

namespace kit {

// A tap flips the value and sends value-changed.
class Switch : public Control {
public:
    explicit Switch(const Rect& frame = {});
    bool isOn() const { return on_; }
    // Sets the value without sending value-changed; animated has no effect.
    void setOn(bool on, bool animated = false);
    const std::optional<Color>& onTintColor() const { return onTint_; }
    void setOnTintColor(std::optional<Color> c) { onTint_ = std::move(c); setNeedsDisplay(); }
    void endTracking(Point p, bool inside) override;
    void draw(BitmapContext& ctx, const Rect& rect) override;

private:
    bool on_ = false;
    std::optional<Color> onTint_;
};

// The thumb follows the finger along the track; value-changed on every change while
// continuous (else at the end), touch-up-inside when the finger lifts.
class Slider : public Control {
public:
    explicit Slider(const Rect& frame = {});
    double value() const { return value_; }
    // Clamped into the current minimum..maximum range; no action is sent.
    void setValue(double v, bool animated = false);
    double minimumValue() const { return min_; }
    void setMinimumValue(double v);
    double maximumValue() const { return max_; }
    void setMaximumValue(double v);
    bool isContinuous() const { return continuous_; }
    // Chooses between value-changed on every change during a drag and a single one at release.
    void setContinuous(bool c) { continuous_ = c; }
    void setThumbImage(ImagePtr i, ControlState s = ControlStates::Normal);
    ImagePtr thumbImageForState(ControlState s) const;
    // Uses the control's current state, falling back to the Normal image when none is set for that
    // state.
    ImagePtr currentThumbImage() const { return thumbImageForState(state()); }
    void setMinimumTrackImage(ImagePtr i, ControlState s = ControlStates::Normal);
    ImagePtr minimumTrackImageForState(ControlState s) const;
    void setMaximumTrackImage(ImagePtr i, ControlState s = ControlStates::Normal);
    ImagePtr maximumTrackImageForState(ControlState s) const;
    const std::optional<Color>& minimumTrackTintColor() const { return minTint_; }
    void setMinimumTrackTintColor(std::optional<Color> c) { minTint_ = std::move(c); setNeedsDisplay(); }
    const std::optional<Color>& maximumTrackTintColor() const { return maxTint_; }
    void setMaximumTrackTintColor(std::optional<Color> c) { maxTint_ = std::move(c); setNeedsDisplay(); }

    // The track's rectangle in bounds coordinates, narrowed by the thumb width so the thumb centre
    // can reach both ends.
    Rect trackRectForBounds(const Rect& b) const;
    // value is placed by its fraction of the range along track; the thumb is centred vertically in
    // b.
    Rect thumbRectForBounds(const Rect& b, const Rect& track, double value) const;
    // The value a finger at x (bounds coordinates) sets.
    double valueAtX(double x) const;

    bool beginTracking(Point p) override;
    bool continueTracking(Point p) override;
    void endTracking(Point p, bool inside) override;
    void draw(BitmapContext& ctx, const Rect& rect) override;

private:
    // Moves the value to the finger's x and sends value-changed when continuous.
    void track(Point p);
    double value_ = 0, min_ = 0, max_ = 1;
    bool continuous_ = true;
    // Set by track when a drag changes the value; endTracking reads it to decide on the final
    // action.
    bool changedWhileTracking_ = false;
    // One map per image kind, keyed by state; Normal is the fallback when a state is missing.
    std::map<ControlState, ImagePtr> thumbs_, minTracks_, maxTracks_;
    std::optional<Color> minTint_, maxTint_;
};

enum class SegmentedControlStyle { Plain, Bordered, Bar, Bezeled };

// Segments share the width; a touch selects the segment under it (value-changed).
class SegmentedControl : public Control {
public:
    explicit SegmentedControl(std::vector<std::string> items = {});
    // The selected index when no segment is selected.
    static constexpr int kNoSegment = -1;

    // Counted from titles_, which every insert and remove keeps in step with segments_.
    int numberOfSegments() const { return int(titles_.size()); }
    void insertSegmentWithTitle(const std::string& title, int index, bool animated = false);
    void insertSegmentWithImage(ImagePtr image, int index, bool animated = false);
    void removeSegmentAtIndex(int index, bool animated = false);
    void removeAllSegments();
    void setTitle(const std::string& title, int segment);
    std::string titleForSegmentAtIndex(int segment) const;
    void setImage(ImagePtr image, int segment);
    ImagePtr imageForSegmentAtIndex(int segment) const;
    void setEnabledForSegmentAtIndex(bool enabled, int segment);
    bool isEnabledForSegmentAtIndex(int segment) const;
    // A width of 0 or less means the segment takes an equal share of the space left by fixed
    // widths.
    void setWidth(double width, int segment);
    int selectedSegmentIndex() const { return selected_; }
    void setSelectedSegmentIndex(int i);
    bool isMomentary() const { return momentary_; }
    // A momentary control selects a segment only while it is pressed and sends value-changed on
    // every tap.
    void setMomentary(bool m) { momentary_ = m; }
    SegmentedControlStyle segmentedControlStyle() const { return style_; }
    void setSegmentedControlStyle(SegmentedControlStyle s) { style_ = s; }
    // The segment's rectangle in bounds coordinates.
    Rect segmentRect(int segment) const;
    // Gives kNoSegment when p is outside every segment.
    int segmentAt(Point p) const;

    bool beginTracking(Point p) override;
    void endTracking(Point p, bool inside) override;
    void draw(BitmapContext& ctx, const Rect& rect) override;
    std::vector<std::string> visibleTexts() const override;

private:
    struct Segment {
        std::string title;
        ImagePtr image;
        bool enabled = true;
        // 0 means automatic width, shared as segmentRect describes.
        double width = 0;
    };
    std::vector<Segment> segments_;
    std::vector<std::string> titles_;  // mirrors segments_ for the count
    // An index into segments_, or kNoSegment.
    int selected_ = kNoSegment;
    bool momentary_ = false;
    SegmentedControlStyle style_ = SegmentedControlStyle::Plain;
};

// Dots for pages; a tap on the right half goes one page on, on the left half one back.
class PageControl : public Control {
public:
    explicit PageControl(const Rect& frame = {});
    int numberOfPages() const { return pages_; }
    void setNumberOfPages(int n);
    int currentPage() const { return current_; }
    void setCurrentPage(int p);
    bool hidesForSinglePage() const { return hidesForSingle_; }
    // With one page and this set, draw paints nothing.
    void setHidesForSinglePage(bool h) { hidesForSingle_ = h; }
    bool defersCurrentPageDisplay() const { return defers_; }
    void setDefersCurrentPageDisplay(bool d) { defers_ = d; }
    // Brings the dots up to the current page after a deferred tap.
    void updateCurrentPageDisplay() { displayed_ = current_; setNeedsDisplay(); }
    // 16 points per dot and 36 tall: five pages need 80 by 36.
    Size sizeForNumberOfPages(int n) const { return {n * 16.0, 36}; }
    void endTracking(Point p, bool inside) override;
    void draw(BitmapContext& ctx, const Rect& rect) override;

private:
    // current_ is the page the control reports; displayed_ is the dot drawn as current and differs
    // only while display is deferred.
    int pages_ = 0, current_ = 0, displayed_ = 0;
    bool hidesForSingle_ = false;
    bool defers_ = false;
};

enum class ActivityIndicatorStyle { WhiteLarge, White, Gray };

class ActivityIndicatorView : public View {
public:
    explicit ActivityIndicatorView(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);
    ActivityIndicatorView(const Rect& frame, ActivityIndicatorStyle style);
    ActivityIndicatorStyle style() const { return style_; }
    void setActivityIndicatorViewStyle(ActivityIndicatorStyle s);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool h);
    const std::optional<Color>& color() const { return color_; }
    void setColor(std::optional<Color> c) { color_ = std::move(c); setNeedsDisplay(); }
    void draw(BitmapContext& ctx, const Rect& rect) override;

private:
    ActivityIndicatorStyle style_;
    bool animating_ = false;
    // By default the indicator hides whenever it is stopped.
    bool hidesWhenStopped_ = true;
    std::optional<Color> color_;
};

enum class ProgressViewStyle { Default, Bar };

class ProgressView : public View {
public:
    explicit ProgressView(ProgressViewStyle style = ProgressViewStyle::Default);
    ProgressViewStyle style() const { return style_; }
    double progress() const { return progress_; }
    // The value is clamped to 0..1; animated has no effect.
    void setProgress(double p, bool animated = false);
    const std::optional<Color>& progressTintColor() const { return progressTint_; }
    void setProgressTintColor(std::optional<Color> c) { progressTint_ = std::move(c); setNeedsDisplay(); }
    const std::optional<Color>& trackTintColor() const { return trackTint_; }
    void setTrackTintColor(std::optional<Color> c) { trackTint_ = std::move(c); setNeedsDisplay(); }
    void draw(BitmapContext& ctx, const Rect& rect) override;

private:
    ProgressViewStyle style_;
    // Kept within 0..1 by setProgress.
    double progress_ = 0;
    std::optional<Color> progressTint_, trackTint_;
};

}  // namespace kit
