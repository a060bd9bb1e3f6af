/*
 * Both constructors keep the transform and copy the centre into two floats; only the second stores
 * a frame, so a record from the first has none.
 */
#include "Classes/beauty_view/model/decorate_xy_tran.h"

decorate_xy_tran::decorate_xy_tran(kit::Point center, const kit::AffineTransform& trans)
    : trans(trans), tran_cp_x(float(center.x)), tran_cp_y(float(center.y)) {}

decorate_xy_tran::decorate_xy_tran(kit::Point center, const kit::AffineTransform& trans, const kit::Rect& rect)
    : trans(trans), trans_rect(rect), tran_cp_x(float(center.x)), tran_cp_y(float(center.y)) {}
