#include "Classes/posting/SendViewController.h"

#include "Classes/shell/TitledScreen.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/NavigationController.h"

std::shared_ptr<SendViewController> SendViewController::initWithDate(std::string title, kit::ImagePtr image,
                                                                     int sourceType, bool retakePhoto,
                                                                     bool photoModified, std::string beautyType,
                                                                     kit::ImagePtr tempImage, int proportion,
                                                                     int orient) {
    std::shared_ptr<SendViewController> vc(new SendViewController());
    vc->setTitle(std::move(title));
    vc->image_ = std::move(image);
    vc->sourceType_ = sourceType;
    vc->retakePhoto_ = retakePhoto;
    vc->photoModified_ = photoModified;
    vc->beautyType_ = std::move(beautyType);
    vc->tempImage_ = std::move(tempImage);
    vc->proportion_ = proportion;
    vc->orient_ = orient;
    return vc;
}

void SendViewController::viewDidLoad() {
    titled_screen::build(*this);
    std::weak_ptr<kit::ViewController> weak = selfController();
    // The bar's back item and the screen's back button both go back through goBack.
    navigationItem().setLeftBarButtonItem(MyBarButtonItem::navLeftBarButtonItemWithTarget([weak] {
        if (auto self = weak.lock()) static_cast<SendViewController&>(*self).goBack();
    }));
    auto* back = dynamic_cast<kit::Button*>(view()->viewWithTag(titled_screen::kBackTag));
    if (!back) return;
    back->removeAllTargets();
    back->addTarget(
        [weak](kit::Control&, kit::ControlEvents) {
            if (auto self = weak.lock()) static_cast<SendViewController&>(*self).goBack();
        },
        kit::ControlEvent::TouchUpInside);
}

void SendViewController::goBack() {
    // Kept alive through the pop, which lets go of it.
    auto keep = selfController();
    if (auto* nav = navigationController()) nav->popViewController(false);
    if (auto editor = showBeauDelegate_.lock()) editor->showBeauty();
}
