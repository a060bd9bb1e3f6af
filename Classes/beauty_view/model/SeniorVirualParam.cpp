/*
 * Builds the blur record's dictionary from the constructor's numbers and looks single values up in
 * it by key.
 */
#include "Classes/beauty_view/model/SeniorVirualParam.h"

#include "kit/foundation/Log.h"

SeniorVirualParam::SeniorVirualParam(const kit::ImagePtr& image, int radius1, int radius2, int cenx, int ceny,
                                     int sigma, int radius, float angle, int type) {
    (void)image;
    // The angle is widened to double before it is stored, and the type goes under "tpye", the key
    // the blur applier reads to choose the circle (1) or the band (0).
    VirualParamDic = {{"radius1", radius1}, {"radius2", radius2}, {"cenx", cenx},       {"ceny", ceny},
                      {"sigma", sigma},     {"radius", radius},   {"angle", double(angle)}, {"tpye", type}};
    kit::Log::debug("VirualType=" + std::to_string(type));
}

std::optional<kit::Value> SeniorVirualParam::return_number_with_key(const std::string& key) const {
    auto it = VirualParamDic.find(key);
    // A key absent from the dictionary gives nothing rather than a default number.
    if (it == VirualParamDic.end()) return std::nullopt;
    return it->second;
}
