/*
 * Shows a page of restaurants as pins on a map, where a tapped pin opens a card for calling or for
 * the restaurant's details. When needLocation_ is set (the default constructor sets it),
 * addAnnotation first locates the user. The first fix then runs searchByLatitude, whose parser
 * callbacks refill restaurants_ and total_, and the end of parsing calls addAnnotation again to
 * place pins. A pin tap goes through annotationViewDidClicked to setupPopView. Card buttons lead
 * to leftCalloutAccessory, which shows an action sheet for dialling, or to rightCalloutAccessory,
 * which pushes the detail screen. Callbacks from any parser other than parser_ are ignored.
 */
#include "Classes/restaurant/KWXMapAnnotationViewController.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "Classes/base/NetworkUtils.h"
#include "Classes/restaurant/FoodStoreDetailController.h"
#include "Classes/restaurant/ShopListViewController.h"
#include "Classes/restaurant/model/RestaurantAbstractXMLParser.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "Classes/widgets/TitledScreen.h"
#include "kit/foundation/Log.h"
#include "kit/net/UrlEncoding.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

using namespace kit;

namespace {

// A whole number text in single precision, as the platform's floatValue reads a good one.
std::optional<float> number(const std::string& text) {
    // Leading spaces are skipped and blank text is rejected. Trailing spaces are accepted, but any
    // other leftover character, a range error or a non-finite value gives nullopt. For example, "
    // 31.5 " reads as 31.5f while "31.5x" and "inf" fail.
    const char* begin = text.c_str();
    while (*begin == ' ') ++begin;
    if (!*begin) return std::nullopt;
    char* end = nullptr;
    // strtof sets errno only on failure, so it is cleared first. Otherwise an earlier error would
    // reject a good number.
    errno = 0;
    const float v = std::strtof(begin, &end);
    while (end && *end == ' ') ++end;
    if (errno || !end || *end || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Card buttons use a bold 18-point title with a black shadow one point above the text.
std::shared_ptr<Button> cardButton(const Rect& frame) {
    auto b = Button::withType(ButtonType::Custom, frame);
    b->titleLabel().setFont(Font::boldSystemFont(18));
    b->titleLabel().setShadowOffset(Size{0, -1});
    b->setTitleShadowColor(Color::black());
    return b;
}

}  // namespace

// The default screen starts with needLocation_ set, so it locates and searches by itself, and
// "2000" is the distance sent with that first search.
KWXMapAnnotationViewController::KWXMapAnnotationViewController() : needLocation_(true), currentDistance_("2000") {}

KWXMapAnnotationViewController::KWXMapAnnotationViewController(std::vector<RestaurantPtr> restaurants, int total,
                                                               OptText latitude, OptText longtitude,
                                                               OptText distance, OptText discount, OptText vouch,
                                                               OptText dish, int ct)
    : restaurants_(std::move(restaurants)),
      total_(total),
      currentLatitude_(std::move(latitude)),
      currentLongtitude_(std::move(longtitude)),
      currentDistance_(std::move(distance)),
      currentDiscount_(std::move(discount)),
      currentVouch_(std::move(vouch)),
      currentDish_(std::move(dish)),
      ct_(ct) {}

// The parser is detached before it is cancelled, and the location manager and the map are detached
// too, so no callback reaches a destroyed screen.
KWXMapAnnotationViewController::~KWXMapAnnotationViewController() {
    if (parser_) {
        parser_->setDelegate({});
        parser_->cancel();
    }
    if (locationManager_) {
        locationManager_->setDelegate({});
        locationManager_->stopUpdatingLocation("gone");
    }
    if (mapView_) {
        mapView_->setDelegate({});
        mapView_->setShowsUserLocation(false);
    }
}

std::shared_ptr<KWXMapAnnotationViewController> KWXMapAnnotationViewController::create() {
    return std::make_shared<KWXMapAnnotationViewController>();
}

std::shared_ptr<KWXMapAnnotationViewController> KWXMapAnnotationViewController::createWithRestaurants(
    std::vector<RestaurantPtr> restaurants, int total, OptText latitude, OptText longtitude, OptText distance,
    OptText discount, OptText vouch, OptText dish, int ct) {
    return std::make_shared<KWXMapAnnotationViewController>(std::move(restaurants), total, std::move(latitude),
                                                            std::move(longtitude), std::move(distance),
                                                            std::move(discount), std::move(vouch), std::move(dish), ct);
}

// Reads "lat,lon" and ignores anything after a second comma: "31.23,121.47,5" gives 31.23 and
// 121.47, at single-precision rounding. No comma, an unreadable half or a coordinate that fails
// isValid gives nullopt.
std::optional<LocationCoordinate2D> KWXMapAnnotationViewController::coordinateOf(const OptText& location) {
    if (!location || location->empty()) return std::nullopt;
    const size_t comma = location->find(',');
    if (comma == std::string::npos) return std::nullopt;
    const size_t second = location->find(',', comma + 1);
    auto lat = number(location->substr(0, comma));
    auto lon = number(location->substr(comma + 1, second == std::string::npos ? std::string::npos : second - comma - 1));
    if (!lat || !lon) return std::nullopt;
    LocationCoordinate2D c{double(*lat), double(*lon)};
    if (!c.isValid()) return std::nullopt;
    return c;
}

std::optional<std::string> KWXMapAnnotationViewController::dialURL(const std::string& tel) {
    std::string digits;
    for (char ch : tel) {
        if ((ch >= '0' && ch <= '9') || ch == '+' || ch == '*' || ch == '#' || ch == ',' || ch == ';' || ch == '-')
            digits += ch;
    }
    if (digits.empty()) return std::nullopt;
    return "tel://" + digits;
}

// --- view

void KWXMapAnnotationViewController::loadView() {
    const Rect app = Screen::mainScreen().applicationFrame();
    // The root and the map are both 44 points shorter than the application frame.
    auto root = View::make(Rect(0, 0, app.size.width, app.size.height - 44));
    root->setBackgroundColor(Color::clear());
    setView(root);
    titled_screen::setPopBackItem(*this);
    mapView_ = std::make_shared<KWMapView>(Rect(0, 0, app.size.width, app.size.height - 44));
    mapView_->setMapType(MapType::Standard);
    mapView_->setDelegate(std::static_pointer_cast<MapViewDelegate>(sharedAs<KWXMapAnnotationViewController>()));
    mapView_->setShowsUserLocation(true);
    root->addSubview(mapView_);
    // The spinner is added after the map, so it draws on top, centred in the root.
    spinner_ = std::make_shared<ActivityIndicatorView>(Rect(0, 0, 37, 37), ActivityIndicatorStyle::WhiteLarge);
    spinner_->setCenter(root->center());
    root->addSubview(spinner_);
    addAnnotation();
}

void KWXMapAnnotationViewController::addAnnotation() {
    // While needLocation_ is set, this only starts locating. locationManagerDidReceiveLocation
    // clears the flag after starting the search, so a later call places pins.
    if (needLocation_) {
        getLocation();
        return;
    }
    // The previous pins are removed first, so a new result set replaces the old one instead of
    // stacking on it.
    for (const auto& a : annotation_) mapView_->removeAnnotation(a.get());
    annotation_.clear();
    mapViewAddAnnotation();
}

void KWXMapAnnotationViewController::mapViewAddAnnotation() {
    if (restaurants_.empty()) return;
    const int count = int(restaurants_.size());
    // last is the smaller of count + currentIndex_ and total_. With currentIndex_ 0, 10 results
    // and total_ 35, the title is "第1-10家餐厅". When last is 1, the title is cleared instead.
    const int last = count + currentIndex_ < total_ ? count + currentIndex_ : total_;
    if (last == 1) {
        setTitle("");
        navigationItem().setTitleView(nullptr);
    } else {
        const std::string title = "第" + std::to_string(currentIndex_ + 1) + "-" + std::to_string(last) + "家餐厅";
        setTitle(title);
        navigationItem().setTitleView(MyBarButtonItem::titleView(title));
    }
    std::optional<LocationCoordinate2D> lastPin;
    // Each pin's tag is its index in restaurants_. Restaurants without a readable location are
    // skipped, so tags can leave gaps. The map centres on the last pin placed, or on
    // kDefaultCentre when none was placed.
    for (int i = 0; i < count; ++i) {
        auto c = coordinateOf(restaurants_[size_t(i)]->location);
        if (!c) continue;
        auto pin = KWXMapAnnotation::mapAnnotationWithCoordinate(*c);
        pin->tag = i;
        annotation_.push_back(pin);
        mapView_->addAnnotation(pin);
        lastPin = c;
    }
    mapView_->setCenterCoordinate(lastPin.value_or(kDefaultCentre), kDefaultZoomLevel, false);
}

AnnotationViewPtr KWXMapAnnotationViewController::mapViewViewForAnnotation(MapView* map, const AnnotationPtr& a) {
    auto pin = std::dynamic_pointer_cast<KWXMapAnnotation>(a);
    if (!pin) return nullptr;  // the user's own position keeps the platform's marker
    auto view = std::dynamic_pointer_cast<KWAnnotationView>(map->dequeueReusableAnnotationViewWithIdentifier("MapAnnotation"));
    // The delegate is assigned only when a view is created.
    if (!view) {
        view = std::make_shared<KWAnnotationView>(a, "MapAnnotation");
        view->delegate = std::static_pointer_cast<KWAnnotationViewDelegate>(sharedAs<KWXMapAnnotationViewController>());
    }
    view->setAnnotation(a);
    // The tag and image are set on every call because a reused view may still carry another pin's.
    view->setTag(pin->tag);
    view->setImage(Image::named("pin-vexa.png"));
    view->setCanShowCallout(true);
    return view;
}

void KWXMapAnnotationViewController::mapViewRegionDidChangeAnimated(MapView* map, bool) {
    // The zoom is remembered so that centring on a tapped pin keeps the user's zoom instead of
    // resetting it.
    mapViewZoomLevel_ = map->zoomLevel();
}

void KWXMapAnnotationViewController::annotationViewDidClicked(KWAnnotationView* view) {
    auto pin = std::dynamic_pointer_cast<KWXMapAnnotation>(view->annotation());
    // The tag is range-checked because a new search clears restaurants_ after pins were tagged
    // from the old list.
    if (!pin || pin->tag < 0 || size_t(pin->tag) >= restaurants_.size()) return;
    auto c = coordinateOf(restaurants_[size_t(pin->tag)]->location);
    if (!c) return;
    setupPopView(pin->tag);
    mapView_->setCenterCoordinate(*c, mapViewZoomLevel_, true);
}

// --- card

void KWXMapAnnotationViewController::setupPopView(int index) {
    // Any open card is removed first, so at most one card is ever shown, and an out-of-range index
    // just closes it.
    removePopView();
    if (index < 0 || size_t(index) >= restaurants_.size()) return;
    const Restaurant& r = *restaurants_[size_t(index)];
    std::weak_ptr<KWXMapAnnotationViewController> weak = sharedAs<KWXMapAnnotationViewController>();
    const Rect b = view()->bounds();
    popView_ = View::make(b);
    // A translucent button covering the whole view closes the card on touch down anywhere outside
    // it. The card is added after it and so lies above it.
    auto closer = Button::withType(ButtonType::Custom, b);
    closer->setBackgroundColor(Color::rgba(0.8, 0.8, 0.8, 0.2));
    closer->addAction(
        [weak] {
            if (auto s = weak.lock()) s->removePopView();
        },
        ControlEvent::TouchDown);
    popView_->addSubview(closer);

    // The card is 242x54, centred horizontally and 53 points above the vertical centre. In a
    // 320x416 view it sits at 39,128.
    auto card = View::make(Rect((b.width() - 242) / 2, (b.height() - 54) / 2 - 53, 242, 54));
    card->setBackgroundColor(Color::fromWords(246, 245, 224));
    card->layer().cornerRadius = 5;
    card->layer().borderWidth = 2;
    card->layer().borderColor = Color::fromWords(246, 67, 47);
    auto title = std::make_shared<Label>(Rect(48, 7, 156, 18));
    title->setText(r.title.value_or(""));
    title->setFont(Font::systemFont(16));
    title->setTextColor(Color::gray(0.4));
    title->setBackgroundColor(Color::clear());
    card->addSubview(title);
    auto address = std::make_shared<Label>(Rect(48, 30, 156, 18));
    address->setText(r.address.value_or(""));
    address->setFont(Font::systemFont(14));
    address->setTextColor(Color::gray(0.6));
    address->setBackgroundColor(Color::clear());
    card->addSubview(address);

    // The dial button at the left leads to the call sheet. The text area over both labels opens
    // the details on touch down, and the detail icon, added after it and so on top, does the same
    // on touch up.
    auto dial = cardButton(Rect(10, 10.5, 32, 32));
    dial->setBackgroundImage(Image::named("collection_dial.png"));
    dial->setTag(index);
    dial->addAction(
        [weak, index] {
            if (auto s = weak.lock()) s->leftCalloutAccessory(index);
        },
        ControlEvent::TouchUpInside);
    card->addSubview(dial);
    auto text = Button::withType(ButtonType::Custom, Rect(48, 0, 194, 54));
    text->setTag(index);
    text->addAction(
        [weak, index] {
            if (auto s = weak.lock()) s->rightCalloutAccessory(index);
        },
        ControlEvent::TouchDown);
    card->addSubview(text);
    auto detail = cardButton(Rect(210, 15, 25, 25));
    detail->setImage(Image::named("near-mapview-detail.png"));
    detail->setTag(index);
    detail->addAction(
        [weak, index] {
            if (auto s = weak.lock()) s->rightCalloutAccessory(index);
        },
        ControlEvent::TouchUpInside);
    card->addSubview(detail);
    popView_->addSubview(card);
    view()->addSubview(popView_);
}

void KWXMapAnnotationViewController::removePopView() {
    if (!popView_) return;
    popView_->removeFromSuperview();
    popView_.reset();
}

void KWXMapAnnotationViewController::leftCalloutAccessory(int index) {
    if (index < 0 || size_t(index) >= restaurants_.size()) return;
    dialIndex_ = index;
    // The sheet carries the row in its tag, which actionSheetClickedButtonAtIndex reads back. It
    // opens over the navigation controller's view when there is one.
    auto sheet = std::make_shared<ActionSheet>("电话:" + restaurants_[size_t(index)]->tel.value_or(""),
                                               std::static_pointer_cast<ActionSheetDelegate>(
                                                   sharedAs<KWXMapAnnotationViewController>()),
                                               std::string("取消"), std::string("确定"));
    sheet->setActionSheetStyle(ActionSheetStyle::BlackTranslucent);
    sheet->setTag(index);
    if (auto* nav = navigationController()) sheet->showInView(nav->view().get());
    else sheet->showInView(view().get());
}

void KWXMapAnnotationViewController::actionSheetClickedButtonAtIndex(ActionSheet* sheet, int index) {
    // Only button index 0 dials. The row from the tag is checked again because the list may have
    // changed while the sheet was open.
    if (index != 0 || !sheet) return;
    const int row = sheet->tag();
    if (row < 0 || size_t(row) >= restaurants_.size()) return;
    if (auto url = dialURL(restaurants_[size_t(row)]->tel.value_or(""))) Application::shared().openURL(*url);
}

void KWXMapAnnotationViewController::rightCalloutAccessory(int index) {
    if (index < 0 || size_t(index) >= restaurants_.size()) return;
    // Without a navigation controller, the detail screen is made but never shown.
    auto detail = FoodStoreDetailController::createForShop(restaurants_[size_t(index)]->shopID);
    if (auto* nav = navigationController()) nav->pushViewController(detail, true);
}

// --- locating and searching by itself

void KWXMapAnnotationViewController::getLocation() {
    // A new manager is created on each call. With location services off, the spinner stops and an
    // alert asks for them to be turned on, and no search happens.
    spinner_->startAnimating();
    locationManager_ = ::LocationManager::create(
        std::static_pointer_cast<::LocationManagerDelegate>(sharedAs<KWXMapAnnotationViewController>()));
    if (locationManager_->locationServicesEnabled()) {
        locationManager_->getCurrentLocation();
    } else {
        spinner_->stopAnimating();
        AlertView::create("请先打开定位服务", "", {}, std::string("确定"))->show();
    }
}

void KWXMapAnnotationViewController::locationManagerDidReceiveLocation(::LocationManager*, const kit::Location& fix) {
    // Only the first fix starts a search, for 10 results from offset 0 with the stored filters.
    // Later fixes are ignored once needLocation_ is cleared.
    if (!needLocation_) return;
    searchByLatitude(url::formatFixed(fix.latitude), url::formatFixed(fix.longitude), 0, 10,
                     currentDistance_.value_or(""), currentDiscount_.value_or(""), currentVouch_.value_or(""),
                     currentDish_.value_or(""));
    needLocation_ = false;
}

void KWXMapAnnotationViewController::locationManagerDidFail(::LocationManager*) {
    // The spinner stops and an alert reports that no position was found. No search is made.
    if (spinner_) spinner_->stopAnimating();
    AlertView::create("无法定位当前坐标", "", {}, std::string("确定"))->show();
}

std::optional<std::string> KWXMapAnnotationViewController::requestUrl(const std::string& latitude,
                                                                      const std::string& longtitude, unsigned from,
                                                                      unsigned count, const std::string& distance,
                                                                      const std::string& discount,
                                                                      const std::string& vouch,
                                                                      const std::string& dish, int ct) {
    // Values are encoded as GB18030. For lat "31.2", long "121.5", from 0, count 10 and distance
    // "2000", the keys go lat, long, s=0, l=10, d=2000 and then ct=0. dis and dish appear only
    // when non-empty, and a sort pair only for a list sort code.
    url::QueryBuilder q(url::Encoding::Gb18030);
    q.add("lat", latitude).add("long", longtitude).add("s", (long long)from).add("l", (long long)count);
    q.add("d", distance);
    if (!discount.empty()) q.add("dis", discount);
    if (ShopListViewController::isListSortCode(vouch)) {
        auto sort = ShopListViewController::sortQuery(vouch);
        q.add(sort->key, sort->value);
    }
    if (!dish.empty()) q.add("dish", dish);
    // Any ct other than 1 is sent as 0.
    q.add("ct", ct == 1 ? 1 : 0);
    // Any failure reported by the builder means no URL, and the caller then stops the spinner.
    if (!q.ok()) return std::nullopt;
    return q.appendTo(NetworkUtils::creatRequestUrl("FoodSearch/res_by_gps.php"));
}

void KWXMapAnnotationViewController::searchByLatitude(const std::string& latitude, const std::string& longtitude,
                                                      unsigned from, unsigned count, const std::string& distance,
                                                      const std::string& discount, const std::string& vouch,
                                                      const std::string& dish) {
    // The list is emptied and the old parser detached and cancelled before anything else, so late
    // results from a previous search cannot mix into this one. The filters are stored even when no
    // URL can be built.
    restaurants_.clear();
    Log::info("searchBy " + std::to_string(count));
    if (parser_) {
        parser_->setDelegate({});
        parser_->cancel();
    }
    parser_.reset();
    currentLatitude_ = latitude;
    currentLongtitude_ = longtitude;
    currentDistance_ = distance;
    currentDiscount_ = discount;
    currentVouch_ = vouch;
    currentDish_ = dish;
    auto url = requestUrl(latitude, longtitude, from, count, distance, discount, vouch, dish, ct_);
    if (!url) {
        if (spinner_) spinner_->stopAnimating();
        return;
    }
    parser_ = RestaurantAbstractXMLParser::create();
    parser_->setDelegate(std::static_pointer_cast<LibXMLParserDelegate>(sharedAs<KWXMapAnnotationViewController>()));
    parser_->request(*url);
}

bool KWXMapAnnotationViewController::isCurrent(LibXMLParser* parser) const {
    // The comparison is by pointer, so callbacks from a cancelled or replaced parser fail this
    // check and are dropped.
    return parser && parser == static_cast<LibXMLParser*>(parser_.get());
}

void KWXMapAnnotationViewController::parserDidParseItems(LibXMLParser* parser, const std::vector<std::any>& items) {
    if (!isCurrent(parser)) return;
    // Items are appended, because one search may report several batches before it ends.
    for (auto& r : LibXMLParser::itemsOf<Restaurant>(items)) restaurants_.push_back(std::move(r));
}

void KWXMapAnnotationViewController::parserDidParseTotal(LibXMLParser* parser, const std::optional<std::string>& t) {
    if (!isCurrent(parser)) return;
    // The total comes from atoi, so a missing or non-numeric total becomes 0.
    total_ = t ? std::atoi(t->c_str()) : 0;
}

void KWXMapAnnotationViewController::parserDidEndParsingData(LibXMLParser* parser) {
    if (!isCurrent(parser)) return;
    if (spinner_) spinner_->stopAnimating();
    Log::info("parserDidEndParsingData " + std::to_string(restaurants_.size()));
    // Pins are redrawn only when restaurants arrived.
    if (!restaurants_.empty()) addAnnotation();
}

void KWXMapAnnotationViewController::parserDidFailWithError(LibXMLParser* parser, const LibXMLParserError&) {
    if (!isCurrent(parser)) return;
    // Nothing to place; the indicator must not spin on.
    if (spinner_) spinner_->stopAnimating();
}
