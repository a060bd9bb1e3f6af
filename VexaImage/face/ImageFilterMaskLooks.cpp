// Looks built on mask pictures: handed in by the pipeline or drawn at the photo's size.
#include <initializer_list>

#include "VexaImage/VexaKernels.h"
#include "VexaImage/blend/VexaBlend.h"
#include "VexaImage/face/ImageFilter.h"
#include "VexaImage/face/ImageUtil.h"
#include "VexaImage/looks/LookFrame.h"
#include "VexaImage/looks/LookGeometry.h"
#include "VexaImage/looks/VexaLooks.h"

using vexa::_VexaImage;
using vexa::ScopedImage;
namespace look = vexa::look;

namespace {

// A blend the face performs itself: all channels, only when the mask has pixels.
void blendMask(_VexaImage* photo, const ScopedImage& mask, vexa::BlendModeCode mode, int opacity) {
    // Uses blendLayer on the whole record, not a rectangle blend.
    if (mask) vexa::blendLayer(photo, mask.get(), vexa::kChannelsAll, mode, opacity);
}

// The gradient masks drawn at the photo's size, without or over the photo.
kit::ImagePtr drawnMask(const kit::ImagePtr& image, std::initializer_list<uint32_t> colors,
                        std::initializer_list<float> locations, const look::LinearPlacement& at, bool overPhoto) {
    // The count comes from the colours list, so every caller must pass as many locations as
    // colours.
    return ImageFilter::createMaskImage(image, colors.begin(), locations.begin(), static_cast<int>(colors.size()),
                                        {at.startX, at.startY}, {at.endX, at.endY}, overPhoto);
}

}  // namespace

kit::ImagePtr ImageFilter::redsun(const kit::ImagePtr& image, const kit::ImagePtr& mask_screen,
                                  const kit::ImagePtr& mask_over) {
    if (!image) return nullptr;
    return vexa::withRecord(image, [&](_VexaImage* photo) {
        // Both masks are filled to the photo's size before use. The kernel runs first, then the
        // overlay mask, then the screen mask, each on the result of the step before.
        ScopedImage screen = look::filledRecord(mask_screen, image->size());
        ScopedImage over = look::filledRecord(mask_over, image->size());
        vexa::filterRedsun(photo);
        blendMask(photo, over, vexa::kBlendOverlay, 255);
        blendMask(photo, screen, vexa::kBlendScreen, 254);
    });
}

kit::ImagePtr ImageFilter::grandBleu(const kit::ImagePtr& image, const kit::ImagePtr& gb_mask_tb,
                                     const kit::ImagePtr& gb_mask_m) {
    if (!image) return nullptr;
    return vexa::withRecord(image, [&](_VexaImage* photo) {
        ScopedImage first = look::filledRecord(gb_mask_tb, image->size());
        ScopedImage second = look::filledRecord(gb_mask_m, image->size());
        // The photo is desaturated first, so both overlays tint a grey image.
        vexa::desaturate(photo, 0);
        blendMask(photo, first, vexa::kBlendOverlay, 254);
        blendMask(photo, second, vexa::kBlendOverlay, 254);
    });
}

kit::ImagePtr ImageFilter::vivo(const kit::ImagePtr& image, const kit::ImagePtr& vivo_mask) {
    if (!image) return nullptr;
    return vexa::withRecord(image, [&](_VexaImage* photo) {
        ScopedImage mask = look::filledRecord(vivo_mask, image->size());
        // Saturation is raised before the overlay, so the mask is laid over the stronger colours.
        vexa::adjustSaturation(photo, 20);
        blendMask(photo, mask, vexa::kBlendOverlay, 254);
    });
}

kit::ImagePtr ImageFilter::pro(const kit::ImagePtr& image, const kit::ImagePtr& pro_mask) {
    if (!image) return nullptr;
    return vexa::withRecord(image, [&](_VexaImage* photo) {
        ScopedImage mask = look::filledRecord(pro_mask, image->size());
        vexa::filterPro(photo, mask.get());
    });
}

kit::ImagePtr ImageFilter::pureWhite(const kit::ImagePtr& image, const kit::ImagePtr& pure_mask) {
    return vexa::withRecord(image, [&](_VexaImage* photo) {
        // Unlike most looks here, the mask is recorded at its own size, not filled to the photo.
        // There is no check for a null image first.
        ScopedImage mask = look::recordOf(pure_mask);
        vexa::filterPureWhite(photo, mask.get());
    });
}

kit::ImagePtr ImageFilter::simpleElegant(const kit::ImagePtr& image, const kit::ImagePtr& simple_mask,
                                         const kit::ImagePtr& simple_mask1) {
    return vexa::withRecord(image, [&](_VexaImage* photo) {
        ScopedImage first = look::recordOf(simple_mask);
        ScopedImage second = look::recordOf(simple_mask1);
        // Both masks are passed unfilled, at whatever size they came in.
        vexa::filterSimpleElegant(photo, first.get(), second.get());
    });
}

kit::ImagePtr ImageFilter::trudirect(const kit::ImagePtr& image, const kit::ImagePtr& trud_mask,
                                     const kit::ImagePtr& trud_mask1) {
    if (!image) return nullptr;
    _VexaImage photo;
    ImageUtil::UIImage2stImage(image, &photo);
    {
        // The records made at the masks' own sizes are checked with the photo first. If the check
        // fails, the photo record is freed and null is returned, so no look is applied.
        ScopedImage first = look::recordOf(trud_mask);
        ScopedImage second = look::recordOf(trud_mask1);
        if (!vexa::checkThreeImages(&photo, first.get(), second.get())) {
            ImageUtil::freeStImage(&photo);
            return nullptr;
        }
    }
    {
        // After the check, the masks are recorded again, this time filled to the photo's size. The
        // second mask is overlaid before the first is screened.
        ScopedImage first = look::filledRecord(trud_mask, image->size());
        ScopedImage second = look::filledRecord(trud_mask1, image->size());
        // The kernel runs before either mask is blended.
        vexa::filterTrudirect(&photo);
        blendMask(&photo, second, vexa::kBlendOverlay, 255);
        blendMask(&photo, first, vexa::kBlendScreen, 255);
    }
    return ImageUtil::stImage2UIImage(&photo);
}

kit::ImagePtr ImageFilter::darkGreen(const kit::ImagePtr& image, const kit::ImagePtr& dark_mask) {
    if (!image) return nullptr;
    return vexa::withRecord(image, [&](_VexaImage* photo) {
        ScopedImage mask = look::filledRecord(dark_mask, image->size());
        vexa::filterDarkGreen(photo, mask.get());
    });
}

kit::ImagePtr ImageFilter::pinkWorld(const kit::ImagePtr& image, const kit::ImagePtr& pink_mask,
                                     const kit::ImagePtr& pink_mask1) {
    if (!image) return nullptr;
    return vexa::withRecord(image, [&](_VexaImage* photo) {
        ScopedImage first = look::filledRecord(pink_mask, image->size());
        ScopedImage second = look::filledRecord(pink_mask1, image->size());
        vexa::filterPinkWorld(photo, first.get(), second.get());
    });
}

kit::ImagePtr ImageFilter::split(const kit::ImagePtr& image, const kit::ImagePtr& split_mask,
                                 const kit::ImagePtr& split_mask1) {
    if (!image) return nullptr;
    const look::PixelSize size = look::pixelSizeOf(image);
    // The tone mask is a three-stop gradient from the top-left to the bottom-right corner. It is
    // drawn without the photo, so its transparent stop leaves the photo untouched there.
    const kit::ImagePtr tone = drawnMask(image, {0x5AFFFFFF, 0x00FFFFFF, 0x5A000000}, {0.0f, 0.5f, 1.0f},
                                         {0, 0, double(size.width), double(size.height)}, false);
    return vexa::withRecord(image, [&](_VexaImage* photo) {
        ScopedImage first = look::filledRecord(split_mask, image->size());
        ScopedImage second = look::filledRecord(split_mask1, image->size());
        ScopedImage generated = look::recordOf(tone);
        // The order matters: kernel, normal blend of the tone, contrast up by 10, then a colour
        // dodge with the first mask and a screen with the second.
        vexa::filterSplit(photo);
        blendMask(photo, generated, vexa::kBlendNormal, 255);
        vexa::adjustContrast(photo, 10);
        blendMask(photo, first, vexa::kBlendColorDodge, 255);
        blendMask(photo, second, vexa::kBlendScreen, 255);
    });
}

kit::ImagePtr ImageFilter::lomo2(const kit::ImagePtr& image, const kit::ImagePtr& lomo2_mask) {
    if (!image) return nullptr;
    return vexa::withRecord(image, [&](_VexaImage* photo) {
        ScopedImage mask = look::filledRecord(lomo2_mask, image->size());
        vexa::filterLomo2(photo, mask.get());
    });
}

kit::ImagePtr ImageFilter::gradientBlue(const kit::ImagePtr& image) {
    if (!image) return nullptr;
    const look::PixelSize size = look::pixelSizeOf(image);
    const look::LinearPlacement down = look::gradientBlueShade(size.width, size.height);
    const look::LinearPlacement slant = look::gradientBlueSlant(size.width, size.height);
    const kit::ImagePtr shade =
        drawnMask(image, {0xCC000000, 0x00000000, 0x00000000}, {0.0f, 0.45f, 1.0f}, down, false);
    const kit::ImagePtr burn = drawnMask(image, {0xFFD8FAFF, 0xE6ACE6F1, 0x6BFFFFFF, 0x00FFFFFF},
                                         {0.0f, 0.1f, 0.58f, 1.0f}, slant, false);
    const kit::ImagePtr soft = drawnMask(image, {0xFF7CCAFF, 0xFF57BBFF, 0xFFFFFFFF, 0xFFFFFFFF},
                                         {0.0f, 0.28f, 0.65f, 1.0f}, slant, false);
    return vexa::withRecord(image, [&](_VexaImage* photo) {
        vexa::filterGradientBlue(photo);
        // Each temporary record lives until the end of its blend call. The masks are applied as
        // overlay, colour burn at 89, then soft light.
        blendMask(photo, look::recordOf(shade), vexa::kBlendOverlay, 255);
        blendMask(photo, look::recordOf(burn), vexa::kBlendColorBurn, 89);
        blendMask(photo, look::recordOf(soft), vexa::kBlendSoftLight, 255);
    });
}

kit::ImagePtr ImageFilter::lightengreen(const kit::ImagePtr& image) {
    if (!image) return nullptr;
    const look::PixelSize size = look::pixelSizeOf(image);
    const double w = size.width, h = size.height;
    const kit::ImagePtr mask =
        drawnMask(image, {0xFF00061A, 0x00A7E9FF, 0xFF000930}, {0.0f, 0.5f, 1.0f}, {0, h, w, 0}, false);
    return vexa::withRecord(image, [&](_VexaImage* photo) {
        ScopedImage layer = look::recordOf(mask);
        vexa::filterLightenGreen(photo, layer.get());
    });
}

kit::ImagePtr ImageFilter::lightengreen2(const kit::ImagePtr& image) {
    if (!image) return nullptr;
    const look::PixelSize size = look::pixelSizeOf(image);
    const double w = size.width, h = size.height;
    const kit::ImagePtr mask = drawnMask(image, {0x4093B5BF, 0x40FFF3EF, 0x45FCF6F4, 0x456CC4E5},
                                         {0.0f, 0.11f, 0.57f, 1.0f}, {0, h * 0.5, w, h * 0.5}, false);
    return vexa::withRecord(image, [&](_VexaImage* photo) {
        ScopedImage layer = look::recordOf(mask);
        vexa::filterLightenGreen2(photo, layer.get());
    });
}

kit::ImagePtr ImageFilter::simpleElegant3(const kit::ImagePtr& image) {
    if (!image) return nullptr;
    const look::PixelSize size = look::pixelSizeOf(image);
    // Both masks are drawn over the photo (the last argument is true), so each already holds the
    // photo with the gradient on top.
    const kit::ImagePtr first = drawnMask(image, {0xFF579D98, 0xFF213C3A}, {0.0f, 1.0f},
                                          look::simpleElegant3First(size.width, size.height), true);
    const kit::ImagePtr second = drawnMask(image, {0xFFFDFDFD, 0xFF000000}, {0.0f, 1.0f},
                                           look::simpleElegant3Second(size.width, size.height), true);
    return vexa::withRecord(image, [&](_VexaImage* photo) {
        ScopedImage m1 = look::recordOf(first);
        ScopedImage m2 = look::recordOf(second);
        vexa::filterSimpleElegant3(photo, m1.get(), m2.get());
    });
}

kit::ImagePtr ImageFilter::createMaskImage(const kit::ImagePtr& image, const uint32_t* i_colors,
                                           const float* locations, int num, kit::Point start, kit::Point end,
                                           bool isdrawImage) {
    const look::PixelSize size = look::pixelSizeOf(image);
    auto context = look::beginDrawing(size.width, size.height);
    if (!context) return nullptr;
    // When isdrawImage is set, the photo is drawn first and the gradient lies over it. Otherwise
    // only the gradient is drawn, and the image serves only to set the canvas size.
    if (isdrawImage) look::drawPicture(context.get(), image, size.width, size.height);
    context->drawLinearGradient(look::gradientFromWords(i_colors, locations, num), start, end, look::kExtendBothEnds);
    return context->makeImage();
}
