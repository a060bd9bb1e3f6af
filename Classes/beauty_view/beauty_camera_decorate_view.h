#pragma once
// The decoration picker (tool view 2023). For now the picker body on the sub-editor base.
#include "Classes/beauty_view/PickerToolStub.h"

class beauty_camera_decorate_view : public PickerToolStub {
public:
    static constexpr const char* kTitle = "装饰";
    // init_with_frame:
    explicit beauty_camera_decorate_view(const kit::Rect& frame) : PickerToolStub(kTitle, frame) {}

    // After the base: only the decoration layer takes touches.
    void init_UI() override;

    // The editor, from which the picker asks for its strips; not owned.
    void setCreate_scroll_delegate(std::weak_ptr<BeautyMainViewController> hub) { scrollDelegate_ = std::move(hub); }
    std::shared_ptr<BeautyMainViewController> create_scroll_delegate() const { return scrollDelegate_.lock(); }

private:
    std::weak_ptr<BeautyMainViewController> scrollDelegate_;
};
