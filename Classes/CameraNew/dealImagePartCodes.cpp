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

#include "Classes/CameraNew/dealImagePart.h"
#include "Classes/CameraNew/dealImagePartInternal.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Log.h"
#include "kit/graphics/Snapshot.h"

namespace {

// Logged by both rotateImage overloads when the orientation they are given or read is out of
// range.
constexpr const char* kInvalidOrientation = "Invalid image orientation";

// Where output pixel (x, y) of a w x h result reads from in a W x H source.
struct SourceOf {
    // An orientation code from 1 to 8. Code 4 and any unlisted value fall to the default and read
    // each pixel in place. Codes 5 to 8 swap the axes, so the caller must size the result as w = H
    // and h = W. For type 5 with W = 4 and H = 2, output (0, 0) reads source (3, 0).
    int type;
    int W, H;
    void operator()(int x, int y, int& sx, int& sy) const {
        switch (type) {
            case 1: sx = x, sy = H - 1 - y; break;
            case 2: sx = W - 1 - x, sy = H - 1 - y; break;
            case 3: sx = W - 1 - x, sy = y; break;
            case 5: sx = W - 1 - y, sy = x; break;
            case 6: sx = W - 1 - y, sy = H - 1 - x; break;
            case 7: sx = y, sy = H - 1 - x; break;
            case 8: sx = x, sy = y, std::swap(sx, sy); break;
            default: sx = x, sy = y; break;
        }
    }
};

}  // namespace

kit::ImagePtr dealImagePart::rotateImage(const kit::ImagePtr& picture) {
    // A null picture gives null without logging. An orientation outside 0 to 7 logs and gives
    // null. Any other picture is handed to kit::uprightImage.
    if (!picture) return nullptr;
    const int orientation = int(picture->orientation());
    if (orientation < 0 || orientation > 7) {
        kit::Log::error(kInvalidOrientation);
        return nullptr;
    }
    return kit::uprightImage(picture);
}

kit::ImagePtr dealImagePart::rotateImage(const kit::ImagePtr& picture, int type) {
    // The type is checked before the picture, so a bad type logs even when the picture is null.
    if (type < 1 || type > 8) {
        kit::Log::error(kInvalidOrientation);
        return nullptr;
    }
    if (!picture) return nullptr;
    const int W = picture->pixelWidth(), H = picture->pixelHeight();
    // The bytes are premultiplied RGBA at four bytes a pixel. Each pixel moves as one uint32_t, so
    // channel order never matters here.
    std::vector<uint8_t> src = picture->rgbaPremultipliedBytes();
    const kit::ImageOrientation o = picture->orientation();
    if (o == kit::ImageOrientation::Left || o == kit::ImageOrientation::Right) {
        // Drawn mirrored about the picture's width first.
        for (int y = 0; y < H; ++y) {
            // Each row is reversed in place, so the remap below reads a left-right mirrored
            // source.
            uint32_t* row = reinterpret_cast<uint32_t*>(src.data() + size_t(y) * W * 4);
            std::reverse(row, row + W);
        }
    }
    const bool swaps = type >= 5;
    // For types 5 to 8 the result is transposed: a 4 x 2 source gives a 2 x 4 result. This keeps
    // every index SourceOf yields inside W x H.
    const int w = swaps ? H : W, h = swaps ? W : H;
    std::vector<uint8_t> out(size_t(w) * h * 4);
    const SourceOf from{type, W, H};
    const uint32_t* in = reinterpret_cast<const uint32_t*>(src.data());
    uint32_t* dst = reinterpret_cast<uint32_t*>(out.data());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sx, sy;
            from(x, y, sx, sy);
            dst[size_t(y) * w + x] = in[size_t(sy) * W + sx];
        }
    // The source's scale is kept, and the pixels are laid out row by row in the new size.
    return kit::Image::createRGBA(w, h, std::move(out), picture->scale());
}

namespace {

// The leading integer of a text as a platform intValue reads it: blanks, a sign, digits;
// 0 without digits; clamped to the int range.
long long leadingInteger(std::string_view text) {
    // Only space, tab and newline count as blanks. "  -12ab" gives -12, "x" gives 0, and
    // "-99999999999" stops at the first overflow and gives INT_MIN.
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > INT_MAX) {
            // For a negative text the magnitude is set to 2147483648, so negating it below gives
            // exactly INT_MIN.
            value = negative ? -(long long)INT_MIN : INT_MAX;
            break;
        }
    }
    return negative ? -value : value;
}

std::string lowByteHex(long long value) {
    // Only the low eight bits survive, as two lowercase hex digits: 300 gives "2c" and -1 gives
    // "ff". The buffer holds the two digits and the terminator.
    char out[3];
    std::snprintf(out, sizeof out, "%02x", unsigned(value & 0xff));
    return out;
}

std::optional<std::string> fromNextToLast(std::string_view text, char separator) {
    // The result runs from the next-to-last separator to the end, separator included: "a/b/c.png"
    // gives "/b/c.png". It is nullopt when there is no separator, only one, or the last one is at
    // index 0.
    const size_t last = text.rfind(separator);
    if (last == std::string_view::npos || last == 0) return std::nullopt;
    const size_t before = text.rfind(separator, last - 1);
    if (before == std::string_view::npos) return std::nullopt;
    return std::string(text.substr(before));
}

}  // namespace

// "300" gives "2c", and text that does not start with digits gives "00".
std::string dealImagePart::getFFfromStr(std::string_view number) { return lowByteHex(leadingInteger(number)); }

std::string dealImagePart::getFFfromInt(int number) { return lowByteHex(number); }

// Only the first run of digits is kept: "ab12c34" gives "12". Text with no digit gives an empty
// string.
std::string dealImagePart::getNumberFromString(std::string_view text) {
    std::string digits;
    for (char c : text) {
        if (c >= '0' && c <= '9') digits += c;
        else if (!digits.empty()) break;
    }
    return digits;
}

std::string dealImagePart::getPrefixDateScript() {
    // The clock's seconds are floored, then printed in UTC as the year followed by two digits each
    // for month, day, hour, minute and second.
    const std::time_t seconds = std::time_t(std::floor(kit::Clock::nowSeconds()));
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char out[32];
    std::snprintf(out, sizeof out, "%d%02d%02d%02d%02d%02d", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                  utc.tm_hour, utc.tm_min, utc.tm_sec);
    return out;
}

std::string dealImagePart::getGifRandomPrefixCode() {
    // The random number is appended without padding, so the code's length varies with it.
    return "MI" + getPrefixDateScript() + std::to_string(deal_image_part::randomBelow(10000));
}

std::optional<std::string> dealImagePart::getFileNameFromOneCD(std::string_view path) {
    // "/x/y/z.jpg" gives "/y/z.jpg", with the leading slash included.
    return fromNextToLast(path, '/');
}

std::optional<std::string> dealImagePart::getFileNameFromTwoCD(std::string_view path) {
    // The last slash is kept: "/x/y/z.jpg" gives "/z.jpg". A path without a slash gives nullopt.
    const size_t last = path.rfind('/');
    if (last == std::string_view::npos) return std::nullopt;
    return std::string(path.substr(last));
}

std::optional<std::string> dealImagePart::getSeperateNameFromFileNameByTwo(std::string_view text, char separator) {
    return fromNextToLast(text, separator);
}

bool dealImagePart::do_not_backup_to_icloud(const std::string& url) {
    std::string path = url;
    // rfind from position 0 acts as a prefix test. The scheme is stripped so that setxattr gets a
    // file system path.
    if (path.rfind("file://", 0) == 0) path = path.substr(7);
    const char mark = 1;
    // The attribute gets a one-byte value of 1, and flag 0 either creates it or replaces an
    // existing value. On failure, errno's text is logged and false is returned.
    if (::setxattr(path.c_str(), kBackupAttribute, &mark, 1, 0) != 0) {
        kit::Log::warning("could not mark " + path + " as kept out of the backup: " + std::strerror(errno));
        return false;
    }
    return true;
}
