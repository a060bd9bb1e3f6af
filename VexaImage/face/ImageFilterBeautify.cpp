// Skin beautify presets and the portrait tone.
#include "VexaImage/beautify/VexaBeautify.h"
#include "VexaImage/face/ImageFilter.h"
#include "VexaImage/face/ImageUtil.h"
#include "VexaImage/looks/LookFrame.h"

using vexa::_VexaImage;
using vexa::ScopedImage;

namespace {

// The kernel is a template argument, so each preset below is a one-line wrapper. The kernel's int
// result is discarded, and the returned image comes only from withRecord.
template <int (*Recipe)(_VexaImage*)>
kit::ImagePtr preset(const kit::ImagePtr& image) {
    return vexa::withRecord(image, [](_VexaImage* r) { Recipe(r); });
}

// A neutral hue for the operation that hands over only light, blur and sharpen.
constexpr int kNeutralHue = 50;

}  // namespace

kit::ImagePtr ImageFilter::moreBeauteDefault(const kit::ImagePtr& image) { return preset<vexa::beautyDefault>(image); }

kit::ImagePtr ImageFilter::moreBeaute(const kit::ImagePtr& image, int light, int blur, int hue) {
    // The caller's hue is the kernel's fourth argument, and the fifth is always fixed to
    // kNeutralHue.
    return vexa::withRecord(image, [&](_VexaImage* r) { vexa::beautySkin(r, light, blur, hue, kNeutralHue); });
}

kit::ImagePtr ImageFilter::moreBeauteUser(const kit::ImagePtr& image, int light, int blur, int hue) {
    // Unlike moreBeaute, this calls beautySkinUser, which takes no fixed fifth value.
    return vexa::withRecord(image, [&](_VexaImage* r) { vexa::beautySkinUser(r, light, blur, hue); });
}

kit::ImagePtr ImageFilter::moreBeauteGray(const kit::ImagePtr& image) { return preset<vexa::beautyGray>(image); }
kit::ImagePtr ImageFilter::moreBeauteMoonlight(const kit::ImagePtr& image) {
    return preset<vexa::beautyMoonlight>(image);
}
kit::ImagePtr ImageFilter::moreBeauteSlight(const kit::ImagePtr& image) { return preset<vexa::beautySlight>(image); }
kit::ImagePtr ImageFilter::moreBeauteFresh(const kit::ImagePtr& image) { return preset<vexa::beautyFresh>(image); }
kit::ImagePtr ImageFilter::moreBeauteCountryside(const kit::ImagePtr& image) {
    return preset<vexa::beautyCountryside>(image);
}
kit::ImagePtr ImageFilter::moreBeauteSexy(const kit::ImagePtr& image) { return preset<vexa::beautySexy>(image); }

kit::ImagePtr ImageFilter::moreBeauteMoon(const kit::ImagePtr& image, const kit::ImagePtr& maskimage) {
    // This null check must come before withRecord because the lambda dereferences image to read
    // its size.
    if (!image) return nullptr;
    return vexa::withRecord(image, [&](_VexaImage* r) {
        // The mask is built from maskimage at the photo's size so the kernel can pair its pixels
        // with the photo's. The ScopedImage lives only inside this lambda.
        ScopedImage mask = vexa::look::filledRecord(maskimage, image->size());
        vexa::beautyMoon(r, mask.get());
    });
}

kit::ImagePtr ImageFilter::moreBeauteSweet(const kit::ImagePtr& image) { return preset<vexa::beautySweet>(image); }
kit::ImagePtr ImageFilter::moreBeauteABS(const kit::ImagePtr& image) { return preset<vexa::beautyAbs>(image); }

kit::ImagePtr ImageFilter::moreBeauteClear(const kit::ImagePtr& image) {
    // Clear and Little share beautyToned and differ only in strength: 70 here, 45 in
    // moreBeauteLittle.
    return vexa::withRecord(image, [](_VexaImage* r) { vexa::beautyToned(r, 70); });
}

kit::ImagePtr ImageFilter::moreBeauteLittle(const kit::ImagePtr& image) {
    return vexa::withRecord(image, [](_VexaImage* r) { vexa::beautyToned(r, 45); });
}

kit::ImagePtr ImageFilter::moreBeauteMidd(const kit::ImagePtr& image) { return preset<vexa::beautyMidd>(image); }
kit::ImagePtr ImageFilter::moreBeauteQx(const kit::ImagePtr& image) { return preset<vexa::beautyQx>(image); }
// Candy calls the same beautyQx kernel as moreBeauteQx, so both presets give the same output.
kit::ImagePtr ImageFilter::moreBeauteCandy(const kit::ImagePtr& image) { return preset<vexa::beautyQx>(image); }
kit::ImagePtr ImageFilter::moreBeauteWB(const kit::ImagePtr& image) { return preset<vexa::beautyWb>(image); }

// No callback is passed, so no kernel runs on the record.
kit::ImagePtr ImageFilter::moreBeauteNo(const kit::ImagePtr& image) { return vexa::withRecord(image, nullptr); }

kit::ImagePtr ImageFilter::moreBeauteCosmetics(const kit::ImagePtr& image, const kit::ImagePtr& decorateImage,
                                               int style, kit::Rect, const std::vector<kit::Rect>&,
                                               int cosmeticType) {
    // Both images are required, and a missing one returns nullptr.
    if (!image || !decorateImage) return nullptr;
    // Any cosmeticType above 1 returns the decoration image as given, with no processing.
    if (cosmeticType > 1) return decorateImage;
    // The photo record is only read as the base for the cosmetics. The returned image is built
    // from the decoration record, not from the photo.
    ScopedImage photo = vexa::look::recordOf(image);
    _VexaImage decoration;
    ImageUtil::UIImage2stImage(decorateImage, &decoration);
    vexa::beautyCosmetics(photo.get(), &decoration, style);
    // Whatever beautyCosmetics leaves in the decoration record is what the caller gets back.
    return ImageUtil::stImage2UIImage(&decoration);
}

void ImageFilter::faceDeter() {}

// Uses the same preset wrapper as the beautify presets, with the portrait HDR kernel.
kit::ImagePtr ImageFilter::portraitHDR(const kit::ImagePtr& image) { return preset<vexa::filterPortraitHDR>(image); }
