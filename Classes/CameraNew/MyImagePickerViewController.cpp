/*
 * Runs the album pick flow in two modes chosen by _is_come_from_cover_pin. In single mode, a
 * picked photo dismisses the library picker and pushes the crop controller, whose pressedCancel
 * and pressedOver return here. In collage mode, each pick becomes a cell in a pick strip over the
 * key window and is appended to imageArray, the list shared with the strip and the collage screen.
 * The strip's start button checks the count, resizes the photos on a worker and pushes the collage
 * controller on the reply.
 */
#include "Classes/CameraNew/MyImagePickerViewController.h"

#include <algorithm>

#include "Classes/CameraNew/model/dealImagePart.h"
#include "Classes/beauty_view/BeautyMainViewController.h"
#include "Classes/widgets/ImageUtilView.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "VexaImage/face/ImageUtil.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"

namespace {

// True only for a 640 x 1136 screen mode, which selects the taller layouts.
bool isTallScreen() {
    kit::Size mode = kit::Screen::mainScreen().currentModeSize();
    return mode.width == 640 && mode.height == 1136;
}

// Reads the system version setting, with 7 passed as the fallback.
double systemMajorVersion() { return kit::Settings::shared().getDouble(kit::Settings::kSystemVersion, 7); }

template <typename T>
std::weak_ptr<T> weakOf(T* self) {
    // Casts the controller's shared owner to T and hands back a weak pointer, so button and strip
    // callbacks never keep the controller alive.
    return std::static_pointer_cast<T>(self->selfController());
}

}  // namespace

MyImagePickerViewController::MyImagePickerViewController(std::string nibName)
    : nibName_(std::move(nibName)), _keyWindow(kit::Application::shared().keyWindow()),
      imageArray(std::make_shared<PickedPhotoList>()) {
    setTitle(kTitle);
    imageArray->reserve(10);
}

MyImagePickerViewController::~MyImagePickerViewController() { removeViewFromKeyWindow(); }

double MyImagePickerViewController::stripTop() { return isTallScreen() ? 443 : 355; }

void MyImagePickerViewController::viewDidLoad() {
    view()->setBackgroundColor(kit::Color::white());
    if (systemMajorVersion() >= 7) {
        setExtendedLayoutIncludesOpaqueBars(false);
        setEdgesForExtendedLayout(14);
    }
    kit::Application::shared().setStatusBarHidden(true);
    removeViewFromKeyWindow();
    if (!kit::ImagePickerController::isSourceTypeAvailable(kit::ImagePickerSourceType::PhotoLibrary)) return;
    presentPicker();
    if (_is_come_from_cover_pin) displayMultiView();
}

void MyImagePickerViewController::viewDidUnload() { removeViewFromKeyWindow(); }

void MyImagePickerViewController::presentPicker() {
    if (!kit::ImagePickerController::isSourceTypeAvailable(kit::ImagePickerSourceType::PhotoLibrary)) return;
    auto picker = std::make_shared<kit::ImagePickerController>();
    picker->setAllowsEditing(false);
    picker->setSourceType(kit::ImagePickerSourceType::PhotoLibrary);
    auto self = std::static_pointer_cast<MyImagePickerViewController>(selfController());
    picker->setPickerDelegate(self);
    picker->setDelegate(self);
    picsuper = picker;
    presentViewController(picker, false);
}

void MyImagePickerViewController::displayMultiView() {
    auto window = _keyWindow.lock();
    if (!window) window = kit::Application::shared().keyWindow();
    if (!window) return;
    // An expired stored window is replaced by the current key window, and the old strip is
    // destroyed first so only one strip exists.
    _keyWindow = window;
    removeViewFromKeyWindow();
    auto weak = weakOf(this);
    strip_ = std::make_unique<PickStrip>(*window, stripTop(), "开始拼图", [weak] {
        if (auto self = weak.lock()) self->imagePickerOver();
    });
    updateCount();
    showStrip(false);
    if (imageArray->empty()) return;
    // Photos kept from an earlier pass get their cells back. The picker is then shortened to end
    // at the strip's top so the strip shows below it. An empty list leaves the strip hidden.
    for (size_t i = 0; i < imageArray->size(); ++i) addCell(i, (*imageArray)[i]);
    if (picsuper) picsuper->view()->setFrame(kit::Rect(0, 0, 320, stripTop()));
    showStrip(true);
}

void MyImagePickerViewController::showStrip(bool shown) {
    if (strip_) strip_->setShown(shown);
}

void MyImagePickerViewController::addCell(size_t position, const kit::ImagePtr& photo) {
    if (!strip_) return;
    auto self = std::static_pointer_cast<MyImagePickerViewController>(selfController());
    strip_->addCell(position, photo, imageArray, std::weak_ptr<picker_imageClassDelegate>(self));
}

void MyImagePickerViewController::updateCount() {
    if (strip_) strip_->setCount(imageArray->size());
}

void MyImagePickerViewController::showAlert(const std::string& text) {
    kit::AlertView::create("", text, {}, "确定")->show();
}

void MyImagePickerViewController::navigationControllerWillShowViewController(kit::NavigationController* nav,
                                                                             kit::ViewController* vc, bool) {
    // Only pages shown inside this controller's own picker are restyled.
    if (nav != picsuper.get() || !vc) return;
    auto& app = kit::Application::shared();
    const std::string version = kit::Settings::shared().get(kit::Settings::kSystemVersion);
    // Exactly the 7.0, 7.0.1 and 7.0.2 version strings get a visible light status bar; every other
    // version hides it.
    if (version == "7.0" || version == "7.0.1" || version == "7.0.2") {
        app.setStatusBarHidden(false);
        app.setStatusBarStyle(kit::StatusBarStyle::LightContent);
    } else {
        app.setStatusBarHidden(true);
    }
    auto weak = weakOf(this);
    vc->navigationItem().setRightBarButtonItem(MyBarButtonItem::navRightBarButtonItemWithTitle("取消", [weak] {
        if (auto self = weak.lock()) self->cancel();
    }));
    // The picker's first page gets no back item; deeper pages get one that pops the picker's own
    // stack.
    if (nav->viewControllers().size() <= 1) {
        vc->navigationItem().setLeftBarButtonItem(nullptr);
    } else {
        vc->navigationItem().setLeftBarButtonItem(MyBarButtonItem::navLeftBarButtonItemWithTarget([weak] {
            if (auto self = weak.lock()) self->goBack();
        }));
    }
    vc->navigationItem().setTitleView(MyBarButtonItem::titleView(vc->title()));
}

void MyImagePickerViewController::imagePickerControllerDidFinishPickingMediaWithInfo(kit::ImagePickerController*,
                                                                                      const kit::PickedMediaInfo& info) {
    // Anything that is not an image with an original picture is ignored.
    if (info.mediaType != kit::ImagePickerController::kMediaTypeImage || !info.originalImage) return;
    if (!_is_come_from_cover_pin) {
        // Single mode restores the status and navigation bars, dismisses the picker and moves
        // straight to the crop step.
        kit::Application::shared().setStatusBarHidden(false);
        if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
        dismissViewController(false);
        selectSingleImage(info.originalImage);
        return;
    }
    // At eight photos the pick is refused with an alert and nothing is added.
    if (int(imageArray->size()) >= kMaxPhotos) {
        showAlert(kTooManyText);
        return;
    }
    if (picsuper) picsuper->view()->setFrame(kit::Rect(0, 0, 320, stripTop()));
    showStrip(true);
    // The cell is added at the current size before the push, so its position equals the new
    // photo's index: with three photos it goes at 3 and the list becomes four long.
    addCell(imageArray->size(), info.originalImage);
    imageArray->push_back(info.originalImage);
    updateCount();
}

void MyImagePickerViewController::selectSingleImage(const kit::ImagePtr& photo) {
    kit::Application::shared().setStatusBarHidden(true);
    auto nav = navigationController();
    if (nav) nav->setNavigationBarHidden(true, false);
    // The crop layout follows the screen height, and the photo goes through rotateImage before the
    // crop step sees it.
    auto crop = std::make_shared<PickerImageController>(isTallScreen() ? "PickerImageView-iphone5" : "PickerImageView");
    crop->setDelegate(std::static_pointer_cast<MyImagePickerViewController>(selfController()));
    crop->setSourceImage(dealImagePart::rotateImage(photo));
    if (nav) nav->pushViewController(crop, false);
}

void MyImagePickerViewController::pressedCancel() {
    if (auto nav = navigationController()) nav->popViewController(false);
    presentPicker();
}

void MyImagePickerViewController::pressedOver(const kit::ImagePtr& photo) {
    auto editor = BeautyMainViewController::create();
    editor->fromBili(photo);
    if (auto nav = navigationController()) nav->pushViewController(editor, false);
}

void MyImagePickerViewController::imagePickerOver() {
    // Fewer than two photos, empty entries included, only raise an alert.
    if (imageArray->size() < 2) {
        showAlert(kTooFewText);
        return;
    }
    if (picsuper) picsuper->view()->setFrame(kit::Rect(0, 0, 320, 480));
    // Empty entries are erased walking down from the end, so each erase shifts only entries
    // already visited.
    for (size_t i = imageArray->size(); i-- > 0;)
        if (!(*imageArray)[i]) imageArray->erase(imageArray->begin() + long(i));
    alterLoad = dealImagePart::showProgressView();
    resizeImageForPuzzleFromPicker();
}

void MyImagePickerViewController::resizeImageForPuzzleFromPicker() {
    // The worker only computes: the list and the tiles change on the main thread.
    PickedPhotoList photos = *imageArray;
    auto self = std::static_pointer_cast<MyImagePickerViewController>(selfController());
    bool posted = kit::WorkerPool::shared().postTaskAndReply(
        self,
        [photos] { return resizedForPuzzle(photos); },
        [](MyImagePickerViewController& me, PickedPhotoList resized) {
            std::vector<picker_imageClass*> tiles;
            if (me.strip_) tiles = me.strip_->thumbnails();
            // Resized photos replace entries index by index up to the shorter length and refresh
            // the matching thumbnails before the collage screen opens.
            for (size_t i = 0; i < resized.size() && i < me.imageArray->size(); ++i) {
                (*me.imageArray)[i] = resized[i];
                if (i < tiles.size()) tiles[i]->setImg(resized[i]);
            }
            me.pickerGotoPuzzle();
        });
    // If the task cannot be posted, the collage opens with the photos as they are.
    if (!posted) pickerGotoPuzzle();
}

PickedPhotoList MyImagePickerViewController::resizedForPuzzle(const PickedPhotoList& photos) {
    PickedPhotoList out;
    out.reserve(photos.size());
    for (const auto& p : photos) {
        if (!p) continue;
        const double w = p->size().width, h = p->size().height;
        // The long side becomes 640 and the other keeps the proportion: 3000 x 2000 gives 640 x
        // 426.7, and a square takes the else branch as 640 x 640.
        kit::Size size = w > h ? kit::Size(kLongSide, kLongSide * h / w) : kit::Size(kLongSide * w / h, kLongSide);
        auto resized = ImageUtil::fillSize(p, size);
        out.push_back(resized ? resized : p);
    }
    return out;
}

void MyImagePickerViewController::pickerGotoPuzzle() {
    // The progress view, the strip and the picker are all cleared before the collage is pushed;
    // without a navigation controller nothing further happens.
    dealImagePart::dismissProgressionAlter(alterLoad);
    removeViewFromKeyWindow();
    dismissViewController(false);
    auto collage = std::make_shared<PintuViewController>();
    collage->setImageArray(imageArray);
    collage->setDelegate(std::static_pointer_cast<MyImagePickerViewController>(selfController()));
    auto nav = navigationController();
    if (!nav) return;
    nav->setNavigationBarHidden(false, false);
    nav->pushViewController(collage, false);
}

void MyImagePickerViewController::cancelMyImagePicker() {
    if (!kit::ImagePickerController::isSourceTypeAvailable(kit::ImagePickerSourceType::PhotoLibrary)) return;
    presentPicker();
    // Returning from the collage screen in collage mode rebuilds the strip with the photos still
    // in the list.
    if (_is_come_from_cover_pin) {
        displayMultiView();
        updateCount();
    }
}

void MyImagePickerViewController::deleteImageWithTag(int& index) {
    // An out-of-range index is ignored; otherwise the strip closes the gap left after that cell.
    if (index < 0 || size_t(index) >= imageArray->size()) return;
    imageArray->erase(imageArray->begin() + index);
    if (strip_) strip_->closeGapAfter(index);
    updateCount();
}

void MyImagePickerViewController::cancel() {
    if (_is_come_from_cover_pin) removeViewFromKeyWindow();
    // Holds a strong reference so the controller outlives its own dismissal and pop within this
    // call.
    auto self = selfController();
    dismissViewController(false);
    if (auto nav = navigationController()) nav->popViewController(false);
}

void MyImagePickerViewController::goBack() {
    if (picsuper) picsuper->popViewController(true);
}

void MyImagePickerViewController::imagePickerControllerDidCancel(kit::ImagePickerController*) {
    auto self = selfController();
    // Collage mode pops animated without dismissing; single mode dismisses the picker first and
    // pops without animation.
    if (_is_come_from_cover_pin) {
        removeViewFromKeyWindow();
        if (auto nav = navigationController()) nav->popViewController(true);
    } else {
        dismissViewController(false);
        if (auto nav = navigationController()) nav->popViewController(false);
    }
}

// Resetting the pointer destroys the strip; the destructor, viewDidUnload and each rebuild go
// through here.
void MyImagePickerViewController::removeViewFromKeyWindow() { strip_.reset(); }
