// Film and tone looks.
#include "VexaImage/blend/VexaBlend.h"
#include "VexaImage/curves/VexaCurve.h"
#include "VexaImage/face/ImageFilter.h"
#include "VexaImage/face/ImageUtil.h"
#include "VexaImage/looks/LookFrame.h"
#include "VexaImage/looks/LookGeometry.h"
#include "VexaImage/looks/VexaLooks.h"

using vexa::_VexaImage;
using vexa::ScopedImage;
namespace look = vexa::look;

namespace {

// Full-photo blend on all channels: source and destination are both the photo's width and height
// at the origin.
int blendWhole(_VexaImage* photo, const _VexaImage* layer, vexa::BlendModeCode mode, int opacity) {
    const int w = photo->nWidth, h = photo->nHeight;
    return vexa::blendLayerRect(photo, layer, 0, 0, w, h, 0, 0, w, h, vexa::kChannelsAll, mode, opacity);
}

}  // namespace

kit::ImagePtr ImageFilter::oldFilm(const kit::ImagePtr& image) {
    // withRecord runs the kernel on a record of the image and returns the image made from that
    // record.
    return vexa::withRecord(image, [](_VexaImage* r) { vexa::filterOldFilm(r); });
}

kit::ImagePtr ImageFilter::toaster(const kit::ImagePtr& image) {
    if (!image) return nullptr;
    _VexaImage photo;
    // The photo is converted once, and the record is changed in place by every step that follows.
    ImageUtil::UIImage2stImage(image, &photo);
    {
        // The gradient map works on a second record of the same image, so the photo record stays
        // as it was until the mapped copy is blended over it.
        ScopedImage mapped = look::recordOf(image);
        if (photo.pData && mapped) {
            const uint32_t colors[] = {0xFF31368D, 0xFFE6884A};
            const float locations[] = {0.0f, 1.0f};
            // Maps the copy through a two-stop gradient, then lays it over the photo with a normal
            // blend at opacity 66.
            vexa::gradientMap(mapped.get(), colors, locations, 2);
            blendWhole(&photo, mapped.get(), vexa::kBlendNormal, 66);
        }
    }
    {
        const uint32_t colors[] = {0xFFDE9E22, 0x00DE9E22};
        const float locations[] = {0.0f, 1.0f};
        // The corner mask is drawn at the record's own dimensions, so it lines up with the
        // full-rect blends below. It is applied with screen first and overlay second.
        ScopedImage corner =
            look::recordOf(ImageUtil::createDarkCornerMask(photo.nWidth, photo.nHeight, colors, locations, 2));
        if (photo.pData && corner) {
            blendWhole(&photo, corner.get(), vexa::kBlendScreen, 102);
            blendWhole(&photo, corner.get(), vexa::kBlendOverlay, 135);
        }
    }
    if (photo.pData) {
        // The curve keeps 0, 128 and 255 where they are and lifts 181 to 196, raising the upper
        // midtones.
        const int xs[] = {0, 128, 181, 255}, ys[] = {0, 128, 196, 255};
        vexa::applyRgbCurve(&photo, xs, ys, 4);
    }
    // The record is turned back into an image even if a step was skipped for a missing record.
    return ImageUtil::stImage2UIImage(&photo);
}

kit::ImagePtr ImageFilter::addSunset(const kit::ImagePtr& image) {
    if (!image) return nullptr;
    const look::PixelSize size = look::pixelSizeOf(image);
    const look::RadialPlacement at = look::sunsetPlacement(size.width, size.height);
    const uint32_t colors[] = {0x00FFFFFF, 0xBF3C311B};
    const float locations[] = {0.0f, 1.0f};
    // A radial mask whose start and end share one centre, growing from radius 0 out to the
    // placement's radius, extended past both ends.
    const kit::ImagePtr mask =
        createDarkMaskImage(image, {at.x, at.y}, {at.x, at.y}, 0, at.radius, colors, locations, 2);
    return vexa::withRecord(image, [&](_VexaImage* photo) {
        ScopedImage layer = look::recordOf(mask);
        // filterSunset gets the mask record as it is, which may be null when the mask could not be
        // drawn or recorded.
        vexa::filterSunset(photo, layer.get());
    });
}

kit::ImagePtr ImageFilter::scratches(const kit::ImagePtr& image) {
    return vexa::withRecord(image, [](_VexaImage* r) { vexa::filterScratches(r); });
}

kit::ImagePtr ImageFilter::nash(const kit::ImagePtr& image) {
    return vexa::withRecord(image, [](_VexaImage* r) { vexa::filterNash(r); });
}

kit::ImagePtr ImageFilter::vale(const kit::ImagePtr& image) {
    return vexa::withRecord(image, [](_VexaImage* r) { vexa::filterVale(r); });
}

kit::ImagePtr ImageFilter::walden(const kit::ImagePtr& image) {
    return vexa::withRecord(image, [](_VexaImage* r) { vexa::filterWalden(r); });
}

kit::ImagePtr ImageFilter::amaro(const kit::ImagePtr& image) {
    return vexa::withRecord(image, [](_VexaImage* r) { vexa::filterAmaro(r); });
}

kit::ImagePtr ImageFilter::wbFilm(const kit::ImagePtr& image) {
    return vexa::withRecord(image, [](_VexaImage* r) { vexa::filterWbFilm(r); });
}

kit::ImagePtr ImageFilter::brightGreen(const kit::ImagePtr& image) {
    return vexa::withRecord(image, [](_VexaImage* r) { vexa::filterBrightGreen(r); });
}

kit::ImagePtr ImageFilter::country(const kit::ImagePtr& image) {
    return vexa::withRecord(image, [](_VexaImage* r) { vexa::filterCountry(r); });
}

kit::ImagePtr ImageFilter::createDarkMaskImage(const kit::ImagePtr& image, kit::Point start, kit::Point end,
                                               int startradius, int endradius, const uint32_t* colors,
                                               const float* locations, int gradient_num) {
    const look::PixelSize size = look::pixelSizeOf(image);
    auto context = look::beginDrawing(size.width, size.height);
    if (!context) return nullptr;
    // The image supplies only the canvas size. The gradient runs from the start circle to the end
    // circle and is extended past both ends.
    context->drawRadialGradient(look::gradientFromWords(colors, locations, gradient_num), start, startradius, end,
                                endradius, look::kExtendBothEnds);
    return context->makeImage();
}
