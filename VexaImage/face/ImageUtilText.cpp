// Text pictures and text over a picture.
#include <cmath>

#include "VexaImage/face/ImageUtil.h"
#include "kit/foundation/Log.h"
#include "kit/graphics/BitmapContext.h"
#include "kit/graphics/ImageContext.h"
#include "kit/graphics/Text.h"

namespace {

// A width or height near zero means the picture takes the text's measured size, 50 wider; the text
// is drawn in the fill colour, left aligned and clipped to the canvas.
kit::ImagePtr textPicture(kit::Size size, const kit::Font& font, const std::string* content, const kit::Color& color) {
    if (content == nullptr) return nullptr;
    // Both sides are replaced even when only one is near zero: size 0x40 with text measuring
    // 120x30 gives 170x30.
    if (std::fabs(size.width) < 1e-4 || std::fabs(size.height) < 1e-4) {
        const kit::Size own = kit::measureText(*content, font);
        size = {own.width + 50, own.height};
    }
    kit::Log::info("content:" + *content);
    kit::ImageContextScope scope(size);
    kit::BitmapContext* ctx = scope.context();
    if (ctx == nullptr) return nullptr;
    ctx->setFillColor(color);
    kit::drawText(*ctx, *content, kit::Rect(0, 0, size.width, size.height), font, kit::text::LineBreak::Clip,
                  kit::text::Alignment::Left);
    return scope.image();
}

}  // namespace

kit::ImagePtr ImageUtil::drawTextSize(kit::Size size, int font_size, const std::string* content,
                                      const kit::Color& color, const kit::Color& /*bg_color*/, bool is_english) {
    // The flag picks a named italic face over the system font; neither overload uses the
    // background colour.
    const kit::Font font = is_english ? kit::Font::named("Cochin-Italic", font_size) : kit::Font::systemFont(font_size);
    return textPicture(size, font, content, color);
}

kit::ImagePtr ImageUtil::drawTextSize(kit::Size size, int font_size, const std::string* content,
                                      const kit::Color& color, const kit::Color& /*bg_color*/) {
    return textPicture(size, kit::Font::systemFont(font_size), content, color);
}

// The picture is redrawn at its own size and the text drawn over it in the colour unpacked from
// `color`.
kit::ImagePtr ImageUtil::addFont(const kit::ImagePtr& image, const std::string& FontType, float FontSize, float x,
                                 float y, uint32_t color, const std::string& FontText) {
    if (!image) return nullptr;
    const kit::Size size = image->size();
    kit::ImageContextScope scope(size);
    kit::BitmapContext* ctx = scope.context();
    if (ctx == nullptr) return nullptr;
    kit::ImageContext::drawImage(image, kit::Rect(0, 0, size.width, size.height));
    ctx->setFillColor(colorFromInt(color));
    // With y 100 and an ascender of 20 the text's top goes at 80, putting its baseline at 100.
    const kit::Font font = kit::Font::named(FontType, FontSize);
    // (x, y) is the baseline's start; the text is laid out from its top.
    kit::drawText(*ctx, FontText, kit::Point{x, y - font.ascender()}, font);
    return scope.image();
}
