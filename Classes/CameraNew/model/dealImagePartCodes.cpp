// Turns and mirrors of pictures, the two-character and date codes of picture names, the
// path utilities and the do-not-back-up mark.
#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

#include "Classes/CameraNew/model/dealImagePart.h"
#include "Classes/CameraNew/model/dealImagePartInternal.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Log.h"
#include "kit/graphics/Snapshot.h"
#include "kit/graphics/TurnCopy.h"

namespace {

constexpr const char* kInvalidOrientation = "Invalid image orientation";

// The result of a turn type: the stored pixels laid along its axes, the columns counted from
// the right when `mirrored` (pictures labelled left or right are drawn mirrored about their
// width first).
kit::ImagePtr turnedByType(const kit::ImagePtr& p, int type, bool mirrored) {
    kit::resample::Axes axes;
    // Type 4, like any value outside 1..8, reaches default and keeps the Axes as constructed. The
    // type overload of rotateImage passes only 1..8.
    switch (type) {
        case 1: axes = {false, false, true}; break;
        case 2: axes = {false, true, true}; break;
        case 3: axes = {false, true, false}; break;
        case 5: axes = {true, true, false}; break;
        case 6: axes = {true, true, true}; break;
        case 7: axes = {true, false, true}; break;
        case 8: axes = {true, false, false}; break;
        default: break;
    }
    // This is an exclusive-or. When mirrored is true it flips the table's reverseU, so the column
    // order is turned around; otherwise the table's value stands.
    axes.reverseU = axes.reverseU != mirrored;
    return kit::resample::turnedCopy(p, axes);
}

}  // namespace

kit::ImagePtr dealImagePart::rotateImage(const kit::ImagePtr& picture) {
    if (!picture) return nullptr;
    const int orientation = int(picture->orientation());
    // The orientation is read as an int and must lie in 0..7. Any other value is logged and gives
    // null instead of an upright copy.
    if (orientation < 0 || orientation > 7) {
        kit::Log::error(kInvalidOrientation);
        return nullptr;
    }
    return kit::uprightImage(picture);
}

kit::ImagePtr dealImagePart::rotateImage(const kit::ImagePtr& picture, int type) {
    // The type is checked before the picture, so an out-of-range type logs an error even when the
    // picture is null.
    if (type < 1 || type > 8) {
        kit::Log::error(kInvalidOrientation);
        return nullptr;
    }
    if (!picture) return nullptr;
    const kit::ImageOrientation o = picture->orientation();
    return turnedByType(picture, type, o == kit::ImageOrientation::Left || o == kit::ImageOrientation::Right);
}

namespace {

// The leading integer of a text as a platform intValue reads it: blanks, a sign, digits;
// 0 without digits; clamped to the int range.
long long leadingInteger(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Clamping stops the loop before value can overflow. Positive text saturates at INT_MAX;
        // negative text stops at 2147483648, so the negation gives INT_MIN. Examples: "  -12ab"
        // gives -12, and "99999999999" gives INT_MAX.
        if (value > INT_MAX) {
            value = negative ? -(long long)INT_MIN : INT_MAX;
            break;
        }
    }
    return negative ? -value : value;
}

std::string lowByteHex(long long value) {
    char out[3];
    // Only the low 8 bits survive, as two lowercase hex digits. For example, 300 masks to 44 and
    // gives "2c", while -1 gives "ff". The three-byte buffer holds exactly the two digits and the
    // terminator.
    std::snprintf(out, sizeof out, "%02x", unsigned(value & 0xff));
    return out;
}

std::optional<std::string> fromNextToLast(std::string_view text, char separator) {
    const size_t last = text.rfind(separator);
    // A separator must come before the last one. Example: "a/b/c.png" has its last '/' at 3 and
    // the one before at 1, giving "/b/c.png". A last separator at index 0, or a text with only one
    // separator, gives nullopt.
    if (last == std::string_view::npos || last == 0) return std::nullopt;
    const size_t before = text.rfind(separator, last - 1);
    if (before == std::string_view::npos) return std::nullopt;
    return std::string(text.substr(before));
}

}  // namespace

std::string dealImagePart::getFFfromStr(std::string_view number) { return lowByteHex(leadingInteger(number)); }

std::string dealImagePart::getFFfromInt(int number) { return lowByteHex(number); }

std::string dealImagePart::getNumberFromString(std::string_view text) {
    std::string digits;
    // Only the first run of digits is kept: "ab12cd34" gives "12". A text with no digit gives an
    // empty string.
    for (char c : text) {
        if (c >= '0' && c <= '9') digits += c;
        else if (!digits.empty()) break;
    }
    return digits;
}

std::string dealImagePart::getPrefixDateScript() {
    // Whole UTC seconds are printed as the year followed by month, day, hour, minute and second,
    // each in two digits. A four-digit year therefore gives 14 characters.
    const std::time_t seconds = std::time_t(std::floor(kit::Clock::nowSeconds()));
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char out[32];
    std::snprintf(out, sizeof out, "%d%02d%02d%02d%02d%02d", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                  utc.tm_hour, utc.tm_min, utc.tm_sec);
    return out;
}

std::string dealImagePart::getGifRandomPrefixCode() {
    // The random suffix is 0..9999 with no padding, so the code's length varies by up to three
    // characters.
    return "MI" + getPrefixDateScript() + std::to_string(deal_image_part::randomBelow(10000));
}

std::optional<std::string> dealImagePart::getFileNameFromOneCD(std::string_view path) {
    return fromNextToLast(path, '/');
}

std::optional<std::string> dealImagePart::getFileNameFromTwoCD(std::string_view path) {
    const size_t last = path.rfind('/');
    // Returns the last component with its leading '/': "a/b.png" gives "/b.png". A path with no
    // '/' gives nullopt.
    if (last == std::string_view::npos) return std::nullopt;
    return std::string(path.substr(last));
}

std::optional<std::string> dealImagePart::getSeperateNameFromFileNameByTwo(std::string_view text, char separator) {
    return fromNextToLast(text, separator);
}

bool dealImagePart::do_not_backup_to_icloud(const std::string& url) {
    std::string path = url;
    if (path.rfind("file://", 0) == 0) path = path.substr(7);
    const char mark = 1;
    // A one-byte value of 1 is written under kBackupAttribute. On failure, errno's text is logged
    // and false is returned.
    if (::setxattr(path.c_str(), kBackupAttribute, &mark, 1, 0) != 0) {
        kit::Log::warning("could not mark " + path + " as kept out of the backup: " + std::strerror(errno));
        return false;
    }
    return true;
}
