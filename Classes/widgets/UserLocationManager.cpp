/*
 * Locates the user, prefetches nearby results for each new position, finds the city of the fix,
 * and offers once to make it the saved current city. locateCurrentCity starts a fetch. Its
 * callback records the fix in the app state, posts a notification and, when a current city is
 * known, starts a city parser. The parser's end callback checks the found city against the
 * database and the city list, then shows an alert. The alert's switch button saves the city to
 * user defaults.
 */
#include "Classes/widgets/UserLocationManager.h"

#include <cstdio>

#include "Classes/base/AppState.h"
#include "Classes/base/NetworkUtils.h"
#include "Classes/restaurant/model/CatalogueStores.h"
#include "Classes/restaurant/model/CurrentCityXMLParser.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/DateText.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/net/HttpRequest.h"

namespace {

// Formats up to two doubles into a 128-byte buffer; snprintf cuts off anything longer.
std::string formatF(const char* pattern, double a, double b = 0) {
    char buf[128];
    std::snprintf(buf, sizeof buf, pattern, a, b);
    return buf;
}

bool nonEmpty(const std::optional<std::string>& s) { return s && !s->empty(); }

// Blocking: fetches the nearby list of the fix and keeps a good reply as the ready answer
// for that position. Touches no screen; `done` runs on the main thread afterwards.
void prefetchNearby(const kit::Location& location) {
    // %f prints six decimals, so latitude 31.2 goes out as 31.200000.
    const std::string url =
        NetworkUtils::creatRequestUrl("FoodSearch/res_by_gps.php") +
        formatF("?lat=%f", location.latitude) + formatF("&long=%f&s=0&l=10", location.longitude);
    auto request = kit::HttpRequest::create(url);
    if (!request->startSynchronous()) {
        kit::Log::info(std::string("nearby prefetch failed: ") + request->error().message);
        return;
    }
    const int status = request->responseStatusCode();
    const std::string& reply = request->responseString();
    // Only a 2xx reply whose body holds the 0000 result code and no zero total is kept; anything
    // else writes no file.
    if (status < 200 || status >= 300 || reply.find("<result>0000</result>") == std::string::npos ||
        reply.find("<total>0</total>") != std::string::npos) {
        kit::Log::debug("nearby prefetch: nothing to keep");
        return;
    }
    const std::string path = UserLocationManager::prefetchPath(location);
    // The reply is written under a name built from the fix, readable by the owner only (0600); a
    // failed write is only logged.
    if (!kit::files::writeAtomic(path, reply, 0600, false)) kit::Log::warning("nearby prefetch: cannot write " + path);
}

}  // namespace

UserLocationManager::UserLocationManager() = default;
UserLocationManager::~UserLocationManager() {
    // Detaches as delegate and cancels the city lookup, so neither reports back to this object
    // once it is gone.
    if (locationManager_) locationManager_->setDelegate({});
    if (cityParser_) cityParser_->cancel();
}

std::shared_ptr<UserLocationManager> UserLocationManager::sharedInstance() {
    // Lives for the process: never torn down while other statics go away.
    static auto* instance = new std::shared_ptr<UserLocationManager>(create());
    return *instance;
}

std::shared_ptr<UserLocationManager> UserLocationManager::create() {
    std::shared_ptr<UserLocationManager> m(new UserLocationManager);
    m->appState_ = AppState::shared();
    return m;
}

std::shared_ptr<AppState> UserLocationManager::appState() const {
    if (auto d = appState_.lock()) return d;
    // Made before the delegate was installed: find it now.
    return AppState::shared();
}

// --- the saved city

void UserLocationManager::loadCurrentCity() {
    auto d = appState();
    auto saved = kit::UserDefaults::standard().arrayForKey(kCurrentCityKey);
    // The saved array must hold a non-empty key string and name string first; otherwise the app
    // state is left unchanged.
    if (!d || !saved || saved->size() < 2) return;
    const std::string* key = (*saved)[0].asString();
    const std::string* name = (*saved)[1].asString();
    if (!key || !name || key->empty() || name->empty()) return;
    d->currentCity = *key;
    d->currentCityName = *name;
    kit::Log::info("about city:" + *key + "," + *name);
}

void UserLocationManager::saveCurrentCity(const std::string& key, const std::string& name) {
    if (key.empty() || name.empty()) return;
    auto& defaults = kit::UserDefaults::standard();
    defaults.setArray(kCurrentCityKey, kit::ValueArray{kit::Value(key), kit::Value(name)});
    defaults.synchronize();
}

// --- locating

void UserLocationManager::locateCurrentCity() {
    kit::Log::debug(formatF("locateCurrentCity S: %f", kit::Clock::nowSeconds()));
    // Detaches any earlier fetcher before replacing it, so a late fix from that fetcher is not
    // handled.
    if (locationManager_) locationManager_->setDelegate({});
    locationManager_ = LocationManager::create(weak_from_this());
    if (locationManager_->locationServicesEnabled()) {
        locationManager_->getCurrentLocation();
    } else {
        kit::AlertView::create("请先打开定位服务", "", {}, "确定")->show();
    }
}

void UserLocationManager::locationManagerDidReceiveLocation(LocationManager* fetcher, const kit::Location& location) {
    if (fetcher) fetcher->setDelegate({});
    setLaunchingLocation(location);
    kit::NotificationCenter::defaultCenter().post(kLocationFinishNotification, location);
    kit::Log::debug(formatF("locationManagerDidReceiveLocation %f %f ", location.latitude, location.longitude));
    auto d = appState();
    if (!d || d->currentCity.empty()) return;
    getCurrentByGps(formatF("%f", location.latitude), formatF("%f", location.longitude));
}

void UserLocationManager::locationManagerDidFail(LocationManager*) { kit::Log::info("定位失败"); }

int UserLocationManager::locationStamp(double secondsSince1970) {
    // Stamps a time as day, hour and minute in the server zone: the 5th at 09:07 gives "050907",
    // which stoi reads as 50907. Text that cannot be parsed gives 0.
    const std::string text = kit::DateText::format(secondsSince1970, "ddHHmm", kit::DateText::kServerZone);
    try {
        return std::stoi(text);
    } catch (...) {
        return 0;
    }
}

std::string UserLocationManager::prefetchPath(const kit::Location& location) {
    return kit::files::join(kit::Paths::tmp(), formatF("MobileAPI_FoodSearch_res_by_gps_%f_%f", location.latitude,
                                                       location.longitude));
}

void UserLocationManager::setLaunchingLocation(const kit::Location& location) {
    auto d = appState();
    if (!d) return;
    // A move shorter than kMinimumMove keeps the earlier fix and its stamp and starts no prefetch.
    if (d->launchingLocation && d->launchingLocation->distanceFrom(location) < kMinimumMove) return;
    d->launchingLocation = location;
    d->launchingLocationTime = locationStamp(kit::Clock::nowSeconds());
    std::weak_ptr<AppState> weakState = d;
    // The blocking prefetch runs on a worker that holds the app state only weakly, so a pending
    // job does not keep that state alive.
    kit::WorkerPool::shared().post([location, weakState] {
        prefetchNearby(location);
        // The app state is main-thread state: reset the counter there.
        kit::performOnMainThread([weakState] {
            if (auto app = weakState.lock()) app->loginNearViewTimes = 0;
        });
    });
}

void UserLocationManager::updateLocationResCache(const kit::Location& location) {
    // Blocks the calling thread on the request, then resets the counter on that same thread.
    prefetchNearby(location);
    if (auto d = appState()) d->loginNearViewTimes = 0;
}

// --- the city of the fix

void UserLocationManager::getCurrentByGps(const std::string& latitude, const std::string& longtitude) {
    auto d = appState();
    // Clears the last answer, so the located city can only come from this lookup's results.
    if (d) d->locationCity = nullptr;
    // Only the latest question's answer counts.
    if (cityParser_) cityParser_->cancel();
    cityParser_ = CurrentCityXMLParser::create();
    cityParser_->setIdentify(kCurrentCityIdentity);
    cityParser_->setDelegate(weak_from_this());
    lookingUpCity_ = true;
    cityParser_->getCityWithLatitude(latitude, longtitude);
}

void UserLocationManager::parserDidFailWithError(LibXMLParser* parser, const LibXMLParserError&) {
    // Only the current parser's failure ends the lookup; a report from any other parser leaves the
    // flag as it is.
    if (parser == cityParser_.get()) lookingUpCity_ = false;
}

void UserLocationManager::parserDidParseItems(LibXMLParser* parser, const std::vector<std::any>& items) {
    // Results are matched by their identify tag, so only city lookups count, and the first city is
    // the answer.
    if (!parser || parser->identify != kCurrentCityIdentity) return;
    auto cities = LibXMLParser::itemsOf<City>(items);
    if (cities.empty()) return;
    if (auto d = appState()) d->locationCity = cities.front();
}

bool UserLocationManager::isSupportedCity(const std::string& key) {
    auto d = appState();
    if (!d) return false;
    for (const auto& city : TbCityDao(d->db).allCity()) {
        if (city.key == key) return true;
    }
    return false;
}

std::vector<LocationPtr>& UserLocationManager::getAllCitys(std::vector<LocationPtr>& list) {
    return FdAllCity().allCitys(list);
}

void UserLocationManager::parserDidEndParsingData(LibXMLParser* parser) {
    if (parser == cityParser_.get()) lookingUpCity_ = false;
    auto d = appState();
    if (!d) return;
    auto city = d->locationCity;
    // There is nothing to offer if the city lacks a key or name, is already current, or is missing
    // from the database.
    if (!city || !nonEmpty(city->key) || !nonEmpty(city->name) || *city->key == d->currentCity ||
        !isSupportedCity(*city->key))
        return;
    std::vector<LocationPtr> all;
    bool stands = false;
    for (const auto& c : getAllCitys(all)) {
        if (c && c->key == city->key && c->name == city->name) {
            stands = true;
            break;
        }
    }
    // The city must also match a list entry by key and name. The prompt appears only after home is
    // shown, and only while alertTimes_ is still 0, which the next line rules out afterwards.
    if (!stands || alertTimes_ != 0 || !d->homeShown()) return;
    alertTimes_ = 1;
    kit::Log::info("是否切换城市");
    const std::string& name = *city->name;
    auto alert = kit::AlertView::create("", "您当前位置是" + name + ",需要切换城市到" + name + "吗?",
                                        weak_from_this(), "取消", {"切换"});
    alert->show();
}

void UserLocationManager::alertViewClickedButtonAtIndex(kit::AlertView* alert, int index) {
    // Cancel records that the city was not changed, then stops.
    if (alert && index == alert->cancelButtonIndex()) {
        kit::UserDefaults::standard().setBool(kCityChangedKey, false);
        kit::UserDefaults::standard().synchronize();
        return;
    }
    // Any button other than index 1 does nothing.
    if (index != 1) return;
    auto d = appState();
    if (!d || !d->locationCity || !nonEmpty(d->locationCity->key) || !nonEmpty(d->locationCity->name)) return;
    // Makes the located city current, saves it and flags the city for refresh, then clears the
    // located city.
    d->reflashCity = true;
    d->currentCity = *d->locationCity->key;
    d->currentCityName = *d->locationCity->name;
    saveCurrentCity(d->currentCity, d->currentCityName);
    d->locationCity = nullptr;
}
