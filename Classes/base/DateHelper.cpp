/*
 * Parses and formats dates through ICU with the en_US locale and the device time zone. Every parse
 * goes to kit::DateText::parse; the ISO and RSS forms first rewrite a trailing zone marker as
 * "GMT". Every format call builds a new ICU formatter from a style or a pattern, converts seconds
 * to milliseconds, and turns the narrow no-break space into a blank. The relative names all rest
 * on daysAgo, which compares the date's local midnight with midnights stepped by calendar from
 * today's.
 */
#include "Classes/base/DateHelper.h"

#include <unicode/calendar.h>
#include <unicode/dtfmtsym.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <cmath>
#include <memory>

#include "kit/foundation/Clock.h"
#include "kit/foundation/DateText.h"
#include "kit/foundation/Text.h"

namespace {

const char* kLocale = "en_US";

// Each call makes a new zone object. Callers pass it on with release() to ICU adopt calls or to
// Calendar::createInstance, which take ownership of it.
std::unique_ptr<icu::TimeZone> deviceZone() {
    return std::unique_ptr<icu::TimeZone>(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(kit::DateText::deviceZone())));
}

std::string utf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

// setDateFormatSymbols takes a whole symbol set, so the formatter's set is copied and only the
// am/pm pair is replaced; "h:mma" then gives "3:05pm".
void useLowerAmPm(icu::SimpleDateFormat& fmt) {
    icu::DateFormatSymbols symbols(*fmt.getDateFormatSymbols());
    const icu::UnicodeString amPm[] = {u"am", u"pm"};
    symbols.setAmPmStrings(amPm, 2);
    fmt.setDateFormatSymbols(symbols);
}

std::unique_ptr<icu::DateFormat> styled(icu::DateFormat::EStyle date, icu::DateFormat::EStyle time,
                                        bool lowerAmPm = false) {
    // createDateTimeInstance can return null. format() turns that into an empty string, so a
    // formatter that could not be made yields "" instead of failing.
    std::unique_ptr<icu::DateFormat> fmt(icu::DateFormat::createDateTimeInstance(date, time, icu::Locale(kLocale)));
    if (!fmt) return nullptr;
    fmt->adoptTimeZone(deviceZone().release());
    // Only a SimpleDateFormat exposes its symbols; any other subclass keeps the locale's own
    // am/pm.
    if (lowerAmPm)
        if (auto* simple = dynamic_cast<icu::SimpleDateFormat*>(fmt.get())) useLowerAmPm(*simple);
    return fmt;
}

std::string format(icu::DateFormat* fmt, double date) {
    if (!fmt) return {};
    icu::UnicodeString out;
    // ICU counts milliseconds and the app counts seconds, so 1.5 becomes 1500.0.
    fmt->format(date * 1000.0, out);
    // Newer locale data puts a narrow no-break space before am/pm; readers expect a blank.
    out.findAndReplace(icu::UnicodeString(u"\u202F"), icu::UnicodeString(u" "));
    return utf8(out);
}

std::string shortTime(double date, bool lowerAmPm = false) {
    return format(styled(icu::DateFormat::kNone, icu::DateFormat::kShort, lowerAmPm).get(), date);
}

std::string dateOnly(double date, icu::DateFormat::EStyle style) {
    return format(styled(style, icu::DateFormat::kNone).get(), date);
}

std::string weekdayName(double date) {
    auto c = kit::DateText::components(date);
    if (!c) return {};
    UErrorCode status = U_ZERO_ERROR;
    icu::DateFormatSymbols symbols(icu::Locale(kLocale), status);
    int32_t count = 0;
    // When the symbols fail to load or the weekday lies outside the array, the result is empty;
    // relativeDay then shows "" for cases 2 to 6.
    const icu::UnicodeString* names = symbols.getWeekdays(count);
    // Index 1 is Sunday.
    return (U_SUCCESS(status) && c->weekday < count) ? utf8(names[c->weekday]) : std::string();
}

// Which of tomorrow (-1), today (0), yesterday (1) .. 6 days ago the date falls on; 99 otherwise.
int daysAgo(double date) {
    // Both sides are reduced to device-zone midnights, so only calendar days count: a date at
    // 23:59 the day before gives 1.
    const double day = DateHelper::midnightDate(date);
    const double today = DateHelper::midnightDate(kit::Clock::nowSeconds());
    // The loop tries -1 first. For a date at 10:00 tomorrow, back = -1 adds one day to today's
    // midnight, that matches, and the result is -1. Dates beyond tomorrow or more than 6 days back
    // fall through to 99.
    for (int back = -1; back <= 6; ++back) {
        // Day starts by calendar arithmetic, so days of 23 or 25 hours count right.
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Calendar> cal(icu::Calendar::createInstance(deviceZone().release(), status));
        // A calendar that cannot be made counts as no recent day, so callers fall back to the
        // plain date.
        if (U_FAILURE(status)) return 99;
        cal->setTime(today * 1000.0, status);
        cal->add(UCAL_DATE, -back, status);
        if (U_SUCCESS(status) && cal->getTime(status) / 1000.0 == day) return back;
    }
    return 99;
}

// 明天, 今天, 昨天, the weekday within the last week, else the date in the given style.
std::string relativeDay(double date, icu::DateFormat::EStyle style) {
    // Cases 2 to 6 show a weekday name, so a date 3 days back shows that day's en_US weekday.
    switch (daysAgo(date)) {
        case -1: return "明天";
        case 0: return "今天";
        case 1: return "昨天";
        case 99: return dateOnly(date, style);
        default: return weekdayName(date);
    }
}

// Only the ISO form reads a trailing " 00:00" as zero offset. Otherwise a final 'Z' becomes "GMT"
// for the ZZZ field, so "...T03:04:05Z" is parsed as "...T03:04:05GMT".
std::optional<double> withGmtSuffix(std::string_view text, std::string_view pattern, bool iso) {
    std::string t(text);
    if (iso && t.size() >= 6 && t.compare(t.size() - 6, 6, " 00:00") == 0) t = t.substr(0, t.size() - 6) + "GMT";
    else if (!t.empty() && t.back() == 'Z') t = t.substr(0, t.size() - 1) + "GMT";
    return DateHelper::dateWithString(t, pattern);
}

}  // namespace

std::optional<double> DateHelper::dateWithString(std::string_view text, std::string_view pattern) {
    return kit::DateText::parse(text, pattern);
}

std::optional<double> DateHelper::dateWithDateString(std::string_view text) {
    return dateWithString(text, "yyyy-MM-dd");
}

std::optional<double> DateHelper::dateWithDateTimeString(std::string_view text) {
    return dateWithString(text, "yyyy-MM-dd HH:mm:ss");
}

std::optional<double> DateHelper::dateWithLongDateTimeString(std::string_view text) {
    return dateWithString(text, "dd MMM yyyy HH:mm:ss");
}

std::optional<double> DateHelper::dateWithISO8601String(std::string_view text) {
    return withGmtSuffix(text, "yyyy-MM-dd'T'HH:mm:ssZZZ", true);
}

std::optional<double> DateHelper::dateWithRSSDateString(std::string_view text) {
    return withGmtSuffix(text, "EEE, d MMM yyyy HH:mm:ss ZZZ", false);
}

std::optional<double> DateHelper::dateWithAltRSSDateString(std::string_view text) {
    return withGmtSuffix(text, "d MMM yyyy HH:mm:ss ZZZ", false);
}

std::string DateHelper::formattedDateWithFormatString(double date, std::string_view pattern) {
    UErrorCode status = U_ZERO_ERROR;
    // The UTF-8 pattern becomes ICU text. A pattern ICU rejects gives an empty string.
    icu::SimpleDateFormat fmt(icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), int32_t(pattern.size()))),
                              icu::Locale(kLocale), status);
    if (U_FAILURE(status)) return {};
    fmt.adoptTimeZone(deviceZone().release());
    // Every pattern-based result gets lower-case am/pm, including formattedDate and the MM/dd/yy
    // fallback below.
    useLowerAmPm(fmt);
    return format(&fmt, date);
}

std::string DateHelper::formattedDate(double date) {
    return formattedDateWithFormatString(date, "EEE, d MMM 'at' h:mma");
}

std::string DateHelper::iso8601Formatted(double date) {
    return formattedDateWithFormatString(date, "yyyy-MM-dd'T'HH:mm:ssZ");
}

std::string DateHelper::formattedTime(double date) {
    return shortTime(date);
}

std::string DateHelper::formattedExactRelativeDate(double date) {
    // Seconds elapsed. A date in the future gives a negative value and so the first branch.
    const double s = kit::Clock::nowSeconds() - date;
    if (s < 10) return "刚刚";
    if (s < 60) return kit::text::formatC("%d 秒前", static_cast<int>(s));
    const double m = std::round(s / 60);
    if (m < 60) return kit::text::formatC("%d 分钟前", static_cast<int>(m));
    // Each unit is rounded from the previous rounded one. 5400 s gives 90 minutes, which is not
    // under 60, and 1.5 hours rounds to 2.
    const double h = std::round(m / 60);
    if (h < 24) return kit::text::formatC("%d 小时前", static_cast<int>(h));
    // Days are rounded from rounded hours, so 36 hours gives 2 (1.5 rounds up). The "昨天" branch
    // therefore covers only 24 to 35 hours back, and 156 hours or more reaches the date format.
    const double days = std::round(h / 24);
    if (days < 7) return days == 1 ? "昨天" : kit::text::formatC("%d 天前", static_cast<int>(days));
    return formattedDateWithFormatString(date, "MM/dd/yy");
}

std::string DateHelper::relativeFormattedDate(double date) {
    // Today shows only the time. Tomorrow (-1) has no case here, so it falls to default and shows
    // a weekday name.
    switch (int back = daysAgo(date)) {
        case 0: return shortTime(date);
        case 1: return "昨天";
        case 99: return dateOnly(date, icu::DateFormat::kShort);
        default: (void)back; return weekdayName(date);
    }
}

std::string DateHelper::relativeFormattedDateOnly(double date) { return relativeDay(date, icu::DateFormat::kShort); }

std::string DateHelper::relativeLongFormattedDate(double date) { return relativeDay(date, icu::DateFormat::kFull); }

std::string DateHelper::relativeFormattedDateTime(double date) {
    // The time is formatted once with lower-case am/pm and ends every branch, e.g. "Today, 3:05
    // pm"; -1 again falls to the weekday branch.
    const std::string time = shortTime(date, true);
    switch (daysAgo(date)) {
        case 0: return "Today, " + time;
        case 1: return "Yesterday, " + time;
        case 99: return dateOnly(date, icu::DateFormat::kShort) + ", " + time;
        default: return weekdayName(date) + ", " + time;
    }
}

double DateHelper::midnightDate(double date) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> cal(icu::Calendar::createInstance(deviceZone().release(), status));
    // On any ICU failure the input comes back unchanged, not a midnight.
    if (U_FAILURE(status)) return date;
    cal->setTime(date * 1000.0, status);
    // Zeroing each field below the day in the device zone gives the local start of that day: 14:30
    // becomes 00:00 of the same local day.
    cal->set(UCAL_HOUR_OF_DAY, 0);
    cal->set(UCAL_MINUTE, 0);
    cal->set(UCAL_SECOND, 0);
    cal->set(UCAL_MILLISECOND, 0);
    const double start = cal->getTime(status) / 1000.0;
    return U_SUCCESS(status) ? start : date;
}

bool DateHelper::isDateToday(double date) {
    return midnightDate(date) == midnightDate(kit::Clock::nowSeconds());
}

bool DateHelper::isDateYesterday(double date) {
    // Yesterday is taken as the midnight of the instant 86400 seconds before now.
    return midnightDate(date) == midnightDate(kit::Clock::nowSeconds() - 86400);
}

bool DateHelper::isPastDate(double date) {
    // A date equal to now counts as past.
    return date <= kit::Clock::nowSeconds();
}
