/*
 * Rebuilds a recorded effect on a photo. recoverVirualDeal reads the record's integer settings and
 * picks the circle or band shape by its "tpye" value. The tool pixels then build an overlay from
 * the source, and addImage draws it on top. A missing or out-of-range setting, a missing band
 * angle, or a result 5 or less wide leaves the source unchanged.
 */
#include "Classes/beauty_view/model/RecoverVirualParam.h"

#include <cstdio>
#include <optional>
#include <utility>

#include "Classes/beauty_view/model/SeniorVirualParam.h"
#include "Classes/beauty_view/model/ToolPixels.h"
#include "kit/foundation/Log.h"
#include "kit/graphics/ImageContext.h"
#include "kit/graphics/OpacityMix.h"

namespace {

// An entry that is absent, not an integer, or outside the 32-bit range counts as missing; for
// example, 3000000000 gives nothing.
std::optional<int> integer(const kit::ValueDict& dic, const char* key) {
    auto it = dic.find(key);
    if (it == dic.end()) return std::nullopt;
    auto v = it->second.asInt();
    if (!v || *v < INT32_MIN || *v > INT32_MAX) return std::nullopt;
    return int(*v);
}

// Without given pixels, the current ToolPixels is held in holder, so the returned reference stays
// valid while the caller uses it.
const ToolPixels& pixelsOr(const ToolPixels* pixels, std::shared_ptr<const ToolPixels>& holder) {
    if (pixels) return *pixels;
    holder = ToolPixels::current();
    return *holder;
}

std::string sizeText(const kit::ImagePtr& image) {
    char buffer[64];
    const kit::Size s = image ? image->size() : kit::Size{};
    std::snprintf(buffer, sizeof buffer, "%f %f", s.width, s.height);
    return buffer;
}

// The five numbers both shapes share, or nothing when one is missing.
struct Common {
    int radius1, radius2, cenx, ceny, sigma, radius;
};

std::optional<Common> common(const kit::ValueDict& dic) {
    auto r1 = integer(dic, "radius1"), r2 = integer(dic, "radius2"), x = integer(dic, "cenx"),
         y = integer(dic, "ceny"), sigma = integer(dic, "sigma"), radius = integer(dic, "radius");
    // All six values must be present; one missing one makes both shapes return null.
    if (!r1 || !r2 || !x || !y || !sigma || !radius) return std::nullopt;
    return Common{*r1, *r2, *x, *y, *sigma, *radius};
}

}  // namespace

kit::ImagePtr RecoverVirualParam::addImage(const kit::ImagePtr& base, const kit::ImagePtr& overlay) {
    if (!base) return nullptr;
    // The context's bytes in one pass where it would only copy and mix.
    if (kit::ImagePtr drawn = kit::drawnOver(base, overlay)) return drawn;
    const kit::Size size = base->size();
    kit::ImageContextScope scope(size, false, base->scale());
    // Without a context, the base is returned undrawn.
    if (!scope.context()) return base;
    kit::ImageContext::drawImage(base, {0, 0, size.width, size.height});
    // The overlay is drawn at its own size from the top-left corner, not stretched to the base.
    if (overlay) kit::ImageContext::drawImage(overlay, {0, 0, overlay->size().width, overlay->size().height});
    return scope.image();
}

kit::ImagePtr RecoverVirualParam::recoverVirualDeal(const SeniorVirualParam* record, const kit::ImagePtr& source,
                                                    const ToolPixels* pixels) {
    if (!record) return source;
    const kit::ValueDict& dic = record->return_VirualParamDic();
    kit::Log::debug("RecoverVirual  start");
    // These only log each setting, with "?" where it is missing; the result does not depend on
    // them.
    static const std::pair<const char*, const char*> kLogged[] = {
        {"radius1", "VirualRadius1"}, {"radius2", "VirualRadius2"}, {"cenx", "VirualCenx"}, {"ceny", "Virualceny"},
        {"sigma", "Virualsigma"},     {"radius", "VirualRadius"},   {"tpye", "VirualType"}};
    for (const auto& [key, label] : kLogged) {
        auto v = integer(dic, key);
        kit::Log::debug(std::string(label) + "=" + (v ? std::to_string(*v) : "?"));
    }
    const auto type = integer(dic, "tpye");
    kit::ImagePtr result;
    // A missing or unknown type leaves result null, so the source is returned.
    if (type == SeniorVirualParam::kCircle) {
        result = RecoverCircleVirual(dic, source, pixels);
    } else if (type == SeniorVirualParam::kBand) {
        result = RecoverLineVirual(dic, source, pixels);
    }
    // A null result, or one 5 or fewer wide, falls back to the source; for example, width 4
    // returns the source.
    if (!result || result->size().width <= 5) return source;
    return result;
}

kit::ImagePtr RecoverVirualParam::RecoverCircleVirual(const kit::ValueDict& dic, const kit::ImagePtr& source,
                                                      const ToolPixels* pixels) {
    const auto c = common(dic);
    if (!c || !source) return nullptr;
    std::shared_ptr<const ToolPixels> holder;
    kit::ImagePtr overlay = pixelsOr(pixels, holder).createCircleMask(source, c->radius1, c->radius2, c->cenx,
                                                                       c->ceny, c->sigma, c->radius);
    kit::Log::debug("SrcImage:" + sizeText(source));
    kit::Log::debug("image:" + sizeText(overlay));
    // A null overlay gives null, which recoverVirualDeal turns back into the source.
    return overlay ? addImage(source, overlay) : nullptr;
}

kit::ImagePtr RecoverVirualParam::RecoverLineVirual(const kit::ValueDict& dic, const kit::ImagePtr& source,
                                                    const ToolPixels* pixels) {
    const auto c = common(dic);
    auto angleIt = dic.find("angle");
    // The angle is read as a double and narrowed to float for the mask.
    const auto angle = angleIt == dic.end() ? std::nullopt : angleIt->second.asDouble();
    if (!c || !angle || !source) return nullptr;
    std::shared_ptr<const ToolPixels> holder;
    kit::ImagePtr overlay = pixelsOr(pixels, holder).createLinearMask(source, c->radius1, c->radius2, float(*angle),
                                                                       c->cenx, c->ceny, c->sigma, c->radius);
    return overlay ? addImage(source, overlay) : nullptr;
}
