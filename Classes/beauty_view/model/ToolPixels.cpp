/*
 * Supplies the default pixel set: each method passes its arguments unchanged to the matching
 * ImageUtil or ImageFilter call. A mutex-guarded static slot holds the process-wide set, which
 * current() hands out and install() replaces; both go through the same lock.
 */
#include "Classes/beauty_view/model/ToolPixels.h"

#include <mutex>

#include "VexaImage/face/ImageFilter.h"
#include "VexaImage/face/ImageUtil.h"

namespace {

std::mutex& slotLock() {
    static std::mutex m;
    return m;
}

// Guarded by slotLock().
std::shared_ptr<const ToolPixels>& slot() {
    // The function-local static is created on first use, so the slot holds the library set before
    // any install(), and since install() never stores null, current() never returns null.
    static std::shared_ptr<const ToolPixels> s = std::make_shared<ToolPixels>();
    return s;
}

}  // namespace

kit::ImagePtr ToolPixels::fillSize(const kit::ImagePtr& image, kit::Size size) const {
    return ImageUtil::fillSize(image, size);
}

kit::ImagePtr ToolPixels::changeBrightnessContrastSaturation2(const kit::ImagePtr& image, int brightness,
                                                              int contrast, float saturation, int sharpen) const {
    return ImageUtil::changeBrightnessContrastSaturation2(image, brightness, contrast, saturation, sharpen);
}

kit::ImagePtr ToolPixels::whiteBalance(const kit::ImagePtr& image, float value) const {
    return ImageFilter::whiteBalance(image, value);
}

kit::ImagePtr ToolPixels::CreateGaussBlur(const kit::ImagePtr& image, int sigma, int radius) const {
    return ImageUtil::CreateGaussBlur(image, sigma, radius);
}

kit::ImagePtr ToolPixels::createCircleMask(const kit::ImagePtr& image, int radius1, int radius2, int cenx, int ceny,
                                           int sigma, int radius) const {
    return ImageUtil::createCircleMask(image, radius1, radius2, cenx, ceny, sigma, radius);
}

kit::ImagePtr ToolPixels::createLinearMask(const kit::ImagePtr& image, int inner, int outer, float angle, int cenx,
                                           int ceny, int sigma, int radius) const {
    return ImageUtil::createLinearMask(image, inner, outer, angle, cenx, ceny, sigma, radius);
}

std::shared_ptr<const ToolPixels> ToolPixels::current() {
    std::lock_guard<std::mutex> lock(slotLock());
    // Hands out a copy of the pointer under the lock, so a screen keeps the set it took even after
    // a later install(), and that set lives as long as any holder does.
    return slot();
}

std::shared_ptr<const ToolPixels> ToolPixels::install(std::shared_ptr<const ToolPixels> pixels) {
    std::lock_guard<std::mutex> lock(slotLock());
    auto previous = slot();
    // A null argument installs a fresh library set rather than emptying the slot; the previous set
    // is returned, so a test can restore it with install(previous).
    slot() = pixels ? std::move(pixels) : std::make_shared<ToolPixels>();
    return previous;
}
