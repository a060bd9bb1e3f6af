#include "Classes/beauty_view/vexa_camera_beauaty_base_view.h"

#include "kit/ui/Button.h"

void vexa_camera_beauaty_base_view::init_with_scroll(kit::ViewPtr strip, std::string key) {
    strip_ = std::move(strip);
    selectedKey_ = std::move(key);
}

void vexa_camera_beauaty_base_view::pressedscrollButton(kit::Button& sender) {
    sender.setTag(sender.tag() == kStripUpTag ? kStripDownTag : kStripUpTag);
}
