#pragma once
// The frame picker (tool view 2017). For now the picker body on the sub-editor base.
#include "Classes/beauty_view/PickerToolStub.h"

class beauty_camera_frame_view : public PickerToolStub {
public:
    static constexpr const char* kTitle = "边框";
    // init_with_frame:
    explicit beauty_camera_frame_view(const kit::Rect& frame) : PickerToolStub(kTitle, frame) {}

    // After the base: the photo layer takes touches, except on a spliced collage.
    void init_UI() override;
};
