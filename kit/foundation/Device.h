#pragma once
// The phone the app believes it runs on: system version from the settings, a fixed model,
// and an identifier made once per app home.
#include <string>

namespace kit {

enum class UserInterfaceIdiom { Phone, Pad };

class Device {
public:
    // The system targets phones only.
    static UserInterfaceIdiom userInterfaceIdiom() { return UserInterfaceIdiom::Phone; }
    static std::string systemName() { return "iPhone OS"; }
    // Settings::kSystemVersion, e.g. "6.1.3".
    static std::string systemVersion();
    // Its leading number, e.g. 6.1 for "6.1.3"; 0 when it has none.
    static double systemVersionNumber();
    static std::string model() { return "iPhone"; }
    // The hardware's model name, as a device-model lookup tells it: "iPhone 5" with the
    // 4-inch screen setting, "iPhone 4S" otherwise.
    static std::string hardwareModel();
    static bool isMultitaskingSupported() { return true; }
    // A random UUID kept in the app home (Library/device-identifier), made on first use.
    static std::string identifier();
};

}  // namespace kit
