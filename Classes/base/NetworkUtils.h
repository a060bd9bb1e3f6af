#pragma once
// Request URLs of the community service: scheme "://" host prefix path. The path is
// appended as given (its own query included, already escaped by the caller); the host is
// the Wi-Fi or the cellular API host of the settings.
#include <string>

class NetworkUtils {
public:
    static constexpr const char* kMobileApiPrefix = "/dedide/dodoziva/MobileAPI/";
    static constexpr const char* kApiPrefix = "/dedide/dodoziva/";

    // Wi-Fi host while Wi-Fi is up, else the cellular host; asked at each call.
    static std::string creatRequestUrl(const std::string& path);
    static std::string creatRequestWIFI(const std::string& path);
    static std::string creatRequestWWAN(const std::string& path);
    // The same three under the short prefix.
    static std::string creatOtherRequestUrl(const std::string& path);
    static std::string creatRequestWIFI2(const std::string& path);
    static std::string creatRequestWWAN2(const std::string& path);

    NetworkUtils() = delete;
};
