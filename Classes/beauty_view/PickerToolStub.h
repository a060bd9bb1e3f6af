#pragma once
// What the colour, frame and decoration pickers share until each is built: on the sub-editor
// base, the picker's title, a "确定" that hands back to the hub's main screen (as do the
// bar's confirm and delete), and the strip and key the hub gives.
#include <memory>
#include <string>

#include "Classes/beauty_view/vexa_camera_beauaty_base_view.h"

class PickerToolStub : public vexa_camera_beauaty_base_view {
public:
    static constexpr int kMainScreenNumber = 9997;
    static constexpr int kTitleTag = 900;
    static constexpr int kSureTag = 902;
    static constexpr int kStripDownTag = 20000;
    static constexpr int kStripUpTag = 30000;

    PickerToolStub(const char* title, const kit::Rect& frame);

    // The base's stack and bar, then the title and "确定" (once).
    void init_UI() override;
    // The picker's item strip (not owned by the caller) and the selected effect key.
    virtual void init_with_scroll(kit::ViewPtr strip, std::string key);
    const kit::ViewPtr& strip() const { return strip_; }
    const std::string& selectedKey() const { return selectedKey_; }

    // Both back to the main screen without a change.
    void pressedsure(kit::Button* sender) override;
    void pressedno(kit::Button* sender) override { pressedsure(sender); }

private:
    kit::ViewPtr strip_;
    std::string selectedKey_;
    bool built_ = false;
};
