#pragma once
// The sharpen tool (tool view 2015). For now a titled screen with the operations the editor hub calls.
#include "Classes/beauty_view/SliderToolStub.h"

class vexa_camera_sharpen_view : public SliderToolStub {
public:
    static constexpr const char* kTitle = "锐化";
    vexa_camera_sharpen_view() : SliderToolStub(kTitle) {}
};
