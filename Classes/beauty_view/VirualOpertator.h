#pragma once
// The selective-blur tool (tool view 2012). For now a titled screen showing the photo it
// was given, with the operations the editor hub calls.
#include <memory>

#include "Classes/beauty_view/EditorToolStub.h"
#include "kit/graphics/Image.h"

namespace kit {
class ImageView;
}

class VirualOpertator : public EditorToolStub {
public:
    static constexpr const char* kTitle = "虚化";
    static constexpr int kPhotoTag = 903;

    VirualOpertator() : EditorToolStub(kTitle) {}

    void setiPhoneView(std::weak_ptr<BeautyEditorHub> hub) { setHub(std::move(hub)); }
    void InitVirualUI() { buildStub(); }
    // The photo to blur, fitted into the screen below the title.
    void virualImageView(kit::ImagePtr photo);
    const kit::ImagePtr& photo() const { return photo_; }

private:
    kit::ImagePtr photo_;
    std::shared_ptr<kit::ImageView> photoView_;
};
