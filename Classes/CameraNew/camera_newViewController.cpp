/*
 * Builds and runs the camera screen. getCamera resets the per-build state and reads lens, flash,
 * side, ratio and layout choices from user defaults. It then makes a capture controller through
 * Camera::CameraStart, puts every control on one overlay view, applies the stored lens through
 * changeCameraEvent and presents the controller with a shutter curtain over it. Lens, flash, side,
 * zoom and ratio handlers write their choice back to defaults and call orientationChanged, which
 * rotates the top controls and sizes the two preview masks. Delayed steps go into pending_ and run
 * through weakAction, so a released screen ignores them; steps that leave a lens go through
 * waitForShots first.
 */
#include "Classes/CameraNew/camera_newViewController.h"

#include "Classes/beauty_view/PickStrip.h"

#include <cmath>

#include "Classes/ExceptionReportting/Reporting.h"
#include "Classes/widgets/VexaUtil.h"
#include "Classes/widgets/create_active_factory.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Button.h"
#include "kit/ui/Controls.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

namespace {

// Used by orientationChanged to turn the top controls a quarter turn in landscape.
constexpr double kPi = 3.14159265358979323846;

kit::ImagePtr named(const std::string& name) { return kit::Image::named(name); }

// Makes an image view with the given frame showing the named image, so layout code can create and
// fill a view in one call.
std::shared_ptr<kit::ImageView> imageView(const kit::Rect& frame, const std::string& name) {
    auto v = std::make_shared<kit::ImageView>(frame);
    v->setImage(named(name));
    return v;
}

}  // namespace

// --- Camera

std::shared_ptr<UIImagePickerAndAVCaptureController> Camera::CameraStart() {
    // The controller is returned in both branches; only the branch where a camera exists
    // configures capture and adds the focus and exposure views.
    auto cam = std::make_shared<UIImagePickerAndAVCaptureController>();
    if (!kit::ImagePickerController::isSourceTypeAvailable(kit::ImagePickerSourceType::Camera)) {
        // No camera: the controller is returned with source type 0 and without init, focus or
        // exposure views.
        cam->setSourceType(0);
        return cam;
    }
    cam->setCameraPosition(0);
    // The 640 by 854 design rect is scaled to the main screen before the controller is set up with
    // it.
    const kit::Rect frame = create_active_factory::autoresize_to_main_bound({0, 0, 640, 854}, 0, 2);
    cam->init(0, 3, frame, false);
    kit::Log::info("rec " + std::to_string(frame.height()));
    // Both indicators start at the centre of any focus frame the controller already has, otherwise
    // at the middle of the capture frame.
    const kit::Point centre = cam->getFocusFrame() ? cam->getFocusFrame()->center()
                                                   : kit::Point{frame.midX(), frame.midY()};
    auto focus = std::make_shared<kit::ImageView>(kit::Rect{0, 0, 69, 69});
    focus->setImage(named(UIImagePickerAndAVCaptureController::kFocusImage));
    focus->setCenter(centre);
    cam->setFocusFrame(focus);
    auto exposure = std::make_shared<kit::ImageView>(kit::Rect{0, 0, 69, 69});
    exposure->setImage(named(UIImagePickerAndAVCaptureController::kExposureImage));
    exposure->setCenter(centre);
    cam->setExposureFrame(exposure);
    return cam;
}

// --- the screen

std::string camera_newViewController::countdownKey(int lens) {
    // For example lens 3 gives "fearureid_3_countdown_set"; each lens keeps its own timer setting.
    return "fearureid_" + std::to_string(lens) + "_countdown_set";
}

camera_newViewController::camera_newViewController() = default;

// Cancels every delayed step, the series timer and the armed timer so none of them fires once the
// screen is released.
camera_newViewController::~camera_newViewController() {
    for (auto& t : pending_) t->invalidate();
    if (times) times->invalidate();
    if (armedTimer_) armedTimer_->invalidate();
    clearViewFromKeyWindow();
}

double camera_newViewController::screenWidth() const { return kit::Screen::mainScreen().bounds().width(); }
double camera_newViewController::screenHeight() const { return kit::Screen::mainScreen().bounds().height(); }

bool camera_newViewController::isFourInch() const {
    // Compares the screen mode's pixel size, so only a 640 by 1136 mode counts; it sets the
    // 44-point offset in orientationChanged and the larger curtain.
    return kit::Screen::mainScreen().currentModeSize() == kit::Size{640, 1136};
}

int camera_newViewController::readInt(const char* key) const {
    return int(kit::UserDefaults::standard().integerForKey(key));
}

// An empty image name leaves that state without an image, and a null action adds no handler;
// lens-list entries rely on this to attach their own handlers.
std::shared_ptr<kit::Button> camera_newViewController::makeButton(const kit::Rect& frame, const std::string& image,
                                                                  const std::string& highlighted,
                                                                  void (camera_newViewController::*action)()) {
    auto b = std::make_shared<kit::Button>(frame);
    b->setBackgroundColor(kit::Color::clear());
    if (!image.empty()) b->setImage(named(image));
    if (!highlighted.empty()) b->setImage(named(highlighted), kit::ControlStates::Highlighted);
    // The handler goes through weakAction, so the button does not keep the screen alive and a tap
    // after release does nothing.
    if (action) b->addAction(weakAction([action](camera_newViewController& s) { (s.*action)(); }),
                             kit::ControlEvent::TouchUpInside);
    return b;
}

void camera_newViewController::viewDidLoad() {
    view()->setBackgroundColor(kit::Color::fromWords(254, 253, 248));
    getCamera();
}

// Runs on first load and again from pintuViewCallBack, so every field the session uses is reset
// here before a new capture controller replaces the old one.
void camera_newViewController::getCamera() {
    const double W = screenWidth(), H = screenHeight();
    auto& defaults = kit::UserDefaults::standard();
    ispuzzlereturn = false;
    isCountDown = false;
    zoomNowValue = 1.0;
    zoomValue = 0;
    takephotonum = 1;
    isPhotoing = 0;
    count = 1;
    handedOff_ = false;

    // Holds the flash mode sharpSetting will apply next. The stored value is the mode applied
    // last, and sharpSetting below applies it again.
    setSharpNum = readInt(kFlashKey);
    if (setSharpNum < 1) setSharpNum = 1;
    setFront = readInt(kFrontKey);
    // Zero means nothing is stored yet. The value 2 takes frontCameraSetting's else branch, which
    // sets position 0 and shows the flash button.
    if (setFront == 0) setFront = 2;

    // A new camera: nothing is coming from the old one, which no longer reports here.
    afterShots_.clear();
    // The old controller is dismissed before the new one is made. Any steps queued for its pending
    // shots were cleared just above.
    if (cam) cam->dismiss();
    cam = Camera::CameraStart();
    // The delegate is a weak reference to this screen, so the controller does not keep the screen
    // alive.
    cam->setDelegate(weakAs<UIImagePickerAndAVCaptureControllerDelegate>());

    changeFourTag = readInt(kFourCameraKey);
    if (changeFourTag < 1) changeFourTag = 2;
    times.reset();
    version = kit::Device::systemVersionNumber();
    cam->openFlashAuto();

    const int stored = readInt(kRatioKey);
    // Maps the stored key code to a ratio code: nothing stored or 2 gives 4:3, 1 gives 16:9, 3
    // gives 1:1, and any other value is kept as it is.
    changeStandard = stored < 1 ? k4by3 : stored == 1 ? k16by9 : stored == 2 ? k4by3 : stored == 3 ? k1by1 : stored;

    // The controller's view as it shows, full screen (the camera hides the status bar).
    overlay = std::make_shared<kit::View>(kit::Rect{0, 0, W, H});
    // The masks start empty and are given size and image by orientationChanged. They are added
    // first so every later control sits above them.
    four_two_cover_up = std::make_shared<kit::ImageView>(kit::Rect{});
    four_two_cover_down = std::make_shared<kit::ImageView>(kit::Rect{});
    overlay->addSubview(four_two_cover_up);
    overlay->addSubview(four_two_cover_down);

    // The series array survives a rebuild, so a puzzle series in progress keeps its count when
    // coming back from the collage screen.
    if (!imageArray) imageArray = std::make_shared<std::vector<kit::ImagePtr>>();
    puzzlePhotoNum = int(imageArray->size());
    isSetTimeOut = false;

    cancelButton = makeButton({10, 10, 40, 40}, "cha.png", "", &camera_newViewController::backView);
    cancelButton->setTag(kCancelTag);
    tixingBG = imageView({(W - 160) / 2, (H - 78) / 2 - 30, 160, 78}, "tixing_bg.png");
    tixingImage = imageView({0, 0, 160, 78}, "tixing_normal.png");
    tixingBG->addSubview(tixingImage);
    tixingBG->setAlpha(0);
    conbutton = makeButton({110, H - 50, 100, 45}, "", "", &camera_newViewController::funtakePicture);
    conbutton->setTag(kShutterTag);
    changeCameraButton = makeButton({10, H - 50, 45, 45}, "changecamera_over0713.png",
                                    "changecamera_over0713_over.png", &camera_newViewController::addview);
    changeCameraButton->setTag(kLensTag);
    g_changeLayoutButton = makeButton({W - 55, H - 50, 45, 45},
                                      changeStandard == k1by1    ? "1bi1.png"
                                      : changeStandard == k16by9 ? "16bi9.png"
                                                                 : "4bi3.png",
                                      "", &camera_newViewController::changeLayEvent);
    g_changeLayoutButton->setTag(kRatioTag);
    zoomSliderback = imageView({}, "zoombg.png");
    zoomSlider = std::make_shared<kit::Slider>(kit::Rect{});
    // One stretchable image serves both track sides, so the slider shows no filled part; the zoom
    // level is shown only by the thumb.
    auto track = kit::stretchableImage(named("zoomtop.png"), 118, 0);
    zoomSlider->setMinimumTrackImage(track);
    zoomSlider->setMaximumTrackImage(track);
    zoomSlider->setThumbImage(named("zoompoint3.png"));
    zoomSlider->setThumbImage(named("zoompoint3_over.png"), kit::ControlStates::Highlighted);
    zoomSlider->setMinimumValue(1);
    zoomSlider->setMaximumValue(100);
    zoomSlider->setContinuous(true);
    zoomSlider->setValue(zoomNowValue);
    {
        std::weak_ptr<camera_newViewController> weak = sharedAs<camera_newViewController>();
        // Reads the slider on every value change and passes it to changeZoom; the weak capture
        // keeps the slider from keeping the screen alive.
        zoomSlider->addAction([weak] {
            if (auto self = weak.lock()) self->changeZoom(self->zoomSlider->value());
        }, kit::ControlEvent::ValueChanged);
    }
    zoomButton = makeButton({}, "zoomButton_hidden.png", "", &camera_newViewController::zoomSliderHidden);
    zoomButton->setTag(kZoomTag);
    // Called before the subviews are added, and it uses version, which is read above.
    layoutZoomControls(false);

    overlay->addSubview(zoomSliderback);
    overlay->addSubview(zoomSlider);
    overlay->addSubview(tixingBG);
    overlay->addSubview(zoomButton);
    sharpLight.reset();
    // The flash button exists only when the back camera has a flash. The immediate sharpSetting
    // call applies the stored mode and sets the button images.
    if (auto back = cam->backFacingCamera(); back && back->hasFlash()) {
        sharpLight = makeButton({270, 10, 40, 40}, "", "", &camera_newViewController::sharpSetting);
        sharpLight->setTag(kFlashTag);
        overlay->addSubview(sharpLight);
        sharpSetting();
    }
    frontCamera.reset();
    // The side button exists only with a front camera. Calling frontCameraSetting applies the
    // stored side, which may also hide the flash button.
    if (cam->frontFacingCamera()) {
        frontCamera = makeButton({120, 11, 80, 40}, "switchcam.png", "", &camera_newViewController::frontCameraSetting);
        frontCamera->setTag(kFrontTag);
        overlay->addSubview(frontCamera);
        frontCameraSetting();
    }
    overlay->addSubview(cancelButton);
    counterLabel_ = std::make_shared<kit::Label>(kit::Rect{W - 55, H - 95, 45, 30});
    counterLabel_->setTag(kCounterTag);
    counterLabel_->setTextColor(kit::Color::white());
    counterLabel_->setFont(kit::Font::named("Helvetica-Bold", 20));
    counterLabel_->setTextAlignment(kit::TextAlignment::Center);
    counterLabel_->setBackgroundColor(kit::Color::clear());
    counterLabel_->setHidden(true);
    overlay->addSubview(counterLabel_);

    // The overlay must be on the controller before changeCameraEvent, which lays out the masks and
    // zoom controls inside it.
    cam->setTopView(overlay);

    fearureID = readInt(kLensKey);
    if (fearureID < 1) fearureID = 1;
    // Taken before changeCameraEvent, which turns the moving lens into the normal lens, so the
    // first-run check below still sees the stored code.
    const int storedLens = fearureID;
    changeCameraEvent(fearureID);

    // On the first run the lens list opens once; when the stored lens is the moving lens the list
    // is skipped and the flag stays unset.
    if (!defaults.boolForKey(kShowCameraKey) && storedLens != kMovingLens) {
        addview();
        defaults.setBool(kShowCameraKey, true);
    }
    changeLayTag = readInt(kTwoCameraKey);
    if (changeLayTag < 1) changeLayTag = 1;
    orientationChanged();

    // The curtain is added after presenting. The bar and the bottom buttons are added after it, so
    // they stay above the curtain until openCameraDidFinish slides it away.
    presentViewController(cam, true);
    setupSlideView();

    auto bar = imageView({0, H - 55, 320, 55}, "bar_bg_camera.png");
    overlay->addSubview(bar);
    overlay->addSubview(conbutton);
    overlay->addSubview(changeCameraButton);
    overlay->addSubview(g_changeLayoutButton);
    Reporting::sharedInstance()->pushEvent(101004, std::string());
}

void camera_newViewController::layoutZoomControls(bool raised) {
    const double W = screenWidth(), H = screenHeight();
    // Raised lifts the slider, its background and the zoom button 75 points higher; every call
    // shown here passes false.
    const double lift = raised ? 75 : 0;
    zoomSliderback->setFrame({15, H - 98 - lift, W - 30, 30});
    // The system version chooses the slider frame: from 7 on it is 34 high at H - 98, before that
    // 23 high at H - 96.
    if (version >= 7) zoomSlider->setFrame({37, H - 98 - lift, 217, 34});
    else zoomSlider->setFrame({37, H - 96 - lift, 217, 23});
    zoomButton->setFrame({W - 45, H - 98 - lift, 30, 30});
}

// --- shutter curtain

void camera_newViewController::setupSlideView() {
    const double W = screenWidth();
    // The two halves overlap by a few points (263.5 over 260, 236.5 over 233), so no gap shows
    // between them while closed.
    if (isFourInch()) {
        _slideViewTop = imageView({0, 0, W, 263.5}, "camf-i5.png");
        _slideViewBottom = imageView({0, 260, W, 253}, "camf-i5_over.png");
    } else {
        _slideViewTop = imageView({0, 0, W, 236.5}, "camf.png");
        _slideViewBottom = imageView({0, 233, W, 192}, "camf_over.png");
    }
    for (auto* v : {_slideViewTop.get(), _slideViewBottom.get()}) v->setBackgroundColor(kit::Color::clear());
    overlay->addSubview(_slideViewBottom);
    overlay->addSubview(_slideViewTop);
    // The top half is raised over the bottom one so its lower edge covers the overlap.
    overlay->bringSubviewToFront(_slideViewTop.get());
}

void camera_newViewController::slideView() {
    if (!_slideViewTop || !_slideViewBottom) return;
    // The top half moves up by its own height and the bottom half down to the screen's bottom
    // edge, so both leave the screen.
    const double top = isFourInch() ? -263.5 : -236.5, H = screenHeight();
    auto upper = _slideViewTop, lower = _slideViewBottom;
    kit::ViewAnimation::animate(0.3, 0, kit::AnimationOptions::CurveEaseOut, [upper, lower, top, H] {
        kit::Rect a = upper->frame(), b = lower->frame();
        upper->setFrame({a.x(), top, a.width(), a.height()});
        lower->setFrame({b.x(), H, b.width(), b.height()});
    });
}

void camera_newViewController::openCameraDidFinish() { slideView(); }

// --- flash, camera side, zoom

void camera_newViewController::sharpSetting() {
    // The mode about to be applied is stored before setSharpNum moves on. A rebuild therefore
    // reads back the current mode, and its sharpSetting call applies that mode again.
    auto& defaults = kit::UserDefaults::standard();
    defaults.setInteger(kFlashKey, setSharpNum);
    defaults.synchronize();
    std::string normal, highlighted;
    // Cycles off (1) to on (2) to auto (3) to torch (4) and back to off. Any value above 3 falls
    // to torch, and the switch leaves setSharpNum at the next mode.
    switch (setSharpNum) {
        case 1:
            if (cam) cam->closeFlash(), cam->shutDownTorch();
            normal = "sharplight_no.png", highlighted = "sharplight_off_over.png";
            setSharpNum = 2;
            break;
        case 2:
            if (cam) cam->openFlash();
            normal = "sharplight_yes.png", highlighted = "sharplight_on_over.png";
            setSharpNum = 3;
            break;
        case 3:
            if (cam) cam->openFlashAuto();
            normal = "sharplight_auto.png", highlighted = "sharplight_autob_over.png";
            setSharpNum = 4;
            break;
        default:
            if (cam) cam->closeFlash(), cam->useTorch();
            normal = highlighted = "torch.png";
            setSharpNum = 1;
            break;
    }
    if (sharpLight) {
        sharpLight->setImage(named(normal));
        sharpLight->setImage(named(highlighted), kit::ControlStates::Highlighted);
    }
}

void camera_newViewController::frontCameraSetting() {
    // Stores the side being applied before setFront moves on, the same way sharpSetting stores its
    // mode.
    kit::UserDefaults::standard().setInteger(kFrontKey, setFront);
    if (!cam) return;
    if (setFront == 1) {
        cam->setCameraPosition(1);
        cam->swapFrontAndBackCameras();
        setFront = 2;
        if (sharpLight) sharpLight->setHidden(true);
    } else {
        cam->setCameraPosition(0);
        cam->swapFrontAndBackCameras();
        // setSharpNum 1 means torch was the last mode applied. Setting 4 and calling sharpSetting
        // turns the torch on again after the switch, and setSharpNum returns to 1.
        if (setSharpNum == 1) {
            setSharpNum = 4;
            sharpSetting();
        }
        setFront = 1;
        if (sharpLight) sharpLight->setHidden(false);
    }
}

void camera_newViewController::changeZoom(double value) {
    zoomNowValue = value;
    // Slider 1..100 maps to scale 1.01..2.0. For example 50 gives 50 / 100 + 1 = 1.5, and the
    // scale is applied to the preview.
    zoomValue = value / 100 + 1;
    if (cam) cam->setLocalViewTransform(kit::AffineTransform::scale(zoomValue, zoomValue));
    zoomSlider->setAlpha(1);
    zoomSliderback->setAlpha(1);
}

void camera_newViewController::zoomSliderHidden() {
    // Toggles the slider and its background together, and shows the button image for the state
    // that a tap now offers.
    _zoomSliderHidden = !_zoomSliderHidden;
    zoomSlider->setHidden(_zoomSliderHidden);
    zoomSliderback->setHidden(_zoomSliderHidden);
    zoomButton->setImage(named(_zoomSliderHidden ? "zoomButton_show.png" : "zoomButton_hidden.png"));
}

// --- lens list

void camera_newViewController::addview() {
    // count works as the list's open flag, 1 closed and 2 open; a tap while it is open closes it
    // instead.
    changeCameraButton->setImage(named("changecamera_over0713_over.png"));
    if (count != 1) {
        clickClearBG();
        return;
    }
    const double H = screenHeight();
    // Zoom controls and the puzzle strip fade out while the list is open; clickClearBG and
    // changeCameraEvent bring them back.
    for (auto* v : std::initializer_list<kit::View*>{puzzlescroll.get(), zoomButton.get(), zoomSlider.get(),
                                                     zoomSliderback.get()})
        if (v) v->setAlpha(0);
    const kit::Rect bounds = kit::Screen::mainScreen().bounds();
    // A full-screen button behind the list, so a tap anywhere outside the entries closes it.
    topView = makeButton(bounds, "", "", &camera_newViewController::clickClearBG);
    topback = std::make_shared<kit::ImageView>(bounds);
    topback->setBackgroundColor(kit::Color::black());
    topback->setAlpha(0);
    topback->setUserInteractionEnabled(false);
    topView->addSubview(topback);
    scroll = std::make_shared<kit::View>(kit::Rect{0, H - 156, 108, 101});
    scroll->setBackgroundColor(kit::Color::clear());
    scroll->addSubview(imageView({0, 0, 108, 101}, "cambtn_bg.png"));
    scroll->addSubview(imageView({0, 53, 108, 1}, "cambtn_line.png"));
    normalCamera = makeButton({0, 0, 108, 50}, "normalcamera2na.png", "normalcamera2na_over.png", nullptr);
    normalCamera->setTag(kNormalLens);
    puzzleCamera = makeButton({0, 51, 108, 50}, "puzzleicon2n.png", "puzzleicon2n_over.png", nullptr);
    puzzleCamera->setTag(kPuzzleLens);
    // Each entry's tag is its lens code, and its handler sends that code to changeCameraEvent.
    for (auto* entry : {normalCamera.get(), puzzleCamera.get()}) {
        const int lens = entry->tag();
        entry->addAction(weakAction([lens](camera_newViewController& s) { s.changeCameraEvent(lens); }),
                         kit::ControlEvent::TouchUpInside);
        scroll->addSubview(entry->self());
    }
    topView->addSubview(scroll);
    // The list goes on the controller's own view rather than the overlay.
    cam->view()->addSubview(topView);
    count = 2;
}

void camera_newViewController::clickClearBG() {
    if (topback) topback->removeFromSuperview();
    if (scroll) scroll->removeFromSuperview();
    if (topView) topView->removeFromSuperview();
    topback.reset();
    scroll.reset();
    topView.reset();
    for (auto* v : std::initializer_list<kit::View*>{zoomButton.get(), zoomSlider.get(), zoomSliderback.get(),
                                                     puzzlescroll.get()})
        if (v) v->setAlpha(1);
    changeCameraButton->setImage(named("changecamera_over0713.png"));
    changeCameraButton->setImage(named("changecamera_over0713_over.png"), kit::ControlStates::Highlighted);
    count = 1;
}

void camera_newViewController::changeCameraEvent(int lens) {
    // If shots are still coming, the same lens change is queued and run later by shotLanded.
    if (waitForShots(weakAction([lens](camera_newViewController& s) { s.changeCameraEvent(lens); }))) return;
    auto& defaults = kit::UserDefaults::standard();
    changeCameraButton->setImage(named("changecamera_over0713.png"));
    changeCameraButton->setImage(named("changecamera_over0713_over.png"), kit::ControlStates::Highlighted);
    if (lens == kMovingLens) {
        // Nothing reads the moving-picture marks; the camera goes on as the normal lens.
        defaults.setBool(kGifKey, true);
        defaults.setInteger(kWhichCamKey, kMovingLens);
        lens = kNormalLens;
    }
    // Choosing the puzzle lens (again) keeps a series in progress; any other lens ends it.
    if (lens != kPuzzleLens) {
        // A new array object replaces the old one rather than clearing it.
        imageArray = std::make_shared<std::vector<kit::ImagePtr>>();
        puzzleGroupcan.clear();
        puzzleGroupcanNew.clear();
        puzzleGroup.clear();
        imagebuttonArray.clear();
        puzzlePhotoNum = 0;
    }
    // Uses the same key-to-ratio mapping as getCamera, but with nothing stored the current ratio
    // is kept.
    if (readInt(kRatioKey) > 0) {
        const int stored = readInt(kRatioKey);
        changeStandard = stored == 1 ? k16by9 : stored == 2 ? k4by3 : stored == 3 ? k1by1 : stored;
    }
    stopSeriesTimer();
    // After one second closecamera clears the white flash background; pending_ holds the timer so
    // the destructor can cancel it.
    pending_.push_back(kit::RunLoop::main().postDelayed(
        kit::seconds(1.0), weakAction([](camera_newViewController& s) { s.closecamera(); })));
    if (puzzlescroll) puzzlescroll->removeFromSuperview();

    fearureID = lens;
    std::weak_ptr<camera_newViewController> weak = sharedAs<camera_newViewController>();
    // Every lens change registers the orientation observer again and keeps the new observation in
    // orientationObservation_.
    orientationObservation_ = kit::NotificationCenter::defaultCenter().addObserver(
        UIImagePickerAndAVCaptureController::kChangeOrientationNotification, [weak](const kit::Notification&) {
            if (auto self = weak.lock()) self->orientationChanged();
        });
    orientationChanged();
    defaults.setInteger(kLensKey, lens);

    for (auto* v : std::initializer_list<kit::View*>{zoomButton.get(), zoomSlider.get(), zoomSliderback.get()})
        v->setAlpha(1);
    layoutZoomControls(false);
    // After 1.5 seconds removeManyPhoto hides the tip and, for the normal and miniature lenses,
    // the shot counter.
    pending_.push_back(kit::RunLoop::main().postDelayed(
        kit::seconds(1.5), weakAction([](camera_newViewController& s) { s.removeManyPhoto(); })));

    int setting = readInt(countdownKey(lens).c_str());
    if (setting <= 0) {
        // When nothing positive is stored, the default is 3 for the normal, puzzle and miniature
        // lenses and 4 for the others, and it is written back at once.
        setting = (lens == kNormalLens || lens == kPuzzleLens || lens == kMiniatureLens) ? 3 : 4;
        defaults.setInteger(countdownKey(lens), setting);
    }
    g_SettimeOutType = setting;
    setShutterImage("camerabutton.png");
    conbutton->setImage(named("camerabutton_over.png"), kit::ControlStates::Highlighted);
    if (g_SettimeOutType > 0) setTimeOutone();

    if (lens == kPuzzleLens) {
        setupPuzzleLens();
    } else {
        g_changeLayoutButton->setHidden(false);
        // The four-shot, two-picture and miniature lenses use setupStoredLens; any other
        // non-puzzle lens takes one shot per press.
        if (lens == kFourShotLens || lens == kTwoPictureLens || lens == kMiniatureLens) {
            setupStoredLens(lens);
        } else {
            Reporting::sharedInstance()->pushEvent(109010, std::string());
            tixingImage->setImage(named("tixing_normaln.png"));
            takephotonum = 1;
        }
    }
    // Closes the lens list the same way clickClearBG does, without its button images or fade-in.
    if (topback) topback->removeFromSuperview();
    if (scroll) scroll->removeFromSuperview();
    if (topView) topView->removeFromSuperview();
    topback.reset();
    scroll.reset();
    topView.reset();
    count = 1;
}

void camera_newViewController::setCounterText(const std::string& text, bool shown) {
    counterLabel_->setText(text);
    counterLabel_->setHidden(!shown);
}

void camera_newViewController::removeManyPhoto() {
    tixingBG->setAlpha(0);
    // The counter is cleared only for lenses that shoot once; four-shot and two-picture keep their
    // "4" or "2".
    if (fearureID == kNormalLens || fearureID == kMiniatureLens) setCounterText("", false);
}

void camera_newViewController::closecamera() {
    if (whiteFlash_) whiteFlash_->setBackgroundColor(kit::Color::clear());
}

void camera_newViewController::showAltert(const std::string& text) {
    // A single-button alert that shows the given text.
    kit::AlertView::create("注意", text, {}, std::string("OK"))->show();
}

// --- ratio and masks

void camera_newViewController::changeLayEvent() {
    auto& defaults = kit::UserDefaults::standard();
    if (fearureID == kFourShotLens || fearureID == kTwoPictureLens) {
        if (fearureID == kFourShotLens) {
            // The four-shot layout cycles 2 to 3 to 1 to 2, the two-picture layout cycles 1 to 2,
            // and the counter shows the shots per press.
            changeFourTag = changeFourTag == 3 ? 1 : changeFourTag == 2 ? 3 : 2;
            takephotonum = 4;
            setCounterText("4", true);
            defaults.setInteger(kFourCameraKey, changeFourTag);
        } else {
            changeLayTag = changeLayTag == 1 ? 2 : 1;
            takephotonum = 2;
            setCounterText("2", true);
            defaults.setInteger(kTwoCameraKey, changeLayTag);
        }
        defaults.synchronize();
    } else {
        if (changeStandard == k16by9) {
            // The button only moves between 1:1 and 4:3: 16:9 leaves for 4:3, and the key holds
            // what reads back as 4:3.
            defaults.setInteger(kRatioKey, 2);
            changeStandard = k4by3;
            g_changeLayoutButton->setImage(named("4bi3.png"));
        } else {
            // Stores the current ratio code, which reads back as the new ratio: 1:1 (2) reads as
            // 4:3, and 4:3 (3) reads as 1:1.
            defaults.setInteger(kRatioKey, changeStandard);
            if (changeStandard == k1by1) {
                changeStandard = k4by3;
                g_changeLayoutButton->setImage(named("4bi3.png"));
            } else if (changeStandard == k4by3) {
                changeStandard = k1by1;
                g_changeLayoutButton->setImage(named("1bi1.png"));
            }
        }
        defaults.synchronize();
    }
    Reporting::sharedInstance()->pushEvent(109013, std::string());
    orientationChanged();
}

void camera_newViewController::setMasks(const std::optional<kit::Rect>& upper, const std::optional<kit::Rect>& lower,
                                        bool clearKept) {
    // Clearing removes both images and frames. Otherwise only the given rects are applied, and an
    // empty optional keeps that mask's frame.
    if (clearKept) {
        four_two_cover_up->setImage(nullptr);
        four_two_cover_down->setImage(nullptr);
        four_two_cover_up->setFrame({});
        four_two_cover_down->setFrame({});
        return;
    }
    if (upper) four_two_cover_up->setFrame(*upper);
    if (lower) four_two_cover_down->setFrame(*lower);
}

void camera_newViewController::orientationChanged() {
    // Does nothing before getCamera has made the masks.
    if (!four_two_cover_up) return;
    four_two_cover_up->setImage(named("fourandtwocover.png"));
    four_two_cover_down->setImage(named("fourandtwocover.png"));
    // With no controller, portrait (1) is assumed.
    const int o = cam ? cam->getOrientation() : 1;
    const double d = isFourInch() ? 44 : 0, H = screenHeight();
    const bool puzzle = fearureID == kPuzzleLens;
    // Returns the button to the identity transform before setting its frame, so the frame is set
    // unrotated and then turned.
    auto place = [](const std::shared_ptr<kit::Button>& b, const kit::Rect& r, double turn) {
        if (!b) return;
        b->setTransform(kit::AffineTransform::identity());
        b->setFrame(r);
        if (turn != 0) b->setTransform(kit::AffineTransform::rotation(turn));
    };
    if (o == 1) {
        place(cancelButton, {10, 10, 40, 40}, 0);
        place(sharpLight, {270, 10, 40, 40}, 0);
        place(frontCamera, {120, 11, 80, 40}, 0);
    } else if (o == 3) {
        place(cancelButton, {270, 10, 40, 40}, kPi / 2);
        place(frontCamera, puzzle ? kit::Rect{250, 131, 80, 40} : kit::Rect{250, 171 + d, 80, 40}, kPi / 2);
        place(sharpLight, puzzle ? kit::Rect{270, 250, 40, 40} : kit::Rect{270, 340 + 2 * d, 40, 40}, kPi / 2);
    } else if (o == 4) {
        place(sharpLight, {10, 10, 40, 40}, -kPi / 2);
        place(cancelButton, puzzle ? kit::Rect{10, 250, 40, 40} : kit::Rect{10, 340 + 2 * d, 40, 40}, -kPi / 2);
        place(frontCamera, puzzle ? kit::Rect{0, 131, 80, 40} : kit::Rect{0, 176 + d, 80, 40}, -kPi / 2);
    } else {
        // Orientations other than 1, 3 and 4 return here, leaving controls and masks as they were.
        return;  // upside down: as it was
    }
    const bool landscape = o == 3 || o == 4;
    using R = kit::Rect;
    switch (fearureID) {
        case kNormalLens:
        case kMiniatureLens:
            // 4:3 fills the preview, so the masks are cleared. 1:1 bars the top and bottom, and
            // 16:9 bars the left and right sides.
            if (changeStandard == k4by3) setMasks({}, {}, true);
            else if (changeStandard == k1by1)
                setMasks(R{0, 0, 321, 52 + d}, landscape ? R{0, 372 + d, 321, 52 + d} : R{0, 372 + d, 321, 54 + d}, false);
            else if (changeStandard == k16by9)
                setMasks(R{0, 0, 40.75, H - 57}, landscape ? R{279.25, 0, 40.75, H - 57} : R{279.25, 0, 40.75, H - 55},
                         false);
            break;
        case kPuzzleLens: setMasks({}, {}, true); break;
        case kFourShotLens:
            if (changeFourTag == 1) {
                // Layout 1 in landscape calls setMasks nowhere, so the masks keep their earlier
                // frames with the cover image set above.
                if (!landscape) setMasks(R{0, 0, 321, 51}, R{0, 370, 321, 53}, false);
            } else if (changeFourTag == 2) {
                if (landscape) setMasks(R{0, 0, 65.8, 423}, R{254.2, 0, 65.8, 423}, false);
                else setMasks(R{0, 0, 321, 141}, R{0, 283, 321, 143}, false);
            } else if (changeFourTag == 3) {
                if (landscape) setMasks(R{0, 0, 321, 141}, R{0, 283, 321, 141}, false);
                else setMasks(R{0, 0, 65.925, 423}, R{254.2, 0, 188.15, 425}, false);
            }
            break;
        case kTwoPictureLens:
            if (changeLayTag == 1) {
                if (landscape) setMasks(R{0, 0, 18.7, 423}, R{301.3, 0, 18.7, 423}, false);
                else setMasks(R{0, 0, 321, 106}, R{0, 318, 321, 108}, false);
            } else if (changeLayTag == 2) {
                if (landscape) setMasks(R{0, 0, 321, 105.35}, R{0, 318.65, 321, 105}, false);
                else setMasks(R{0, 0, 18.7, 423}, R{301.3, 0, 18.7, 425}, false);
            }
            break;
        default: break;
    }
}

// --- leaving and coming back

void camera_newViewController::backView() {
    // Leaving waits for pending shots like a lens change, then runs this again.
    if (waitForShots(weakAction([](camera_newViewController& s) { s.backView(); }))) return;
    clearViewFromKeyWindow();
    stopSeriesTimer();
    if (imageArray) imageArray->clear();
    imagebuttonArray.clear();
    // With a controller, closing is handed to it. Without one, imagePickerAndAVCaptureClose runs
    // here directly.
    if (cam) cam->closeMe();
    else imagePickerAndAVCaptureClose();
}

void camera_newViewController::imagePickerAndAVCaptureClose() {
    // The controller and the orientation observer are released before the screen is popped.
    cam.reset();
    orientationObservation_.reset();
    if (auto* nav = navigationController()) nav->popViewController(false);
}

// Coming back from the collage screen rebuilds the whole camera; getCamera keeps imageArray if it
// already exists.
void camera_newViewController::pintuViewCallBack() { getCamera(); }

void camera_newViewController::stopSeriesTimer() {
    // Stops both the running series timer and the armed one, and clears the flags and countdown
    // view that belong to them.
    if (times) times->invalidate();
    times.reset();
    if (armedTimer_) armedTimer_->invalidate();
    armedTimer_.reset();
    isSetTimeOut = false;
    isCountDown = false;
    if (countdownView_) countdownView_->setHidden(true);
}
