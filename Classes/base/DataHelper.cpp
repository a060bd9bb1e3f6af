/*
 * Turns bytes into text, two upper-case hex digits per byte with the high nibble first, so 0x1F
 * becomes "1F".
 */
#include "Classes/base/DataHelper.h"

std::string DataHelper::stringWithHexBytes(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}
