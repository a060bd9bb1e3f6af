// The crop step's layout, set-up, ratio choices, box and shade pictures, tooltip and cancel.
#include "Classes/CameraNew/PickerImageController.h"

#include <cmath>

#include "Classes/CameraNew/model/CropGeometry.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/RunLoop.h"
#include "kit/graphics/Text.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Controls.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

namespace {

// Shared by both crop steps for the life of the process; main thread only.
int g_turnAngle = 0;

// Without a highlighted image name, the button keeps only its normal image.
std::shared_ptr<kit::Button> pictureButton(const kit::Rect& frame, const char* normal, const char* highlighted) {
    auto b = std::make_shared<kit::Button>(frame);
    b->setImage(kit::Image::named(normal));
    if (highlighted) b->setImage(kit::Image::named(highlighted), kit::ControlStates::Highlighted);
    return b;
}

std::shared_ptr<kit::Label> smallLabel(const kit::Rect& frame, const std::string& text, double size) {
    auto l = std::make_shared<kit::Label>(frame);
    l->setText(text);
    l->setFont(kit::Font::systemFont(size));
    l->setTextColor(kit::Color::white());
    l->setBackgroundColor(kit::Color::clear());
    l->setTextAlignment(kit::TextAlignment::Center);
    return l;
}

}  // namespace

// The angle is one file-level variable, so every crop controller reads and writes the same value.
int PickerImageController::turnAngle() { return g_turnAngle; }
void PickerImageController::setTurnAngle(int degrees) { g_turnAngle = degrees; }

PickerImageController::PickerImageController(std::string nibName) : nibName_(std::move(nibName)) {}

// Stops both timers so they fire no further callbacks for this controller; their blocks hold only
// weak references anyway.
PickerImageController::~PickerImageController() {
    if (tooltipTimer) tooltipTimer->invalidate();
    if (timer) timer->invalidate();
}

// The root is always 320 points wide and as tall as the screen; buildLayout runs after setView
// because it reads view().
void PickerImageController::loadView() {
    auto v = kit::View::make(kit::Rect(0, 0, 320, kit::Screen::mainScreen().bounds().height()));
    v->setBackgroundColor(kit::Color::fromWords(30, 28, 27));
    v->setMultipleTouchEnabled(true);
    setView(v);
    buildLayout();
}

// Places the controls in code, measured from the bottom bar's top (barY = H − 55). For example,
// with H = 568 the bar starts at 513, the sliders at 479 and the ratio panel at 427. Only the
// "PickerImageView-iphone5" name moves the photo area 44 points down and the title from y 6 to y
// 10.
void PickerImageController::buildLayout() {
    kit::View& root = *view();
    const double H = root.bounds().height();
    const bool tall = nibName_ == "PickerImageView-iphone5";
    const double top = tall ? 44 : 0;
    const double barY = H - kBottomBarHeight;

    // The photo view starts at 320×425 and the box at 320×320; setImageToFrame and the ratio
    // choice resize both later.
    imageView = std::make_shared<kit::ImageView>(kit::Rect(0, top, 320, 425));
    imageView->setUserInteractionEnabled(true);
    imageView->setMultipleTouchEnabled(true);
    root.addSubview(imageView);
    rateImageView = std::make_shared<kit::ImageView>(kit::Rect(0, top, 320, 320));
    rateImageView->setUserInteractionEnabled(false);
    root.addSubview(rateImageView);

    pickImgLabel = smallLabel({60, tall ? 10.0 : 6.0, 200, 24}, "", 17);
    pickImgLabel->setFont(kit::Font::boldSystemFont(17));
    root.addSubview(pickImgLabel);
    tooltipImageView = std::make_shared<kit::ImageView>(kit::Rect(60, top + 40, 200, 44));
    tooltipImageView->setImage(kit::Image::named("crop_tooltip.png"));
    tooltipImageView->setUserInteractionEnabled(false);
    root.addSubview(tooltipImageView);

    // Brightness and contrast above the bottom bar.
    const double sliderY = barY - 34;
    root.addSubview(smallLabel({4, sliderY, 40, 23}, "亮度", 12));
    root.addSubview(smallLabel({162, sliderY, 40, 23}, "对比度", 12));
    // Both sliders run from −50 to 50, start at 0 and report while dragging; their tags set them
    // apart.
    lightSlider = std::make_shared<kit::Slider>(kit::Rect(44, sliderY, 110, 23));
    lightSlider->setTag(kLightTag);
    compareSlider = std::make_shared<kit::Slider>(kit::Rect(204, sliderY, 110, 23));
    compareSlider->setTag(kCompareTag);
    for (auto* s : {lightSlider.get(), compareSlider.get()}) {
        s->setMinimumValue(-50);
        s->setMaximumValue(50);
        s->setValue(0);
        s->setContinuous(true);
    }
    root.addSubview(lightSlider);
    root.addSubview(compareSlider);
    // The value bubble starts hidden and holds dataLabel.
    percentImageView = std::make_shared<kit::ImageView>(kit::Rect(0, 0, 56, 30));
    percentImageView->setImage(kit::Image::named("crop_percent_bg.png"));
    percentImageView->setHidden(true);
    dataLabel = smallLabel({0, 0, 56, 26}, "", 13);
    percentImageView->addSubview(dataLabel);
    root.addSubview(percentImageView);

    // The ratio panel, hidden from the start.
    bottomImageView = std::make_shared<kit::ImageView>(kit::Rect(60, barY - 86, 200, 44));
    bottomImageView->setImage(kit::Image::named("crop_rate_panel.png"));
    root.addSubview(bottomImageView);
    label = smallLabel({64, barY - 84, 40, 40}, "比例", 12);
    root.addSubview(label);
    rate11Button = std::make_shared<kit::Button>(kit::Rect(104, barY - 82, 48, 36));
    rate43Button = std::make_shared<kit::Button>(kit::Rect(156, barY - 82, 48, 36));
    rate169Button = std::make_shared<kit::Button>(kit::Rect(208, barY - 82, 48, 36));
    for (auto* b : {rate11Button.get(), rate43Button.get(), rate169Button.get()}) root.addSubview(b->self());

    bottomBar = std::make_shared<kit::ImageView>(kit::Rect(0, barY, 320, kBottomBarHeight));
    bottomBar->setImage(kit::Image::named("bar_bg_camera.png"));
    root.addSubview(bottomBar);
    // Five buttons sit across the bar at x 10, 70, 137.5, 205 and 265; only share gets its
    // highlighted image here, and viewDidLoad adds the rest.
    deleteButton = pictureButton({10, barY + 5, 45, 45}, "reselect.png", nullptr);
    turnright = pictureButton({70, barY + 5, 45, 45}, "CameraModelRotate.png", nullptr);
    rateButton = pictureButton({137.5, barY + 5, 45, 45}, "4_3.png", nullptr);
    shareButton = pictureButton({205, barY + 5, 45, 45}, "crop_share.png", "crop_share_over.png");
    pickButton = pictureButton({265, barY + 5, 45, 45}, "beauty.png", nullptr);
    for (auto* b : {deleteButton.get(), turnright.get(), rateButton.get(), shareButton.get(), pickButton.get()})
        root.addSubview(b->self());

    // Every action and target below locks this weak pointer, so the controls never keep the
    // controller alive and a late event is dropped.
    auto weak = weakSelf<PickerImageController>();
    auto on = [weak](auto fn) {
        return [weak, fn] {
            if (auto self = weak.lock()) fn(*self);
        };
    };
    deleteButton->addAction(on([](PickerImageController& s) { s.pressedCancel(); }), kit::ControlEvent::TouchUpInside);
    // The turn button passes its own tag, which is set to kTurnTag only in viewDidLoad.
    turnright->addAction(on([](PickerImageController& s) { s.turnpicchange(s.turnright->tag()); }),
                         kit::ControlEvent::TouchUpInside);
    rateButton->addAction(on([](PickerImageController& s) { s.pressedPickJingTou(); }),
                          kit::ControlEvent::TouchUpInside);
    shareButton->addAction(on([](PickerImageController& s) { s.clickShare(); }), kit::ControlEvent::TouchUpInside);
    pickButton->addAction(on([](PickerImageController& s) { s.pressedPick(); }), kit::ControlEvent::TouchUpInside);
    rate11Button->addAction(on([](PickerImageController& s) { s.pressedButton11(); }),
                            kit::ControlEvent::TouchUpInside);
    rate43Button->addAction(on([](PickerImageController& s) { s.pressedButton43(); }),
                            kit::ControlEvent::TouchUpInside);
    rate169Button->addAction(on([](PickerImageController& s) { s.pressedButton169(); }),
                             kit::ControlEvent::TouchUpInside);
    // A slider change goes to dealImageWithSlider with the slider itself; releasing inside or
    // outside calls touchUp.
    for (auto* s : {lightSlider.get(), compareSlider.get()}) {
        s->addTarget(
            [weak](kit::Control& sender, kit::ControlEvents) {
                if (auto self = weak.lock()) self->dealImageWithSlider(static_cast<kit::Slider&>(sender));
            },
            kit::ControlEvent::ValueChanged);
        s->addAction(on([](PickerImageController& self) { self.touchUp(); }),
                     kit::ControlEvent::TouchUpInside | kit::ControlEvent::TouchUpOutside);
    }
}

// Pan is limited to one touch so a two-finger gesture reaches the pinch; each call adds another
// pair of recognizers to the photo view.
void PickerImageController::addPanAndPinch() {
    auto weak = weakSelf<PickerImageController>();
    auto pan = std::make_shared<kit::PanGestureRecognizer>([weak](kit::GestureRecognizer& g) {
        if (auto self = weak.lock()) self->movieImageFun(g);
    });
    pan->maximumNumberOfTouches = 1;
    imageView->addGestureRecognizer(pan);
    auto pinch = std::make_shared<kit::PinchGestureRecognizer>([weak](kit::GestureRecognizer& g) {
        if (auto self = weak.lock()) self->scaleToPiece(g);
    });
    imageView->addGestureRecognizer(pinch);
}

// Resets the turn angle shared with the other crop step, so a turn left over from an earlier
// screen is dropped.
void PickerImageController::viewDidLoad() {
    pickImgLabel->setText(kit::Bundle::main().localizedString(kTitleKey));
    setTurnAngle(0);
    if (timer) timer->invalidate();
    timer.reset();
    traveButton = kLoaded;
    hiddenTooltipButton();
    // Taken from the layout's photo frame (320×425) before setImageToFrame resizes it.
    maxImageViewWidth = imageView->frame().width();
    maxImageViewHeight = imageView->frame().height();
    imageArray.clear();
    turnright->setTag(kTurnTag);
    turnright->setImage(kit::Image::named("CameraModelRotate_over.png"), kit::ControlStates::Highlighted);
    deleteButton->setImage(kit::Image::named("reselect_hover.png"), kit::ControlStates::Highlighted);
    pickButton->setImage(kit::Image::named("beauty_hover.png"), kit::ControlStates::Highlighted);
    addPanAndPinch();
    view()->sendSubviewToBack(rateImageView.get());
    traceTip = 0;
    auto weak = weakSelf<PickerImageController>();
    // Repeats every 3 seconds. The first fire only sets traceTip to 1 and the second hides the
    // tooltip and stops the timer, so the tooltip stays up about 6 seconds.
    tooltipTimer = kit::Timer::scheduled(kit::seconds(3.0), true, [weak](kit::Timer&) {
        if (auto self = weak.lock()) self->showTooltip();
    });
    const std::pair<kit::Button*, const char*> titles[] = {
        {rate11Button.get(), "1:1"}, {rate43Button.get(), "4:3"}, {rate169Button.get(), "16:9"}};
    for (const auto& [button, title] : titles) {
        button->setFont(kit::Font::boldSystemFont(12));
        button->setTitle(std::string(title));
    }
    // The shade spans the screen above the bottom bar, e.g. 480 − 55 = 425 points tall.
    const double shadeHeight = kit::Screen::mainScreen().bounds().height() - bottomBar->frame().height();
    coverView = std::make_shared<kit::ImageView>(kit::Rect(0, 0, 320, shadeHeight));
    coverView->setUserInteractionEnabled(false);
    view()->addSubview(coverView);
    // With the box sent back earlier and the photo sent back in setImageToFrame, the stack ends as
    // photo, then shade, then box, so the shade darkens the photo but not the box outline.
    view()->sendSubviewToBack(coverView.get());
    // Must follow the shade's creation: the ratio choice made inside sets coverView's image.
    setImageToFrame();
}

void PickerImageController::viewDidAppear(bool animated) {
    kit::ViewController::viewDidAppear(animated);
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, false);
}

void PickerImageController::setImageToFrame() {
    // Without a photo nothing is placed and no ratio is chosen.
    if (!sourceImage) return;
    imageView->setFrame(crop_geometry::aspectFit(imageView->frame(), sourceImage->size(), false));
    imageView->setImage(sourceImage);
    initWH(sourceImage);
    view()->sendSubviewToBack(imageView.get());
    const kit::Size s = sourceImage->size();
    // A photo within 0.1 of square gets 1:1, otherwise 4:3. For example, 1000×950 gives 1.053, so
    // 1:1; 1200×900 gives 1.333, so 4:3.
    if (std::fabs(s.width / s.height - 1) < 0.1) pressedButton11();
    else pressedButton43();
}

void PickerImageController::initWH(const kit::ImagePtr& photo) {
    // The centre is kept before the resize so the photo and every box later centre on the same
    // point.
    cp = imageView->center();
    const crop_geometry::Boxes b = crop_geometry::firstStepBoxes(photo->size());
    zhengWidth = b.side;
    width = b.box43.width;
    height = b.box43.height;
    width_169 = b.box169.width;
    height_169 = b.box169.height;
    imageView->setFrame({0, 0, b.photoView.width, b.photoView.height});
    imageView->setImage(photo);
    imageView->setCenter(cp);
    // Marks the photo as placed but no ratio chosen yet.
    traveButton = kPlaced;
}

void PickerImageController::pressedButton11() { chooseRatio(k11); }
void PickerImageController::pressedButton43() { chooseRatio(k43); }
void PickerImageController::pressedButton169() { chooseRatio(k169); }

// Only 1:1 switches to 4:3; 4:3, 16:9 and the no-ratio states all switch to 1:1.
void PickerImageController::pressedPickJingTou() {
    if (traveButton == k11) pressedButton43();
    else pressedButton11();
}

// The size is set at the origin first, then the box is centred on cp.
void PickerImageController::placeBox(double w, double h) {
    rateImageView->setFrame({0, 0, w, h});
    rateImageView->setCenter(cp);
}

// The scale is applied first and the turn after it, in degrees; 90 becomes π/2. A scale of 1 is
// skipped.
void PickerImageController::resetPhotoTransform(double scale) {
    kit::AffineTransform t = kit::AffineTransform::identity();
    if (scale != 1) t = t.scaled(scale, scale);
    imageView->setTransform(t.rotated(turnAngle() * M_PI / 180));
}

// Exactly one ratio flag is set. Any code other than 1:1 and 4:3 falls to the 16:9 box.
void PickerImageController::chooseRatio(int code) {
    is11 = code == k11;
    is43 = code == k43;
    is169 = code == k169;
    hiddenTooltipButton();
    if (is11) rateButton->setImage(kit::Image::named("1_1.png"));
    if (is43) rateButton->setImage(kit::Image::named("4_3.png"));
    if (is169) {
        rateButton->setImage(kit::Image::named("16-9.png"));
        rateButton->setImage(kit::Image::named("16-9_hover.png"), kit::ControlStates::Highlighted);
    }
    if (is11) placeBox(zhengWidth, zhengWidth);
    else if (is43) placeBox(width, height);
    else placeBox(width_169, height_169);
    // Drops any pinch scale but keeps the shared turn, and re-centres the photo under the box.
    resetPhotoTransform(1);
    imageView->setCenter(cp);
    const kit::Rect box = rateImageView->frame();
    // The outline is drawn at the box's current size; getCoverImage then snaps the box to whole
    // pixels, and the shade's hole follows the snapped frame.
    rateImageView->setImage(drawFrame(box.height(), box.width()));
    coverView->setImage(getCoverImage(*rateImageView));
    // Set after the box and shade are done, so pressedPickJingTou sees the new ratio.
    traveButton = code;
    imageFitToBound();
}

// Resizes the photo view to the size fitToArea gives for its current size and re-centres it on the
// box centre.
void PickerImageController::imageFitToBound() {
    const kit::Size fitted = crop_geometry::fitToArea(imageView->frame().size);
    imageView->setFrame({0, 0, fitted.width, fitted.height});
    imageView->setCenter(cp);
}

// Hides the ratio label, panel and three buttons; null pointers are skipped, so it can run before
// the layout exists.
void PickerImageController::hiddenTooltipButton() {
    for (kit::View* v : std::initializer_list<kit::View*>{label.get(), bottomImageView.get(), rate11Button.get(),
                                                          rate169Button.get(), rate43Button.get()})
        if (v) v->setHidden(true);
}

void PickerImageController::showTooltip() {
    if (traceTip == 0) {
        traceTip = 1;
        return;
    }
    if (tooltipTimer) tooltipTimer->invalidate();
    tooltipTimer.reset();
    tooltipImageView->setHidden(true);
    ++traceTip;
}

// Takes height first but passes width first to boxPicture.
kit::ImagePtr PickerImageController::drawFrame(double h, double w) {
    return crop_geometry::boxPicture(w, h, 4, kit::Color::fromWords(211, 26, 54));
}

// Rewrites the box's frame as the snapped rectangle, so the box and the shade's hole match. Before
// the shade view exists, the height passed is 0.
kit::ImagePtr PickerImageController::getCoverImage(kit::ImageView& box) {
    const kit::Rect whole = crop_geometry::snapped(box.frame());
    box.setFrame(whole);
    return crop_geometry::shadePicture(whole, coverView ? coverView->frame().height() : 0);
}

// Does nothing if the delegate is gone.
void PickerImageController::pressedCancel() {
    if (auto d = delegate.lock()) d->pressedCancel();
}
