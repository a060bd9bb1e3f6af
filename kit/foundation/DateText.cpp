/*
 * Turns times (seconds since 1970) into text and back with ICU, and splits them into calendar
 * fields. A DateFormatter owns one ICU formatter behind a mutex. The static DateText helpers take
 * formatters from a per-thread cache keyed by pattern and resolved zone, so an empty zone follows
 * the current device zone.
 */
#include "kit/foundation/DateText.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <map>
#include <mutex>

#include "kit/foundation/Log.h"

namespace kit {
namespace {

std::mutex gZoneMutex;  // guards gDeviceZone
std::string gDeviceZone;

std::string toUtf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

// An empty zone is resolved at call time, so a later setDeviceZone changes what it means.
std::string resolveZone(std::string_view zone) { return zone.empty() ? DateText::deviceZone() : std::string(zone); }

// Nullptr for an id ICU does not know (it would silently answer GMT).
std::unique_ptr<icu::TimeZone> makeZone(const std::string& id) {
    std::unique_ptr<icu::TimeZone> tz(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(id)));
    icu::UnicodeString got;
    // ICU hands back a zone carrying the unknown-zone id instead of failing, so that id is what
    // marks a bad name.
    if (!tz || tz->getID(got) == icu::UnicodeString(UCAL_UNKNOWN_ZONE_ID)) return nullptr;
    return tz;
}

}  // namespace

struct DateFormatter::Impl {
    std::mutex mutex;  // guards fmt: ICU formatters are not for concurrent use
    std::unique_ptr<icu::SimpleDateFormat> fmt;
};

DateFormatter::DateFormatter(std::string_view pattern, std::string_view zone, std::string_view locale)
    : impl_(std::make_unique<Impl>()) {
    const std::string zoneId = resolveZone(zone);
    auto tz = makeZone(zoneId);
    if (!tz) {
        Log::warning("unknown time zone \"" + zoneId + "\"");
        // Leaving fmt null makes valid() false, so format gives "" and parse nothing.
        return;
    }
    UErrorCode status = U_ZERO_ERROR;
    auto fmt = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(std::string(pattern)),
                                                       icu::Locale(std::string(locale).c_str()), status);
    if (U_FAILURE(status)) {
        Log::warning("bad date pattern \"" + std::string(pattern) + "\"");
        return;
    }
    // The formatter takes ownership of the zone, hence the release.
    fmt->adoptTimeZone(tz.release());
    // Non-lenient parsing rejects out-of-range fields such as a month 13 instead of rolling them
    // into the next year.
    fmt->setLenient(false);
    impl_->fmt = std::move(fmt);
}

DateFormatter::~DateFormatter() = default;

bool DateFormatter::valid() const { return impl_->fmt != nullptr; }

std::string DateFormatter::format(double secondsSince1970) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (!impl_->fmt) return {};
    icu::UnicodeString out;
    // ICU's UDate counts milliseconds, so 1.5 seconds becomes 1500.
    impl_->fmt->format(static_cast<UDate>(secondsSince1970 * 1000.0), out);
    return toUtf8(out);
}

std::optional<double> DateFormatter::parse(std::string_view text) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (!impl_->fmt || text.empty()) return std::nullopt;
    icu::UnicodeString in = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    icu::ParsePosition pos(0);
    UDate d = impl_->fmt->parse(in, pos);
    // An error index marks a mismatch; an index short of the end means extra text followed a valid
    // time, which also fails.
    if (pos.getErrorIndex() >= 0 || pos.getIndex() != in.length()) return std::nullopt;
    return d / 1000.0;
}

namespace {

// Formatters by pattern and zone, one set per thread: the helpers are called in loops.
const DateFormatter& cached(std::string_view pattern, std::string_view zone) {
    thread_local std::map<std::string, std::unique_ptr<DateFormatter>> cache;
    const std::string zoneId = resolveZone(zone);
    std::string key = std::string(pattern) + '\n' + zoneId;
    auto it = cache.find(key);
    if (it == cache.end()) {
        // Past 64 entries the whole map is dropped rather than one entry; format and parse use the
        // returned reference at once, before any later call can clear it.
        if (cache.size() > 64) cache.clear();
        it = cache.emplace(key, std::make_unique<DateFormatter>(pattern, zoneId)).first;
    }
    return *it->second;
}

}  // namespace

std::string DateText::format(double t, std::string_view pattern, std::string_view zone) {
    return cached(pattern, zone).format(t);
}

std::optional<double> DateText::parse(std::string_view text, std::string_view pattern, std::string_view zone) {
    return cached(pattern, zone).parse(text);
}

std::string DateText::server(double t) { return format(t, kServerPattern, kServerZone); }

std::optional<double> DateText::parseServer(std::string_view text) { return parse(text, kServerPattern, kServerZone); }

std::optional<DateText::Components> DateText::components(double t, std::string_view zone) {
    auto tz = makeZone(resolveZone(zone));
    if (!tz) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // Calendar takes ownership of the zone, hence the release.
    std::unique_ptr<icu::Calendar> cal(icu::Calendar::createInstance(tz.release(), icu::Locale("en_US_POSIX"), status));
    if (U_FAILURE(status)) return std::nullopt;
    cal->setTime(static_cast<UDate>(t * 1000.0), status);
    Components c;
    c.year = cal->get(UCAL_YEAR, status);
    // ICU months run from 0, so January's 0 becomes 1.
    c.month = cal->get(UCAL_MONTH, status) + 1;
    c.day = cal->get(UCAL_DATE, status);
    c.hour = cal->get(UCAL_HOUR_OF_DAY, status);
    c.minute = cal->get(UCAL_MINUTE, status);
    c.second = cal->get(UCAL_SECOND, status);
    c.weekday = cal->get(UCAL_DAY_OF_WEEK, status);
    // status is carried through every get, so this one check catches a failure in any of them.
    if (U_FAILURE(status)) return std::nullopt;
    return c;
}

std::string DateText::deviceZone() {
    {
        std::lock_guard<std::mutex> lock(gZoneMutex);
        if (!gDeviceZone.empty()) return gDeviceZone;
    }
    // Detection runs outside the lock and its answer is not stored, so without an override each
    // call asks the host again; no zone or the unknown id falls back to "UTC".
    std::unique_ptr<icu::TimeZone> tz(icu::TimeZone::detectHostTimeZone());
    icu::UnicodeString id;
    if (tz) tz->getID(id);
    std::string out = toUtf8(id);
    if (out.empty() || out == UCAL_UNKNOWN_ZONE_ID) return "UTC";
    return out;
}

void DateText::setDeviceZone(const std::string& zone) {
    std::lock_guard<std::mutex> lock(gZoneMutex);
    // An empty zone removes the override, returning deviceZone to host detection.
    gDeviceZone = zone;
}

bool DateText::isKnownZone(std::string_view zone) { return makeZone(std::string(zone)) != nullptr; }

}  // namespace kit
