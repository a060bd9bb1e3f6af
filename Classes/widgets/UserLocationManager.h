#pragma once
// The current-city and GPS service: keeps the chosen city across launches ("CurrentCity"),
// locates the device, keeps the last fix on the application delegate, prefetches the nearby
// list of that fix into the temporary folder, and offers once per run to switch to the
// supported city where the device is. Main thread, except the prefetch worker.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "Classes/base/LocationManager.h"
#include "Classes/restaurant/model/LibXMLParser.h"
#include "Classes/restaurant/model/Location.h"
#include "kit/location/Location.h"
#include "kit/ui/AlertView.h"

class AppState;
class CurrentCityXMLParser;

class UserLocationManager : public LocationManagerDelegate,
                            public LibXMLParserDelegate,
                            public kit::AlertViewDelegate,
                            public std::enable_shared_from_this<UserLocationManager> {
public:
    static constexpr const char* kCurrentCityKey = "CurrentCity";
    static constexpr const char* kCityChangedKey = "cityChanged";
    // Posted with each fix received (a kit::Location) as its object.
    static constexpr const char* kLocationFinishNotification = "LocationFinish";
    static constexpr const char* kCurrentCityIdentity = "currentCity";
    // Fixes closer than this to the kept one change nothing.
    static constexpr double kMinimumMove = 100;  // metres

    static std::shared_ptr<UserLocationManager> sharedInstance();
    // A service of its own (tests); the app uses sharedInstance().
    static std::shared_ptr<UserLocationManager> create();
    ~UserLocationManager() override;

    // The saved city into the delegate's currentCity / currentCityName; nothing when the
    // saved value is not two non-empty texts.
    void loadCurrentCity();
    // Saves [key, name] when both are non-empty.
    void saveCurrentCity(const std::string& key, const std::string& name);
    // A new fix request; with location services off, the alert "请先打开定位服务" instead.
    void locateCurrentCity();
    // Keeps the fix (unless within 100 m of the kept one), stamps it and starts the prefetch.
    void setLaunchingLocation(const kit::Location& location);
    // Asks the service for the city at that position.
    void getCurrentByGps(const std::string& latitude, const std::string& longtitude);
    bool isSupportedCity(const std::string& key);
    // Appends every city of the catalogue's all-city table and returns the list.
    std::vector<LocationPtr>& getAllCitys(std::vector<LocationPtr>& list);
    // The prefetch itself, blocking (the service runs it on a thread of its own).
    void updateLocationResCache(const kit::Location& location);

    // How many switch-city offers this run made.
    int alertTimes() const { return alertTimes_.load(); }
    void setAlertTimes(int times) { alertTimes_ = times; }
    const std::shared_ptr<LocationManager>& locationManager() const { return locationManager_; }
    // From getCurrentByGps until its reader ended or failed.
    bool isLookingUpCity() const { return lookingUpCity_; }

    // The nearby prefetch file of a position: tmp + "/" + "MobileAPI_FoodSearch_res_by_gps_%f_%f".
    static std::string prefetchPath(const kit::Location& location);
    // "ddHHmm" of the moment in Asia/Shanghai, as a number (13th, 09:05 -> 130905).
    static int locationStamp(double secondsSince1970);

    // The fix request's reports.
    void locationManagerDidReceiveLocation(LocationManager*, const kit::Location& location) override;
    void locationManagerDidFail(LocationManager*) override;
    // The city-by-GPS reader's reports.
    void parserDidParseItems(LibXMLParser*, const std::vector<std::any>& items) override;
    void parserDidEndParsingData(LibXMLParser*) override;
    void parserDidFailWithError(LibXMLParser*, const LibXMLParserError&) override;
    // The switch-city answer.
    void alertViewClickedButtonAtIndex(kit::AlertView*, int index) override;

private:
    UserLocationManager();
    std::shared_ptr<AppState> appState() const;

    std::weak_ptr<AppState> appState_;
    std::shared_ptr<LocationManager> locationManager_;
    std::shared_ptr<CurrentCityXMLParser> cityParser_;
    std::atomic<int> alertTimes_{0};
    bool lookingUpCity_ = false;
};
