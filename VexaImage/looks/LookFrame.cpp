/*
 * Shared helpers that the looks draw with and convert through. drawPicture works on a context from
 * beginDrawing, whose flipped base transform puts the origin at the top left. recordOf,
 * filledRecord and stretchedRecord turn pictures into records, after ImageUtil sizing for the last
 * two. bundlePicture looks a picture up by name and warns once per missing name across all
 * threads.
 */
#include "VexaImage/looks/LookFrame.h"

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <set>

#include "VexaImage/face/ImageUtil.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Log.h"

namespace vexa::look {

PixelSize pixelSizeOf(const kit::ImagePtr& image) {
    if (!image) return {};
    const kit::Size s = ImageUtil::fixSize(image->size());
    return {checkedInt(s.width), checkedInt(s.height)};
}

std::unique_ptr<kit::BitmapContext> beginDrawing(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    auto context = kit::BitmapContext::create(width, height);
    if (!context) return nullptr;
    // Flips y and shifts it by the height, so user y maps to height - y: with height 100, user y
    // 10 lands on device row 90.
    context->setBaseCTM(kit::AffineTransform{1, 0, 0, -1, 0, static_cast<double>(height)});
    return context;
}

void drawPicture(kit::BitmapContext* context, const kit::ImagePtr& image, int width, int height) {
    if (context == nullptr || !image) return;
    context->drawImageOriented(kit::Rect(0, 0, width, height), image);
}

kit::Gradient gradientFromWords(const uint32_t* colors, const float* locations, int count) {
    kit::Gradient gradient;
    if (colors == nullptr || locations == nullptr || count <= 0) return gradient;
    // One float buffer holds four components per stop; when it cannot be allocated, vexaFatal
    // stops the process.
    auto* components = static_cast<float*>(std::malloc(sizeof(float) * 4 * static_cast<size_t>(count)));
    if (components == nullptr) vexaFatal("colors != NULL", __FILE__, __LINE__);
    for (int i = 0; i < count; ++i) {
        // Bits 16..23 are red, 8..15 green, 0..7 blue and 24..31 alpha: 0x80FF0000 gives (1, 0, 0,
        // 128 / 255 ≈ 0.502).
        components[i * 4 + 0] = static_cast<float>((colors[i] >> 16) & 0xFF) / 255.0f;
        components[i * 4 + 1] = static_cast<float>((colors[i] >> 8) & 0xFF) / 255.0f;
        components[i * 4 + 2] = static_cast<float>(colors[i] & 0xFF) / 255.0f;
        components[i * 4 + 3] = static_cast<float>((colors[i] >> 24) & 0xFF) / 255.0f;
    }
    for (int i = 0; i < count; ++i) {
        gradient.colors.push_back(kit::Color::rgba(components[i * 4], components[i * 4 + 1], components[i * 4 + 2],
                                                   components[i * 4 + 3]));
        // Locations are copied as given, pairing stop i with colors[i].
        gradient.locations.push_back(locations[i]);
    }
    std::free(components);
    return gradient;
}

ScopedImage recordOf(const kit::ImagePtr& image) {
    _VexaImage record;
    ImageUtil::UIImage2stImage(image, &record);
    return ScopedImage(record);
}

ScopedImage filledRecord(const kit::ImagePtr& picture, kit::Size size) {
    if (!picture) return {};
    return recordOf(ImageUtil::fillSize(picture, size));
}

ScopedImage stretchedRecord(const kit::ImagePtr& picture, kit::Size size) {
    if (!picture) return {};
    return recordOf(ImageUtil::ScaleSize(picture, size));
}

kit::ImagePtr bundlePicture(const std::string& name) {
    // The bundle path is checked before Image::named, so a name absent from the bundle goes
    // straight to the warning.
    if (kit::Bundle::main().pathForResource(name, "")) {
        if (kit::ImagePtr picture = kit::Image::named(name)) return picture;
    }
    // Guarded by its mutex: looks run on several worker threads.
    static std::mutex mutex;
    static std::set<std::string> reported;
    std::lock_guard lock(mutex);
    // insert reports true only for a name not yet in the set, so each missing name is logged once
    // for the life of the process.
    if (reported.insert(name).second) kit::Log::warning("Looks: bundle picture missing, look skipped: " + name);
    return nullptr;
}

}  // namespace vexa::look
