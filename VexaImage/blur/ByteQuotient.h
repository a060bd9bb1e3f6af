#pragma once
// Exact truncated quotients s / d for 0 <= s <= 255 d (results 0..255) without a division
// per value: the window means of the blurs divide every sum by one of a few counts.
#include <cmath>
#include <cstdint>

namespace vexa::quotient {

// s / d == (s * m) >> 16 for 16-bit s and m: the high half of one 16-bit vector multiply.
// With m = ceil(2^16 / d) and e = m d - 2^16 (0 <= e < d): s m / 2^16 = s / d + s e / (d 2^16).
// Writing s = q d + rho with rho <= d - 1, the floor stays q while rho + s e / 2^16 < d,
// which s e < 2^16 guarantees for every s up to 255 d. (Larger shifts would fit more counts,
// but a shift by a run-time amount keeps the compiler from the one-multiply form.)
struct Magic16 {
    uint16_t multiplier = 0;
};

// False when no such multiplier exists (d = 1, 255 d beyond 16 bits, or e too large).
inline bool magic16(int d, Magic16* out) {
    if (d < 2 || d > 257) return false;
    const uint64_t top = uint64_t{255} * static_cast<uint64_t>(d);
    const uint64_t p = uint64_t{1} << 16;
    const uint64_t m = (p + static_cast<uint64_t>(d) - 1) / static_cast<uint64_t>(d);
    if (m > 0xFFFF || top * (m * static_cast<uint64_t>(d) - p) >= p) return false;
    out->multiplier = static_cast<uint16_t>(m);
    return true;
}

inline uint8_t apply(Magic16 magic, uint16_t s) {
    return static_cast<uint8_t>((static_cast<uint32_t>(s) * magic.multiplier) >> 16);
}

// Single precision: trunc(float(s) * up) == s / d where up is the smallest float >= 1 / d,
// for s < 2^24 and d * 319 < 2^23. Proof: float(s) is exact and with x = s / d, q = floor(x),
// up = (1 + delta) / d, 0 <= delta < 2^-23, the product P = x (1 + delta) lies in
// [q, x + 255 * 2^-23]. Rounding keeps it >= q (q is a float). x <= q + 1 - 1 / d, and the
// floats just below q + 1 <= 256 are at most 2^-16 apart, so P rounds below q + 1 while
// 1 / d > 255 * 2^-23 + 2^-17 = 319 * 2^-23.
inline bool reciprocalFits(int64_t d) { return d >= 1 && d * 319 < (int64_t{1} << 23); }

inline float reciprocalUp(int d) {
    float up = 1.0f / static_cast<float>(d);
    // up * d is exact in double (24 + 16 bits).
    while (static_cast<double>(up) * d < 1.0) up = std::nextafter(up, 2.0f);
    return up;
}

// The quotient through reciprocalUp(d), for sums that fit the bound above.
inline uint8_t apply(float up, int32_t s) {
    return static_cast<uint8_t>(static_cast<int32_t>(static_cast<float>(s) * up));
}

}  // namespace vexa::quotient
