/*
 * Implements the small controls. Switch, Slider, SegmentedControl and PageControl override
 * Control's tracking hooks to turn a press into a new value, which they report with value-changed.
 * Each control keeps the inputs its draw method uses: a value and range, per-state images,
 * segments or a page count. Setters clamp what they receive and mark the view for display rather
 * than drawing. The activity indicator and progress view derive from View, not Control, and only
 * keep the state they show.
 */
#include "kit/ui/Controls.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {
// Looks up the exact state first, then Normal, then gives null; with only a Normal image stored,
// asking for Highlighted returns the Normal one.
template <typename M>
ImagePtr stateImage(const M& m, ControlState s) {
    auto it = m.find(s);
    if (it != m.end()) return it->second;
    it = m.find(ControlStates::Normal);
    return it == m.end() ? nullptr : it->second;
}
}  // namespace

// --- switch

// A switch made without a size takes the classic one; a size the screen gives is kept, so the
// switch stays where the screen laid it out.
Switch::Switch(const Rect& frame)
    : Control(frame.size.width > 0 && frame.size.height > 0 ? frame : Rect(frame.origin, Size{79, 27})) {}

// Only the value changes here; the animated flag is ignored and no action is sent, so only a tap
// reports value-changed.
void Switch::setOn(bool on, bool) {
    on_ = on;
    setNeedsDisplay();
}

void Switch::endTracking(Point, bool inside) {
    // A release outside the bounds leaves the value as it was and sends nothing.
    if (!inside) return;
    on_ = !on_;
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}

// --- slider

Slider::Slider(const Rect& frame) : Control(frame) {
    // With no background colour the renderer fills nothing behind the slider, so only the track
    // and thumb paint.
    setBackgroundColor(std::nullopt);
    setOpaque(false);
}

void Slider::setValue(double v, bool) {
    // The upper bound is max(min_, max_), so clamp never gets a high end below its low end; with
    // range 0..1, 1.5 becomes 1 and -2 becomes 0.
    value_ = std::clamp(v, min_, std::max(min_, max_));
    setNeedsDisplay();
}

void Slider::setMinimumValue(double v) {
    min_ = v;
    // Raising the minimum past the maximum drags the maximum along, and the value is clamped
    // again: with range 0..1 and value 0.5, setMinimumValue(2) leaves range 2..2 and value 2.
    if (max_ < min_) max_ = min_;
    setValue(value_);
}

void Slider::setMaximumValue(double v) {
    max_ = v;
    if (min_ > max_) min_ = max_;
    setValue(value_);
}

void Slider::setThumbImage(ImagePtr i, ControlState s) {
    // A null image removes the entry, so that state falls back to the Normal image again.
    if (i) thumbs_[s] = std::move(i);
    else thumbs_.erase(s);
    setNeedsDisplay();
}
ImagePtr Slider::thumbImageForState(ControlState s) const { return stateImage(thumbs_, s); }
void Slider::setMinimumTrackImage(ImagePtr i, ControlState s) {
    if (i) minTracks_[s] = std::move(i);
    else minTracks_.erase(s);
    setNeedsDisplay();
}
ImagePtr Slider::minimumTrackImageForState(ControlState s) const { return stateImage(minTracks_, s); }
void Slider::setMaximumTrackImage(ImagePtr i, ControlState s) {
    if (i) maxTracks_[s] = std::move(i);
    else maxTracks_.erase(s);
    setNeedsDisplay();
}
ImagePtr Slider::maximumTrackImageForState(ControlState s) const { return stateImage(maxTracks_, s); }

Rect Slider::trackRectForBounds(const Rect& b) const {
    ImagePtr thumb = currentThumbImage();
    double tw = thumb ? thumb->size().width : 23;
    // The track is inset by half a thumb width on each side and is 9 tall, centred vertically;
    // with bounds 200 wide and the default 23-wide thumb it starts at x 11.5 and is 177 wide.
    return Rect(b.x() + tw / 2, b.y() + b.height() / 2 - 4.5, std::max(0.0, b.width() - tw), 9);
}

Rect Slider::thumbRectForBounds(const Rect& b, const Rect& track, double value) const {
    ImagePtr thumb = currentThumbImage();
    Size ts = thumb ? thumb->size() : Size{23, 23};
    // An empty range puts the thumb at the left end instead of dividing by zero; with range 0..10
    // and value 5, f is 0.5 and the thumb centres on the middle of the track.
    double f = max_ > min_ ? (value - min_) / (max_ - min_) : 0;
    double cx = track.x() + f * track.width();
    return Rect(cx - ts.width / 2, b.y() + (b.height() - ts.height) / 2, ts.width, ts.height);
}

double Slider::valueAtX(double x) const {
    Rect t = trackRectForBounds(bounds());
    // Inverse of thumbRectForBounds, clamped to the track: with the track at x 11.5 and 177 wide,
    // x = 100 gives f 0.5 and so the midpoint of the range; any x left of the track gives the
    // minimum.
    double f = t.width() > 0 ? std::clamp((x - t.x()) / t.width(), 0.0, 1.0) : 0;
    return min_ + f * (max_ - min_);
}

bool Slider::beginTracking(Point p) {
    Rect b = bounds();
    // Growing the thumb rect by 10 on every side makes a larger area to grab than the drawn thumb.
    Rect thumb = thumbRectForBounds(b, trackRectForBounds(b), value_).insetBy(-10, -10);
    // Cleared at each new press so a non-continuous slider reports only a drag that moved it.
    changedWhileTracking_ = false;
    // Only a finger on the thumb moves it, like the platform.
    return !thumb.isNull() && thumb.contains(p);
}

bool Slider::continueTracking(Point p) {
    // Always true, so the drag keeps going when the finger leaves the bounds; valueAtX clamps the
    // value to the ends.
    track(p);
    return true;
}

void Slider::endTracking(Point p, bool) {
    track(p);
    // A non-continuous slider sends one value-changed at release, and only if the drag changed the
    // value.
    if (!continuous_ && changedWhileTracking_) sendActionsForControlEvents(ControlEvent::ValueChanged);
}

void Slider::track(Point p) {
    double v = valueAtX(p.x);
    // An unchanged value skips the redraw and the action, so a continuous slider sends nothing
    // while the finger moves without changing the value.
    if (v == value_) return;
    value_ = v;
    changedWhileTracking_ = true;
    setNeedsDisplay();
    if (continuous_) sendActionsForControlEvents(ControlEvent::ValueChanged);
}

// --- segmented control

SegmentedControl::SegmentedControl(std::vector<std::string> items) : Control(Rect(0, 0, 0, 44)) {
    // Each title is appended at the current end, then the frame is 100 wide per item: three items
    // give 300 by 44.
    for (auto& t : items) insertSegmentWithTitle(t, numberOfSegments());
    setFrame(Rect(0, 0, 100.0 * double(items.size()), 44));
}

void SegmentedControl::insertSegmentWithTitle(const std::string& title, int index, bool) {
    // An index out of range is clamped: inserting at 10 with two segments appends at 2, and at -3
    // inserts at 0.
    index = std::clamp(index, 0, numberOfSegments());
    segments_.insert(segments_.begin() + index, Segment{title, nullptr, true, 0});
    titles_.insert(titles_.begin() + index, title);
    // Keeps the same segment selected after the shift: with segment 1 selected, an insert at 0
    // makes it 2. kNoSegment (-1) is never at or above a clamped index, so no selection stays
    // none.
    if (selected_ >= index) ++selected_;
    setNeedsDisplay();
}

void SegmentedControl::insertSegmentWithImage(ImagePtr image, int index, bool) {
    index = std::clamp(index, 0, numberOfSegments());
    segments_.insert(segments_.begin() + index, Segment{"", std::move(image), true, 0});
    // An empty title keeps titles_ in step, since the segment count is read from it.
    titles_.insert(titles_.begin() + index, "");
    if (selected_ >= index) ++selected_;
}

void SegmentedControl::removeSegmentAtIndex(int index, bool) {
    if (index < 0 || index >= numberOfSegments()) return;
    segments_.erase(segments_.begin() + index);
    titles_.erase(titles_.begin() + index);
    // Removing the selected segment clears the selection; removing one before it moves the index
    // down by one.
    if (selected_ == index) selected_ = kNoSegment;
    else if (selected_ > index) --selected_;
}

void SegmentedControl::removeAllSegments() {
    segments_.clear();
    titles_.clear();
    selected_ = kNoSegment;
}

void SegmentedControl::setTitle(const std::string& title, int s) {
    if (s < 0 || s >= numberOfSegments()) return;
    segments_[size_t(s)].title = title;
    // Both vectors are updated together so titles_ stays in step with segments_.
    titles_[size_t(s)] = title;
    setNeedsDisplay();
}

std::string SegmentedControl::titleForSegmentAtIndex(int s) const {
    return s >= 0 && s < numberOfSegments() ? segments_[size_t(s)].title : std::string();
}

void SegmentedControl::setImage(ImagePtr image, int s) {
    if (s >= 0 && s < numberOfSegments()) segments_[size_t(s)].image = std::move(image);
}

ImagePtr SegmentedControl::imageForSegmentAtIndex(int s) const {
    return s >= 0 && s < numberOfSegments() ? segments_[size_t(s)].image : nullptr;
}

void SegmentedControl::setEnabledForSegmentAtIndex(bool e, int s) {
    if (s >= 0 && s < numberOfSegments()) segments_[size_t(s)].enabled = e;
}

bool SegmentedControl::isEnabledForSegmentAtIndex(int s) const {
    return s >= 0 && s < numberOfSegments() && segments_[size_t(s)].enabled;
}

void SegmentedControl::setWidth(double w, int s) {
    if (s >= 0 && s < numberOfSegments()) segments_[size_t(s)].width = w;
}

void SegmentedControl::setSelectedSegmentIndex(int i) {
    // Any index out of range means no selection, not an error.
    selected_ = i >= 0 && i < numberOfSegments() ? i : kNoSegment;
    setNeedsDisplay();
}

Rect SegmentedControl::segmentRect(int s) const {
    int n = numberOfSegments();
    if (s < 0 || s >= n) return Rect::null();
    // Fixed widths first; the others share the rest equally.
    double fixed = 0;
    int automatic = 0;
    for (auto& seg : segments_) {
        if (seg.width > 0) fixed += seg.width;
        else ++automatic;
    }
    // Fixed widths are taken first and the rest is split equally: in 300 points with widths 0, 100
    // and 0, share is 100 and segment 2 starts at x 200. Fixed widths wider than the bounds leave
    // share at 0.
    double share = automatic > 0 ? std::max(0.0, bounds().width() - fixed) / automatic : 0;
    double x = 0;
    for (int i = 0; i < s; ++i) x += segments_[size_t(i)].width > 0 ? segments_[size_t(i)].width : share;
    double w = segments_[size_t(s)].width > 0 ? segments_[size_t(s)].width : share;
    return Rect(x, 0, w, bounds().height());
}

int SegmentedControl::segmentAt(Point p) const {
    for (int i = 0; i < numberOfSegments(); ++i) {
        Rect r = segmentRect(i);
        // The test is half-open in x, so a point on a shared edge belongs to the segment on the
        // right; a point outside the bounds height hits no segment.
        if (p.x >= r.x() && p.x < r.x() + r.width() && p.y >= 0 && p.y < bounds().height()) return i;
    }
    return kNoSegment;
}

bool SegmentedControl::beginTracking(Point p) {
    int s = segmentAt(p);
    // Returning false refuses the touch, so a disabled segment or an empty area starts no
    // tracking.
    if (s == kNoSegment || !segments_[size_t(s)].enabled) return false;
    // Tapping the selected segment again sends nothing, unless the control is momentary, where
    // every tap sends value-changed.
    if (s != selected_ || momentary_) {
        selected_ = s;
        setNeedsDisplay();
        sendActionsForControlEvents(ControlEvent::ValueChanged);
    }
    return true;
}

void SegmentedControl::endTracking(Point, bool) {
    // A momentary control clears its selection at release, so the segment shows selected only
    // while pressed.
    if (momentary_) {
        selected_ = kNoSegment;
        setNeedsDisplay();
    }
}

std::vector<std::string> SegmentedControl::visibleTexts() const {
    std::vector<std::string> out;
    // Image segments have empty titles and add nothing.
    for (auto& s : segments_)
        if (!s.title.empty()) out.push_back(s.title);
    return out;
}

// --- page control

PageControl::PageControl(const Rect& frame) : Control(frame) {
    setBackgroundColor(std::nullopt);
    setOpaque(false);
}

void PageControl::setNumberOfPages(int n) {
    pages_ = std::max(0, n);
    // A negative count becomes 0, and the current page is pulled into 0..pages-1 (0 when there are
    // no pages): page 4 with 3 pages becomes 2.
    current_ = std::clamp(current_, 0, std::max(0, pages_ - 1));
    // Setting the count or the page also shows it at once, dropping any deferred display.
    displayed_ = current_;
    setNeedsDisplay();
}

void PageControl::setCurrentPage(int p) {
    current_ = std::clamp(p, 0, std::max(0, pages_ - 1));
    displayed_ = current_;
    setNeedsDisplay();
}

void PageControl::endTracking(Point p, bool inside) {
    if (!inside || pages_ < 2) return;
    // The tap side picks the direction: in bounds 100 wide, a release at x 60 moves one page on
    // and at x 40 one page back.
    int next = p.x >= bounds().width() / 2 ? current_ + 1 : current_ - 1;
    // A tap past the first or last page changes nothing and sends no action.
    if (next < 0 || next >= pages_) return;
    current_ = next;
    // When deferring, the dots keep showing the old page until updateCurrentPageDisplay.
    if (!defers_) displayed_ = current_;
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}

// --- activity indicator

namespace {
Size indicatorSize(ActivityIndicatorStyle s) {
    // WhiteLarge is 37 square and the other styles are 20 square.
    return s == ActivityIndicatorStyle::WhiteLarge ? Size{37, 37} : Size{20, 20};
}
}  // namespace

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle style)
    : View(Rect({0, 0}, indicatorSize(style))), style_(style) {
    // The indicator takes no touches and stays hidden until startAnimating.
    setUserInteractionEnabled(false);
    setHidden(true);
}

ActivityIndicatorView::ActivityIndicatorView(const Rect& frame, ActivityIndicatorStyle style) : View(frame), style_(style) {
    setUserInteractionEnabled(false);
    setHidden(true);
}

void ActivityIndicatorView::setActivityIndicatorViewStyle(ActivityIndicatorStyle s) {
    style_ = s;
    Rect f = frame();
    // The size follows the style, while the origin is kept.
    setFrame(Rect(f.origin, indicatorSize(s)));
}

void ActivityIndicatorView::startAnimating() {
    animating_ = true;
    setHidden(false);
}

void ActivityIndicatorView::stopAnimating() {
    animating_ = false;
    // Stopping hides the view only when hidesWhenStopped is set; otherwise it stays visible and
    // draw paints nothing.
    if (hidesWhenStopped_) setHidden(true);
}

void ActivityIndicatorView::setHidesWhenStopped(bool h) {
    hidesWhenStopped_ = h;
    // While stopped the new setting applies at once; while animating the view stays visible until
    // stopAnimating.
    if (!animating_) setHidden(h);
}

// --- progress

ProgressView::ProgressView(ProgressViewStyle style) : View(Rect(0, 0, 150, style == ProgressViewStyle::Bar ? 11 : 9)), style_(style) {
    setBackgroundColor(std::nullopt);
    setOpaque(false);
}

void ProgressView::setProgress(double p, bool) {
    // Values outside 0..1 are pinned to the nearest end.
    progress_ = std::clamp(p, 0.0, 1.0);
    setNeedsDisplay();
}

}  // namespace kit
