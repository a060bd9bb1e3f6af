/*
 * Shows one place, given as decimal-degree text, as a green pin on a map beside the user's own
 * position, and opens driving directions to it. loadView builds the bar items, the map, the pin
 * and a location manager. The bar items hold the screen only weakly, and the map and the location
 * manager get the screen as their delegate. checkAction reads the map's user fix and passes it,
 * with the place, to directionsURL. correctAction presents the correction screen, and
 * rightBarButton swaps the right item for a pair of buttons. The destructor detaches both
 * delegates. MapViewController only loads pageUrl into a web view.
 */
#include "Classes/restaurant/GoogleMapViewController.h"

#include <cstdlib>

#include "Classes/restaurant/correctLocationMapViewController.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "Classes/widgets/TitledScreen.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Settings.h"
#include "kit/net/UrlEncoding.h"
#include "kit/ui/Application.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

using namespace kit;

// strtod with a null end pointer reads the leading number and ignores any trailing text, so
// "31.2abc" gives 31.2 and text that does not start with a number gives 0.
double degreesOf(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// The bar items capture the screen weakly, so they are made when the view loads.
GoogleMapViewController::GoogleMapViewController() = default;

// Updates are stopped and both delegates cleared, so neither the location manager nor the map can
// call back into this screen once it is destroyed.
GoogleMapViewController::~GoogleMapViewController() {
    if (cllm_) {
        cllm_->stopUpdatingLocation();
        cllm_->setDelegate({});
    }
    if (mapView_) {
        mapView_->setShowsUserLocation(false);
        mapView_->setDelegate({});
    }
}

void GoogleMapViewController::goBack() {
    // The gps link presents this screen as the root of its own stack: close that.
    auto* nav = navigationController();
    // More than one controller on the stack means this screen was pushed, so it is popped.
    // Otherwise whatever presented the navigation controller, or this screen when there is none,
    // dismisses it. With neither, the tap does nothing.
    if (nav && nav->viewControllers().size() > 1) nav->popViewController(true);
    else if (auto presenter = nav ? nav->presentingViewController() : presentingViewController())
        presenter->dismissViewController(true);
}

void GoogleMapViewController::loadView() {
    // Each button action locks this weak pointer, so the bar items never keep the screen alive,
    // and a tap after destruction is a no-op.
    std::weak_ptr<GoogleMapViewController> weak = sharedAs<GoogleMapViewController>();
    navigationItem().setLeftBarButtonItem(MyBarButtonItem::navLeftBarButtonItemWithTarget([weak] {
        if (auto s = weak.lock()) s->goBack();
    }));
    // A right item set earlier by rightBarButton, before the view loaded, is kept rather than
    // replaced by the single "查看线路" button.
    if (!navigationItem().rightBarButtonItem()) {
        navigationItem().setRightBarButtonItem(MyBarButtonItem::navRightBarButtonItemWithTitle(std::string("查看线路"), [weak] {
            if (auto s = weak.lock()) s->checkAction();
        }));
    }
    if (!title().empty()) navigationItem().setTitleView(MyBarButtonItem::titleView(title()));
    // The 640x1136 screen mode gets a 548-point-tall map and every other mode gets 440. The width
    // is always 320.
    const double height = Screen::mainScreen().currentModeSize() == Size{640, 1136} ? 548 : 440;
    auto root = View::make(Rect(0, 0, 320, height));
    mapView_ = std::make_shared<MapView>(Rect(0, 0, 320, height));
    mapView_->setMapType(MapType::Standard);
    mapView_->setDelegate(std::static_pointer_cast<MapViewDelegate>(sharedAs<GoogleMapViewController>()));
    mapView_->setShowsUserLocation(true);
    // The same parsed place centres the map, with a 0.05-degree span each way, and carries the
    // pin. Unparsable text puts both at 0,0.
    const LocationCoordinate2D place{degreesOf(latitude), degreesOf(longitude)};
    mapView_->setRegion({place, {0.05, 0.05}});
    mapView_->addAnnotation(std::make_shared<PointAnnotation>(place, ""));
    root->addSubview(mapView_);
    setView(root);
    // The manager runs at best accuracy until the destructor stops it. A failure only writes a log
    // line.
    cllm_ = LocationManager::create();
    cllm_->setDesiredAccuracy(LocationManager::kAccuracyBest);
    cllm_->setDelegate(std::static_pointer_cast<LocationManagerDelegate>(sharedAs<GoogleMapViewController>()));
    cllm_->startUpdatingLocation();
}

AnnotationViewPtr GoogleMapViewController::mapViewViewForAnnotation(MapView* map, const AnnotationPtr& a) {
    // Returning null for the map's own user-location annotation keeps the platform's marker for
    // it. The comparison is by raw pointer.
    if (a.get() == map->userLocation()) return nullptr;
    // A dequeued view under "pin" is reused when it is a PinAnnotationView, and setAnnotation
    // rebinds it to this annotation. Otherwise a new one is made.
    auto pin = std::dynamic_pointer_cast<PinAnnotationView>(map->dequeueReusableAnnotationViewWithIdentifier("pin"));
    if (!pin) pin = std::make_shared<PinAnnotationView>(a, "pin");
    pin->setAnnotation(a);
    pin->setPinColor(PinAnnotationColor::Green);
    pin->setAnimatesDrop(true);
    pin->setCanShowCallout(false);
    pin->setRightCalloutAccessoryView(Button::withType(ButtonType::DetailDisclosure));
    return pin;
}

void GoogleMapViewController::locationManagerDidFailWithError(LocationManager*, const LocationError&) {
    Log::info("44444");
}

std::string GoogleMapViewController::directionsURL(const std::optional<LocationCoordinate2D>& user,
                                                   LocationCoordinate2D place) {
    const std::string host = Settings::shared().find(kMapsHostKey).value_or(kDefaultMapsHost);
    std::string url = "http://" + host + "/maps?";
    if (user) url += "saddr=" + url::formatFixed(user->latitude) + "," + url::formatFixed(user->longitude) + "&";
    return url + "daddr=" + url::formatFixed(place.latitude) + "," + url::formatFixed(place.longitude) + "&dirflg=d";
}

void GoogleMapViewController::checkAction() {
    std::optional<LocationCoordinate2D> user;
    // The user's coordinate is passed only when the map reports a fix. Otherwise directions start
    // wherever the maps service chooses.
    if (mapView_ && mapView_->userLocation()->hasFix()) user = mapView_->userLocation()->coordinate();
    Application::shared().openURL(directionsURL(user, {degreesOf(latitude), degreesOf(longitude)}));
}

void GoogleMapViewController::correctAction() {
    // The correction screen receives the same coordinate texts and resID, and is presented modally
    // inside its own navigation controller.
    auto correct = std::make_shared<correctLocationMapViewController>();
    correct->setLatitude(latitude);
    correct->setLongitude(longitude);
    correct->setResID(resID);
    correct->setHidesBottomBarWhenPushed(true);
    auto nav = std::make_shared<NavigationController>(correct);
    presentViewController(nav, true);
}

void GoogleMapViewController::rightBarButton() {
    std::weak_ptr<GoogleMapViewController> weak = sharedAs<GoogleMapViewController>();
    auto box = View::make(Rect());
    // The buttons are laid out left to right: each is its text width plus 20 wide and its text
    // height plus 10 tall, with a 3-point gap, and sits 4 points above the box top. For text
    // widths 28 and 56, x runs 0, 51, 130, and the box is 127 wide once the trailing gap is
    // removed.
    double x = 0, height = 0;
    const std::pair<const char*, std::function<void()>> buttons[] = {
        {"纠偏", [weak] { if (auto s = weak.lock()) s->correctAction(); }},
        {"查看线路", [weak] { if (auto s = weak.lock()) s->checkAction(); }},
    };
    for (const auto& [text, action] : buttons) {
        auto b = Button::withType(ButtonType::Custom);
        b->setTitle(std::string(text));
        b->titleLabel().setFont(Font::systemFont(14));
        b->setTitleColor(Color::white());
        b->setBackgroundImage(Image::named("otherImage.png"));
        const Size s = measureText(text, Font::systemFont(14));
        b->setFrame(Rect(x, -4, s.width + 20, s.height + 10));
        b->addAction(action, ControlEvent::TouchUpInside);
        box->addSubview(b);
        x += s.width + 20 + 3;
        height = std::max(height, s.height + 10);
    }
    box->setFrame(Rect(0, 0, x - 3, height));
    navigationItem().setRightBarButtonItem(BarButtonItem::withCustomView(box));
}

// The root takes the application frame's size while the web view stays 320x480. A request is made
// only when pageUrl is set.
void MapViewController::loadView() {
    const Rect app = Screen::mainScreen().applicationFrame();
    auto root = View::make(Rect(0, 0, app.size.width, app.size.height));
    webView = std::make_shared<WebView>(Rect(0, 0, 320, 480));
    webView->setBackgroundColor(Color::rgba(1, 1, 0));
    webView->setOpaque(true);
    root->addSubview(webView);
    setView(root);
    if (!pageUrl.empty()) webView->loadRequest(pageUrl);
}
