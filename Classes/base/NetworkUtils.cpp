/*
 * Builds service URLs from the settings' scheme and host, a fixed prefix and the caller's path.
 * The six public functions differ only in which host and prefix they pass to build.
 */
#include "Classes/base/NetworkUtils.h"

#include "Classes/base/NetworkUnit.h"
#include "kit/foundation/Settings.h"

namespace {

enum class Host { Wifi, Cellular, Current };

std::string build(Host host, const char* prefix, const std::string& path) {
    auto& settings = kit::Settings::shared();
    // Current is resolved at every call, so a URL built after Wi-Fi drops uses the cellular host.
    if (host == Host::Current)
        host = NetworkUnit::sharedInstance()->isWifiEnable() ? Host::Wifi : Host::Cellular;
    std::string scheme = settings.get(kit::Settings::kApiScheme);
    if (scheme.empty()) scheme = "http";
    const std::string name =
        settings.get(host == Host::Wifi ? kit::Settings::kApiHostWifi : kit::Settings::kApiHostCellular);
    return scheme + "://" + name + prefix + path;
}

}  // namespace

std::string NetworkUtils::creatRequestUrl(const std::string& path) { return build(Host::Current, kMobileApiPrefix, path); }
std::string NetworkUtils::creatRequestWIFI(const std::string& path) { return build(Host::Wifi, kMobileApiPrefix, path); }
std::string NetworkUtils::creatRequestWWAN(const std::string& path) { return build(Host::Cellular, kMobileApiPrefix, path); }
std::string NetworkUtils::creatOtherRequestUrl(const std::string& path) { return build(Host::Current, kApiPrefix, path); }
std::string NetworkUtils::creatRequestWIFI2(const std::string& path) { return build(Host::Wifi, kApiPrefix, path); }
std::string NetworkUtils::creatRequestWWAN2(const std::string& path) { return build(Host::Cellular, kApiPrefix, path); }
