// Classic looks: the look frame around the recipes of VexaLooks.
#include "VexaImage/balance/VexaColorBalance.h"
#include "VexaImage/face/ImageFilter.h"
#include "VexaImage/face/ImageUtil.h"
#include "VexaImage/looks/LookFrame.h"
#include "VexaImage/looks/LookPictures.h"
#include "VexaImage/looks/VexaLooks.h"

using vexa::_VexaImage;
namespace look = vexa::look;

namespace {

// Photo and one extra picture already fitted to it: the recipe runs only when both
// records have pixels.
template <typename Recipe>
kit::ImagePtr withLayer(const kit::ImagePtr& image, const kit::ImagePtr& fitted, Recipe recipe) {
    // The layer record is made inside the photo callback, so both records exist together while the
    // recipe runs and the layer is released when the callback ends.
    return vexa::withRecord(image, [&](_VexaImage* photo) {
        vexa::ScopedImage layer = look::recordOf(fitted);
        if (layer) recipe(photo, layer.get());
    });
}

}  // namespace

// The size argument is not used. The look comes only from the kernel working on the photo record.
kit::ImagePtr ImageFilter::xProIIFilter(const kit::ImagePtr& image, kit::Size) {
    return vexa::withRecord(image, [](_VexaImage* r) { vexa::filterXProII(r); });
}

kit::ImagePtr ImageFilter::LomoFi(const kit::ImagePtr& image, kit::Size) {
    return vexa::withRecord(image, [](_VexaImage* r) { vexa::filterLomoFi(r); });
}

kit::ImagePtr ImageFilter::f1977(const kit::ImagePtr& image, kit::Size) {
    if (!image) return nullptr;
    // The bundled overlay is fitted with fillSize. If it cannot be loaded, withLayer gets null and
    // the recipe is skipped.
    const kit::ImagePtr overlay = look::bundlePicture(vexa::pictures::k1977Overlay);
    return withLayer(image, overlay ? ImageUtil::fillSize(overlay, image->size()) : nullptr, vexa::filter1977);
}

kit::ImagePtr ImageFilter::studio(const kit::ImagePtr& image, kit::Size) {
    return vexa::withRecord(image, [](_VexaImage* r) { vexa::filterStudio(r); });
}

kit::ImagePtr ImageFilter::cerbbeanNoon(const kit::ImagePtr& image, kit::Size) {
    if (!image) return nullptr;
    const kit::ImagePtr overlay = look::bundlePicture(vexa::pictures::kNoonOverlay);
    // This overlay is brought to the photo's size with ScaleSize, not with fillSize as in f1977.
    return withLayer(image, overlay ? ImageUtil::ScaleSize(overlay, image->size()) : nullptr,
                     vexa::filterCerbbeanNoon);
}

kit::ImagePtr ImageFilter::polaroid_g(const kit::ImagePtr& image, kit::Size) {
    return vexa::withRecord(image, [](_VexaImage* r) { vexa::filterPolaroidG(r); });
}

kit::ImagePtr ImageFilter::polaroid_y(const kit::ImagePtr& image, kit::Size) {
    return vexa::withRecord(image, [](_VexaImage* r) { vexa::filterPolaroidY(r); });
}

kit::ImagePtr ImageFilter::lomo(const kit::ImagePtr& image, kit::Size) {
    return vexa::withRecord(image, [](_VexaImage* r) { vexa::filterLomo(r); });
}

kit::ImagePtr ImageFilter::foodColor(const kit::ImagePtr& image) {
    return vexa::withRecord(image, [](_VexaImage* r) { vexa::filterFoodColor(r); });
}

kit::ImagePtr ImageFilter::magickPurple(const kit::ImagePtr& image) {
    if (!image) return nullptr;
    const look::PixelSize size = look::pixelSizeOf(image);
    // The purple mask is drawn at the photo's pixel size, so it needs no scaling before use.
    return withLayer(image, createMagicPurpleMask(size.width, size.height), vexa::filterMagickPurple);
}

kit::ImagePtr ImageFilter::HDR(const kit::ImagePtr& image) {
    return vexa::withRecord(image, [](_VexaImage* r) { vexa::filterHDR(r); });
}

kit::ImagePtr ImageFilter::HDRDarkenBlue(const kit::ImagePtr& image) {
    if (!image) return nullptr;
    const uint32_t colors[] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFDCDCDC, 0xFF161616};
    const float locations[] = {0.0f, 0.65f, 0.75f, 1.0f};
    // The corner mask is drawn at a fixed 640×640 and then scaled to the photo's size, so its
    // shape stretches with the photo's aspect ratio.
    const kit::ImagePtr mask = ImageUtil::createDarkCornerMask(640, 640, colors, locations, 4);
    return withLayer(image, mask ? ImageUtil::ScaleSize(mask, image->size()) : nullptr, vexa::filterHDRDarkenBlue);
}

kit::ImagePtr ImageFilter::HDRRed(const kit::ImagePtr& image) {
    return vexa::withRecord(image, [](_VexaImage* r) { vexa::filterHDRRed(r); });
}

kit::ImagePtr ImageFilter::Brannan(const kit::ImagePtr& image) {
    return vexa::withRecord(image, [](_VexaImage* r) { vexa::filterBrannan(r); });
}

kit::ImagePtr ImageFilter::lomo4(const kit::ImagePtr& image, int flag) {
    // Midtone cyan-red, magenta-green, yellow-blue per flag.
    static constexpr double kShifts[4][3] = {{86, -30, 0}, {-42, 81, 0}, {-71, -1, 73}, {52, 18, -100}};
    double shift[3] = {0, 0, 0};
    // A flag from 0 to 3 picks one row of shifts. Any other flag leaves all three shifts at zero.
    // For example, flag 2 gives cyan-red −71, magenta-green −1, yellow-blue 73.
    if (flag >= 0 && flag < 4) {
        for (int i = 0; i < 3; ++i) shift[i] = kShifts[flag][i];
    }
    return vexa::withRecord(image, [&](_VexaImage* r) {
        vexa::ColorBalanceParams params;
        vexa::colorBalanceInit(&params);
        // Only index 1 of each range is set. The other entries keep the values colorBalanceInit
        // gave them.
        params.cyan_red[1] = shift[0];
        params.magenta_green[1] = shift[1];
        params.yellow_blue[1] = shift[2];
        params.preserve_luminosity = 0;
        // The tables are built from the finished parameters and must be built before
        // colorBalanceApply reads them.
        vexa::colorBalanceBuildTables(&params);
        vexa::colorBalanceApply(&params, r);
    });
}

kit::ImagePtr ImageFilter::sketch(const kit::ImagePtr& image, kit::Size) {
    // The size argument is not used. The kernel gets a fixed argument of 2.
    return vexa::withRecord(image, [](_VexaImage* r) { vexa::filterSketch(r, 2); });
}

kit::ImagePtr ImageFilter::createMagicPurpleMask(int width, int height) {
    auto context = look::beginDrawing(width, height);
    if (!context) return nullptr;
    // Both end stops share one colour and both middle stops share another, so the band between 0.4
    // and 0.6 along the diagonal is uniform.
    const uint32_t colors[] = {0xFFFFFFFF, 0x00000000, 0x00000000, 0xFFFFFFFF};
    const float locations[] = {0.0f, 0.4f, 0.6f, 1.0f};
    // The gradient runs from the top-left corner (0,0) to (width, height) and is extended past
    // both ends.
    context->drawLinearGradient(look::gradientFromWords(colors, locations, 4), {0, 0},
                                {static_cast<double>(width), static_cast<double>(height)}, look::kExtendBothEnds);
    return context->makeImage();
}
