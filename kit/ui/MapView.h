/*
 * Declares the map's value types (coordinate, span and region), the annotation model, the views
 * that draw annotations and their callouts, the delegate interface and the map view. Annotations
 * supply only a coordinate and text. MapView pairs each one with an AnnotationView taken from the
 * delegate or a default. It positions that view from the current region and reports selection and
 * taps to the delegate. Shared pointers own annotations and views. The delegate is held weakly, so
 * its owner must keep it alive.
 */
#pragma once
// A map view without tiles: a region on a plain background, annotations placed by a
// linear projection of the region, the user's location, and selection with callouts.
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "kit/graphics/Image.h"
#include "kit/ui/Control.h"
#include "kit/ui/View.h"

namespace kit {

class MapView;

// Degrees; a default-constructed coordinate is (0, 0).
struct LocationCoordinate2D {
    double latitude = 0;
    double longitude = 0;
    bool operator==(const LocationCoordinate2D&) const = default;
    // Inclusive ranges. updateUserLocation drops fixes that fail this check.
    bool isValid() const { return latitude >= -90 && latitude <= 90 && longitude >= -180 && longitude <= 180; }
};

// Full width and height in degrees: the region runs from centre - delta/2 to centre + delta/2.
struct CoordinateSpan {
    double latitudeDelta = 0;
    double longitudeDelta = 0;
    bool operator==(const CoordinateSpan&) const = default;
};

struct CoordinateRegion {
    LocationCoordinate2D center;
    CoordinateSpan span;
    bool operator==(const CoordinateRegion&) const = default;
    // A region of about `meters` each way around a centre.
    static CoordinateRegion aroundCenter(LocationCoordinate2D center, double latitudinalMeters, double longitudinalMeters);
};

// Only coordinate is required. An empty title, which is the default, means no callout is shown.
class Annotation {
public:
    virtual ~Annotation() = default;
    virtual LocationCoordinate2D coordinate() const = 0;
    virtual std::string title() const { return {}; }
    virtual std::string subtitle() const { return {}; }
};

using AnnotationPtr = std::shared_ptr<Annotation>;

// Stores its values. Changing the coordinate moves a pin already on the map only at the map's next
// layout, which reads coordinate() again.
class PointAnnotation : public Annotation {
public:
    PointAnnotation() = default;
    PointAnnotation(LocationCoordinate2D c, std::string title, std::string subtitle = {})
        : coordinate_(c), title_(std::move(title)), subtitle_(std::move(subtitle)) {}
    LocationCoordinate2D coordinate() const override { return coordinate_; }
    void setCoordinate(LocationCoordinate2D c) { coordinate_ = c; }
    std::string title() const override { return title_; }
    void setTitle(std::string t) { title_ = std::move(t); }
    std::string subtitle() const override { return subtitle_; }
    void setSubtitle(std::string s) { subtitle_ = std::move(s); }

private:
    LocationCoordinate2D coordinate_;
    std::string title_, subtitle_;
};

// The map's own annotation for the user. updating follows setShowsUserLocation, and hasFix becomes
// true on the first fix.
class UserLocation : public PointAnnotation {
public:
    UserLocation() { setTitle("当前位置"); }
    bool isUpdating() const { return updating_; }
    void setUpdating(bool u) { updating_ = u; }
    bool hasFix() const { return hasFix_; }
    void setHasFix(bool h) { hasFix_ = h; }

private:
    bool updating_ = false;
    bool hasFix_ = false;
};

// Owns the callout it builds while selected. MapView pools removed instances under
// reuseIdentifier.
class AnnotationView : public View {
public:
    AnnotationView(AnnotationPtr annotation, std::string reuseIdentifier);
    ~AnnotationView() override;

    const AnnotationPtr& annotation() const { return annotation_; }
    void setAnnotation(AnnotationPtr a) { annotation_ = std::move(a); }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    const ImagePtr& image() const { return image_; }
    void setImage(ImagePtr i);
    bool canShowCallout() const { return canShowCallout_; }
    void setCanShowCallout(bool c) { canShowCallout_ = c; }
    Point centerOffset() const { return centerOffset_; }
    void setCenterOffset(Point p) { centerOffset_ = p; }
    Point calloutOffset() const { return calloutOffset_; }
    void setCalloutOffset(Point p) { calloutOffset_ = p; }
    const ViewPtr& leftCalloutAccessoryView() const { return left_; }
    void setLeftCalloutAccessoryView(ViewPtr v) { left_ = std::move(v); }
    const ViewPtr& rightCalloutAccessoryView() const { return right_; }
    void setRightCalloutAccessoryView(ViewPtr v) { right_ = std::move(v); }
    bool isSelected() const { return selected_; }
    // Virtual; the base version stores the flag and shows or hides the callout.
    virtual void setSelected(bool s, bool animated = false);
    bool isDraggable() const { return draggable_; }
    void setDraggable(bool d) { draggable_ = d; }
    // The callout while selected (title, subtitle and the accessory views).
    View* calloutView() const { return callout_.get(); }
    // Called by dequeueReusableAnnotationViewWithIdentifier before a pooled view is handed out.
    // The base version does nothing.
    virtual void prepareForReuse() {}
    // Puts the callout above the pin (after the pin moved).
    void placeCallout();

    void touchesEnded(const Touches& t, const Event& e) override;
    void draw(BitmapContext& ctx, const Rect& rect) override;

private:
    void showCallout(bool show);
    AnnotationPtr annotation_;
    std::string reuseIdentifier_;
    ImagePtr image_;
    bool canShowCallout_ = false;
    // centerOffset_ shifts the pin from its projected point; calloutOffset_ shifts the callout
    // from its spot above the pin.
    Point centerOffset_, calloutOffset_;
    // Moved into the callout box on every build. Accessories that are controls get their action
    // rewired then.
    ViewPtr left_, right_;
    bool selected_ = false;
    bool draggable_ = false;
    // Lives in the host view, not in this one, while shown; otherwise null.
    ViewPtr callout_;
};

enum class PinAnnotationColor { Red, Green, Purple };

// The default pin, with a 32 x 39 frame. It is drawn in pinColor_ unless an image is set.
class PinAnnotationView : public AnnotationView {
public:
    PinAnnotationView(AnnotationPtr annotation, std::string reuseIdentifier);
    PinAnnotationColor pinColor() const { return pinColor_; }
    void setPinColor(PinAnnotationColor c) { pinColor_ = c; setNeedsDisplay(); }
    bool animatesDrop() const { return animatesDrop_; }
    void setAnimatesDrop(bool a) { animatesDrop_ = a; }
    void draw(BitmapContext& ctx, const Rect& rect) override;

private:
    PinAnnotationColor pinColor_ = PinAnnotationColor::Red;
    bool animatesDrop_ = false;
};

using AnnotationViewPtr = std::shared_ptr<AnnotationView>;

// Every method has an empty default, so a delegate overrides only what it needs.
class MapViewDelegate {
public:
    virtual ~MapViewDelegate() = default;
    // nullptr: a red pin (the user's location gets its own dot).
    virtual AnnotationViewPtr mapViewViewForAnnotation(MapView*, const AnnotationPtr&) { return nullptr; }
    // Called once per addAnnotations batch that added at least one view.
    virtual void mapViewDidAddAnnotationViews(MapView*, const std::vector<AnnotationView*>&) {}
    // For a drag, willChange comes at the first move and didChange when the drag ends. For
    // setRegion, both come within the same call.
    virtual void mapViewRegionWillChangeAnimated(MapView*, bool animated) { (void)animated; }
    virtual void mapViewRegionDidChangeAnimated(MapView*, bool animated) { (void)animated; }
    // Selection calls come from selecting and deselecting, not from removing a selected
    // annotation.
    virtual void mapViewDidSelectAnnotationView(MapView*, AnnotationView*) {}
    virtual void mapViewDidDeselectAnnotationView(MapView*, AnnotationView*) {}
    virtual void mapViewAnnotationViewCalloutAccessoryControlTapped(MapView*, AnnotationView*, Control*) {}
    virtual void mapViewDidUpdateUserLocation(MapView*, UserLocation*) {}
    virtual void mapViewDidFailToLocateUserWithError(MapView*, const std::string& error) { (void)error; }
    virtual void mapViewWillStartLoadingMap(MapView*) {}
    virtual void mapViewDidFinishLoadingMap(MapView*) {}
};

enum class MapType { Standard, Satellite, Hybrid };

class LocationManager;

class MapView : public View {
public:
    explicit MapView(const Rect& frame = {});
    ~MapView() override;

    void setDelegate(std::weak_ptr<MapViewDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<MapViewDelegate> delegate() const { return delegate_.lock(); }

    const CoordinateRegion& region() const { return region_; }
    void setRegion(const CoordinateRegion& r, bool animated = false);
    LocationCoordinate2D centerCoordinate() const { return region_.center; }
    void setCenterCoordinate(LocationCoordinate2D c, bool animated = false);
    // The region with the view's aspect: the span widened on one side.
    CoordinateRegion regionThatFits(const CoordinateRegion& r) const;
    // Zoom levels of the common tiled web maps (Mercator): at level z the world is 256 x 2^z
    // points wide. Centres on the coordinate with the span that level gives this view's size.
    void setCenterCoordinate(LocationCoordinate2D c, int zoomLevel, bool animated);
    // The level of the current region (rounded; 0..28).
    int zoomLevel() const;
    // Upper bound for the level passed to setCenterCoordinate and for zoomLevel's result.
    static constexpr int kMaxZoomLevel = 28;
    MapType mapType() const { return mapType_; }
    void setMapType(MapType t) { mapType_ = t; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool e) { scrollEnabled_ = e; }
    bool isZoomEnabled() const { return zoomEnabled_; }
    void setZoomEnabled(bool e) { zoomEnabled_ = e; }

    // The user's location: shown while asked for; while it is on, the map takes the fixes of
    // the location service (tests may also hand fixes in through updateUserLocation).
    bool showsUserLocation() const { return showsUser_; }
    // Starts or stops a location service owned by the map.
    void setShowsUserLocation(bool s);
    UserLocation* userLocation() const { return userLocation_.get(); }
    bool isUserLocationVisible() const;
    // Ignored unless showsUserLocation is on and the coordinate is valid.
    void updateUserLocation(LocationCoordinate2D c);
    void failToLocateUser(const std::string& error);

    // Adding the same annotation pointer again is a no-op.
    void addAnnotation(const AnnotationPtr& a);
    void addAnnotations(const std::vector<AnnotationPtr>& as);
    // Matches by identity; unknown annotations are ignored.
    void removeAnnotation(const Annotation* a);
    void removeAnnotations(const std::vector<AnnotationPtr>& as);
    std::vector<AnnotationPtr> annotations() const;
    AnnotationView* viewForAnnotation(const Annotation* a) const;
    // Null when no view with that identifier has been removed and left unclaimed.
    AnnotationViewPtr dequeueReusableAnnotationViewWithIdentifier(const std::string& identifier);

    // Keeps at most one selected annotation: selecting another first deselects the current one.
    void selectAnnotation(const AnnotationPtr& a, bool animated);
    void deselectAnnotation(const Annotation* a, bool animated);
    std::vector<AnnotationPtr> selectedAnnotations() const;

    // A toView of null or this returns this view's coordinates.
    Point convertCoordinateToPoint(LocationCoordinate2D c, const View* toView) const;
    LocationCoordinate2D convertPointToCoordinate(Point p, const View* fromView) const;

    void layoutSubviews() override;
    void draw(BitmapContext& ctx, const Rect& rect) override;
    // A finger drag moves the map (when scrolling is on); the delegate hears the region change
    // once, when the finger lifts after moving.
    void touchesBegan(const Touches& t, const Event& e) override;
    void touchesMoved(const Touches& t, const Event& e) override;
    void touchesEnded(const Touches& t, const Event& e) override;
    void touchesCancelled(const Touches& t, const Event& e) override;

    // The callout's accessory was tapped (from the annotation view).
    void calloutAccessoryTapped(AnnotationView* v, Control* c);
    void annotationViewTapped(AnnotationView* v);

private:
    // entries_ keeps insertion order, which is also the order the views were added as subviews.
    struct Entry {
        AnnotationPtr annotation;
        AnnotationViewPtr view;
    };
    AnnotationViewPtr makeView(const AnnotationPtr& a);
    void panBy(Point windowDelta);
    void endPan();
    class UserTracker;
    // Weak: the map never keeps its delegate alive.
    std::weak_ptr<MapViewDelegate> delegate_;
    // Centred at (39.9, 116.4) with 0.05-degree spans until setRegion or panning changes it.
    CoordinateRegion region_{{39.9, 116.4}, {0.05, 0.05}};
    MapType mapType_ = MapType::Standard;
    bool scrollEnabled_ = true, zoomEnabled_ = true;
    bool showsUser_ = false;
    // Created with the map and reused across toggles, so hasFix and the last coordinate survive
    // turning location off.
    std::shared_ptr<UserLocation> userLocation_ = std::make_shared<UserLocation>();
    std::vector<Entry> entries_;
    // Changed by selectAnnotation, deselection and removal; selectAnnotation keeps it to one
    // element.
    std::vector<AnnotationPtr> selected_;
    // Removed views keyed by reuse identifier. They leave only through dequeue.
    std::map<std::string, std::vector<AnnotationViewPtr>> pool_;
    std::shared_ptr<UserTracker> tracker_;  // owned; holds this map by plain pointer
    // Present only while showsUserLocation is on.
    std::shared_ptr<LocationManager> locationManager_;
    // Last finger position in window coordinates, set only during a drag that began with scrolling
    // on.
    std::optional<Point> panFrom_;
    // True once the finger has moved in the current drag. It decides whether endPan reports
    // didChange.
    bool panned_ = false;
};

}  // namespace kit
