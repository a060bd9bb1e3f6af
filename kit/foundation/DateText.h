#pragma once
// Dates as text on ICU. Times are seconds since 1970 (as Clock::toSeconds gives them);
// zones are ICU ids ("Asia/Shanghai"), an empty id meaning the device's zone.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

// One pattern in one zone and locale (default "en_US_POSIX", so month and day names are
// English whatever the machine). Safe to share between threads.
class DateFormatter {
public:
    explicit DateFormatter(std::string_view pattern, std::string_view zone = {},
                           std::string_view locale = "en_US_POSIX");
    ~DateFormatter();
    DateFormatter(const DateFormatter&) = delete;
    DateFormatter& operator=(const DateFormatter&) = delete;

    // False when the zone is unknown or the pattern is not a pattern; then format gives ""
    // and parse nothing.
    bool valid() const;
    std::string format(double secondsSince1970) const;
    // Strict: the whole text must match the pattern and name a real moment.
    std::optional<double> parse(std::string_view text) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class DateText {
public:
    // The form of every time in the service's records.
    static constexpr const char* kServerPattern = "yyyy-MM-dd HH:mm:ss";
    static constexpr const char* kServerZone = "Asia/Shanghai";

    static std::string format(double secondsSince1970, std::string_view pattern, std::string_view zone = {});
    static std::optional<double> parse(std::string_view text, std::string_view pattern, std::string_view zone = {});
    // "yyyy-MM-dd HH:mm:ss" in "Asia/Shanghai".
    static std::string server(double secondsSince1970);
    static std::optional<double> parseServer(std::string_view text);

    // Calendar fields (Gregorian) of a moment in a zone; weekday 1 = Sunday ... 7 = Saturday.
    struct Components {
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, weekday = 0;
    };
    static std::optional<Components> components(double secondsSince1970, std::string_view zone = {});

    // The device's zone: the machine's, unless a test set another (empty goes back).
    static std::string deviceZone();
    static void setDeviceZone(const std::string& zone);
    static bool isKnownZone(std::string_view zone);
};

}  // namespace kit
