#include "Classes/CameraNew/PickerImageController.h"

#include "Classes/shell/TitledScreen.h"
#include "kit/ui/Button.h"

PickerImageController::PickerImageController(std::string nibName) : nibName_(std::move(nibName)) {
    setTitle(kTitle);
}

void PickerImageController::viewDidLoad() {
    titled_screen::build(*this);
    // Back is the crop step's cancel: the album picker decides where it leads.
    if (auto back = dynamic_cast<kit::Button*>(view()->viewWithTag(titled_screen::kBackTag))) {
        back->removeAllTargets();
        std::weak_ptr<kit::ViewController> weak = selfController();
        back->addAction([weak] {
            auto self = std::static_pointer_cast<PickerImageController>(weak.lock());
            if (!self) return;
            if (auto d = self->delegate.lock()) d->pressedCancel();
        }, kit::ControlEvent::TouchUpInside);
    }
}
