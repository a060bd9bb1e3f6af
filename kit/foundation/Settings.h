#pragma once
// Deployment settings: $RAZOZ_HOME/settings.json over built-in defaults. Every value is
// text; typed getters parse it. Tests and the driver may override values at run time.
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kit {

class Settings {
public:
    // Keys (the file uses the same names).
    static constexpr const char* kApiHostWifi = "apiHostWifi";
    static constexpr const char* kApiHostCellular = "apiHostCellular";
    static constexpr const char* kApiScheme = "apiScheme";
    static constexpr const char* kWebHost = "webHost";
    static constexpr const char* kWebScheme = "webScheme";
    static constexpr const char* kFeedbackHost = "feedbackHost";
    static constexpr const char* kFeedbackScheme = "feedbackScheme";
    static constexpr const char* kMaterialHost = "materialHost";
    static constexpr const char* kMaterialScheme = "materialScheme";
    static constexpr const char* kStatisticsHost = "statisticsHost";
    static constexpr const char* kStatisticsScheme = "statisticsScheme";
    static constexpr const char* kSmtpRelay = "smtpRelay";
    // Member pictures ("http://" + host + "/0/<uid>_64.jpg"); a bare host like the API hosts.
    static constexpr const char* kIconHost = "iconHost";
    static constexpr const char* kTokenSalt = "tokenSalt";
    static constexpr const char* kNetworkState = "networkState";  // wifi, cellular, wifi-no-internet, none
    static constexpr const char* kSimulatedPosition = "simulatedPosition";  // "latitude,longitude"
    static constexpr const char* kScreen = "screen";                        // "3.5" or "4"
    static constexpr const char* kSystemVersion = "systemVersion";
    static constexpr const char* kCameraPictureFolder = "cameraPictureFolder";
    // The cameras the phone has ("true"/"false"): the back one, the front one, and the back
    // one's flash and torch.
    static constexpr const char* kCameraBack = "cameraBack";
    static constexpr const char* kCameraFront = "cameraFront";
    static constexpr const char* kCameraFlash = "cameraFlash";
    static constexpr const char* kCameraTorch = "cameraTorch";
    // Posting and the outside networks; each host value carries its scheme ("http://host:port").
    static constexpr const char* kUploadHost = "uploadHost";
    static constexpr const char* kDevoHost = "devoHost";
    static constexpr const char* kTencentHost = "tencentHost";
    static constexpr const char* kRenrenHost = "renrenHost";
    static constexpr const char* kQzoneHost = "qzoneHost";
    static constexpr const char* kDevoAppKey = "devoAppKey";
    static constexpr const char* kDevoAppSecret = "devoAppSecret";
    static constexpr const char* kDevoRedirectUri = "devoRedirectUri";
    static constexpr const char* kTencentConsumerKey = "tencentConsumerKey";
    static constexpr const char* kTencentConsumerSecret = "tencentConsumerSecret";
    static constexpr const char* kTencentCallbackUrl = "tencentCallbackUrl";
    static constexpr const char* kRenrenAppKey = "renrenAppKey";
    static constexpr const char* kRenrenSecret = "renrenSecret";
    static constexpr const char* kQqAppId = "qqAppId";
    // The application store: its address with the scheme, and the product's id there. No id is
    // built in: each deployment names its own product, and without one no store page opens.
    static constexpr const char* kStoreHost = "storeHost";
    static constexpr const char* kStoreId = "storeId";

    static Settings& shared();

    std::string get(const std::string& key) const;  // "" when unknown
    std::optional<std::string> find(const std::string& key) const;
    double getDouble(const std::string& key, double fallback = 0) const;
    long long getInt(const std::string& key, long long fallback = 0) const;
    bool getBool(const std::string& key, bool fallback = false) const;
    // "<scheme>://<host>" from a scheme key and a host key (e.g. kMaterialScheme and
    // kMaterialHost); an empty scheme is "http".
    std::string origin(const std::string& schemeKey, const std::string& hostKey) const;

    // Run-time value (not written to the file); posts "SettingsChangedNotification" with the key.
    void set(const std::string& key, const std::string& value);
    // Adds a default for a key that a later component owns (kept when already set).
    void registerDefault(const std::string& key, const std::string& value);
    // Re-reads settings.json from the current home; a missing or corrupt file leaves the
    // defaults (and logs why). Drops run-time values.
    bool reload();
    // Writes the current values to settings.json (atomic).
    bool save() const;

    std::map<std::string, std::string> all() const;

private:
    Settings();
    mutable std::mutex mutex_;  // guards values_ and defaults_
    std::map<std::string, std::string> defaults_;
    std::map<std::string, std::string> values_;
};

}  // namespace kit
