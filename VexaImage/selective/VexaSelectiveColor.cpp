/*
 * Rewrites red, green and blue in place in images that pass isRGBA32, row by row through the row
 * stride, and leaves byte 3 of each pixel alone; any other image returns 0 untouched. The
 * selective colour functions first fold each range's four amounts into one effective Cmy, then for
 * each pixel find its ranges and their weights and move each channel with hueShift or rangeShift.
 * hdrLocalContrast instead adds to each pixel an offset looked up by its box-blurred grey value.
 */
#include "VexaImage/selective/VexaSelectiveColor.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "VexaImage/VexaKernels.h"

namespace vexa {

namespace {

// The offset is formed in ptrdiff_t so that a far row of a large image does not wrap the way an
// int product could.
inline unsigned char* rowOf(const _VexaImage* image, int y) {
    return image->pData + static_cast<ptrdiff_t>(y) * image->nBytesPerRow;
}

// Effective cyan, magenta, yellow of one range: each plus black, clamped; with
// preClamp the amounts and black are clamped first.
struct Cmy {
    int c, m, y;
    bool none() const { return c == 0 && m == 0 && y == 0; }
};

// With preClamp, {30, -20, 0, 80} gives k 80 and c 100 (110 clamped), m 60, y 80. Without it, an
// amount of 150 with black -60 gives 90 rather than 40.
Cmy effective(const int* four, bool preClamp) {
    auto own = [preClamp](int v) { return preClamp ? clampInt(v, -100, 100) : v; };
    const int k = own(four[3]);
    return {clampInt(own(four[0]) + k, -100, 100), clampInt(own(four[1]) + k, -100, 100),
            clampInt(own(four[2]) + k, -100, 100)};
}

// One channel of the hue and tone selective colour by weight w of 255.
inline int hueShift(int v, int w, int a) {
    // A positive a removes the share w*a/25500 of v, and a negative a adds that share of the
    // headroom 255 - v. For example v 200, w 255, a 50 gives 100, and v 100, w 255, a -50 gives
    // 177.
    if (a > 0) return clampInt(v - v * w * a / 25500, 0, 255);
    if (a < 0) return clampInt(v - (255 - v) * w * a / 25500, 0, 255);
    return v;
}

// Rounds toward minus infinity where / truncates: -1 and -256 give -1, and -257 gives -2.
inline int floorDiv256(int v) { return v >= 0 ? v / 256 : -((-v + 255) / 256); }

// One channel of the nine-range selective colour; W is the weight with 8 fraction bits.
int rangeShift(int v, int W, int a, bool proportional) {
    if (a == 0) return v;
    // P is the weight scaled by the channel's level and Q is the rest. Proportional positive
    // shifts take from P below 129 and from Q above it, so with w 255 and a 100, v 100 falls to 0
    // but v 200 only to 145.
    const int P = W * v / 255;
    const int Q = W - P;
    if (a > 0) {
        if (W * v >= 0 && W * v < 256) return v;
        if (proportional) return v - a * (v < 129 ? P : Q) / 25600;
        // div is about 256*v/255, so d comes to roughly a*w/100 whatever v is; v 200, w 255, a 50
        // gives d 128 and a result of 72. The max keeps the result at or above 0 and caps the loss
        // at P/256, and the div guard stops a division by zero.
        const int div = P * 256 / W;
        if (div == 0) return v;
        const int d = (a * P / div) / 100;
        return std::max(std::max(v - d, 0), v - floorDiv256(P));
    }
    // Q is 0 for a full channel or a zero weight, and that pixel stays. With w 255 and a -100,
    // proportional lifts v 100 to 255. The fixed path mirrors the positive one and is capped at
    // 255 and at a gain of Q/256.
    if (Q == 0) return v;
    if (proportional) return v - a * Q / 25600;
    const int div = Q * 256 / W;
    if (div == 0) return v;
    const int d = (a * Q / div) / 100;
    return std::min(std::min(v - d, 255), v + floorDiv256(Q));
}

// Weight of the pixel in range i (order reds, yellows, greens, cyans, blues, magentas,
// whites, neutrals, blacks), or false when it is not a member.
bool rangeWeight(int i, int r, int g, int b, int* w) {
    // The six hue ranges need a strictly largest or smallest channel, so a grey pixel is in none
    // of them. One pixel can still be in several: (200, 80, 50) is in reds with 120, yellows with
    // 30 and neutrals with 104.
    const int mx = std::max({r, g, b});
    const int mn = std::min({r, g, b});
    switch (i) {
        case 0:
            if (!(r > g && r > b)) return false;
            *w = r - std::max(g, b);
            return true;
        case 1:
            if (!(b < r && b < g)) return false;
            *w = std::min(r, g) - b;
            return true;
        case 2:
            if (!(g > r && g > b)) return false;
            *w = g - std::max(r, b);
            return true;
        case 3:
            if (!(r < g && r < b)) return false;
            *w = std::min(g, b) - r;
            return true;
        case 4:
            if (!(b > r && b > g)) return false;
            *w = b - std::max(r, g);
            return true;
        case 5:
            if (!(g < r && g < b)) return false;
            *w = std::min(r, b) - g;
            return true;
        // Whites begin above 128. Neutrals take every pixel but pure black and pure white, giving
        // 254 for grey 128. Blacks mirror whites below 128.
        case 6:
            if (!(mn > 128)) return false;
            *w = 2 * mn - 255;
            return true;
        case 7:
            if ((mx == 0 && mn == 0) || (mx == 255 && mn == 255)) return false;
            *w = 255 - std::abs(mx - 127) - std::abs(mn - 128);
            return true;
        default:
            if (!(mx < 128)) return false;
            *w = 255 - 2 * mx;
            return true;
    }
}

// 0 below -99, 255 from 25600, else x / 100.
inline uint8_t percentByte(int64_t x) {
    // Saturates because 25600 and above would make 256 and wrap. 150 times 200 gives 255, and 50
    // times 200 gives 100.
    if (x < -99) return 0;
    if (x >= 25600) return 255;
    return static_cast<uint8_t>(x / 100);
}

// Lift for dark surroundings: 145 at d 29, then 100 at d 30, falling to 0 by d 210.
int offsetS(int d) {
    if (d <= 29) return 5 * d;
    if (d <= 209) return (210 - d) * 100 / 180;
    return 0;
}

// Darkens the middle: -127 at 177 and -128 at 178. Added to offsetS, the table entry for 100 is 61
// - 55 = 6.
int offsetT(int d) {
    if (d < 40) return 0;
    if (d <= 177) return -((d - 40) * 128 / 138);
    if (d <= 244) return -((245 - d) * 128 / 67);
    return 0;
}

}  // namespace

int selectiveColorHues(_VexaImage* image, const std::array<int, 24>& amounts) {
    if (!isRGBA32(image)) return 0;
    // Order of the amounts: reds, greens, blues, cyans, magentas, yellows.
    Cmy range[6];
    for (int i = 0; i < 6; ++i) range[i] = effective(&amounts[static_cast<size_t>(i) * 4], true);
    for (int y = 0; y < image->nHeight; ++y) {
        unsigned char* p = rowOf(image, y);
        for (int x = 0; x < image->nWidth; ++x, p += 4) {
            int r = p[0], g = p[1], b = p[2];
            const int mx = std::max({r, g, b});
            const int mn = std::min({r, g, b});
            const int mid = r + g + b - mx - mn;
            // The primary range is the strictly largest channel, weighted by its lead over the
            // middle one: (200, 100, 50) is a red with wp 100 and ws 50. The secondary range is
            // picked again from the shifted channels, but ws still comes from the original pixel.
            const int wp = mx - mid;
            const int ws = mid - mn;
            const Cmy* primary = nullptr;
            if (r > g && r > b) primary = &range[0];
            else if (g > r && g > b) primary = &range[1];
            else if (b > r && b > g) primary = &range[2];
            if (primary != nullptr) {
                r = hueShift(r, wp, primary->c);
                g = hueShift(g, wp, primary->m);
                b = hueShift(b, wp, primary->y);
            }
            const Cmy* secondary = nullptr;
            if (r < g && r < b) secondary = &range[3];
            else if (g < r && g < b) secondary = &range[4];
            else if (b < r && b < g) secondary = &range[5];
            if (secondary != nullptr) {
                r = hueShift(r, ws, secondary->c);
                g = hueShift(g, ws, secondary->m);
                b = hueShift(b, ws, secondary->y);
            }
            p[0] = static_cast<unsigned char>(r);
            p[1] = static_cast<unsigned char>(g);
            p[2] = static_cast<unsigned char>(b);
        }
    }
    return 1;
}

int selectiveColorTones(_VexaImage* image, const std::array<int, 8>& amounts) {
    if (!isRGBA32(image)) return 0;
    const Cmy whites = effective(&amounts[0], true);
    const Cmy blacks = effective(&amounts[4], true);
    for (int y = 0; y < image->nHeight; ++y) {
        unsigned char* p = rowOf(image, y);
        for (int x = 0; x < image->nWidth; ++x, p += 4) {
            const int mx = std::max({p[0], p[1], p[2]});
            const int mn = std::min({p[0], p[1], p[2]});
            const int a[3] = {whites.c, whites.m, whites.y};
            const int k[3] = {blacks.c, blacks.m, blacks.y};
            // Whites are pixels whose minimum is at least 129. Positive amounts take a share of
            // the headroom, so 255 stays and grey 200 at amount 50 becomes 185. Pixels whose
            // minimum is at most 128 and whose maximum is at least 128 pass untouched.
            if (mn >= 129) {
                const int f = mn - 128;
                for (int c = 0; c < 3; ++c) {
                    const int v = p[c];
                    if (a[c] != 0) p[c] = clampByte(v - a[c] * ((255 - v) * f / 128) / 100);
                }
            } else if (mx <= 127) {
                // Blacks are pixels whose maximum is at most 127. Positive black takes from v in
                // proportion to v, so grey 50 at 100 becomes 20. Negative black adds j plus a
                // share of the gap to the maximum, so grey 50 at -100 becomes 174.
                const int h = mx;
                const int i = 128 - h;
                const int j = (255 - h) * i / 128;
                for (int c = 0; c < 3; ++c) {
                    const int v = p[c];
                    if (k[c] >= 1) {
                        p[c] = clampByte(v - k[c] * (i * v / 128) / 100);
                    } else if (k[c] <= -1) {
                        const int d = v == h ? 0 : j * (h - v) / 128;
                        p[c] = clampByte(v - k[c] * (j + d) / 100);
                    }
                }
            }
        }
    }
    return 1;
}

int selectiveColorAll(_VexaImage* image, const std::array<int, 36>& amounts, int method) {
    if (!isRGBA32(image)) return 0;
    Cmy range[9];
    bool active[9];
    for (int i = 0; i < 9; ++i) {
        range[i] = effective(&amounts[static_cast<size_t>(i) * 4], false);
        // Amounts here are clamped only after black is added. A range is skipped only when its
        // effective amounts and its black are all zero.
        active[i] = !range[i].none() || amounts[static_cast<size_t>(i) * 4 + 3] != 0;
    }
    const bool proportional = method == 0;
    for (int y = 0; y < image->nHeight; ++y) {
        unsigned char* p = rowOf(image, y);
        for (int x = 0; x < image->nWidth; ++x, p += 4) {
            int r = p[0], g = p[1], b = p[2];
            // Ranges run in order on the running r, g, b, so each later range takes its membership
            // and weight from the already shifted pixel. Clamping happens once, at the end.
            for (int i = 0; i < 9; ++i) {
                int w = 0;
                if (!active[i] || !rangeWeight(i, r, g, b, &w)) continue;
                const int W = w * 256;
                r = rangeShift(r, W, range[i].c, proportional);
                g = rangeShift(g, W, range[i].m, proportional);
                b = rangeShift(b, W, range[i].y, proportional);
            }
            p[0] = clampByte(r);
            p[1] = clampByte(g);
            p[2] = clampByte(b);
        }
    }
    return 1;
}

int scaleChannels(_VexaImage* image, int red, int green, int blue) {
    if (!isRGBA32(image)) return 0;
    const int64_t k[3] = {red, green, blue};
    for (int y = 0; y < image->nHeight; ++y) {
        unsigned char* p = rowOf(image, y);
        for (int x = 0; x < image->nWidth; ++x, p += 4) {
            for (int c = 0; c < 3; ++c) p[c] = percentByte(k[c] * p[c]);
        }
    }
    return 1;
}

int channelMixer(_VexaImage* image, ChannelMask mask, const std::array<int, 12>& k) {
    if (!isRGBA32(image)) return 0;
    for (int y = 0; y < image->nHeight; ++y) {
        unsigned char* p = rowOf(image, y);
        for (int x = 0; x < image->nWidth; ++x, p += 4) {
            // All inputs are read before any channel is written, so blue still mixes the original
            // red. Row {50, 50, 0, 0} with red 200 and green 100 gives 150, and the constant is a
            // percentage of 255.
            const int64_t r = p[0], g = p[1], b = p[2];
            for (int c = 0; c < 3; ++c) {
                if (!((mask >> c) & 1u)) continue;
                const int* row = &k[static_cast<size_t>(c) * 4];
                p[c] = percentByte(int64_t{255} * row[3] + row[0] * r + row[1] * g + row[2] * b);
            }
        }
    }
    return 1;
}

int hdrLocalContrast(_VexaImage* image) {
    if (!isRGBA32(image)) return 0;
    // The planes have no row padding, so row y of blurred starts at y times the width, unlike the
    // image rows.
    const size_t planeSize = static_cast<size_t>(image->nWidth) * image->nHeight;
    // A failed allocation or a failing helper returns 0 before any pixel is written.
    try {
        std::vector<unsigned char> grey(planeSize);
        std::vector<unsigned char> blurred(planeSize);
        if (!extractGreyPlane(image, grey.data(), planeSize)) return 0;
        if (!boxBlurPlane(blurred.data(), grey.data(), planeSize, image->nWidth, image->nHeight, 10)) return 0;
        int offset[256];
        for (int d = 0; d < 256; ++d) offset[d] = offsetS(d) + offsetT(d);
        for (int y = 0; y < image->nHeight; ++y) {
            unsigned char* p = rowOf(image, y);
            const unsigned char* g = &blurred[static_cast<size_t>(y) * image->nWidth];
            for (int x = 0; x < image->nWidth; ++x, p += 4) {
                const int o = offset[g[x]];
                for (int c = 0; c < 3; ++c) p[c] = clampByte(p[c] + o);
            }
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

}  // namespace vexa
