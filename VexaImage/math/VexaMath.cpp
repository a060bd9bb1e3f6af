#include "VexaImage/math/VexaMath.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vexa {

void vexaFatal(const char* message, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: %s\n", file, line, message);
    std::fflush(stderr);
    std::abort();
}

int vexaSqrtBits(int x, int count) {
    if (!(x >= 0 && count > 0 && static_cast<unsigned>(count) <= 30)) {
        vexaFatal("x >= 0 && count > 0 && (unsigned)count <= 30", "VexaImage/math/VexaMath", 35);
    }
    // Unsigned so that the remainder's overflow at count 30 wraps instead of being undefined.
    uint32_t bits = static_cast<uint32_t>(x);
    uint32_t root = 0;
    uint32_t remainder = 0;
    for (int round = 0; round <= count; ++round) {
        remainder = (remainder << 2) | (bits >> 30);
        bits <<= 2;
        const uint32_t trial = (root << 2) + 1;
        root <<= 1;
        if (remainder >= trial) {
            remainder -= trial;
            root += 1;
        }
    }
    return static_cast<int>(root);
}

int vexaSqrtFloor(int x) {
    if (x <= 0) return 0;
    // The double root of a 31-bit value is within one of the answer; settle it exactly.
    int64_t r = static_cast<int64_t>(std::sqrt(static_cast<double>(x)));
    while (r * r > x) --r;
    while ((r + 1) * (r + 1) <= x) ++r;
    return static_cast<int>(r);
}

IntPoint* setPoint(IntPoint* point, int x, int y) {
    point->x = x;
    point->y = y;
    return point;
}

int pointsEqual(int ax, int ay, int bx, int by) { return (ax == bx && ay == by) ? 1 : 0; }

IntPoint* pointDifference(IntPoint* point, int ax, int ay, int bx, int by) {
    // Wrapping subtraction: the warp code never gets near the limits, but overflow must not be UB.
    point->x = static_cast<int32_t>(static_cast<uint32_t>(ax) - static_cast<uint32_t>(bx));
    point->y = static_cast<int32_t>(static_cast<uint32_t>(ay) - static_cast<uint32_t>(by));
    return point;
}

int checkedInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT_MAX;
    if (v <= -2147483648.0) return INT_MIN;
    return static_cast<int>(v);
}

}  // namespace vexa

float ObjVexaMath::random() { return static_cast<float>(::random()) * 4.656613e-10f; }
