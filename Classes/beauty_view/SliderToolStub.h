#pragma once
// What the brightness-and-contrast, saturation-and-white-balance and sharpen tools share
// until each is built: the operations the editor hub calls, in its order.
#include <string>
#include <vector>

#include "Classes/beauty_view/EditorToolStub.h"
#include "kit/graphics/Image.h"
#include "kit/ui/View.h"

class SliderToolStub : public EditorToolStub {
public:
    explicit SliderToolStub(const char* title) : EditorToolStub(title) {}

    void setIphoneMainView(std::weak_ptr<BeautyEditorHub> hub) { setHub(std::move(hub)); }
    // The preview from the editor's working photo and saved layer positions: none yet.
    void init_deault_view() {}
    // The first processing request: made by the tool itself once it is built.
    void deal_image_depend_type() {}
    void init_UI() { buildStub(); }
    // The hub passes two empty lists.
    void init_effectarry(std::vector<std::string> effects, std::vector<kit::ImagePtr> images) {
        effects_ = std::move(effects);
        images_ = std::move(images);
    }
    // Does nothing, as the tools are specified.
    void setAllview(const kit::ViewPtr&, const kit::ViewPtr&, const kit::ViewPtr&, const kit::ViewPtr&) {}
    // Brings the tool's bars to the front: the stub's button.
    void someViewToTop();

    const std::vector<std::string>& effects() const { return effects_; }
    const std::vector<kit::ImagePtr>& images() const { return images_; }

private:
    std::vector<std::string> effects_;
    std::vector<kit::ImagePtr> images_;
};
