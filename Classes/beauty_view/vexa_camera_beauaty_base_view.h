#pragma once
// The common base of the editor's colour, frame and decoration pickers. For now the
// operations the hub calls, on the shared stub body.
#include <string>
#include <vector>

#include "Classes/beauty_view/EditorToolStub.h"
#include "kit/ui/View.h"

namespace kit {
class Button;
}

class vexa_camera_beauaty_base_view : public EditorToolStub {
public:
    static constexpr int kStripDownTag = 20000;
    static constexpr int kStripUpTag = 30000;

    // initWithFrame: the screen takes the hub view's frame.
    vexa_camera_beauaty_base_view(const char* title, const kit::Rect& frame) : EditorToolStub(title, frame) {}

    void setiPhoneView(std::weak_ptr<BeautyEditorHub> hub) { setHub(std::move(hub)); }
    virtual void init_UI() { buildStub(); }
    // The picker's item strip (not owned by the caller) and the selected effect key.
    virtual void init_with_scroll(kit::ViewPtr strip, std::string key);
    const kit::ViewPtr& strip() const { return strip_; }
    const std::string& selectedKey() const { return selectedKey_; }

    // "取消": back to the main screen without a change.
    virtual void pressedno() { pressedsure(); }
    // Moves the strip up or down; the sender's tag flips between 20000 and 30000.
    virtual void pressedscrollButton(kit::Button& sender);
    // Places the layer stack; nothing to place yet.
    virtual void set_allView_location() {}

    std::vector<kit::ViewPtr>& decorateArray() { return _decorate_array; }

protected:
    std::vector<kit::ViewPtr> _decorate_array;

private:
    kit::ViewPtr strip_;
    std::string selectedKey_;
};
