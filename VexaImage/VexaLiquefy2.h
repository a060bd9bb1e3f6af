#pragma once
// Local warps over 32-bit records: each reads an untouched copy and writes, for every pixel
// of a disc, the colour sampled at a displaced source with Keys' cubic kernel (a = -0.5),
// in floats or in 20-bit fixed point. Red, green and blue are written; alpha is kept.
// 1 done, 0 refused (image unchanged). Coordinates and radii are taken within
// +-kMaxWarpCoordinate, so every product stays in range.
#include <cmath>
#include <cstdint>
#include <optional>

#include "VexaImage/base/VexaImage.h"

namespace vexa {

constexpr int kMaxWarpCoordinate = 1 << 24;
constexpr int kCubicTableSize = 2049;
constexpr int kFixedShift = 20;

double cubicWeight(double x);
// table[i] = trunc(1024 * cubicWeight(i / 1024)), i = 0..2048.
void buildCubicTable(int* table);

// Source positions must keep the 4 x 4 neighbourhood inside the record (1 .. size - 3).
void sampleBicubic(const _VexaImage* image, float x, float y, int* red, int* green, int* blue, int* alpha);
void sampleBicubicFixed(const _VexaImage* image, int64_t x, int64_t y, const int* table, int* red, int* green,
                        int* blue, int* alpha);
void sampleBicubic1(const _VexaImage* image, float x, float y, int* red, int* green, int* blue, int* alpha);
// getPixelAddress with this file's assertions.
unsigned char* GetPixelAddress1(const _VexaImage* image, int x, int y);

// Floor of the square root of a non-negative 64-bit value (vexaSqrtBits(x, 15) where that
// takes it).
int64_t isqrt64(int64_t x);

// Push along the stroke start -> end inside the disc around start.
int liquefyFloat(_VexaImage* image, int radius, int startX, int startY, int endX, int endY, int strength);
int liquefyFixed(_VexaImage* image, int radius, int startX, int startY, int endX, int endY, int strength);
// As liquefyFixed with its copy in the warp pools; beyond the pools' buckets it runs
// liquefyFixed, without free buckets it refuses.
int liquefyPooled(_VexaImage* image, int radius, int startX, int startY, int endX, int endY, int strength);

// Bloat inside the disc: inner radius radius / 5, factor strength * 5 / 100.
int diffuse(_VexaImage* image, int cx, int cy, int radius, int strength);
int diffuseFixed(_VexaImage* image, int cx, int cy, int radius, int strength);
int diffusePooled(_VexaImage* image, int cx, int cy, int radius, int strength);
int diffuseWarp(_VexaImage* image, int cx, int cy, int radius, int innerRadius, float factor);
int diffuseWarpFixed(_VexaImage* image, int cx, int cy, int radius, int innerRadius, float factor);
int diffuseWarpPooled(_VexaImage* image, int cx, int cy, int radius, int innerRadius, int strength);
// Radial profiles; false when the ends are out of order (nothing written). Entries 0..count-1.
void bloatProfile(float* profile, int count, int radius, int innerRadius);
bool bigEyeProfile(float* profile, int count, int radius, int riseEnd, int plateauEnd);
bool shrinkProfile(float* profile, int count, int radius, int riseEnd, int plateauEnd);
bool smileProfile(float* profile, int count, int radius, int riseEnd, int fallEnd);
void shrinkAngleProfile(float* profile);  // 256 entries
void smileAngleProfile(float* profile);   // 401 entries

int diffuseBigEye(_VexaImage* image, int x1, int y1, int x2, int y2, int strength);
int bigEyeWarp(_VexaImage* image, int cx, int cy, int radius, int riseEnd, int plateauEnd, float factor);

int shrinkFace(_VexaImage* image, int cx, int cy, int rectX, int rectY, int rectWidth, int rectHeight, int leftX,
               int leftY, int rightX, int rightY, int strength);
int shrinkWarp(_VexaImage* image, int cx, int cy, int radius, int riseEnd, int plateauEnd, float factor,
               double tilt);

int smileWarp(_VexaImage* image, int x1, int y1, int x2, int y2, int x3, int y3, int strength);
int smileWarpCore(_VexaImage* image, int cx, int cy, int radius, int riseEnd, int fallEnd, int angleRiseEnd,
                  int angleFallEnd, int angleSize, int factor, double tilt);

int cheekUp(_VexaImage* image, int leftX, int leftY, int rightX, int rightY, int mouthX, int mouthY, int level);

// Copies the record's fields and pixels into buckets of warp pool 1 (the record into
// `recordBucket`, the pixels into a second bucket); 0 with "error in mempool Not enough"
// in the log when no bucket is free. Hold warpPoolMutex().
struct MemBucket;
int clonePooledImage(const _VexaImage* source, MemBucket* recordBucket, MemBucket** pixelBucket);

// --- shared by the face-shape warps ---
namespace warp {
// The disc's square clipped to the record: columns x0..x1-1, rows y0..y1-1; false when empty.
bool discBounds(const _VexaImage* image, int cx, int cy, int radius, int* x0, int* y0, int* x1, int* y1);
int64_t fixedFromFloat(double v);  // trunc(v * 2^20), saturating
// Writes red, green and blue of (x, y) from the copy at the fixed source, clamped to the
// sampling range.
void writeFixedSample(_VexaImage* image, const _VexaImage* copy, int x, int y, int64_t sx, int64_t sy,
                      const int* table);
bool warpable(const _VexaImage* image);
int clampCoordinate(int v);

// A warp's disc with centre and radius clamped, and its square clipped to the record.
struct Disc {
    int cx = 0, cy = 0, radius = 0;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool any = false;  // the clipped square holds a pixel
    int reach = 0;     // largest profile index a pixel can read (0 when !any)
};
Disc clampedDisc(const _VexaImage* image, int cx, int cy, int radius);

// Every pixel of the disc but its centre reads the copy at `along(dist, ux, uy)` pixels out
// along its unit direction (ux, uy) from the centre; nullopt leaves it. 0 when the copy fails.
template <class Along>
int pushAlongRadius(_VexaImage* image, const Disc& d, Along along) {
    ScopedImage copy;
    if (cloneImage(copy.get(), image) == 0) return 0;
    int table[kCubicTableSize];
    buildCubicTable(table);
    const int64_t r2 = int64_t{d.radius} * d.radius;
    for (int y = d.y0; y < d.y1; ++y) {
        for (int x = d.x0; x < d.x1; ++x) {
            const int64_t ex = int64_t{x} - d.cx, ey = int64_t{y} - d.cy;
            const int64_t d2 = ex * ex + ey * ey;
            if (d2 > r2 || d2 == 0) continue;
            const float dist = std::sqrt(static_cast<float>(d2));
            const float ux = static_cast<float>(ex) / dist, uy = static_cast<float>(ey) / dist;
            const std::optional<float> s = along(dist, ux, uy);
            if (!s) continue;
            writeFixedSample(image, copy.get(), x, y, (int64_t{x} << kFixedShift) + fixedFromFloat(ux * *s),
                             (int64_t{y} << kFixedShift) + fixedFromFloat(uy * *s), table);
        }
    }
    return 1;
}
}  // namespace warp

}  // namespace vexa
