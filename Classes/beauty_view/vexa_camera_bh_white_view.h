#pragma once
// The saturation and white-balance tool (tool view 2014). For now a titled screen with the operations the editor hub calls.
#include "Classes/beauty_view/SliderToolStub.h"

class vexa_camera_bh_white_view : public SliderToolStub {
public:
    static constexpr const char* kTitle = "调色";
    vexa_camera_bh_white_view() : SliderToolStub(kTitle) {}
};
