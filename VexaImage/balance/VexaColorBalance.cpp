#include "VexaImage/balance/VexaColorBalance.h"

#include "VexaImage/HslInt.h"

namespace vexa {

namespace {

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
    const hslint::DivisionTables& tables = hslint::divisionTables();
    for (int y = 0; y < image->nHeight; ++y) {
        unsigned char* p = image->pData + static_cast<ptrdiff_t>(y) * image->nBytesPerRow;
        for (int x = 0; x < image->nWidth; ++x, p += 4) {
            int r = red[p[0]], g = green[p[1]], b = blue[p[2]];
            if (preserve) {
                hslint::rgbToHslBytes(&r, &g, &b, tables);
                b = hslLightness(p[0], p[1], p[2]);
                hslint::hslToRgbBytes(&r, &g, &b);
            }
            p[0] = clampByte(r);
            p[1] = clampByte(g);
            p[2] = clampByte(b);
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
