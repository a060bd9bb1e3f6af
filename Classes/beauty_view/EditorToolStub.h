#pragma once
// The body the editor's tool screens share until each is built in full: the screen's
// title and a "确定" button that hands back to the hub's main screen.
#include <memory>

#include "Classes/beauty_view/BeautyEditorHub.h"
#include "kit/graphics/Geometry.h"
#include "kit/ui/ViewController.h"

class EditorToolStub : public kit::ViewController {
public:
    static constexpr int kMainScreenNumber = 9997;
    static constexpr int kSureTag = 902;

    explicit EditorToolStub(const char* title, kit::Rect frame = {});

    // The hub holding the screen; not owned.
    void setHub(std::weak_ptr<BeautyEditorHub> hub) { hub_ = std::move(hub); }
    std::shared_ptr<BeautyEditorHub> hub() const { return hub_.lock(); }
    void set_deal_image_type(int type) { deal_image_type = type; }
    int dealImageType() const { return deal_image_type; }

    // "确定": back to the main screen.
    virtual void pressedsure();

    void viewDidLoad() override;

protected:
    // Lays out the title and the "确定" button (once).
    void buildStub();

    int deal_image_type = 0;

private:
    std::weak_ptr<BeautyEditorHub> hub_;
    kit::Rect frame_;
    bool built_ = false;
};
