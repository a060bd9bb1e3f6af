// The three pickers' touch set-up on the base's stack.
#include "Classes/beauty_view/BeautyMainViewController.h"
#include "Classes/beauty_view/beauty_camera_color_view.h"
#include "Classes/beauty_view/beauty_camera_decorate_view.h"
#include "Classes/beauty_view/beauty_camera_frame_view.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"

// Each picker builds the shared stub first, then decides which of its three layers take touches.
void beauty_camera_color_view::init_UI() {
    PickerToolStub::init_UI();
    // For the colour picker, none of the three layers takes touches.
    for (const auto& layer : {uiimageView_, frameImageView_, decorateImageView_}) layer->setUserInteractionEnabled(false);
}

void beauty_camera_color_view::pressedscrollButton(kit::Button* sender) {
    // Flips the tag between the strip's two states, so the tag records whether the strip is up or
    // down. Any tag other than the up tag becomes the up tag.
    if (sender) sender->setTag(sender->tag() == kStripUpTag ? kStripDownTag : kStripUpTag);
}

void beauty_camera_frame_view::init_UI() {
    PickerToolStub::init_UI();
    auto h = hub();
    // The photo layer takes touches unless the hub reports return_flag_is_pinjie; without a hub,
    // it takes them.
    uiimageView_->setUserInteractionEnabled(!(h && h->return_flag_is_pinjie()));
}

void beauty_camera_decorate_view::init_UI() {
    PickerToolStub::init_UI();
    uiimageView_->setUserInteractionEnabled(false);
    frameImageView_->setUserInteractionEnabled(false);
    // Only the decoration layer takes touches here.
    decorateImageView_->setUserInteractionEnabled(true);
}
