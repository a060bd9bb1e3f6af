#pragma once
// The colour-look picker (tool view 2018). For now the picker body on the sub-editor base.
#include "Classes/beauty_view/PickerToolStub.h"

class beauty_camera_color_view : public PickerToolStub {
public:
    static constexpr const char* kTitle = "颜色";
    // init_with_frame:
    explicit beauty_camera_color_view(const kit::Rect& frame) : PickerToolStub(kTitle, frame) {}

    // After the base: no layer of the stack takes touches.
    void init_UI() override;
    // Moves the strip up or down; the sender's tag flips between 20000 and 30000.
    void pressedscrollButton(kit::Button* sender) override;

    // Design-space rate: view width / 640.
    double rate() { return view()->bounds().width() / 640; }
};
