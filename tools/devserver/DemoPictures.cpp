#include "tools/devserver/DemoPictures.h"

#include "kit/graphics/Image.h"
#include "tools/resgen/artwork.h"

namespace razoz::devserver {

std::string paintPng(int width, int height, const std::function<bool(cairo_t*)>& painter) {
    auto picture = resgen::paintPicture(width, height, false, painter);
    if (!picture) return {};
    kit::PixelFormat straight;
    straight.alpha = kit::AlphaInfo::Last;
    straight.bytesPerRow = size_t(width) * 4;
    auto image = kit::Image::create(width, height, straight, std::move(picture->pixels));
    auto png = image ? image->pngData() : std::nullopt;
    return png.value_or("");
}

}  // namespace razoz::devserver
