/*
 * Runs the crop step for one photo. viewDidLoad adds turn buttons and gestures and calls showImage
 * after 0.2 s, which fits the photo, sizes the 1:1, 4:3 and 16:9 boxes through initWH and picks a
 * starting ratio. Turning rotates photo and box together by 90 degrees. pressedPick cuts the boxed
 * part, on the main thread when unturned and on a worker otherwise, and handleImage turns it
 * upright, resizes it and opens the editor.
 */
#include "Classes/CameraNew/NewPickerImageController.h"

#include <cmath>

#include "Classes/CameraNew/model/CropGeometry.h"
#include "Classes/CameraNew/model/dealImagePart.h"
#include "Classes/base/ImageScale.h"
#include "Classes/beauty_view/BeautyMainViewController.h"
#include "VexaImage/face/ImageUtil.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

NewPickerImageController::NewPickerImageController(std::string nibName) : PickerImageController(std::move(nibName)) {
    setTurnAngle(0);
    // traveButton holds the chosen ratio code, kLoaded until a ratio button or showImage sets one.
    traveButton = kLoaded;
}

NewPickerImageController::~NewPickerImageController() {
    if (showTimer_) showTimer_->invalidate();
}

void NewPickerImageController::buildLayout() {
    kit::View& root = *view();
    const double H = root.bounds().height();
    // Views taller than 480 put the 310 x 310 photo area lower, at 90 instead of 58.
    const double top = H > 480 ? 90 : 58;
    imageView = std::make_shared<kit::ImageView>(kit::Rect(5, top, 310, 310));
    imageView->setUserInteractionEnabled(true);
    imageView->setMultipleTouchEnabled(true);
    root.addSubview(imageView);
    rateImageView = std::make_shared<kit::ImageView>(kit::Rect(5, top, 310, 310));
    rateImageView->setUserInteractionEnabled(false);
    root.addSubview(rateImageView);
    bottomBar = std::make_shared<kit::ImageView>(kit::Rect(0, H - kBottomBarHeight, 320, kBottomBarHeight));
    bottomBar->setImage(kit::Image::named("bar_bg_camera.png"));
    root.addSubview(bottomBar);
    const double y = H - kBottomBarHeight + 5;
    deleteButton = std::make_shared<kit::Button>(kit::Rect(10, y, 45, 45));
    deleteButton->setImage(kit::Image::named("reselect.png"));
    // 137.5 is (320 - 45) / 2, centring the ratio button between the buttons at 10 and 265.
    rateButton = std::make_shared<kit::Button>(kit::Rect(137.5, y, 45, 45));
    pickButton = std::make_shared<kit::Button>(kit::Rect(265, y, 45, 45));
    pickButton->setImage(kit::Image::named("beauty.png"));
    for (auto* b : {deleteButton.get(), rateButton.get(), pickButton.get()}) root.addSubview(b->self());
    auto weak = weakSelf<NewPickerImageController>();
    auto on = [weak](auto fn) {
        return [weak, fn] {
            if (auto self = weak.lock()) fn(*self);
        };
    };
    deleteButton->addAction(on([](NewPickerImageController& s) { s.pressedCancel(); }),
                            kit::ControlEvent::TouchUpInside);
    rateButton->addAction(on([](NewPickerImageController& s) { s.pressedBili(); }), kit::ControlEvent::TouchUpInside);
    pickButton->addAction(on([](NewPickerImageController& s) { s.pressedPick(); }), kit::ControlEvent::TouchUpInside);
}

void NewPickerImageController::viewDidLoad() {
    view()->setBackgroundColor(kit::Color::fromWords(254, 253, 248));
    maxImageViewWidth = imageView->frame().width();
    maxImageViewHeight = imageView->frame().height();
    topBar_ = std::make_shared<kit::ImageView>(kit::Rect(0, 0, 320, 50));
    topBar_->setImage(kit::Image::named("replay_camera_bg.png"));
    view()->addSubview(topBar_);
    auto weak = weakSelf<NewPickerImageController>();
    auto turnButton = [&](const kit::Rect& frame, const char* picture, int tag) {
        auto b = std::make_shared<kit::Button>(frame);
        b->setImage(kit::Image::named(picture));
        b->setTag(tag);
        b->setShowsTouchWhenHighlighted(true);
        b->addAction(
            [weak, tag] {
                if (auto self = weak.lock()) self->turnpicchange(tag);
            },
            kit::ControlEvent::TouchUpInside);
        view()->addSubview(b);
        return b;
    };
    turnLeft_ = turnButton({180, 10, 29, 29}, "replay_camera_left.png", kClockwiseTag);
    turnRight_ = turnButton({111, 10, 29, 29}, "replay_camera_right.png", kAnticlockwiseTag);
    addPanAndPinch();
    // rateImageView goes to the back now, and showImage later sends imageView behind it, leaving
    // the box drawn over the photo.
    view()->sendSubviewToBack(rateImageView.get());
    alterView = dealImagePart::showProgressViewFromView(view().get());
    // The timer is one-shot and weakly captured: if the controller is gone after 0.2 s, showImage
    // never runs, and the destructor invalidates it.
    showTimer_ = kit::Timer::scheduled(kit::seconds(0.2), false, [weak](kit::Timer&) {
        if (auto self = weak.lock()) self->showImage();
    });
}

void NewPickerImageController::showImage() {
    if (sourceImage) {
        imageView->setFrame(crop_geometry::aspectFit(imageView->frame(), sourceImage->size(), true));
        imageView->setImage(sourceImage);
        initWH(sourceImage);
        view()->sendSubviewToBack(imageView.get());
        const kit::Size s = sourceImage->size();
        // Sides differing by less than 3, such as 1000 x 1002, count as square and start with the
        // 1:1 box; anything else starts with 4:3.
        if (std::fabs(s.width - s.height) < 3) pressedButton11();
        else pressedButton43();
    }
    dealImagePart::dismissProgressionAlter(alterView);
}

void NewPickerImageController::initWH(const kit::ImagePtr& photo) {
    const double V = view()->bounds().height();
    // E is the screen mode height: 1136 on the 640 x 1136 mode and 960 otherwise.
    const double E = kit::Screen::mainScreen().currentModeSize() == kit::Size{640, 1136} ? 1136 : 960;
    // S and T scale 620 by the view's share of the screen: a 568-high view on 1136 gives S = 310,
    // and a 320-wide view gives T = 310.
    const double S = 620 * V / E, T = 620 * view()->bounds().width() / 640;
    // The centre is saved first because the frame is reset to the origin and scaled, then put back
    // on it.
    cp = imageView->center();
    const crop_geometry::SecondStepBoxes fit = crop_geometry::secondStepBoxes(photo->size(), S, T);
    scale = fit.scale;
    zhengWidth = fit.boxes.side;
    width = fit.boxes.box43.width;
    height = fit.boxes.box43.height;
    width_169 = fit.boxes.box169.width;
    height_169 = fit.boxes.box169.height;
    imageView->setTransform(kit::AffineTransform::identity());
    imageView->setFrame({0, 0, fit.boxes.photoView.width, fit.boxes.photoView.height});
    if (std::fabs(scale) > 0.01) imageView->setTransform(imageView->transform().scaled(scale, scale));
    imageView->setImage(photo);
    imageView->setCenter(cp);
}

void NewPickerImageController::chooseSecondRatio(int code, double w, double h, const char* picture) {
    rateButton->setImage(kit::Image::named(picture));
    placeBox(w, h);
    resetPhotoTransform(scale);
    imageView->setCenter(cp);
    // drawFrame takes height first, so the box picture is w wide and h high.
    rateImageView->setImage(drawFrame(h, w));
    traveButton = code;
}

void NewPickerImageController::pressedButton11() { chooseSecondRatio(k11, zhengWidth, zhengWidth, "1bi1.png"); }
void NewPickerImageController::pressedButton43() { chooseSecondRatio(k43, width, height, "4bi3.png"); }
void NewPickerImageController::pressedButton169() { chooseSecondRatio(k169, width_169, height_169, "16bi9.png"); }

kit::ImagePtr NewPickerImageController::drawFrame(double h, double w) {
    return crop_geometry::boxPicture(w, h, 5, kit::Color::fromWords(163, 41, 0));
}

void NewPickerImageController::movieImageFun(kit::GestureRecognizer& pan) {
    if (pan.state() != kit::GestureState::Ended) {
        PickerImageController::movieImageFun(pan);
        return;
    }
    auto weak = weakSelf<NewPickerImageController>();
    // On release, coverSnap runs inside a 0.1 s ease-in-out animation; other states go to the base
    // class's pan handling.
    kit::ViewAnimation::animate(0.1, 0, kit::AnimationOptions::CurveEaseInOut, [weak] {
        if (auto self = weak.lock()) self->coverSnap();
    });
}

void NewPickerImageController::turnpicchange(int tag) {
    imageView->setTransform(imageView->transform().rotated(tag == kTurnTag ? 1.5707964 : -1.5707964));
    // The angle steps by 90 and resets at a full turn: 270 + 90 and -270 - 90 both become 0.
    int angle = turnAngle() + (tag == kTurnTag ? 90 : -90);
    if (std::abs(angle) >= 360) angle = 0;
    setTurnAngle(angle);
    // The box turns with the photo.
    const kit::Rect old = rateImageView->frame();
    // The box swaps its width and height and is redrawn to match. The stored 4:3 and 16:9 sizes
    // swap too, so a later ratio choice fits the turned photo; the square size needs no swap.
    rateImageView->setFrame({0, 0, old.height(), old.width()});
    rateImageView->setImage(drawFrame(old.width(), old.height()));
    std::swap(width, height);
    std::swap(width_169, height_169);
    rateImageView->setCenter(cp);
    kit::Rect f = imageView->frame();
    const kit::Rect b = rateImageView->frame();
    // The photo is scaled proportionally. When the box is wider, the photo takes the box's height
    // and top and stays centred across. Then, when the box is still taller, it takes the box's
    // width and left edge and stays centred down.
    if (b.width() != f.height()) {
        if (b.width() > f.width() && f.height() > 0) {
            const double k = b.height() / f.height();
            imageView->setFrame({f.x() + (f.width() - k * f.width()) / 2, b.y(), k * f.width(), b.height()});
        }
        f = imageView->frame();
        if (b.height() > f.height() && f.width() > 0) {
            const double k = b.width() / f.width();
            imageView->setFrame({b.x(), f.y() + (f.height() - k * f.height()) / 2, b.width(), k * f.height()});
        }
    }
    coverSnap();
}

kit::ImagePtr NewPickerImageController::unturnedCut() const {
    const kit::ImagePtr& picture = imageView->image();
    if (!picture) return nullptr;
    const kit::Size size{double(picture->pixelWidth()), double(picture->pixelHeight())};
    // A narrow picture 440 wide is taken whole, whatever the box.
    if (std::fabs(size.width - 440) < 10 && size.width / size.height < 0.53125) return picture;
    const auto rect = crop_geometry::ratioCutRect(imageView->frame(), rateImageView->frame(), size);
    if (!rect) return nullptr;
    // The cut is truncated to whole units and must be at least 1 x 1 and overlap the picture;
    // otherwise there is nothing to cut.
    const kit::Rect whole{std::trunc(rect->x()), std::trunc(rect->y()), std::trunc(rect->width()),
                          std::trunc(rect->height())};
    const kit::Rect inside = whole.intersection(kit::Rect(0, 0, size.width, size.height));
    if (!(whole.width() >= 1 && whole.height() >= 1) || !(inside.width() > 0 && inside.height() > 0)) return nullptr;
    return ImageScale::cropImageToRect(picture, whole);
}

void NewPickerImageController::pressedPick() {
    // cutting_ blocks repeat taps until handleImage or a failed post clears it.
    if (cutting_) return;
    const int angle = turnAngle();
    kit::ImagePtr picture = imageView->image();
    const kit::Rect photo = imageView->frame(), box = rateImageView->frame();
    kit::ImagePtr unturned;
    // The unturned cut is made here on the main thread, and a box that misses the photo stops
    // before any progress view appears.
    if (angle == 0) {
        unturned = unturnedCut();
        if (!unturned) {
            kit::Log::warning("crop: the box misses the photo; nothing to hand on");
            return;
        }
    }
    cutting_ = true;
    alterView = dealImagePart::showProgressViewFromView(view().get());
    const bool posted = kit::WorkerPool::shared().postTaskAndReply(
        selfController(),
        [picture, photo, box, angle, unturned] {
            return angle == 0 ? unturned : crop_geometry::rotatedCut(picture, photo, box, angle);
        },
        [](kit::ViewController& vc, kit::ImagePtr cut) { static_cast<NewPickerImageController&>(vc).handleImage(cut); });
    // If posting fails, the flag and the progress view are cleared so the button works again.
    if (!posted) {
        cutting_ = false;
        dealImagePart::dismissProgressionAlter(alterView);
    }
}

void NewPickerImageController::handleImage(const kit::ImagePtr& image) {
    cutting_ = false;
    kit::Application::shared().setStatusBarHidden(true);
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, false);
    // The cut is turned upright and, when editorSize gives a size for it, filled to that size
    // before reaching the editor.
    kit::ImagePtr upright = dealImagePart::rotateImage(image);
    if (upright) {
        if (auto size = crop_geometry::editorSize(upright->size())) upright = ImageUtil::fillSize(upright, *size);
    }
    dealImagePart::dismissProgressionAlter(alterView);
    // A null cut gives only a warning after the progress view is gone, leaving the crop screen up.
    if (!upright) {
        kit::Log::warning("crop: the box misses the photo; nothing to hand on");
        return;
    }
    gotoBeautyMainWith(upright);
}
