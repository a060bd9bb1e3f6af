/*
 * Formats and compares the service's time strings. Times are parsed with DateText and measured
 * against a clock rounded to whole seconds, and the code then picks a relative, short or calendar
 * form. The date-only helpers split, build and compare "yyyy-MM-dd" text.
 */
#include "Classes/base/StringDateStr.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "kit/foundation/Clock.h"
#include "kit/foundation/DateText.h"
#include "kit/foundation/Text.h"

using kit::DateText;

namespace {

// Now as the service's formatter writes and reads it: whole seconds.
double serverNow() {
    // The round trip through the server format cuts now to whole seconds, the same way parsed
    // server times are cut, so a time just written reads as zero seconds old; if the round trip
    // fails, now is floored.
    return DateText::parseServer(DateText::server(kit::Clock::nowSeconds())).value_or(std::floor(kit::Clock::nowSeconds()));
}

std::string datePart(std::string_view text) {
    // Everything before the first space, or the whole text when there is none: "2013-01-05
    // 12:34:56" gives "2013-01-05".
    return std::string(text.substr(0, text.find(' ')));
}

std::string todayInServerZone() {
    return DateText::format(kit::Clock::nowSeconds(), "yyyy-MM-dd", DateText::kServerZone);
}

}  // namespace

std::string StringDateStr::getTimeSinceNow(std::string_view serverTime) {
    auto then = DateText::parseServer(serverTime);
    if (!then) return datePart(serverTime);
    const double diff = std::trunc(serverNow() - *then);
    // Future times land here too, because their difference is negative.
    if (diff < 1) return "1秒前";
    const long long d = static_cast<long long>(diff);
    if (d <= 60) return kit::text::formatC("%lld秒前", d);
    // Integer division truncates: 90 seconds give "1分前", 3600 gives "60分前", and 86400 gives
    // "24小时前".
    if (d <= 3600) return kit::text::formatC("%lld分前", d / 60);
    if (d <= 86400) return kit::text::formatC("%lld小时前", d / 3600);
    // From 86401 to 172800 seconds this reads "昨天", up to 259200 it reads "前天", and beyond that it
    // gives the date part.
    if (d < 172801) return "昨天";
    if (d < 259201) return "前天";
    return datePart(serverTime);
}

std::string StringDateStr::getTimeInBlog(std::string_view serverTime) {
    auto then = DateText::parseServer(serverTime);
    if (!then) return std::string(serverTime);
    auto given = DateText::components(*then, DateText::kServerZone);
    auto now = DateText::components(serverNow(), DateText::kServerZone);
    if (!given || !now) return std::string(serverTime);
    // Three separate tests, as the post lists have always drawn them.
    if (given->year < now->year || given->month < now->month || given->day < now->day)
        return std::string(serverTime.substr(5, 11));
    // For "2013-01-05 12:34:56", the two cuts give "01-05 12:34" and "12:34".
    return std::string(serverTime.substr(11, 5));
}

std::string StringDateStr::getTimeStamp(std::string_view serverTime) {
    auto then = DateText::parseServer(serverTime);
    if (!then) return "0";
    // Whole seconds; 64 bits so times past 2038 do not wrap.
    return std::to_string(static_cast<long long>(std::trunc(*then)));
}

std::string StringDateStr::getTimeOfNow() {
    return DateText::format(kit::Clock::nowSeconds(), DateText::kServerPattern);
}

std::string StringDateStr::getDateStr(int year, int month, int day) {
    // (2013, 1, 5) gives "2013-01-05"; values of 10 and above get no padding.
    return kit::text::formatC("%d-%s%d-%s%d", year, month < 10 ? "0" : "", month, day < 10 ? "0" : "", day);
}

std::string StringDateStr::getMonthAndDayStr(std::string_view date) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t dash = date.find('-', start);
        parts.emplace_back(date.substr(start, dash == std::string_view::npos ? std::string_view::npos : dash - start));
        if (dash == std::string_view::npos) break;
        start = dash + 1;
    }
    if (parts.size() < 3) return {};
    // Removes one leading zero only: "05" becomes "5", while a lone "0" is kept.
    auto dropZero = [](std::string s) { return (s.size() > 1 && s[0] == '0') ? s.substr(1) : s; };
    return dropZero(parts[1]) + "月" + dropZero(parts[2]) + "日";
}

int StringDateStr::weekday(std::string_view date) {
    auto t = DateText::parse(date, "yyyy-MM-dd");
    if (!t) return 0;
    auto c = DateText::components(*t);
    return c ? c->weekday : 0;
}

std::string StringDateStr::englishWeekday(int weekday) {
    static const char* kNames[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
    return (weekday >= 1 && weekday <= 7) ? kNames[weekday - 1] : "";
}

std::string StringDateStr::chineseWeekday(int weekday) {
    static const char* kNames[] = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
    return (weekday >= 1 && weekday <= 7) ? kNames[weekday - 1] : "";
}

bool StringDateStr::isToday(std::string_view date) {
    return date == todayInServerZone();
}

bool StringDateStr::isFuture(std::string_view date) {
    // A plain string comparison, which orders zero-padded "yyyy-MM-dd" dates by day: "2013-01-06"
    // is after "2013-01-05".
    return date > std::string_view(todayInServerZone());
}
