/*
 * Gives the colour, frame and decoration pickers a common body on the sub-editor base. init_UI
 * adds a centred title label and a "确定" button, once. Both that button and the base's cancel path
 * return to the hub's main screen. init_with_scroll only stores the strip and key the hub hands
 * over.
 */
#include "Classes/beauty_view/PickerToolStub.h"

#include "Classes/beauty_view/BeautyMainViewController.h"
#include "kit/graphics/Color.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"

PickerToolStub::PickerToolStub(const char* title, const kit::Rect& frame) : vexa_camera_beauaty_base_view(frame) {
    setTitle(title);
}

void PickerToolStub::init_UI() {
    vexa_camera_beauaty_base_view::init_UI();
    // The base's init_UI runs on every call, but the title and button are added only on the first,
    // so repeated calls do not stack duplicates.
    if (built_) return;
    built_ = true;
    // The label spans the view's current width; it is not resized if the view changes width later.
    auto label = kit::View::make<kit::Label>(kit::Rect{0, 0, view()->bounds().width(), 44});
    label->setText(title());
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setTag(kTitleTag);
    label->setBackgroundColor(kit::Color::clear());
    view()->addSubview(label);

    auto sure = kit::View::make<kit::Button>(kit::Rect{10, 50, 80, 32});
    sure->setTitle("确定");
    sure->setTitleColor(kit::Color::fromWords(199, 44, 48));
    sure->setTag(kSureTag);
    // The action holds only a weak reference, so the button, which the view owns, never keeps its
    // controller alive. A press after release does nothing.
    std::weak_ptr<PickerToolStub> weak = std::static_pointer_cast<PickerToolStub>(selfController());
    sure->addAction(
        [weak] {
            if (auto self = weak.lock()) self->pressedsure(nullptr);
        },
        kit::ControlEvent::TouchUpInside);
    view()->addSubview(sure);
}

void PickerToolStub::init_with_scroll(kit::ViewPtr strip, std::string key) {
    strip_ = std::move(strip);
    selectedKey_ = std::move(key);
}

void PickerToolStub::pressedsure(kit::Button* sender) {
    (void)sender;
    // The hub releases this screen while it switches: stay alive until the press returns.
    auto keep = selfController();
    // Without a hub, the press does nothing beyond the keep-alive.
    if (auto h = hub()) h->createView(kMainScreenNumber);
}
