/*
 * Implements local warps of an RGBA32 image: a push stroke (liquefy), radial bloat and big-eye, a
 * shrink and a smile with angular weighting, and a cheek lift built from two push strokes. Each
 * warp clamps its coordinates, clips a square around the disc to the image, takes a full copy, and
 * for every pixel in the disc writes a bicubic sample of the copy, taken at a displaced source
 * position, into red, green and blue only. Source positions are clamped so the 4x4 sampling window
 * stays inside the image. Sampling has float and fixed-point forms. The pooled forms take their
 * copy from shared memory-pool buckets under warpPoolMutex and fall back to the plain forms when
 * the image does not fit.
 */
#include "VexaImage/VexaLiquefy2.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "VexaImage/mempool/VexaMemPool.h"
#include "kit/foundation/Log.h"

namespace vexa {

namespace {

// One unit in fixed point; a coordinate's whole part is v >> kFixedShift and its fraction is the
// low kFixedShift bits.
constexpr int64_t kOne = int64_t{1} << kFixedShift;
constexpr int64_t kFixedLow = 1153433;  // trunc(1.1 * 2^20)
// Smallest side whose sampling range 1.1 .. side - 3.1 is not empty.
constexpr int kMinWarpSide = 5;

// Upper source clamp in fixed point, side - 3.1 scaled by 2^20 and truncated. For side 100 that is
// 96.9 * 1048576, giving 101607014; the floor there is 96, so the window reads columns 95..98, all
// inside 0..99.
int64_t fixedHigh(int side) { return static_cast<int64_t>((side - 3.1) * 1048576.0); }

// The bicubic window spans floor-1 to floor+2. The low bound 1.1 puts the first tap at 0, and the
// high bound side - 3.1 puts the last tap at side - 2, so unchecked reads stay inside the image.
float clampSourceFloat(float v, int side) {
    const float lo = 1.1f;
    const float hi = static_cast<float>(side - 3.1);
    return v < lo ? lo : (v > hi ? hi : v);
}

// Fixed-point twin of clampSourceFloat, using the same 1.1 and side - 3.1 bounds.
int64_t clampSourceFixed(int64_t v, int side) {
    const int64_t hi = fixedHigh(side);
    return v < kFixedLow ? kFixedLow : (v > hi ? hi : v);
}

// No bounds check. The offset is formed in ptrdiff_t so that y * nBytesPerRow is not limited to
// int range.
inline uint8_t* pixelAt(const _VexaImage* image, int x, int y) {
    return image->pData + static_cast<ptrdiff_t>(y) * image->nBytesPerRow + static_cast<ptrdiff_t>(x) * 4;
}

// The largest truncated distance any pixel of the clipped square can have from the centre,
// so that profiles hold only the entries a pixel can read.
int reachableRadius(int cx, int cy, int radius, int x0, int y0, int x1, int y1) {
    int64_t best = 0;
    // The farthest point of a rectangle from any centre is one of its corners, so only the four
    // corners are measured. For example, centre (10,10), radius 50 and clip x 0..19, y 0..14 give
    // squared distances 200, 181, 116 and 97.
    for (int64_t x : {int64_t{x0}, int64_t{x1 - 1}}) {
        for (int64_t y : {int64_t{y0}, int64_t{y1 - 1}}) {
            const int64_t d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            best = std::max(best, d2);
        }
    }
    // The floor root plus one covers every truncated distance up to that corner, capped at the
    // radius. In the example, isqrt(200) = 14, reach is 15, and the result is min(50, 15) = 15, so
    // profiles need 16 entries instead of 51.
    const int64_t reach = isqrt64(best) + 1;
    return static_cast<int>(std::min<int64_t>(radius, reach));
}

// An owned full clone of the image; it tests false when the clone produced no image, and the warps
// then return 0.
struct ScopedCopy {
    ScopedImage image;
    explicit ScopedCopy(const _VexaImage* source) { cloneImage(image.get(), source); }
    explicit operator bool() const { return static_cast<bool>(image); }
};

}  // namespace

namespace warp {

// Every caller-supplied centre, point and radius passes through this before any arithmetic,
// bounding it to plus or minus kMaxWarpCoordinate.
int clampCoordinate(int v) { return clampInt(v, -kMaxWarpCoordinate, kMaxWarpCoordinate); }

// At kMinWarpSide = 5 the clamp range is 1.1..1.9, which is still non-empty; narrower images are
// refused with 0.
bool warpable(const _VexaImage* image) {
    return isRGBA32(image) && image->nWidth >= kMinWarpSide && image->nHeight >= kMinWarpSide;
}

// Gives a half-open box [x0,x1) x [y0,y1) around the disc, clipped to the image. For example, cx 3
// with radius 5 on a width of 100 gives x 0..8. It returns false and leaves the outputs unwritten
// when the clip is empty.
bool discBounds(const _VexaImage* image, int cx, int cy, int radius, int* x0, int* y0, int* x1, int* y1) {
    const int64_t left = std::max<int64_t>(0, int64_t{cx} - radius);
    const int64_t top = std::max<int64_t>(0, int64_t{cy} - radius);
    const int64_t right = std::min<int64_t>(image->nWidth, int64_t{cx} + radius);
    const int64_t bottom = std::min<int64_t>(image->nHeight, int64_t{cy} + radius);
    if (left >= right || top >= bottom) return false;
    *x0 = static_cast<int>(left);
    *y0 = static_cast<int>(top);
    *x1 = static_cast<int>(right);
    *y1 = static_cast<int>(bottom);
    return true;
}

// Bundles clamping, clipping and reach. When nothing of the disc is on the image, any is false,
// reach is 0 and the box fields keep their defaults.
Disc clampedDisc(const _VexaImage* image, int cx, int cy, int radius) {
    Disc d;
    d.cx = clampCoordinate(cx), d.cy = clampCoordinate(cy), d.radius = clampCoordinate(radius);
    d.any = discBounds(image, d.cx, d.cy, d.radius, &d.x0, &d.y0, &d.x1, &d.y1);
    d.reach = d.any ? reachableRadius(d.cx, d.cy, d.radius, d.x0, d.y0, d.x1, d.y1) : 0;
    return d;
}

// Scales by 2^20 and truncates. NaN, caught by the self-compare, gives 0, and magnitudes beyond
// 4e18 saturate so the cast to int64_t stays in range.
int64_t fixedFromFloat(double v) {
    const double scaled = v * 1048576.0;
    constexpr double kLimit = 4.0e18;
    if (!(scaled == scaled)) return 0;
    if (scaled >= kLimit) return static_cast<int64_t>(kLimit);
    if (scaled <= -kLimit) return -static_cast<int64_t>(kLimit);
    return static_cast<int64_t>(scaled);
}

// Clamps the fixed source position, samples the unchanged copy and writes only bytes 0..2; the
// destination's alpha byte is kept.
void writeFixedSample(_VexaImage* image, const _VexaImage* copy, int x, int y, int64_t sx, int64_t sy,
                      const int* table) {
    int r, g, b, a;
    sampleBicubicFixed(copy, clampSourceFixed(sx, image->nWidth), clampSourceFixed(sy, image->nHeight), table, &r,
                       &g, &b, &a);
    uint8_t* p = pixelAt(image, x, y);
    p[0] = static_cast<uint8_t>(r);
    p[1] = static_cast<uint8_t>(g);
    p[2] = static_cast<uint8_t>(b);
}

}  // namespace warp

using warp::clampCoordinate;
using warp::discBounds;
using warp::fixedFromFloat;
using warp::warpable;
using warp::writeFixedSample;

// The cubic convolution kernel with a = -0.5. It is 1 at distance 0 and 0 at distances 1 and 2,
// with small negative lobes between 1 and 2.
double cubicWeight(double x) {
    const double s = std::fabs(x);
    if (s <= 1) return 1.5 * s * s * s - 2.5 * s * s + 1;
    if (s <= 2) return -0.5 * s * s * s + 2.5 * s * s - 4 * s + 2;
    return 0;
}

// Entry i holds the weight at distance i/1024, times 1024 and truncated. For example, table[0] =
// 1024, table[512] = 576, table[1024] = 0 and table[1536] = -64.
void buildCubicTable(int* table) {
    for (int i = 0; i < kCubicTableSize; ++i) table[i] = static_cast<int>(1024 * cubicWeight(i / 1024.0));
}

// Takes a double estimate and corrects it in both directions, because the double root can be off
// by one for large inputs. Non-positive input gives 0, and 15 gives 3.
int64_t isqrt64(int64_t x) {
    if (x <= 0) return 0;
    int64_t r = static_cast<int64_t>(std::sqrt(static_cast<double>(x)));
    while (r > 0 && r * r > x) --r;
    while ((r + 1) * (r + 1) <= x) ++r;
    return r;
}

// The checked counterpart of pixelAt; a coordinate outside the image goes to vexaFatal instead of
// returning.
unsigned char* GetPixelAddress1(const _VexaImage* image, int x, int y) {
    if (!((x >= 0) && (x < image->nWidth)))
        vexaFatal("GetPixelAddress1: (x >= 0) && (x < image->nWidth)", "VexaLiquefy2", __LINE__);
    if (!((y >= 0) && (y < image->nHeight)))
        vexaFatal("GetPixelAddress1: (y >= 0) && (y < image->nHeight)", "VexaLiquefy2", __LINE__);
    return pixelAt(image, x, y);
}

namespace {

// Weighs the 4x4 neighbourhood from (floor-1, floor-1), first across each row with wx and then
// down the rows with wy, for all four bytes including alpha. Checked selects the bounds-checked
// address.
template <bool Checked>
void sampleFloat(const _VexaImage* image, float x, float y, int* out) {
    const float fxFloor = std::floor(x);
    const float fyFloor = std::floor(y);
    const int xi = static_cast<int>(fxFloor);
    const int yi = static_cast<int>(fyFloor);
    const float fx = x - fxFloor;
    const float fy = y - fyFloor;
    // The four taps sit at distances fx+1, fx, 1-fx and 2-fx from x. For x = 5.25 these are 1.25,
    // 0.25, 0.75 and 1.75 for columns 4..7.
    const float wx[4] = {static_cast<float>(cubicWeight(fx + 1.0)), static_cast<float>(cubicWeight(fx)),
                         static_cast<float>(cubicWeight(1.0 - fx)), static_cast<float>(cubicWeight(2.0 - fx))};
    const float wy[4] = {static_cast<float>(cubicWeight(fy + 1.0)), static_cast<float>(cubicWeight(fy)),
                         static_cast<float>(cubicWeight(1.0 - fy)), static_cast<float>(cubicWeight(2.0 - fy))};
    float sum[4] = {0, 0, 0, 0};
    for (int row = 0; row < 4; ++row) {
        float rowSum[4] = {0, 0, 0, 0};
        for (int col = 0; col < 4; ++col) {
            const uint8_t* p = Checked ? GetPixelAddress1(image, xi - 1 + col, yi - 1 + row)
                                       : pixelAt(image, xi - 1 + col, yi - 1 + row);
            for (int c = 0; c < 4; ++c) rowSum[c] += wx[col] * p[c];
        }
        for (int c = 0; c < 4; ++c) sum[c] += wy[row] * rowSum[c];
    }
    // Adding 0.5 before conversion rounds positive sums to the nearest value; overshoot from the
    // negative lobes is clamped into 0..255.
    for (int c = 0; c < 4; ++c) out[c] = clampByte(checkedInt(sum[c] + 0.5f));
}

}  // namespace

// Uses unchecked addressing; every caller in this file clamps the position first with
// clampSourceFloat.
void sampleBicubic(const _VexaImage* image, float x, float y, int* red, int* green, int* blue, int* alpha) {
    int out[4];
    sampleFloat<false>(image, x, y, out);
    *red = out[0], *green = out[1], *blue = out[2], *alpha = out[3];
}

// Same sample, but each of the 16 taps goes through GetPixelAddress1.
void sampleBicubic1(const _VexaImage* image, float x, float y, int* red, int* green, int* blue, int* alpha) {
    int out[4];
    sampleFloat<true>(image, x, y, out);
    *red = out[0], *green = out[1], *blue = out[2], *alpha = out[3];
}

// The fraction bits are shifted down by 10 to index the 1024-per-unit table. At fx = 512 the
// weights read table[1536], table[512], table[512] and table[1536], which is -64, 576, 576, -64
// and sums to 1024.
void sampleBicubicFixed(const _VexaImage* image, int64_t x, int64_t y, const int* table, int* red, int* green,
                        int* blue, int* alpha) {
    const int xi = static_cast<int>(x >> kFixedShift);
    const int yi = static_cast<int>(y >> kFixedShift);
    const int fx = static_cast<int>((x & (kOne - 1)) >> 10);
    const int fy = static_cast<int>((y & (kOne - 1)) >> 10);
    const int wx[4] = {table[fx + 1024], table[fx], table[1024 - fx], table[2048 - fx]};
    const int wy[4] = {table[fy + 1024], table[fy], table[1024 - fy], table[2048 - fy]};
    int64_t sum[4] = {0, 0, 0, 0};
    for (int row = 0; row < 4; ++row) {
        int64_t rowSum[4] = {0, 0, 0, 0};
        // Each row pointer starts at column xi-1 and advances 4 bytes per tap with no bounds
        // check, so x and y must already lie inside the clamp range.
        const uint8_t* p = pixelAt(image, xi - 1, yi - 1 + row);
        for (int col = 0; col < 4; ++col, p += 4) {
            for (int c = 0; c < 4; ++c) rowSum[c] += int64_t{wx[col]} * p[c];
        }
        for (int c = 0; c < 4; ++c) sum[c] += wy[row] * rowSum[c];
    }
    const int64_t hi = 255;
    // The shift by kFixedShift removes the fixed scale of the summed weights; results pushed
    // outside 0..255 by the kernel's lobes are clamped.
    auto out = [hi](int64_t s) { return static_cast<int>(std::clamp<int64_t>(s >> kFixedShift, 0, hi)); };
    *red = out(sum[0]), *green = out(sum[1]), *blue = out(sum[2]), *alpha = out(sum[3]);
}

// --- liquefy ---

namespace {

// Clamps a stroke's radius and ends; false when it moves nothing.
bool clampStroke(int& radius, int& startX, int& startY, int& endX, int& endY) {
    radius = clampCoordinate(radius);
    startX = clampCoordinate(startX), startY = clampCoordinate(startY);
    endX = clampCoordinate(endX), endY = clampCoordinate(endY);
    // A radius under 1 or a zero-length stroke leaves nothing to move; callers then return 1
    // without copying.
    return radius >= 1 && (startX != endX || startY != endY);
}

}  // namespace

int liquefyFloat(_VexaImage* image, int radius, int startX, int startY, int endX, int endY, int strength) {
    if (!warpable(image)) return 0;
    if (!clampStroke(radius, startX, startY, endX, endY)) return 1;
    // The copy is needed because each pixel reads a 4x4 neighbourhood that pixels already written
    // in this loop would otherwise have changed.
    ScopedCopy copy(image);
    if (!copy) return 0;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!discBounds(image, startX, startY, radius, &x0, &y0, &x1, &y1)) return 1;
    const int64_t r2 = int64_t{radius} * radius;
    const float r2f = static_cast<float>(r2);
    const float dx = static_cast<float>(endX - startX);
    const float dy = static_cast<float>(endY - startY);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const int64_t ex = int64_t{x} - startX, ey = int64_t{y} - startY;
            const int64_t d2 = ex * ex + ey * ey;
            if (d2 > r2) continue;
            const float t = static_cast<float>(r2 - d2) / r2f;
            const float k = t * t * static_cast<float>(strength) / 100.0f;
            const float sx = clampSourceFloat(static_cast<float>(x) - dx * k, image->nWidth);
            const float sy = clampSourceFloat(static_cast<float>(y) - dy * k, image->nHeight);
            int r, g, b, a;
            sampleBicubic(copy.image.get(), sx, sy, &r, &g, &b, &a);
            uint8_t* p = pixelAt(image, x, y);
            p[0] = static_cast<uint8_t>(r), p[1] = static_cast<uint8_t>(g), p[2] = static_cast<uint8_t>(b);
        }
    }
    return 1;
}

namespace {

// The fixed-point push from `copy` (arguments already clamped and checked).
void liquefyFixedFrom(_VexaImage* image, const _VexaImage* copy, int radius, int startX, int startY, int endX,
                      int endY, int strength) {
    // The fixed form's source is x*kOne - strength*dx*kOne*q/(r2*100), with q = r2 - d2, so the
    // displacement is linear in q. For radius 10, dx 4, strength 50 and d2 25, this gives
    // 50*4*75/10000 = 1.5 pixels.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!discBounds(image, startX, startY, radius, &x0, &y0, &x1, &y1)) return;
    int table[kCubicTableSize];
    buildCubicTable(table);
    const int64_t r2 = int64_t{radius} * radius;
    // Products of strength, stroke length, kOne and q are formed in __int128, so they are not
    // limited to int64_t range before the division.
    const __int128 den = static_cast<__int128>(r2) * 100;
    const __int128 sdx = static_cast<__int128>(strength) * (int64_t{endX} - startX) * kOne;
    const __int128 sdy = static_cast<__int128>(strength) * (int64_t{endY} - startY) * kOne;
    const int64_t hiX = fixedHigh(image->nWidth), hiY = fixedHigh(image->nHeight);
    // Clamps while still in 128 bits so the narrowing cast keeps the value; the bounds match
    // clampSourceFixed.
    auto clamp128 = [](__int128 v, int64_t hi) {
        return static_cast<int64_t>(v < kFixedLow ? kFixedLow : (v > hi ? hi : v));
    };
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const int64_t ex = int64_t{x} - startX, ey = int64_t{y} - startY;
            const int64_t d2 = ex * ex + ey * ey;
            if (d2 > r2) continue;
            const int64_t q = r2 - d2;
            // The integer division truncates toward zero, so a fractional displacement rounds
            // toward less movement.
            const __int128 sx = static_cast<__int128>(x) * kOne - (sdx * q) / den;
            const __int128 sy = static_cast<__int128>(y) * kOne - (sdy * q) / den;
            writeFixedSample(image, copy, x, y, clamp128(sx, hiX), clamp128(sy, hiY), table);
        }
    }
}

}  // namespace

// Returns 0 for an unwarpable image or a failed copy, and 1 otherwise, including strokes that move
// nothing.
int liquefyFixed(_VexaImage* image, int radius, int startX, int startY, int endX, int endY, int strength) {
    if (!warpable(image)) return 0;
    if (!clampStroke(radius, startX, startY, endX, endY)) return 1;
    ScopedCopy copy(image);
    if (!copy) return 0;
    liquefyFixedFrom(image, copy.image.get(), radius, startX, startY, endX, endY, strength);
    return 1;
}

namespace {

// One bucket from pool 1 must hold the image record and another must hold every pixel row (nHeight
// * nBytesPerRow bytes), since make takes both from the same pool.
bool pooledFits(const _VexaImage* image) {
    const MemPool& pool = warpPool1();
    const size_t pixels = static_cast<size_t>(image->nHeight) * static_cast<size_t>(image->nBytesPerRow);
    return pool.bucketSize >= sizeof(_VexaImage) && pool.bucketSize >= pixels;
}

// The pools count as built once pool 1 has any buckets; pooled entry points return 0 before that.
bool poolsMade() { return warpPool1().totalCount > 0; }

// A copy of the record in pool buckets, given back when it goes.
struct PooledCopy {
    MemBucket* record = nullptr;
    MemBucket* pixels = nullptr;
    _VexaImage view;  // the bucket's record, read out (buckets need not be aligned)
    const _VexaImage* image() const { return &view; }
    // Takes a record bucket, then clonePooledImage takes a pixel bucket. On a failure part-way,
    // whatever was taken is returned by the destructor.
    bool make(const _VexaImage* source) {
        record = mempool_alloc(&warpPool1());
        if (record == nullptr) return false;
        if (clonePooledImage(source, record, &pixels) != 1) return false;
        std::memcpy(&view, record->data, sizeof view);
        return true;
    }
    // In both pooled callers the lock is declared before the copy, so these frees run while
    // warpPoolMutex is still held.
    ~PooledCopy() {
        if (pixels != nullptr) mempool_free(&warpPool1(), pixels);
        if (record != nullptr) mempool_free(&warpPool1(), record);
    }
};

}  // namespace

// Copies the size fields and all nHeight * nBytesPerRow pixel bytes into a new pool-1 bucket, then
// writes the record's bytes into recordBucket. The bucket's capacity is not checked here; the
// pooled callers call pooledFits first. It returns 0 on null arguments or an exhausted pool.
int clonePooledImage(const _VexaImage* source, MemBucket* recordBucket, MemBucket** pixelBucket) {
    if (source == nullptr || recordBucket == nullptr || pixelBucket == nullptr) return 0;
    _VexaImage copy;
    copy.nWidth = source->nWidth;
    copy.nHeight = source->nHeight;
    copy.nBytesPerRow = source->nBytesPerRow;
    copy.nBitsPerPixel = source->nBitsPerPixel;
    *pixelBucket = mempool_alloc(&warpPool1());
    if (*pixelBucket == nullptr) {
        kit::Log::warning("error in mempool Not enough");
        return 0;
    }
    copy.pData = (*pixelBucket)->data;
    std::memcpy(copy.pData, source->pData, static_cast<size_t>(source->nHeight) * source->nBytesPerRow);
    std::memcpy(recordBucket->data, &copy, sizeof copy);
    return 1;
}

// The mutex is held for the whole call, including the fallback to liquefyFixed, which clamps the
// stroke itself. Pools that were never built give 0.
int liquefyPooled(_VexaImage* image, int radius, int startX, int startY, int endX, int endY, int strength) {
    if (!warpable(image)) return 0;
    std::lock_guard<std::mutex> lock(warpPoolMutex());
    if (!poolsMade()) return 0;
    // A photo larger than the one the pools were sized for takes the plain form's copy.
    if (!pooledFits(image)) return liquefyFixed(image, radius, startX, startY, endX, endY, strength);
    if (!clampStroke(radius, startX, startY, endX, endY)) return 1;
    PooledCopy copy;
    if (!copy.make(image)) return 0;
    liquefyFixedFrom(image, copy.image(), radius, startX, startY, endX, endY, strength);
    return 1;
}

// --- profiles ---

void bloatProfile(float* profile, int count, int radius, int innerRadius) {
    // The profile rises linearly from 0 to 1 over 0..innerRadius, then falls to 0 at the radius.
    // For radius 10 and inner radius 2, entries 1, 2, 6 and 10 are 0.5, 1, 0.5 and 0. Callers cap
    // count at radius+1, so the falling branch never divides by zero.
    for (int i = 0; i < count; ++i) {
        float v;
        if (i <= innerRadius) {
            v = innerRadius == 0 ? 1.0f : static_cast<float>(i) / static_cast<float>(innerRadius);
        } else {
            v = 1.0f - static_cast<float>(i - innerRadius) / static_cast<float>(radius - innerRadius);
        }
        profile[i] = v;
    }
    // The rim entry is set directly: 1 when the inner radius reaches the rim, 0 otherwise.
    if (count > radius) profile[radius] = innerRadius == radius ? 1.0f : 0.0f;
}

namespace {

// Rises from 0 to peak over 0..a, holds to b, then falls to 0 at the radius. Arguments outside 0
// <= a < b <= radius give false with the profile unwritten. For radius 12, a 2, b 10 and peak 0.8,
// entries 1, 5 and 11 are 0.4, 0.8 and 0.4.
bool peakProfile(float* profile, int count, int radius, int a, int b, float peak) {
    if (!(0 <= a && a < b && b <= radius)) return false;
    for (int i = 0; i < count; ++i) {
        float v;
        if (i <= a) {
            v = a == 0 ? peak : peak * static_cast<float>(i) / static_cast<float>(a);
        } else if (i <= b) {
            v = peak;
        } else {
            v = peak * static_cast<float>(radius - i) / static_cast<float>(radius - b);
        }
        profile[i] = v;
    }
    if (count > radius && b == radius) profile[radius] = peak;
    return true;
}

}  // namespace

// Peak profile topping out at 0.8.
bool bigEyeProfile(float* profile, int count, int radius, int riseEnd, int plateauEnd) {
    return peakProfile(profile, count, radius, riseEnd, plateauEnd, 0.8f);
}

// Peak profile topping out at 1.0.
bool shrinkProfile(float* profile, int count, int radius, int riseEnd, int plateauEnd) {
    return peakProfile(profile, count, radius, riseEnd, plateauEnd, 1.0f);
}

bool smileProfile(float* profile, int count, int radius, int a, int b) {
    if (!(0 <= a && a < b && b <= radius)) return false;
    const int q = (b - a) / 4;
    const int plateauEnd = a + 3 * q;
    for (int i = 0; i < count; ++i) {
        float v;
        if (i <= a) {
            v = a == 0 ? 1.0f : 0.1f * static_cast<float>(i) / static_cast<float>(a);
        } else if (i <= a + q) {
            v = 0.1f + 0.9f * static_cast<float>(i - a) / static_cast<float>(q);
        } else if (i <= plateauEnd) {
            v = 1.0f;
        } else if (i <= b) {
            v = 1.0f - 0.9f * static_cast<float>(i - plateauEnd) / static_cast<float>(b - plateauEnd);
        } else {
            v = 0.1f * static_cast<float>(radius - i) / static_cast<float>(radius - b);
        }
        profile[i] = v;
    }
    if (count > radius) profile[radius] = 0.0f;
    return true;
}

// Indexed by |cos| * 255 over 256 entries: 0 to 0.1 by 128, 0.1 to 0.5 from 129 to 230, and 0.5 to
// 1 from 231 to 255.
void shrinkAngleProfile(float* q) {
    for (int i = 0; i <= 128; ++i) q[i] = 0.1f * static_cast<float>(i) / 128.0f;
    const float step = static_cast<float>(0.4 / 101);
    for (int i = 129; i <= 230; ++i) q[i] = step * static_cast<float>(i - 230) + 0.5f;
    for (int i = 231; i <= 255; ++i) q[i] = 1.0f + 0.5f * static_cast<float>(i - 255) / 24.0f;
}

// Fills 401 entries: 0 to 0.1 by 133, up to 1 at 216, down to 0.1 at 300, and to 0 at 400.
void smileAngleProfile(float* q) {
    for (int i = 0; i <= 133; ++i) q[i] = 0.1f * static_cast<float>(i) / 133.0f;
    for (int i = 134; i <= 216; ++i) q[i] = 0.1f + 0.9f * static_cast<float>(i - 133) / 83.0f;
    for (int i = 217; i <= 300; ++i) q[i] = 1.0f - 0.9f * static_cast<float>(i - 216) / 84.0f;
    for (int i = 301; i <= 400; ++i) q[i] = 0.1f * static_cast<float>(400 - i) / 100.0f;
    q[400] = 0.0f;
}

// --- bloat family ---

namespace {

enum class Sampling { Float, Fixed };

// Every pixel of the disc but the centre, each at its own place.
void bloatFrom(_VexaImage* image, const _VexaImage* copy, int cx, int cy, int radius, const float* profile,
               int count, float factor, Sampling sampling, int x0, int y0, int x1, int y1) {
    // The table is only filled, and only read, for fixed sampling.
    int table[kCubicTableSize];
    if (sampling == Sampling::Fixed) buildCubicTable(table);
    const int64_t r2 = int64_t{radius} * radius;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const int64_t ex = int64_t{x} - cx, ey = int64_t{y} - cy;
            const int64_t d2 = ex * ex + ey * ey;
            // The centre is skipped because its direction ex/dist would divide by zero.
            if (d2 > r2 || d2 == 0) continue;
            const float dist = std::sqrt(static_cast<float>(d2));
            const float m = profile[std::min(checkedInt(dist), count - 1)];
            // The displacement runs along the direction from the centre with length factor*m, and
            // the pixel samples from its own position minus it. At offset (3,4), factor 2.5 and m
            // 0.5, the source lies (0.75, 1.0) closer to the centre.
            const float dispX = factor * m * static_cast<float>(ex) / dist;
            const float dispY = factor * m * static_cast<float>(ey) / dist;
            if (sampling == Sampling::Float) {
                int r, g, b, a;
                sampleBicubic(copy, clampSourceFloat(static_cast<float>(x) - dispX, image->nWidth),
                              clampSourceFloat(static_cast<float>(y) - dispY, image->nHeight), &r, &g, &b, &a);
                uint8_t* p = pixelAt(image, x, y);
                p[0] = static_cast<uint8_t>(r), p[1] = static_cast<uint8_t>(g), p[2] = static_cast<uint8_t>(b);
            } else {
                writeFixedSample(image, copy, x, y, int64_t{x} * kOne - fixedFromFloat(dispX),
                                 int64_t{y} * kOne - fixedFromFloat(dispY), table);
            }
        }
    }
}

enum class BloatShape { Bloat, BigEye };

// The profile is checked even when the disc misses the image, so bad shape arguments still give 0.
// The copy is made only when some pixel will change.
int bloat(_VexaImage* image, int cx, int cy, int radius, int innerOrRise, int plateauEnd, float factor,
          Sampling sampling, BloatShape shape) {
    if (!warpable(image)) return 0;
    cx = clampCoordinate(cx), cy = clampCoordinate(cy), radius = clampCoordinate(radius);
    if (radius < 0) return 0;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    const bool any = discBounds(image, cx, cy, radius, &x0, &y0, &x1, &y1);
    const int reach = any ? reachableRadius(cx, cy, radius, x0, y0, x1, y1) : 0;
    std::vector<float> profile(static_cast<size_t>(reach) + 1);
    const int count = static_cast<int>(profile.size());
    if (shape == BloatShape::BigEye) {
        if (!bigEyeProfile(profile.data(), count, radius, innerOrRise, plateauEnd)) return 0;
    } else {
        if (radius < 1 || innerOrRise < 0 || innerOrRise > radius) return 0;
        bloatProfile(profile.data(), count, radius, innerOrRise);
    }
    if (!any) return 1;
    ScopedCopy copy(image);
    if (!copy) return 0;
    bloatFrom(image, copy.image.get(), cx, cy, radius, profile.data(), count, factor, sampling, x0, y0, x1, y1);
    return 1;
}

// Strength times 5 over 100, formed in int64_t; strength 40 gives 2.0.
float bloatFactor(int strength) { return static_cast<float>(int64_t{strength} * 5) / 100.0f; }

}  // namespace

int diffuseWarp(_VexaImage* image, int cx, int cy, int radius, int innerRadius, float factor) {
    return bloat(image, cx, cy, radius, innerRadius, 0, factor, Sampling::Float, BloatShape::Bloat);
}

int diffuseWarpFixed(_VexaImage* image, int cx, int cy, int radius, int innerRadius, float factor) {
    return bloat(image, cx, cy, radius, innerRadius, 0, factor, Sampling::Fixed, BloatShape::Bloat);
}

// The pooled path uses float sampling and a pool-2 bucket of radius+1 profile entries. The bucket
// is returned explicitly, since no early return follows its allocation.
int diffuseWarpPooled(_VexaImage* image, int cx, int cy, int radius, int innerRadius, int strength) {
    if (!warpable(image)) return 0;
    std::lock_guard<std::mutex> lock(warpPoolMutex());
    if (!poolsMade()) return 0;
    const float factor = bloatFactor(strength);
    // Beyond the buckets (a larger photo, or a profile of more than 201 values) the plain
    // form does the same work with its own memory.
    if (!pooledFits(image) || radius > kMaxPooledBloatRadius || warpPool2().totalCount == 0) {
        return diffuseWarp(image, cx, cy, radius, innerRadius, factor);
    }
    cx = clampCoordinate(cx), cy = clampCoordinate(cy);
    if (radius < 1 || innerRadius < 0 || innerRadius > radius) return 0;
    PooledCopy copy;
    if (!copy.make(image)) return 0;
    MemBucket* profileBucket = mempool_alloc(&warpPool2());
    if (profileBucket == nullptr) return 0;
    auto* profile = reinterpret_cast<float*>(profileBucket->data);
    bloatProfile(profile, radius + 1, radius, innerRadius);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (discBounds(image, cx, cy, radius, &x0, &y0, &x1, &y1)) {
        bloatFrom(image, copy.image(), cx, cy, radius, profile, radius + 1, factor, Sampling::Float, x0, y0, x1, y1);
    }
    mempool_free(&warpPool2(), profileBucket);
    return 1;
}

int diffuse(_VexaImage* image, int cx, int cy, int radius, int strength) {
    radius = clampCoordinate(radius);
    // The inner radius is a fifth of the clamped radius, so radius 50 gives 10.
    return diffuseWarp(image, cx, cy, radius, radius / 5, bloatFactor(strength));
}

int diffuseFixed(_VexaImage* image, int cx, int cy, int radius, int strength) {
    radius = clampCoordinate(radius);
    return diffuseWarpFixed(image, cx, cy, radius, radius / 5, bloatFactor(strength));
}

int diffusePooled(_VexaImage* image, int cx, int cy, int radius, int strength) {
    radius = clampCoordinate(radius);
    return diffuseWarpPooled(image, cx, cy, radius, radius / 5, strength);
}

// Fixed sampling with the big-eye peak profile, with 0 for bad rise or plateau values.
int bigEyeWarp(_VexaImage* image, int cx, int cy, int radius, int riseEnd, int plateauEnd, float factor) {
    return bloat(image, cx, cy, radius, riseEnd, plateauEnd, factor, Sampling::Fixed, BloatShape::BigEye);
}

// Runs one big-eye warp at each point, with radius f equal to half their horizontal distance. For
// x 100 and 300 with strength 50: f 100, product 64, factor 3.2, rise end 16, plateau end 83. Both
// warps run, and the result is 1 only when both succeed.
int diffuseBigEye(_VexaImage* image, int x1, int y1, int x2, int y2, int strength) {
    if (!warpable(image)) return 0;
    x1 = clampCoordinate(x1), x2 = clampCoordinate(x2);
    const int f = static_cast<int>(std::llabs(int64_t{x2} - x1) / 2);
    const double product = static_cast<double>(strength) * f * 1.28 / 100;
    const float factor = static_cast<float>(static_cast<double>(checkedInt(product)) * 5) / 100.0f;
    const int a = bigEyeWarp(image, x1, y1, f, f / 6, 5 * f / 6, factor);
    const int b = bigEyeWarp(image, x2, y2, f, f / 6, 5 * f / 6, factor);
    return a && b;
}

// --- shrink ---

int shrinkWarp(_VexaImage* image, int cx, int cy, int radius, int riseEnd, int plateauEnd, float factor,
               double tilt) {
    // The weight is the radial profile times an angular entry. The angle is asin(-uy) moved by
    // tilt in opposite senses on either side of ux = 0, and indexed by |cos| * 255. With uy 0, ux
    // positive and tilt 0, the index is 255 and the angular weight is 1; with uy -1 it is near 0.
    if (!warpable(image)) return 0;
    const warp::Disc d = warp::clampedDisc(image, cx, cy, radius);
    std::vector<float> profile(static_cast<size_t>(d.reach) + 1);
    const int count = static_cast<int>(profile.size());
    if (!shrinkProfile(profile.data(), count, d.radius, riseEnd, plateauEnd)) return 0;
    if (!d.any) return 1;
    float angular[256];
    shrinkAngleProfile(angular);
    return warp::pushAlongRadius(image, d, [&](float dist, float ux, float uy) -> std::optional<float> {
        double angle = std::asin(static_cast<double>(-uy));
        angle = ux >= 0 ? angle - tilt : angle + tilt;
        const int j = std::abs(checkedInt(static_cast<float>(std::cos(angle)) * 255.0f));
        return factor * profile[std::min(checkedInt(dist), count - 1)] * angular[std::min(j, 255)];
    });
}

int shrinkFace(_VexaImage* image, int cx, int cy, int, int, int, int, int leftX, int leftY, int rightX, int rightY,
               int strength) {
    // The four unnamed ints are ignored. The radius is the distance from the centre to the right
    // point, and tilt is asin((leftY-rightY)/|rightX-leftX|), which is refused when the span is 0
    // or the ratio leaves -1..1. For centre (200,300), right (260,380) and strength 30: radius
    // 100, factor 1.5, rise end 40, plateau end 90.
    if (!warpable(image)) return 0;
    cx = clampCoordinate(cx), cy = clampCoordinate(cy);
    leftX = clampCoordinate(leftX), leftY = clampCoordinate(leftY);
    rightX = clampCoordinate(rightX), rightY = clampCoordinate(rightY);
    const int64_t ex = int64_t{rightX} - cx, ey = int64_t{cy} - rightY;
    const int64_t radius = isqrt64(ex * ex + ey * ey);
    const int64_t span = std::llabs(int64_t{rightX} - leftX);
    if (span == 0) return 0;
    const double sine = static_cast<double>(int64_t{leftY} - rightY) / static_cast<double>(span);
    if (sine < -1.0 || sine > 1.0) return 0;
    const double tilt = std::asin(sine);
    const double product = static_cast<double>(int64_t{strength} * radius) / 100;
    const float factor = static_cast<float>(static_cast<double>(checkedInt(product)) * 5) / 100.0f;
    const int r = static_cast<int>(radius);
    return shrinkWarp(image, cx, cy, r, checkedInt(0.4f * static_cast<float>(r)),
                      checkedInt(0.9f * static_cast<float>(r)), factor, tilt);
}

// --- smile ---

int smileWarpCore(_VexaImage* image, int cx, int cy, int radius, int riseEnd, int fallEnd, int, int, int angleSize,
                  int factor, double tilt) {
    // The two unnamed ints are ignored, and angleSize must be 401 to match the angular table. The
    // angle asin(uy), moved by tilt, is scaled by 255, reflected when it passes 400, and only
    // non-positive results get a weight. For example, uy -0.5 gives t about -133 and an index
    // about 267, which reads near 0.45.
    if (!warpable(image) || angleSize != 401) return 0;
    const warp::Disc d = warp::clampedDisc(image, cx, cy, radius);
    std::vector<float> profile(static_cast<size_t>(d.reach) + 1);
    const int count = static_cast<int>(profile.size());
    if (!smileProfile(profile.data(), count, d.radius, riseEnd, fallEnd)) return 0;
    if (!d.any) return 1;
    float angular[401];
    smileAngleProfile(angular);
    return warp::pushAlongRadius(image, d, [&](float dist, float ux, float uy) -> std::optional<float> {
        double angle = std::asin(static_cast<double>(uy));
        angle = ux >= 0 ? angle - tilt : angle + tilt;
        int t = checkedInt(angle * 255);
        if (t > 400) t = 801 - t;
        if (t < -400) t = -801 - t;
        if (t < -400) t = -400;
        if (t > 0) return std::nullopt;
        return static_cast<float>(factor) * profile[std::min(checkedInt(dist), count - 1)] *
               angular[std::min(400 - std::abs(t), 400)];
    });
}

// The two points give the length h and tilt, and the distance o from the third point to their
// midpoint becomes the radius. The centre is moved 0.4*o off the third point. For points
// (100,200), (200,200), (150,260) and strength 90: h 100, o 60, centre (150,284), factor
// 9000/-1800 = -5, rise end 24, fall end 54.
int smileWarp(_VexaImage* image, int x1, int y1, int x2, int y2, int x3, int y3, int strength) {
    if (!warpable(image) || strength == 0) return 0;
    x1 = clampCoordinate(x1), y1 = clampCoordinate(y1), x2 = clampCoordinate(x2), y2 = clampCoordinate(y2);
    x3 = clampCoordinate(x3), y3 = clampCoordinate(y3);
    const int64_t dx = int64_t{x2} - x1, dy = int64_t{y2} - y1;
    const int64_t h = isqrt64(dx * dx + dy * dy);
    if (h == 0) return 0;
    const double sine = static_cast<double>(dy) / static_cast<double>(h);
    if (sine < -1.0 || sine > 1.0) return 0;
    const double tilt = std::asin(sine);
    const int64_t mx = (int64_t{x1} + x2) / 2, my = (int64_t{y1} + y2) / 2;
    const int64_t o = isqrt64((x3 - mx) * (x3 - mx) + (y3 - my) * (y3 - my));
    const double u = 0.4 * static_cast<double>(o);
    const int wx = checkedInt(x3 - std::sin(tilt) * u);
    const int wy = checkedInt(y3 + std::cos(tilt) * u);
    const int factor = static_cast<int>(std::clamp<int64_t>(int64_t{strength} * h / -1800, INT32_MIN, INT32_MAX));
    return smileWarpCore(image, wx, wy, static_cast<int>(o), checkedInt(u), checkedInt(0.9 * static_cast<double>(o)),
                         133, 300, 401, factor, tilt);
}

// --- cheek lift ---

int cheekUp(_VexaImage* image, int leftX, int leftY, int rightX, int rightY, int mouthX, int mouthY, int level) {
    // Two vertical liquefyFixed strokes, h/8 outside each outer point, with radius h/3 and
    // strength level/3, run from y + c*(m/2) to y + c*(m/3). For left (100,200), right (220,200),
    // mouth (160,290) and level 60: radius 40, strength 20, strokes at x 85 and 235 from y 245 to
    // 230. Both strokes run, and the result is 1 only when both succeed.
    if (!warpable(image)) return 0;
    leftX = clampCoordinate(leftX), leftY = clampCoordinate(leftY);
    rightX = clampCoordinate(rightX), rightY = clampCoordinate(rightY);
    mouthX = clampCoordinate(mouthX), mouthY = clampCoordinate(mouthY);
    const int64_t dx = int64_t{rightX} - leftX, dy = int64_t{rightY} - leftY;
    const int64_t h = isqrt64(dx * dx + dy * dy);
    if (h == 0) return 0;
    const int64_t ex = (int64_t{leftX} + rightX) / 2, ey = (int64_t{leftY} + rightY) / 2;
    const int64_t m = isqrt64((mouthX - ex) * (mouthX - ex) + (mouthY - ey) * (mouthY - ey));
    const double c = static_cast<double>(dx) / static_cast<double>(h);
    const int radius = static_cast<int>(h / 3);
    const int strength = level / 3;
    const int lx = static_cast<int>(leftX - h / 8), rx = static_cast<int>(rightX + h / 8);
    const int a = liquefyFixed(image, radius, lx, checkedInt(leftY + c * static_cast<double>(m / 2)), lx,
                               checkedInt(leftY + c * static_cast<double>(m / 3)), strength);
    const int b = liquefyFixed(image, radius, rx, checkedInt(rightY + c * static_cast<double>(m / 2)), rx,
                               checkedInt(rightY + c * static_cast<double>(m / 3)), strength);
    return a && b;
}

}  // namespace vexa
