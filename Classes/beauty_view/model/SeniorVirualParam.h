#pragma once
// One selective blur, kept so it can be applied to the full-size photo the blur tool never
// shows: the mask shape, its geometry in pixels of that photo and the blur strength, under the
// keys "radius1", "radius2", "cenx", "ceny", "sigma", "radius", "angle" and "tpye" (1 a circle,
// 0 a band). Never changed once made, so any thread may read it.
#include <optional>
#include <string>

#include "kit/foundation/Value.h"
#include "kit/graphics/Image.h"

class SeniorVirualParam {
public:
    static constexpr int kCircle = 1;
    static constexpr int kBand = 0;

    // The image is not used; the numbers are stored in key order.
    SeniorVirualParam(const kit::ImagePtr& image, int radius1, int radius2, int cenx, int ceny, int sigma,
                      int radius, float angle, int type);
    // A record around a dictionary the editor kept.
    explicit SeniorVirualParam(kit::ValueDict dic) : VirualParamDic(std::move(dic)) {}

    const kit::ValueDict& return_VirualParamDic() const { return VirualParamDic; }
    // Nothing for a key the record does not hold.
    std::optional<kit::Value> return_number_with_key(const std::string& key) const;

private:
    kit::ValueDict VirualParamDic;
};
