/*
 * Keeps deployment settings as text in two maps under one mutex: defaults (built in or registered
 * later) and values read from settings.json in the home folder or set at run time. Every lookup
 * goes through find, which prefers a value over a default, and the typed getters parse the text it
 * returns, using a caller-given fallback when that fails. The constructor fills the defaults and
 * then calls reload, so the file is first read when shared() is first called. Each later reload
 * replaces all values, including those made by set, and save writes the merged view from all()
 * back to the file.
 */
#include "kit/foundation/Settings.h"

#include <charconv>
#include <mutex>
#include <nlohmann/json.hpp>

#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Paths.h"

namespace kit {

Settings::Settings() {
    // The defaults are filled before reload runs, and reload only touches values_, so every
    // built-in key keeps a fallback. registerDefault uses emplace and so cannot replace these.
    defaults_ = {
        {kApiHostWifi, "wifi.api.razoz.cn"},
        {kApiHostCellular, "api.razoz.cn"},
        {kApiScheme, "http"},
        {kWebHost, "www.razoz.cn"},
        {kWebScheme, "http"},
        {kFeedbackHost, "feedback.razoz.cn"},
        {kFeedbackScheme, "http"},
        {kMaterialHost, "material.razoz.cn"},
        {kMaterialScheme, "http"},
        {kStatisticsHost, "api.razoz.cn"},  // the statistics endpoints live on the cellular API host
        {kStatisticsScheme, "http"},
        {kSmtpRelay, "smtp.razoz.cn"},
        {kIconHost, "icon.razoz.cn"},
        {kTokenSalt, "razoz-request-token-salt-0123456789abcdef"},
        {kNetworkState, "wifi"},
        {kSimulatedPosition, "31.230400,121.473700"},
        {kScreen, "4"},
        {kSystemVersion, "6.1"},
        {kCameraPictureFolder, ""},
        {kCameraBack, "true"},
        {kCameraFront, "true"},
        {kCameraFlash, "true"},
        {kCameraTorch, "true"},
        {kUploadHost, "http://upload.razoz.cn"},
        {kDevoHost, "https://open.devo-zoraz.cn"},
        {kTencentHost, "https://open.tencent-zoraz.cn"},
        {kRenrenHost, "https://api.renren-zoraz.cn"},
        {kQzoneHost, "https://graph.qzone-zoraz.cn"},
        {kDevoAppKey, "2968472051"},
        {kDevoAppSecret, "5e06b7db9a11397583c8c6a96872189a"},
        {kDevoRedirectUri, "http://www.razoz.cn"},
        {kTencentConsumerKey, "801309157"},
        {kTencentConsumerSecret, "b758f186b0b1f2c7a1da2ca265103844"},
        {kTencentCallbackUrl, "http://www.razoz.cn/tencent/callback"},
        {kRenrenAppKey, "c45410f4a932b6a4260f62d3afeb3cff"},
        {kRenrenSecret, "9f6d31b317199094c745b9b35e65027d"},
        {kQqAppId, "100378125"},
        {kStoreHost, "appstore://store"},
        {kStoreId, ""},
    };
    // A missing file leaves values_ empty, and the false result for a bad file is ignored, so
    // construction ends with the defaults in force either way.
    reload();
}

Settings& Settings::shared() {
    // C++ initializes this static once, even when threads race on the first call. The object is
    // never deleted, so code running during static destruction can still read it.
    static Settings* s = new Settings;  // lives for the process
    return *s;
}

std::optional<std::string> Settings::find(const std::string& key) const {
    // One lock covers both lookups, so a concurrent reload cannot swap values_ between them. The
    // result is a copy, not a reference into the map.
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto it = values_.find(key); it != values_.end()) return it->second;
    if (auto it = defaults_.find(key); it != defaults_.end()) return it->second;
    return std::nullopt;
}

// An unknown key and a key whose text is empty both give ""; use find to tell them apart.
std::string Settings::get(const std::string& key) const { return find(key).value_or(""); }

double Settings::getDouble(const std::string& key, double fallback) const {
    auto v = find(key);
    if (!v || v->empty()) return fallback;
    double d = fallback;
    // from_chars ignores the locale and stops at the first character it cannot use. So "2.5km"
    // yields 2.5, while "km", " 2.5", "+2.5" and out-of-range text give the fallback.
    auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), d);
    return ec == std::errc() ? d : fallback;
}

long long Settings::getInt(const std::string& key, long long fallback) const {
    auto v = find(key);
    if (!v || v->empty()) return fallback;
    long long n = fallback;
    // The same rules apply to integers. "42" gives 42, "4.2" gives 4 because parsing stops at the
    // dot, and text beyond the range of long long gives the fallback.
    auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
    return ec == std::errc() ? n : fallback;
}

bool Settings::getBool(const std::string& key, bool fallback) const {
    auto v = find(key);
    if (!v) return fallback;
    // Only these exact lower-case spellings count. JSON booleans were stored as "1" or "0" by
    // reload, so they match. "True" or "on" fall through to the fallback, while an empty text is
    // false.
    if (*v == "1" || *v == "true" || *v == "yes") return true;
    if (*v == "0" || *v == "false" || *v == "no" || v->empty()) return false;
    return fallback;
}

std::string Settings::origin(const std::string& schemeKey, const std::string& hostKey) const {
    std::string scheme = get(schemeKey);
    if (scheme.empty()) scheme = "http";
    return scheme + "://" + get(hostKey);
}

void Settings::set(const std::string& key, const std::string& value) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The run-time value sits over any default until the next reload replaces the whole map.
        values_[key] = value;
    }
    // Posting after the lock is released means an observer that reads settings in response does
    // not block on mutex_. It posts even when the value did not change.
    NotificationCenter::defaultCenter().post("SettingsChangedNotification", key);
}

void Settings::registerDefault(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    // emplace leaves an existing default untouched, so the first registration of a key wins, the
    // built-ins included. File values and run-time values still take precedence over it.
    defaults_.emplace(key, value);
}

bool Settings::reload() {
    // Parsing into a local map keeps file I/O outside the lock, which is held only for the swap at
    // the end.
    std::map<std::string, std::string> loaded;
    const std::string path = files::join(Paths::home(), "settings.json");
    bool ok = true;
    if (auto text = files::read(path)) {
        // With exceptions turned off, a syntax error yields a discarded value instead of throwing.
        auto doc = nlohmann::json::parse(*text, nullptr, false);
        if (doc.is_discarded() || !doc.is_object()) {
            Log::warning("settings.json is not a JSON object; using the defaults");
            ok = false;
        } else {
            for (auto& [k, v] : doc.items()) {
                // Strings are kept as they are and booleans become "1" or "0". Numbers, arrays and
                // objects keep their JSON text, so 3 becomes "3" and [1,2] becomes "[1,2]". Null
                // entries are dropped and so fall back to the default.
                if (v.is_string()) loaded[k] = v.get<std::string>();
                else if (v.is_boolean()) loaded[k] = std::string(1, v.get<bool>() ? '1' : '0');
                else if (v.is_number() || v.is_array() || v.is_object()) loaded[k] = v.dump();
            }
        }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Run-time values from set are discarded. A corrupt file also empties values_, leaving only
    // the defaults.
    values_ = std::move(loaded);
    return ok;
}

bool Settings::save() const {
    nlohmann::json doc = nlohmann::json::object();
    // all() merges values over defaults, so the written file repeats every built-in default as
    // well. The mutex is taken inside all() and is not held across the write.
    for (auto& [k, v] : all()) doc[k] = v;
    files::makeDirectories(Paths::home());
    // Invalid UTF-8 in a run-time value is replaced; a strict dump would throw.
    return files::writeAtomic(files::join(Paths::home(), "settings.json"),
                              doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace), 0600);
}

std::map<std::string, std::string> Settings::all() const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto out = defaults_;
    for (auto& [k, v] : values_) out[k] = v;
    return out;
}

}  // namespace kit
