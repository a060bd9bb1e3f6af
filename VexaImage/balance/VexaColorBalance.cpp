#include "VexaImage/balance/VexaColorBalance.h"

#include "VexaImage/HslInt.h"
#include "VexaImage/VexaClones.h"
#include "VexaImage/mempool/VexaScratch.h"

namespace vexa {

namespace {

// The lightness-keeping trip of one row: the looked-up channels rgb[0..n), rgb[n..2n),
// rgb[2n..3n) go to HSL and back with the original lightness rgb[3n..4n), written into the
// pixels p. The same integer steps as the byte forms of the HSL conversions, written
// branch-free so the row vectorises; their two variable divisions go through single
// precision, which truncates to the exact quotient for numerators below 2^24 and divisors
// below 2^16.
VEXA_CLONES void keepLightnessRow(const int* __restrict rgb, unsigned char* __restrict p, int n) {
    const int* rs = rgb;
    const int* gs = rgb + n;
    const int* bs = rgb + 2 * n;
    const int* ls = rgb + 3 * n;
    for (int i = 0; i < n; ++i) {
        const int r = rs[i], g = gs[i], b = bs[i], l = ls[i];
        const int mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
        const int mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
        const int sum = mx + mn;
        const int delta = mx - mn;
        const int grey = delta == 0;
        const int diff = r == mx ? g - b : (g == mx ? b - r : r - g);
        const int base = r == mx ? 0 : (g == mx ? 85 : 170);
        // Divisors are kept non-zero on grey pixels, where delta, diff and base are all 0 and
        // so are both quotients. Arithmetic rather than selects keeps the divisions
        // unconditional, which lets the loop vectorise.
        const int satDivisor = sum + (sum > 255) * (511 - 2 * sum) + grey;
        const int s = static_cast<int>(static_cast<float>(delta * 255) / static_cast<float>(satDivisor));
        int h = static_cast<int>(static_cast<float>(diff * 425) / static_cast<float>(delta * 10 + grey)) + base;
        h += h < 0 ? 255 : 0;
        h -= h > 255 ? 255 : 0;
        const int m2 = l > 127 ? (s + l) * 255 - s * l : l * (s + 255);
        const int m1 = 510 * l - m2;
        auto channel = [&](int t) {
            t += t < 0 ? 255 : 0;
            t -= t > 255 ? 255 : 0;
            const int k = t <= 42 ? t : (t <= 169 ? 170 - t : 0);
            const int step = static_cast<int>(static_cast<unsigned>((m2 - m1) * k * 10) / 425u);
            const int v = (t > 42 && t <= 127) ? m2 : m1 + step;
            const int o = static_cast<int>(static_cast<unsigned>(v) / 255u);
            return s == 0 ? l : o;
        };
        const int out[3] = {channel(h + 85), channel(h), channel(h - 85)};
        // With s and l bytes, m1 <= v <= m2 <= 65025, so every result is a byte already.
        p[4 * i] = static_cast<unsigned char>(out[0]);
        p[4 * i + 1] = static_cast<unsigned char>(out[1]);
        p[4 * i + 2] = static_cast<unsigned char>(out[2]);
    }
}

struct TransferCurves {
    double low[256];
    double mid[256];
    TransferCurves() {
        for (int i = 0; i < 256; ++i) {
            low[i] = 1.075 - 1.0 / (i / 16.0 + 1.0);
            const double m = (i - 127) / 127.0;
            mid[i] = 0.667 * (1.0 - m * m);
        }
    }
};

// Built once (thread-safe static), never rewritten by concurrent callers.
const TransferCurves& curves() {
    static const TransferCurves c;
    return c;
}

int shifted(double base, double amount, double weight) { return clampInt(checkedInt(base + amount * weight), 0, 255); }

template <typename T>
void buildLookup(const double* amounts, T* lookup) {
    const TransferCurves& c = curves();
    const double aS = amounts[0], aM = amounts[1], aH = amounts[2];
    for (int v = 0; v < 256; ++v) {
        const int s1 = shifted(v, aS, aS > 0 ? c.low[v] : c.low[255 - v]);
        const int s2 = shifted(s1, aM, c.mid[s1]);
        const int s3 = shifted(s2, aH, aH > 0 ? c.low[255 - s2] : c.low[s2]);
        lookup[v] = static_cast<T>(s3);
    }
}

}  // namespace

double colorBalanceLow(int i) { return curves().low[clampInt(i, 0, 255)]; }
double colorBalanceMid(int i) { return curves().mid[clampInt(i, 0, 255)]; }

int hslLightness(int red, int green, int blue) {
    const int mx = red > green ? (red > blue ? red : blue) : (green > blue ? green : blue);
    const int mn = red < green ? (red < blue ? red : blue) : (green < blue ? green : blue);
    return (mn + mx) / 2;
}

ColorBalanceParams* colorBalanceInit(ColorBalanceParams* params) {
    if (params == nullptr) return nullptr;
    params->preserve_luminosity = 0;
    for (int i = 0; i < 3; ++i) params->cyan_red[i] = params->magenta_green[i] = params->yellow_blue[i] = 0.0;
    return params;
}

ColorBalanceParams* colorBalanceBuildTables(ColorBalanceParams* params) {
    if (params == nullptr) return nullptr;
    buildLookup(params->cyan_red, params->red_lookup);
    buildLookup(params->magenta_green, params->green_lookup);
    buildLookup(params->yellow_blue, params->blue_lookup);
    return params;
}

int colorBalanceApply(const ColorBalanceParams* params, _VexaImage* image) {
    if (params == nullptr || !isRGBA32(image)) return 0;
    // The lookups are public fields; keep a tampered entry from wrapping a byte.
    uint8_t red[256], green[256], blue[256];
    for (int v = 0; v < 256; ++v) {
        red[v] = params->red_lookup[v];
        green[v] = clampByte(params->green_lookup[v]);
        blue[v] = clampByte(params->blue_lookup[v]);
    }
    const bool preserve = params->preserve_luminosity != 0;
    const int width = image->nWidth;
    if (preserve) {
        // Lookups first (table loads), then the arithmetic over the row.
        Scratch rowBytes(sizeof(int) * 4 * static_cast<size_t>(width));
        if (!rowBytes) return 0;
        int* rgb = reinterpret_cast<int*>(rowBytes.data());
        for (int y = 0; y < image->nHeight; ++y) {
            unsigned char* p = image->pData + static_cast<ptrdiff_t>(y) * image->nBytesPerRow;
            for (int x = 0; x < width; ++x) {
                const unsigned char* q = p + 4 * x;
                rgb[x] = red[q[0]];
                rgb[width + x] = green[q[1]];
                rgb[2 * width + x] = blue[q[2]];
                rgb[3 * width + x] = hslLightness(q[0], q[1], q[2]);
            }
            keepLightnessRow(rgb, p, width);
        }
        return 1;
    }
    for (int y = 0; y < image->nHeight; ++y) {
        unsigned char* p = image->pData + static_cast<ptrdiff_t>(y) * image->nBytesPerRow;
        for (int x = 0; x < width; ++x, p += 4) {
            p[0] = red[p[0]];
            p[1] = green[p[1]];
            p[2] = blue[p[2]];
        }
    }
    return 1;
}

int colorBalance(_VexaImage* image, double cyanRedShadows, double cyanRedMidtones, double cyanRedHighlights,
                 double magentaGreenShadows, double magentaGreenMidtones, double magentaGreenHighlights,
                 double yellowBlueShadows, double yellowBlueMidtones, double yellowBlueHighlights,
                 int preserveLuminosity) {
    if (image == nullptr) return 0;
    ColorBalanceParams params;
    colorBalanceInit(&params);
    params.cyan_red[0] = cyanRedShadows;
    params.cyan_red[1] = cyanRedMidtones;
    params.cyan_red[2] = cyanRedHighlights;
    params.magenta_green[0] = magentaGreenShadows;
    params.magenta_green[1] = magentaGreenMidtones;
    params.magenta_green[2] = magentaGreenHighlights;
    params.yellow_blue[0] = yellowBlueShadows;
    params.yellow_blue[1] = yellowBlueMidtones;
    params.yellow_blue[2] = yellowBlueHighlights;
    params.preserve_luminosity = preserveLuminosity;
    colorBalanceBuildTables(&params);
    colorBalanceApply(&params, image);
    return 1;
}

}  // namespace vexa
