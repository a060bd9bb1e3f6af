#pragma once
// One place on a map (a restaurant, or a position named in a post) with a green pin and the
// user's own position; "查看线路" opens directions from the user to the place in the maps
// service, and the optional "纠偏" opens the position correction. MapViewController is a
// web-based map screen that nothing creates.
#include <memory>
#include <optional>
#include <string>

#include "kit/location/LocationManager.h"
#include "kit/ui/MapView.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/WebView.h"

class GoogleMapViewController : public kit::ViewController,
                                public kit::MapViewDelegate,
                                public kit::LocationManagerDelegate {
public:
    // The maps service's host: a setting.
    static constexpr const char* kMapsHostKey = "mapsHost";
    static constexpr const char* kDefaultMapsHost = "maps.example.com";

    GoogleMapViewController();
    ~GoogleMapViewController() override;

    void setLatitude(std::string v) { latitude = std::move(v); }
    void setLongitude(std::string v) { longitude = std::move(v); }
    void setResID(std::string v) { resID = std::move(v); }
    // Replaces the right item by the pair "纠偏" and "查看线路".
    void rightBarButton();
    void checkAction();
    void correctAction();
    void goBack();

    // The directions address; without a user position the start is left out.
    static std::string directionsURL(const std::optional<kit::LocationCoordinate2D>& user,
                                     kit::LocationCoordinate2D place);

    std::string latitude, longitude, resID;
    const std::shared_ptr<kit::MapView>& mapView() const { return mapView_; }

    void loadView() override;
    kit::AnnotationViewPtr mapViewViewForAnnotation(kit::MapView*, const kit::AnnotationPtr&) override;
    void locationManagerDidFailWithError(kit::LocationManager*, const kit::LocationError&) override;

private:
    std::shared_ptr<kit::MapView> mapView_;
    std::shared_ptr<kit::LocationManager> cllm_;
};

class MapViewController : public kit::ViewController {
public:
    void setPageUrl(std::string url) { pageUrl = std::move(url); }
    void setWebView(std::shared_ptr<kit::WebView> v) { webView = std::move(v); }
    void loadView() override;
    std::string pageUrl;
    std::shared_ptr<kit::WebView> webView;
};

// A place read from a decimal-degree text: the platform's doubleValue, 0 when not a number.
double degreesOf(const std::string& text);
