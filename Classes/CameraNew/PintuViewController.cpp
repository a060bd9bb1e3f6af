#include "Classes/CameraNew/PintuViewController.h"

#include "Classes/shell/TitledScreen.h"
#include "kit/ui/Button.h"

PintuViewController::PintuViewController() { setTitle(kTitle); }

void PintuViewController::viewDidLoad() {
    titled_screen::build(*this);
    // Back pops the screen, then the album picker opened for a return hears it.
    if (auto back = dynamic_cast<kit::Button*>(view()->viewWithTag(titled_screen::kBackTag))) {
        std::weak_ptr<kit::ViewController> weak = selfController();
        back->addAction([weak] {
            auto self = std::static_pointer_cast<PintuViewController>(weak.lock());
            if (!self) return;
            if (auto d = self->delegate.lock()) d->cancelMyImagePicker();
            if (auto d = self->callBackDelegate.lock()) d->pintuViewCallBack();
        }, kit::ControlEvent::TouchUpInside);
    }
}
