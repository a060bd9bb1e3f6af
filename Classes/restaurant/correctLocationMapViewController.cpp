/*
 * Lets a member correct a restaurant's position by dragging the map, then either sends the map's
 * centre for review or, in the picking variant, broadcasts it on close. loadView builds the map, a
 * fading hint strip, a fixed green pin at the stored place and a movable red pin. The red pin is
 * kept at the map's centre, and moveCoordinate records that centre. submit posts moveCoordinate
 * once at a time. requestFinished or requestFailed then shows an alert whose button closes the
 * screen through the same path goBack uses. Map, location and request callbacks reach the
 * controller only through weak references or delegates, and the destructor detaches them all.
 */
#include "Classes/restaurant/correctLocationMapViewController.h"

#include "Classes/CameraNew/model/dealImagePart.h"
#include "Classes/base/AppState.h"
#include "Classes/base/ShellXml.h"
#include "Classes/base/VexaUtils.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/net/HttpRequest.h"
#include "kit/net/UrlEncoding.h"
#include "kit/ui/Application.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"

using namespace kit;

double degreesOf(const std::string& text);

// The pipeline's overlay: a box with a spinner and the text over the key window.
std::shared_ptr<View> showSubmitProgress(const std::string& text) { return dealImagePart::showProgressViewWithText(text); }

void dismissSubmitProgress(std::shared_ptr<View>& overlay) { dealImagePart::dismissProgressionAlter(overlay); }

correctLocationMapViewController::correctLocationMapViewController() { setTitle(kTitle); }

// Clears the request's callbacks before cancelling so a late reply cannot reach a destroyed
// controller, then stops the hint timer, removes any submit overlay and detaches the map and
// location delegates.
correctLocationMapViewController::~correctLocationMapViewController() {
    if (request_) {
        request_->clearDelegates();
        request_->cancel();
    }
    if (hintTimer_) hintTimer_->invalidate();
    dismissSubmitProgress(loadingV_);
    if (mapView_) {
        mapView_->setShowsUserLocation(false);
        mapView_->setDelegate({});
    }
    if (cllm_) cllm_->setDelegate({});
}

void correctLocationMapViewController::loadView() {
    std::weak_ptr<correctLocationMapViewController> weak = sharedAs<correctLocationMapViewController>();
    navigationItem().setTitleView(MyBarButtonItem::titleView(std::string(kTitle)));
    navigationItem().setLeftBarButtonItem(MyBarButtonItem::navLeftBarButtonItemWithTarget([weak] {
        if (auto s = weak.lock()) s->goBack();
    }));
    if (!isMotion) {
        navigationItem().setRightBarButtonItem(MyBarButtonItem::navRightBarButtonItemWithTitle(std::string("提交"), [weak] {
            if (auto s = weak.lock()) s->submit();
        }));
    }
    // The 640 x 1136 screen mode gets a 514-point map; every other mode gets 426.
    const double height = Screen::mainScreen().currentModeSize() == Size{640, 1136} ? 514 : 426;
    auto root = View::make(Rect(0, 0, 320, height));
    mapView_ = std::make_shared<MapView>(Rect(0, 0, 320, height));
    mapView_->setShowsUserLocation(true);
    mapView_->setDelegate(std::static_pointer_cast<MapViewDelegate>(sharedAs<correctLocationMapViewController>()));
    root->addSubview(mapView_);
    auto front = std::make_shared<ImageView>(Rect(0, 0, 320, height));
    front->setImage(Image::named("mapFrontView.png"));
    front->setUserInteractionEnabled(false);
    root->addSubview(front);

    // The strip sits 88 points above the map's bottom edge, so at height 514 it spans 426 to 470;
    // the hint label is centred on it. Tags 1000 and 1001 are how dismissBottom finds the strip
    // and the label.
    auto strip = std::make_shared<ImageView>(Rect(0, height - 88, 320, 44));
    strip->setImage(Image::named("beauty_decorate_bottom.png"));
    strip->setAlpha(0.7);
    strip->setTag(1000);
    root->addSubview(strip);
    auto hint = std::make_shared<Label>(Rect(0, 0, 320, 30));
    hint->setCenter(strip->center());
    hint->setText(kHint);
    hint->setTextColor(Color::gray(0.4));
    hint->setTextAlignment(TextAlignment::Center);
    hint->setBackgroundColor(Color::clear());
    hint->setFont(Font::systemFont(18));
    hint->setTag(1001);
    root->addSubview(hint);
    setView(root);
    // Hides the strip and hint after kHintSeconds; the weak capture keeps the timer from holding
    // the controller alive.
    hintTimer_ = Timer::scheduled(seconds(kHintSeconds), false, [weak](Timer&) {
        if (auto s = weak.lock()) s->dismissBottom();
    });

    // The red pin is created here but first shown on the map's first region change after loading;
    // until then only the green pin marks the stored place.
    const LocationCoordinate2D place{degreesOf(latitude), degreesOf(longitude)};
    moveAnnotation_ = KWXMapAnnotation::mapAnnotationWithCoordinate(place);
    moveCoordinate = orginCoordinate = place;
    // isLoading_ starts true, so only the first load zooms to a 0.05-degree span around the place.
    // Region-change callbacks are ignored until it is cleared.
    if (isLoading_) {
        mapView_->setMapType(MapType::Standard);
        mapView_->setRegion({place, {0.05, 0.05}});
        isLoading_ = false;
    }
    mapView_->addAnnotation(std::make_shared<PointAnnotation>(place, ""));
    cllm_ = LocationManager::create();
    cllm_->setDelegate(std::static_pointer_cast<LocationManagerDelegate>(sharedAs<correctLocationMapViewController>()));
    cllm_->startUpdatingLocation();
}

void correctLocationMapViewController::dismissBottom() {
    for (int tag : {1000, 1001}) {
        if (View* v = view()->viewWithTag(tag)) v->setHidden(true);
    }
}

// Removing and re-adding the annotation moves the red pin to the new centre. The same centre
// becomes the position that submit sends and goBack broadcasts.
void correctLocationMapViewController::mapViewRegionDidChangeAnimated(MapView* map, bool) {
    if (isLoading_) return;
    map->removeAnnotation(moveAnnotation_.get());
    moveAnnotation_->setCoordinate(map->centerCoordinate());
    map->addAnnotation(moveAnnotation_);
    moveCoordinate = map->centerCoordinate();
}

AnnotationViewPtr correctLocationMapViewController::mapViewViewForAnnotation(MapView* map, const AnnotationPtr& a) {
    // Returning nothing leaves the user's own location in the map's default look. Every other
    // annotation gets a reused or new "pin" view, red for the movable pin and green otherwise.
    if (a.get() == map->userLocation()) return nullptr;
    auto pin = std::dynamic_pointer_cast<PinAnnotationView>(map->dequeueReusableAnnotationViewWithIdentifier("pin"));
    if (!pin) pin = std::make_shared<PinAnnotationView>(a, "pin");
    pin->setAnnotation(a);
    pin->setPinColor(a == moveAnnotation_ ? PinAnnotationColor::Red : PinAnnotationColor::Green);
    pin->setAnimatesDrop(true);
    pin->setCanShowCallout(false);
    return pin;
}

void correctLocationMapViewController::locationManagerDidFailWithError(LocationManager*, const LocationError&) {
    Log::info("44444");
}

void correctLocationMapViewController::submit() {
    // A request already in flight makes a second tap do nothing; isSubmitting reports the same
    // state.
    if (request_) return;
    if (!VexaUtils::isLogin()) {
        // Nothing goes out for a visitor: the login screen comes first.
        if (auto app = AppState::shared()) app->loginFromCtl(sharedAs<correctLocationMapViewController>());
        return;
    }
    // lat and long are taken from moveCoordinate, the map's last centre. uid is empty when no
    // login id is available.
    const std::string url = "http://" + Settings::shared().get(Settings::kApiHostCellular) +
                            "/dedide/dodoziva/API/tam_sel/restaurant/error_correction.php";
    request_ = HttpRequest::create(url);
    request_->addPostValue("uid", VexaUtils::loginId().value_or(""));
    request_->addPostValue("resid", resID);
    request_->addPostValue("lat", url::formatFixed(moveCoordinate.latitude));
    request_->addPostValue("long", url::formatFixed(moveCoordinate.longitude));
    request_->setTimeOutSeconds(120);
    std::weak_ptr<correctLocationMapViewController> weak = sharedAs<correctLocationMapViewController>();
    request_->setCompletionCallback([weak](HttpRequest& r) {
        if (auto s = weak.lock()) s->requestFinished(r);
    });
    request_->setFailedCallback([weak](HttpRequest&) {
        if (auto s = weak.lock()) s->requestFailed();
    });
    request_->startAsynchronous();
    loadingV_ = showSubmitProgress("提交中...");
}

void correctLocationMapViewController::requestFinished(HttpRequest& r) {
    // keep holds the request until this returns, because r refers to it. request_ is cleared first
    // so a later submit can start.
    auto keep = request_;
    request_.reset();
    const std::string body = r.responseString();
    Log::info("res:" + body);
    // Only a 200 reply with a body shows an alert, and its result must be "0000" for the thank-you
    // text. Any other reply only removes the overlay.
    if (r.responseStatusCode() == 200 && !body.empty()) {
        auto doc = ShellXml::parse(body);
        const bool ok = doc && doc->root().childText("result") == "0000";
        Log::info(ok ? "OK" : "Fail");
        showResult(ok);
    }
    dismissSubmitProgress(loadingV_);
}

void correctLocationMapViewController::requestFailed() {
    request_.reset();
    Log::info("Fail");
    showResult(false);
    dismissSubmitProgress(loadingV_);
}

void correctLocationMapViewController::showResult(bool ok) {
    AlertView::create(ok ? "已提交后台审核，感谢您的反馈！" : "提交失败", "",
                      std::static_pointer_cast<AlertViewDelegate>(sharedAs<correctLocationMapViewController>()),
                      std::string("确定"))
        ->show();
}

// Any button closes the screen. A navigation controller's presenter is used first, otherwise this
// controller's own presenter.
void correctLocationMapViewController::alertViewClickedButtonAtIndex(AlertView*, int) {
    if (auto* nav = navigationController(); nav && nav->presentingViewController()) {
        nav->presentingViewController()->dismissViewController(true);
    } else if (auto presenter = presentingViewController()) {
        presenter->dismissViewController(true);
    }
}

void correctLocationMapViewController::goBack() {
    // In the picking variant the chosen centre travels as "latitude,longitude" text in the
    // notification before the screen closes.
    if (isMotion) {
        const std::string text = url::formatFixed(moveCoordinate.latitude) + "," + url::formatFixed(moveCoordinate.longitude);
        NotificationCenter::defaultCenter().post(kFinishNotification, text);
    }
    alertViewClickedButtonAtIndex(nullptr, 0);
}
