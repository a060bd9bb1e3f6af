/*
 * Implements a tile-less map. The region's centre and span define a linear projection.
 * layoutSubviews uses it to centre each annotation view, plus its centerOffset. Touch panning and
 * the point/coordinate converters share the same projection. Annotations live in entries_ next to
 * their views, which are map subviews. On removal the views are pooled by reuse identifier and
 * handed out again by dequeue. Selection keeps one annotation and shows its callout, which the pin
 * adds to the map rather than to itself. Showing the user's location starts a location service,
 * whose fixes reach updateUserLocation through an owned tracker. Changes are reported to a weakly
 * held delegate.
 */
#include "kit/ui/MapView.h"

#include <algorithm>
#include <cmath>

#include "kit/graphics/Text.h"
#include "kit/location/LocationManager.h"
#include "kit/ui/Label.h"

namespace kit {

namespace {
// Metres per degree of latitude. aroundCenter also uses it for longitude, after scaling by
// cos(latitude).
constexpr double kMetersPerDegree = 111320;

// Walks v's ancestors (not v itself) to the nearest MapView, or returns nullptr when v is not
// inside a map. Pins and their callout accessory actions use it to reach the map.
MapView* mapOf(const View* v) {
    for (View* p = v->parent(); p; p = p->parent())
        if (auto m = dynamic_cast<MapView*>(p)) return m;
    return nullptr;
}
}  // namespace

// Converts metres to degrees; a degree of longitude shrinks with cos(latitude). Example: at
// latitude 60 (cos 0.5) with 1000 m each way, latitudeDelta is 1000/111320 ≈ 0.00898 and
// longitudeDelta is 1000/55660 ≈ 0.01797.
CoordinateRegion CoordinateRegion::aroundCenter(LocationCoordinate2D c, double latMeters, double lonMeters) {
    // The 0.01 floor keeps the division finite at the poles, where cos is 0. Beyond about 89.4
    // degrees the longitude span stops growing.
    double cosLat = std::max(0.01, std::cos(c.latitude * M_PI / 180));
    return {c, {latMeters / kMetersPerDegree, lonMeters / (kMetersPerDegree * cosLat)}};
}

// --- annotation views

AnnotationView::AnnotationView(AnnotationPtr annotation, std::string reuseIdentifier)
    : View(Rect(0, 0, 32, 39)), annotation_(std::move(annotation)), reuseIdentifier_(std::move(reuseIdentifier)) {
    // Transparent and non-opaque, so only what draw paints shows over the map.
    setBackgroundColor(std::nullopt);
    setOpaque(false);
}

AnnotationView::~AnnotationView() {
    // The callout is a subview of the host, normally the map, not of this view. It must be removed
    // here, or it would stay on the map after the pin is gone.
    if (callout_) callout_->removeFromSuperview();
}

// Resizes the bounds to the image but restores the centre, so a pin already placed by
// layoutSubviews stays on its coordinate. A null image keeps the current size.
void AnnotationView::setImage(ImagePtr i) {
    image_ = std::move(i);
    if (image_) {
        Point c = center();
        setBounds(Rect({0, 0}, image_->size()));
        setCenter(c);
    }
    setNeedsDisplay();
}

void AnnotationView::setSelected(bool s, bool) {
    selected_ = s;
    // A callout needs canShowCallout, an annotation and a non-empty title. Deselecting passes
    // false, which removes any callout. The animated flag is not used.
    showCallout(s && canShowCallout_ && annotation_ && !annotation_->title().empty());
}

void AnnotationView::showCallout(bool show) {
    // The old callout is always dropped first. Repeated calls never stack callouts, and hiding
    // uses the same path as a rebuild.
    if (callout_) {
        callout_->removeFromSuperview();
        callout_.reset();
    }
    if (!show) return;
    // A fixed 200 x 46 box. Accessories are centred in its 46-point height.
    auto box = View::make(Rect(0, 0, 200, 46));
    box->setBackgroundColor(Color::rgba(0.1, 0.1, 0.1, 0.85));
    box->layer().cornerRadius = 6;
    // x is where the labels start. Example: a 30-wide left accessory gives x = 8 + 30 + 6 = 44. A
    // 30-wide right one gives right = 44, so the labels are 200 - 44 - 44 = 112 wide. With no
    // accessories they are 184 wide from x = 8.
    double x = 8;
    if (left_) {
        Rect f = left_->frame();
        left_->setFrame(Rect(x, (46 - f.height()) / 2, f.width(), f.height()));
        box->addSubview(left_);
        x += f.width() + 6;
    }
    double right = right_ ? right_->frame().width() + 14 : 8;
    auto title = std::make_shared<Label>(Rect(x, 4, 200 - x - right, 22));
    title->setBackgroundColor(std::nullopt);
    title->setTextColor(Color::white());
    title->setFont(Font::boldSystemFont(15));
    title->setText(annotation_->title());
    box->addSubview(title);
    auto sub = std::make_shared<Label>(Rect(x, 25, 200 - x - right, 18));
    sub->setBackgroundColor(std::nullopt);
    sub->setTextColor(Color::gray(0.85));
    sub->setFont(Font::systemFont(12));
    sub->setText(annotation_->subtitle());
    box->addSubview(sub);
    if (right_) {
        Rect f = right_->frame();
        // The right accessory sits 8 points from the box's right edge.
        right_->setFrame(Rect(200 - f.width() - 8, (46 - f.height()) / 2, f.width(), f.height()));
        box->addSubview(right_);
    }
    for (auto& acc : {left_, right_}) {
        if (auto c = std::dynamic_pointer_cast<Control>(acc)) {
            // The same accessory views are reused on every rebuild, so earlier targets are cleared
            // before this action is added.
            c->removeAllTargets();
            // Weak captures keep the action, which the accessory holds, from keeping the pin or
            // the accessory alive. If either is gone by the time of the tap, the tap does nothing.
            std::weak_ptr<View> weakSelf = self();
            std::weak_ptr<View> weakCtl = c;
            c->addAction(
                [weakSelf, weakCtl] {
                    auto v = std::static_pointer_cast<AnnotationView>(weakSelf.lock());
                    auto ctl = std::static_pointer_cast<Control>(weakCtl.lock());
                    if (!v || !ctl) return;
                    // A pin that is not inside a map ignores the tap.
                    if (MapView* m = mapOf(v.get())) m->calloutAccessoryTapped(v.get(), ctl.get());
                },
                ControlEvent::TouchUpInside);
        }
    }
    callout_ = box;
    // Over the map, not inside the pin: the callout lies outside the pin's bounds.
    View* host = parent() ? parent() : this;
    // Hosted by the pin's parent because the box lies outside the pin's bounds. A pin without a
    // parent hosts the box itself.
    host->addSubview(box);
    // layoutSubviews calls placeCallout again whenever pins move, so the callout follows.
    placeCallout();
}

void AnnotationView::placeCallout() {
    if (!callout_) return;
    View* host = callout_->parent();
    Rect b = bounds();
    // The callout centre in the pin's own coordinates is the pin's horizontal middle, 25 points
    // above its top edge, each shifted by calloutOffset_. Example: a 32-wide pin with a zero
    // offset gives (16, -25).
    Point above{b.width() / 2 + calloutOffset_.x, -25 + calloutOffset_.y};
    // Converted into the host's coordinates unless the pin hosts the callout itself.
    callout_->setCenter(host == this ? above : convertPointTo(above, host));
}

void AnnotationView::touchesEnded(const Touches&, const Event&) {
    // Any touch ending on the pin selects its annotation through the map. Outside a map the touch
    // does nothing.
    if (MapView* m = mapOf(this)) m->annotationViewTapped(this);
}

PinAnnotationView::PinAnnotationView(AnnotationPtr annotation, std::string reuseIdentifier)
    : AnnotationView(std::move(annotation), std::move(reuseIdentifier)) {
    // MapView::layoutSubviews adds this offset to the coordinate's projected point when centring
    // the pin.
    setCenterOffset({8, -16});
}

// --- map

// Hands the location service's fixes to the map while it shows the user's position.
class MapView::UserTracker : public LocationManagerDelegate {
public:
    explicit UserTracker(MapView* map) : map_(map) {}
    void locationManagerDidUpdateToLocation(LocationManager*, const Location& fix,
                                            const std::optional<Location>&) override {
        // Only latitude and longitude are passed on; the previous fix is ignored.
        // updateUserLocation then drops the fix unless the map shows the user and the coordinate
        // is in range.
        map_->updateUserLocation({fix.latitude, fix.longitude});
    }
    void locationManagerDidFailWithError(LocationManager*, const LocationError& error) override {
        map_->failToLocateUser(error.localizedDescription);
    }

private:
    MapView* map_;  // the map owns the tracker
};

MapView::MapView(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::fromWords(229, 227, 223));
    // Clipping keeps pins projected outside the region from drawing beyond the map.
    setClipsToBounds(true);
}

MapView::~MapView() {
    if (locationManager_) {
        // The tracker, which points at this map by plain pointer, is detached from the service
        // before the service is stopped.
        locationManager_->setDelegate({});
        locationManager_->stopUpdatingLocation();
    }
}

namespace {
constexpr double kTileSize = 256;

double mercatorY(double latitude) {
    // Clamped to the Mercator limit, where y reaches 0 and 1, so tan and 1/cos stay finite.
    // Example: latitude 0 gives log(0 + 1) = 0, so y = 0.5.
    const double lat = std::clamp(latitude, -85.05112878, 85.05112878) * M_PI / 180;
    return (1 - std::log(std::tan(lat) + 1 / std::cos(lat)) / M_PI) / 2;  // 0 at the top, 1 at the bottom
}

// Inverse of mercatorY: y = 0.5 gives sinh(0) = 0, which is latitude 0.
double latitudeOfMercatorY(double y) { return std::atan(std::sinh(M_PI * (1 - 2 * y))) * 180 / M_PI; }
}  // namespace

void MapView::setCenterCoordinate(LocationCoordinate2D c, int zoomLevel, bool animated) {
    zoomLevel = std::clamp(zoomLevel, 0, kMaxZoomLevel);
    // World width in points at this level. Example: zoom 10 gives 256 x 1024 = 262144, so a
    // 320-wide view spans 360 x 320 / 262144 ≈ 0.44 degrees of longitude.
    const double world = kTileSize * std::pow(2.0, zoomLevel);
    Rect b = bounds();
    // Falls back to 320 x 480 while the view has no size, so a region can be set before layout.
    const double width = b.width() > 0 ? b.width() : 320, height = b.height() > 0 ? b.height() : 480;
    const double y = mercatorY(c.latitude);
    // Half the view height is measured above and below the centre in Mercator space, then turned
    // back into degrees. Only the difference, top - bottom, becomes the latitude span.
    const double top = latitudeOfMercatorY(y - height / 2 / world);
    const double bottom = latitudeOfMercatorY(y + height / 2 / world);
    // At low levels the longitude span can exceed 360: zoom 0 at width 320 gives 450. setRegion
    // clamps it to 360.
    setRegion({c, {top - bottom, 360 * width / world}}, animated);
}

int MapView::zoomLevel() const {
    const double width = bounds().width() > 0 ? bounds().width() : 320;
    // Inverse of the longitude formula above. Example: a 0.4395-degree span in a 320-wide view
    // gives log2(360 x 320 / (0.4395 x 256)) ≈ log2(1024) = 10. setRegion keeps the span at least
    // 1e-6, so the division stays finite.
    const double z = std::log2(360 * width / (region_.span.longitudeDelta * kTileSize));
    // Narrow views or full-world spans can give a negative level; the clamp turns it into 0.
    return std::clamp(int(std::lround(z)), 0, kMaxZoomLevel);
}

void MapView::touchesBegan(const Touches& t, const Event&) {
    // With scrolling off no start point is stored, so the later handlers only run endPan's reset.
    if (!scrollEnabled_ || t.empty()) return;
    panFrom_ = t.front()->windowLocation;
    panned_ = false;
}

void MapView::touchesMoved(const Touches& t, const Event&) {
    if (!panFrom_ || t.empty()) return;
    const Point now = t.front()->windowLocation;
    // A move to the same point is not a pan, so a plain tap never reports a region change.
    if (now.x == panFrom_->x && now.y == panFrom_->y) return;
    if (!panned_) {
        // willChange is sent only on the first real move, and endPan sends the matching didChange.
        // The map is held alive while the delegate runs.
        auto keep = self();
        if (auto d = delegate_.lock()) d->mapViewRegionWillChangeAnimated(this, false);
    }
    panned_ = true;
    // Incremental: each move pans by the distance since the previous move, then the start point
    // advances.
    panBy({now.x - panFrom_->x, now.y - panFrom_->y});
    panFrom_ = now;
}

void MapView::touchesEnded(const Touches& t, const Event& e) {
    // The final position is applied first, so any movement between the last move event and
    // lift-off still counts.
    touchesMoved(t, e);
    endPan();
}

// A cancelled drag keeps the panning already applied, and endPan still sends didChange if the map
// moved.
void MapView::touchesCancelled(const Touches&, const Event&) { endPan(); }

void MapView::panBy(Point delta) {
    Rect b = bounds();
    // Skipped while the view has no size, which would otherwise divide by zero.
    if (b.width() <= 0 || b.height() <= 0) return;
    // The content follows the finger: the centre moves the other way.
    region_.center.longitude -= delta.x / b.width() * region_.span.longitudeDelta;
    region_.center.latitude += delta.y / b.height() * region_.span.latitudeDelta;
    // Latitude stops at the poles, while longitude wraps once across ±180.
    region_.center.latitude = std::clamp(region_.center.latitude, -90.0, 90.0);
    if (region_.center.longitude > 180) region_.center.longitude -= 360;
    if (region_.center.longitude < -180) region_.center.longitude += 360;
    // The next layout re-projects every pin and its callout for the new centre.
    setNeedsLayout();
    setNeedsDisplay();
}

void MapView::endPan() {
    // Captured before the reset, so the drag state is cleared whether or not the delegate is told.
    const bool moved = panned_;
    panFrom_.reset();
    panned_ = false;
    if (!moved) return;
    auto keep = self();
    if (auto d = delegate_.lock()) d->mapViewRegionDidChangeAnimated(this, false);
}

void MapView::setRegion(const CoordinateRegion& r, bool animated) {
    auto keep = self();
    // willChange comes before the assignment and didChange after it, even when the region is
    // unchanged. The delegate is looked up again for the second call.
    if (auto d = delegate_.lock()) d->mapViewRegionWillChangeAnimated(this, animated);
    region_ = r;
    // Clamping the spans to [1e-6, 180] and [1e-6, 360] keeps the projection and zoomLevel free of
    // division by zero. The centre is stored as given.
    region_.span.latitudeDelta = std::clamp(r.span.latitudeDelta, 1e-6, 180.0);
    region_.span.longitudeDelta = std::clamp(r.span.longitudeDelta, 1e-6, 360.0);
    setNeedsLayout();
    setNeedsDisplay();
    if (auto d = delegate_.lock()) d->mapViewRegionDidChangeAnimated(this, animated);
}

// Keeps the current span and moves only the centre.
void MapView::setCenterCoordinate(LocationCoordinate2D c, bool animated) {
    CoordinateRegion r = region_;
    r.center = c;
    setRegion(r, animated);
}

// Widens whichever span is too narrow for the view's width-to-height ratio and never shrinks one.
// Example: bounds 320 x 480 (aspect 0.667) with spans lat 0.1 and lon 0.05 give 0.5 < 0.667, so
// longitude becomes 0.1 x 0.667 ≈ 0.0667. The 1e-9 floor guards a zero latitude span. A view with
// no size returns the region unchanged.
CoordinateRegion MapView::regionThatFits(const CoordinateRegion& r) const {
    Rect b = bounds();
    if (b.width() <= 0 || b.height() <= 0) return r;
    CoordinateRegion out = r;
    double aspect = b.width() / b.height();
    if (r.span.longitudeDelta / std::max(1e-9, r.span.latitudeDelta) < aspect)
        out.span.longitudeDelta = r.span.latitudeDelta * aspect;
    else
        out.span.latitudeDelta = r.span.longitudeDelta / aspect;
    return out;
}

// Turning location on creates the tracker and the service once. Turning it off stops and releases
// the service but keeps the tracker.
void MapView::setShowsUserLocation(bool s) {
    showsUser_ = s;
    if (s && !locationManager_) {
        tracker_ = std::make_shared<UserTracker>(this);
        locationManager_ = LocationManager::create();
        locationManager_->setDelegate(tracker_);
        locationManager_->startUpdatingLocation();
    } else if (!s && locationManager_) {
        locationManager_->setDelegate({});
        locationManager_->stopUpdatingLocation();
        locationManager_.reset();
    }
    // Turning off removes the user annotation. Turning on re-adds it only if an earlier fix
    // exists; otherwise the first fix adds it in updateUserLocation. hasFix is not cleared on
    // turning off, so the old coordinate shows again.
    userLocation_->setUpdating(s);
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](auto& e) { return e.annotation == userLocation_; });
    if (!s && it != entries_.end()) removeAnnotation(userLocation_.get());
    if (s && userLocation_->hasFix() && it == entries_.end()) addAnnotation(userLocation_);
}

bool MapView::isUserLocationVisible() const {
    // False until a fix arrives. The bounds test includes the edges.
    if (!showsUser_ || !userLocation_->hasFix()) return false;
    Point p = convertCoordinateToPoint(userLocation_->coordinate(), this);
    Rect b = bounds();
    return p.x >= 0 && p.y >= 0 && p.x <= b.width() && p.y <= b.height();
}

void MapView::updateUserLocation(LocationCoordinate2D c) {
    if (!showsUser_ || !c.isValid()) return;
    userLocation_->setCoordinate(c);
    // Read before setHasFix, so the annotation is added on the first fix only. The coordinate is
    // set earlier so that addAnnotation's layout places it correctly.
    bool first = !userLocation_->hasFix();
    userLocation_->setHasFix(true);
    if (first) addAnnotation(userLocation_);
    // Later fixes move the existing view at the next layout.
    setNeedsLayout();
    if (auto d = delegate_.lock()) d->mapViewDidUpdateUserLocation(this, userLocation_.get());
}

void MapView::failToLocateUser(const std::string& error) {
    if (auto d = delegate_.lock()) d->mapViewDidFailToLocateUserWithError(this, error);
}

// The delegate's view wins. When it returns nullptr, the user's location gets a 16-point round dot
// (corner radius is half the side) and any other annotation gets a pin.
AnnotationViewPtr MapView::makeView(const AnnotationPtr& a) {
    AnnotationViewPtr v;
    if (auto d = delegate_.lock()) v = d->mapViewViewForAnnotation(this, a);
    if (!v) {
        if (a == userLocation_) {
            v = std::make_shared<AnnotationView>(a, "user");
            v->setBounds(Rect(0, 0, 16, 16));
            v->setBackgroundColor(Color::fromWords(0, 122, 255));
            v->layer().cornerRadius = 8;
            v->layer().borderWidth = 2;
            v->layer().borderColor = Color::white();
        } else {
            v = std::make_shared<PinAnnotationView>(a, "pin");
        }
    }
    // Always set, so a view the delegate took from the pool shows this annotation rather than its
    // previous one.
    v->setAnnotation(a);
    return v;
}

void MapView::addAnnotation(const AnnotationPtr& a) { addAnnotations({a}); }

// Null annotations and ones already present (same pointer) are skipped. Layout runs even when
// nothing was added. The delegate gets one call that lists only the new views.
void MapView::addAnnotations(const std::vector<AnnotationPtr>& as) {
    std::vector<AnnotationView*> made;
    for (auto& a : as) {
        if (!a || std::any_of(entries_.begin(), entries_.end(), [&](auto& e) { return e.annotation == a; })) continue;
        auto v = makeView(a);
        entries_.push_back({a, v});
        addSubview(v);
        made.push_back(v.get());
    }
    layoutSubviews();
    if (!made.empty())
        if (auto d = delegate_.lock()) d->mapViewDidAddAnnotationViews(this, made);
}

// Drops the annotation from the selection without telling the delegate. It then hides the callout,
// takes the view off the map and pools it under its reuse identifier. Views with an empty
// identifier are released instead.
void MapView::removeAnnotation(const Annotation* a) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](auto& e) { return e.annotation.get() == a; });
    if (it == entries_.end()) return;
    selected_.erase(std::remove_if(selected_.begin(), selected_.end(), [&](auto& s) { return s.get() == a; }), selected_.end());
    auto v = it->view;
    entries_.erase(it);
    v->setSelected(false);
    v->removeFromSuperview();
    if (!v->reuseIdentifier().empty()) pool_[v->reuseIdentifier()].push_back(v);
}

void MapView::removeAnnotations(const std::vector<AnnotationPtr>& as) {
    for (auto& a : as) removeAnnotation(a.get());
}

std::vector<AnnotationPtr> MapView::annotations() const {
    std::vector<AnnotationPtr> out;
    for (auto& e : entries_) out.push_back(e.annotation);
    return out;
}

AnnotationView* MapView::viewForAnnotation(const Annotation* a) const {
    for (auto& e : entries_)
        if (e.annotation.get() == a) return e.view.get();
    return nullptr;
}

// Last in, first out. prepareForReuse runs before the view is handed back.
AnnotationViewPtr MapView::dequeueReusableAnnotationViewWithIdentifier(const std::string& id) {
    auto it = pool_.find(id);
    if (it == pool_.end() || it->second.empty()) return nullptr;
    auto v = it->second.back();
    it->second.pop_back();
    v->prepareForReuse();
    return v;
}

void MapView::selectAnnotation(const AnnotationPtr& a, bool animated) {
    // Does nothing for an annotation with no view on the map.
    AnnotationView* v = a ? viewForAnnotation(a.get()) : nullptr;
    if (!v) return;
    // One selection at a time.
    for (auto& s : std::vector(selected_))
        if (s != a) deselectAnnotation(s.get(), animated);
    // The loop above walks a copy because deselectAnnotation erases from selected_. Reselecting
    // the current annotation stops here, without another delegate call.
    if (std::find(selected_.begin(), selected_.end(), a) != selected_.end()) return;
    selected_.push_back(a);
    v->setSelected(true, animated);
    // Brings the pin to the front among the map's subviews.
    bringSubviewToFront(v);
    if (auto d = delegate_.lock()) d->mapViewDidSelectAnnotationView(this, v);
}

void MapView::deselectAnnotation(const Annotation* a, bool animated) {
    // Annotations that are not selected are ignored. The delegate hears only when the annotation
    // still has a view.
    auto it = std::find_if(selected_.begin(), selected_.end(), [&](auto& s) { return s.get() == a; });
    if (it == selected_.end()) return;
    selected_.erase(it);
    if (AnnotationView* v = viewForAnnotation(a)) {
        v->setSelected(false, animated);
        if (auto d = delegate_.lock()) d->mapViewDidDeselectAnnotationView(this, v);
    }
}

std::vector<AnnotationPtr> MapView::selectedAnnotations() const { return selected_; }

void MapView::annotationViewTapped(AnnotationView* v) {
    // A tap always selects and never toggles. A pin with no annotation is ignored.
    if (v->annotation()) selectAnnotation(v->annotation(), true);
}

void MapView::calloutAccessoryTapped(AnnotationView* v, Control* c) {
    // Keeps the map alive through the delegate call.
    auto keep = self();
    if (auto d = delegate_.lock()) d->mapViewAnnotationViewCalloutAccessoryControlTapped(this, v, c);
}

Point MapView::convertCoordinateToPoint(LocationCoordinate2D c, const View* toView) const {
    Rect b = bounds();
    // Linear projection: x runs from the region's west edge to its east edge across the width, and
    // y runs from the north edge down. Example: with centre longitude 116.4, span 0.05 and width
    // 320, longitude 116.4 gives (116.4 - 116.375) / 0.05 x 320 = 160.
    double x = (c.longitude - (region_.center.longitude - region_.span.longitudeDelta / 2)) / region_.span.longitudeDelta * b.width();
    double y = ((region_.center.latitude + region_.span.latitudeDelta / 2) - c.latitude) / region_.span.latitudeDelta * b.height();
    // Offset by the bounds origin so the point is in this view's own coordinates.
    Point p{b.x() + x, b.y() + y};
    return toView && toView != this ? convertPointTo(p, toView) : p;
}

// Inverse of convertCoordinateToPoint. With no size it returns the region's centre.
LocationCoordinate2D MapView::convertPointToCoordinate(Point p, const View* fromView) const {
    if (fromView && fromView != this) p = convertPointFrom(p, fromView);
    Rect b = bounds();
    if (b.width() <= 0 || b.height() <= 0) return region_.center;
    double lon = region_.center.longitude - region_.span.longitudeDelta / 2 + (p.x - b.x()) / b.width() * region_.span.longitudeDelta;
    double lat = region_.center.latitude + region_.span.latitudeDelta / 2 - (p.y - b.y()) / b.height() * region_.span.latitudeDelta;
    return {lat, lon};
}

// Re-projects every annotation on each layout and moves open callouts along with their pins.
// setRegion and panBy request this layout.
void MapView::layoutSubviews() {
    for (auto& e : entries_) {
        Point p = convertCoordinateToPoint(e.annotation->coordinate(), this);
        Point off = e.view->centerOffset();
        e.view->setCenter({p.x + off.x, p.y + off.y});
        e.view->placeCallout();
    }
}

void MapView::draw(BitmapContext& ctx, const Rect&) {
    // No tiles: a light grid so a person sees the map move.
    Rect b = bounds();
    // Vertical lines first, then horizontal ones, every 40 points from 40, so no line falls on the
    // top or left edge.
    ctx.setStrokeColor(Color::gray(0.8));
    ctx.setLineWidth(1);
    for (double x = 40; x < b.width(); x += 40) {
        ctx.beginPath();
        ctx.moveTo(x, 0);
        ctx.lineTo(x, b.height());
        ctx.strokePath();
    }
    for (double y = 40; y < b.height(); y += 40) {
        ctx.beginPath();
        ctx.moveTo(0, y);
        ctx.lineTo(b.width(), y);
        ctx.strokePath();
    }
}

void AnnotationView::draw(BitmapContext& ctx, const Rect&) {
    // Draws the image at its own size from the origin; setImage sized the bounds to match.
    if (image_) ctx.drawImageOriented(Rect({0, 0}, image_->size()), image_);
}

void PinAnnotationView::draw(BitmapContext& ctx, const Rect&) {
    // A custom image replaces the drawn pin.
    if (image()) return AnnotationView::draw(ctx, bounds());
    // Any colour other than Red or Green gets the third fill, which covers Purple.
    Color c = pinColor_ == PinAnnotationColor::Red     ? Color::fromWords(220, 30, 30)
              : pinColor_ == PinAnnotationColor::Green ? Color::fromWords(30, 170, 60)
                                                       : Color::fromWords(140, 60, 190);
    // The stem is drawn first and the head over it, so the head covers the stem's top.
    ctx.setFillColor(Color::gray(0.3));
    ctx.fillRect(Rect(7, 12, 2, 26));
    ctx.setFillColor(c);
    ctx.fillEllipseInRect(Rect(2, 1, 12, 12));
}

}  // namespace kit
