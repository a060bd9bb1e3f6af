/*
 * Counts and locates UTF-16 units in UTF-8 text by reading the lead byte of each sequence.
 */
#include "kit/ui/Types.h"

namespace kit {

namespace {
// Length of the UTF-8 sequence starting with byte c (1 for a stray byte).
size_t seqLength(unsigned char c) {
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) return 2;
    if ((c & 0xF0) == 0xE0) return 3;
    if ((c & 0xF8) == 0xF0) return 4;
    return 1;
}
}  // namespace

size_t utf16Length(const std::string& s) {
    size_t units = 0;
    for (size_t i = 0; i < s.size();) {
        size_t n = seqLength((unsigned char)s[i]);
        if (i + n > s.size()) n = 1;
        // Four-byte sequences need a surrogate pair: a, U+20AC and U+1F600 take 1+3+4 bytes but
        // 1+1+2 units.
        units += n == 4 ? 2 : 1;
        i += n;
    }
    return units;
}

size_t utf8OffsetOfUtf16(const std::string& s, size_t units) {
    size_t i = 0, u = 0;
    while (i < s.size() && u < units) {
        size_t n = seqLength((unsigned char)s[i]);
        if (i + n > s.size()) n = 1;
        u += n == 4 ? 2 : 1;
        i += n;
    }
    // A count that lands inside a pair moves past it: units 1 on a lone U+1F600 gives offset 4.
    return i;
}

}  // namespace kit
