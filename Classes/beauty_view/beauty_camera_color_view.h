#pragma once
// The colour-look picker (tool view 2018). For now a titled screen with the operations the editor hub calls.
#include "Classes/beauty_view/vexa_camera_beauaty_base_view.h"

class beauty_camera_color_view : public vexa_camera_beauaty_base_view {
public:
    static constexpr const char* kTitle = "颜色";
    // init_with_frame:
    explicit beauty_camera_color_view(const kit::Rect& frame) : vexa_camera_beauaty_base_view(kTitle, frame) {}

    // Design-space rate: view width / 640.
    double rate() { return view()->bounds().width() / 640; }
};
