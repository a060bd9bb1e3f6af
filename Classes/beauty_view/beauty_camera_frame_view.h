#pragma once
// The frame picker (tool view 2017). For now a titled screen with the operations the editor hub calls.
#include "Classes/beauty_view/vexa_camera_beauaty_base_view.h"

class beauty_camera_frame_view : public vexa_camera_beauaty_base_view {
public:
    static constexpr const char* kTitle = "边框";
    // init_with_frame:
    explicit beauty_camera_frame_view(const kit::Rect& frame) : vexa_camera_beauaty_base_view(kTitle, frame) {}
};
