#pragma once
// Where one layer view of the editor stood: its centre, its transform and, for the four
// main layers, its frame. Written once when made and never changed, so a screen that puts
// its views back gets the place they had when the record was taken.
#include <memory>
#include <optional>

#include "kit/graphics/Geometry.h"

class decorate_xy_tran {
public:
    // A decoration's record: centre and transform only.
    decorate_xy_tran(kit::Point center, const kit::AffineTransform& trans);
    // A layer's record ("top", "image", "frame", "decorate"): with its frame.
    decorate_xy_tran(kit::Point center, const kit::AffineTransform& trans, const kit::Rect& rect);

    // The stored centre, in place; valid while the record lives (readers copy it at once).
    const float& return_cp_x() const { return tran_cp_x; }
    const float& return_cp_y() const { return tran_cp_y; }
    const kit::AffineTransform& return_xy_trans() const { return trans; }
    // Nothing for a record made without a frame.
    const std::optional<kit::Rect>& return_xy_tran_frame() const { return trans_rect; }

private:
    kit::AffineTransform trans;
    std::optional<kit::Rect> trans_rect;
    float tran_cp_x;
    float tran_cp_y;
};

using decorate_xy_tran_ptr = std::shared_ptr<const decorate_xy_tran>;
