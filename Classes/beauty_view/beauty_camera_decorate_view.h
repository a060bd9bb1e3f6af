#pragma once
// The decoration picker (tool view 2023). For now a titled screen with the operations the editor hub calls.
#include "Classes/beauty_view/vexa_camera_beauaty_base_view.h"

class beauty_camera_decorate_view : public vexa_camera_beauaty_base_view {
public:
    static constexpr const char* kTitle = "装饰";
    // init_with_frame:
    explicit beauty_camera_decorate_view(const kit::Rect& frame) : vexa_camera_beauaty_base_view(kTitle, frame) {}

    // The editor, from which the picker asks for its strips; not owned.
    void setCreate_scroll_delegate(std::weak_ptr<BeautyEditorHub> hub) { scrollDelegate_ = std::move(hub); }
    std::shared_ptr<BeautyEditorHub> create_scroll_delegate() const { return scrollDelegate_.lock(); }

private:
    std::weak_ptr<BeautyEditorHub> scrollDelegate_;
};
