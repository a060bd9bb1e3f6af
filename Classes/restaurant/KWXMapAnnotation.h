#pragma once
// The result map's pin record (KWXMapAnnotation), the pin view that reports taps
// (KWAnnotationView) and a map view that reports single taps (KWMapView).
#include <memory>
#include <optional>
#include <string>

#include "kit/ui/MapView.h"

class KWXMapAnnotation : public kit::Annotation {
public:
    explicit KWXMapAnnotation(kit::LocationCoordinate2D coordinate, std::optional<std::string> title = std::nullopt,
                              std::optional<std::string> subtitle = std::nullopt)
        : coordinate_(coordinate), title_(std::move(title)), subtitle_(std::move(subtitle)) {}
    static std::shared_ptr<KWXMapAnnotation> mapAnnotationWithCoordinate(
        kit::LocationCoordinate2D c, std::optional<std::string> title = std::nullopt,
        std::optional<std::string> subtitle = std::nullopt) {
        return std::make_shared<KWXMapAnnotation>(c, std::move(title), std::move(subtitle));
    }

    kit::LocationCoordinate2D coordinate() const override { return coordinate_; }
    void setCoordinate(kit::LocationCoordinate2D c) { coordinate_ = c; }
    std::string title() const override { return title_.value_or(""); }
    std::string subtitle() const override { return subtitle_.value_or(""); }
    // The restaurant's index in the screen's list.
    int tag = 0;

private:
    kit::LocationCoordinate2D coordinate_;
    std::optional<std::string> title_, subtitle_;
};
using KWXMapAnnotationPtr = std::shared_ptr<KWXMapAnnotation>;

class KWAnnotationView;
class KWAnnotationViewDelegate {
public:
    virtual ~KWAnnotationViewDelegate() = default;
    virtual void annotationViewDidClicked(KWAnnotationView*) {}
};

// A pin view: the picture it is given, else the drawn pin.
class KWAnnotationView : public kit::PinAnnotationView {
public:
    using kit::PinAnnotationView::PinAnnotationView;
    std::weak_ptr<KWAnnotationViewDelegate> delegate;
    // After the map's own handling: a touch that ended with exactly one tap reports.
    void touchesEnded(const kit::Touches& t, const kit::Event& e) override;
};

class KWMapView;
class KWMapViewToucheDelegate {
public:
    virtual ~KWMapViewToucheDelegate() = default;
    virtual void mapViewTouchDidClicked(KWMapView*) {}
};

class KWMapView : public kit::MapView {
public:
    using kit::MapView::MapView;
    std::weak_ptr<KWMapViewToucheDelegate> toucheDelegate;
    void touchesEnded(const kit::Touches& t, const kit::Event& e) override;
};
