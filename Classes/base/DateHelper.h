#pragma once
// Dates (seconds since 1970) from and to texts, and relative day names. Device time zone and
// the current calendar throughout; "now" is kit::Clock's.
#include <optional>
#include <string>
#include <string_view>

class DateHelper {
public:
    DateHelper() = delete;

    // Nothing when the text does not read with the pattern.
    static std::optional<double> dateWithString(std::string_view text, std::string_view pattern);
    static std::optional<double> dateWithDateString(std::string_view text);      // yyyy-MM-dd
    static std::optional<double> dateWithDateTimeString(std::string_view text);  // yyyy-MM-dd HH:mm:ss
    static std::optional<double> dateWithLongDateTimeString(std::string_view text);  // dd MMM yyyy HH:mm:ss
    // yyyy-MM-ddTHH:mm:ss with an offset; a final "Z" or " 00:00" means GMT.
    static std::optional<double> dateWithISO8601String(std::string_view text);
    static std::optional<double> dateWithRSSDateString(std::string_view text);     // EEE, d MMM yyyy HH:mm:ss ZZZ
    static std::optional<double> dateWithAltRSSDateString(std::string_view text);  // d MMM yyyy HH:mm:ss ZZZ

    // With the symbols "am" and "pm".
    static std::string formattedDateWithFormatString(double date, std::string_view pattern);
    static std::string formattedDate(double date);  // EEE, d MMM 'at' h:mma
    static std::string iso8601Formatted(double date);
    static std::string formattedTime(double date);  // short time style
    // "刚刚", "%d 秒前", "%d 分钟前", "%d 小时前", "昨天", "%d 天前", else MM/dd/yy.
    static std::string formattedExactRelativeDate(double date);

    static std::string relativeFormattedDate(double date);
    static std::string relativeFormattedDateOnly(double date);
    static std::string relativeLongFormattedDate(double date);
    static std::string relativeFormattedDateTime(double date);

    static double midnightDate(double date);
    static bool isDateToday(double date);
    static bool isDateYesterday(double date);
    static bool isPastDate(double date);
};
