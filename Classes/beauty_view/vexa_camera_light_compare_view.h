#pragma once
// The brightness and contrast tool (tool view 2013). For now a titled screen with the operations the editor hub calls.
#include "Classes/beauty_view/SliderToolStub.h"

class vexa_camera_light_compare_view : public SliderToolStub {
public:
    static constexpr const char* kTitle = "明暗";
    vexa_camera_light_compare_view() : SliderToolStub(kTitle) {}
};
