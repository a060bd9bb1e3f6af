/*
 * Renders a picture upright into a fresh bitmap and saves it as PNG. uprightImage draws the image
 * through its orientation label, and writePngFile encodes that result and writes it atomically,
 * logging a warning when either step fails.
 */
#include "kit/graphics/Snapshot.h"

#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/graphics/BitmapContext.h"

namespace kit {

ImagePtr uprightImage(const ImagePtr& image) {
    if (!image || image->orientation() == ImageOrientation::Up) return image;
    const Size s = image->size();
    // Pixel size rounds to nearest: 100.3 points at scale 2 gives int(200.6 + 0.5) = 201.
    const int w = int(s.width * image->scale() + 0.5), h = int(s.height * image->scale() + 0.5);
    auto ctx = BitmapContext::create(w, h);
    if (!ctx) return nullptr;
    // Maps y to h - y, so the oriented draw lands in the y-down convention the kit's image
    // contexts use.
    ctx->setBaseCTM(AffineTransform{1, 0, 0, -1, 0, double(h)});
    ctx->drawImageOriented(Rect(0, 0, w, h), image);
    return ctx->makeImage(image->scale());
}

bool writePngFile(const ImagePtr& image, const std::string& path) {
    ImagePtr upright = uprightImage(image);
    auto png = upright ? upright->pngData() : std::nullopt;
    if (!png) {
        Log::warning("writePngFile: no picture to write to " + path);
        return false;
    }
    if (!files::writeAtomic(path, *png)) {
        Log::warning("writePngFile: cannot write " + path);
        return false;
    }
    return true;
}

}  // namespace kit
