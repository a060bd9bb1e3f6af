/*
 * Runs the blur-mask tool. A half-size preview of the photo is shown blurred, and an inner and an
 * outer ring, or two stretched bands, mark the mask's two radii and its centre; the user can drag,
 * pinch, turn and resize them. A settled gesture starts a background job that builds a mask
 * overlay and a composite from the preview. Only the newest job's result is shown, and the
 * progress overlay stays up while any job runs. On confirm, the geometry is scaled to the working
 * photo, stored as the hub's single parameter record and applied off the main thread before the
 * hub takes the result.
 */
#include "Classes/beauty_view/VirualOpertator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Classes/CameraNew/model/dealImagePart.h"
#include "Classes/beauty_view/BeautyMainViewController.h"
#include "Classes/beauty_view/VexaSlider.h"
#include "Classes/beauty_view/model/RecoverVirualParam.h"
#include "Classes/beauty_view/model/ToolPixels.h"
#include "Classes/beauty_view/vexa_camera_rotation_deal_process.h"
#include "Classes/widgets/create_active_factory.h"
#include "VexaImage/blur/VexaBlur.h"
#include "VexaImage/mask/VexaFocusMask.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/Text.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Button.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

using layout = vexa_camera_rotation_deal_process;

namespace {

const kit::Color kPaleRose = kit::Color::fromWords(255, 243, 243);
const kit::Color kSliderBarColour = kit::Color::fromWords(138, 26, 33);
const kit::Color kOutlineColour = kit::Color::fromWords(202, 117, 136);
constexpr double kBorder = 2;
// The band is centred on x = 160 (-240 + 800 / 2) and reaches far past a 320-wide view on both
// sides.
constexpr double kBandX = -240;
constexpr double kBandWidth = 800;
constexpr double kPi = 3.14159265358979323846;

// Process-wide, main thread only: which strength the strength button picks next.
bool gStrengthToggle = true;

kit::Rect design(double x, double y, double w, double h) {
    return create_active_factory::autoresize_to_main_bound({x, y, w, h}, 0, 0);
}

// The integer part of a length or position, kept within what the mask operations accept;
// NaN counts as 0.
int toInt(double v) {
    if (std::isnan(v)) return 0;
    // Clamping before the cast keeps the double within int range. The cast then drops the fraction
    // toward zero: 12.9 gives 12 and -3.7 gives -3.
    return int(std::clamp(v, double(-vexa::kMaxBandLength), double(vexa::kMaxBandLength)));
}

// A band turned as it shows on screen, about its centre: a band stretched by the pinch stays
// a band (never a slanted one) and its shift stays as it was.
kit::AffineTransform turnedOnScreen(const kit::AffineTransform& t, double radians) {
    // The translation is cleared before the turn and restored after, so turning does not swing the
    // band's offset around the origin.
    kit::AffineTransform linear = t;
    linear.tx = linear.ty = 0;
    kit::AffineTransform out = linear.concat(kit::AffineTransform::rotation(radians));
    out.tx = t.tx;
    out.ty = t.ty;
    return out;
}

bool finitePoint(kit::Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

// The mask as the main thread sees it when a job starts.
struct VirualOpertator::Geometry {
    // Circle fields are filled when circle is true, band fields otherwise; the rest stay 0.
    kit::Rect preview;
    bool circle = true;
    double innerWidth = 0, outerWidth = 0;
    kit::Point innerCentre;
    double innerHeight = 0, outerHeight = 0;  // bands, their height factors included
    kit::Point bandCentre;
    double angle = 0;
    int strength = 3;
};

// The shared pixel helper is copied into each job, so jobs keep it alive on their own.
VirualOpertator::VirualOpertator() : pixels_(ToolPixels::current()) {}

VirualOpertator::~VirualOpertator() {
    // Stops a pending settle timer so it cannot fire on a dying screen, and takes down any overlay
    // still up.
    if (delayed_) delayed_->invalidate();
    dealImagePart::dismissProgressionAlter(alterLoad);
}

void VirualOpertator::viewDidLoad() {
    view()->setBackgroundColor(kPaleRose);
    const double h = view()->bounds().height();
    // Both bars start at y = h, just below the bottom edge. InitVirualUI slides the slider bar up
    // 80 and the button bar up 40, so the button bar ends in the last 40 points with the slider
    // bar right above it.
    bottom_bg = kit::View::make<kit::ImageView>(kit::Rect{0, h, 320, 40});
    bottom_bg->setImage(kit::Image::named("beauty_sub_bottom_bar.png"));
    bottom_bg->setUserInteractionEnabled(true);
    view()->addSubview(bottom_bg);
    slider_bg = kit::View::make<kit::ImageView>(kit::Rect{0, h, 320, 40});
    slider_bg->setBackgroundColor(kSliderBarColour);
    slider_bg->setUserInteractionEnabled(true);
    view()->addSubview(slider_bg);
    // The hub may size the view after it loaded: the bars keep to its bottom edge.
    bottom_bg->setAutoresizingMask(kit::Autoresizing::FlexibleTopMargin);
    slider_bg->setAutoresizingMask(kit::Autoresizing::FlexibleTopMargin);
    VirualParamArry.clear();
    // This hidden image view only carries the photo and its fitted frame; miniatureSetImage reads
    // its image and frame size.
    ViuralImageView = kit::View::make<kit::ImageView>(kit::Rect{});
    ViuralImageView->setHidden(true);
    view()->addSubview(ViuralImageView);
}

std::shared_ptr<kit::Button> VirualOpertator::barButton(const kit::Rect& frame, const char* normal, const char* over,
                                                        std::function<void()> act, kit::View& bar, bool centred) {
    // A missing picture name gives a null image, and an empty action registers nothing. With
    // centred set, only y changes, to the bar's vertical middle.
    auto b = create_active_factory::create_button_with_frame(frame, normal ? kit::Image::named(normal) : nullptr,
                                                             over ? kit::Image::named(over) : nullptr);
    if (act) b->addAction(std::move(act), kit::ControlEvent::TouchUpInside);
    bar.addSubview(b);
    if (centred) b->setCenter({b->center().x, bar.bounds().height() / 2});
    return b;
}

void VirualOpertator::InitVirualUI() {
    (void)view();
    // view() runs first so the view, and with it the bars built in viewDidLoad, exists before
    // buttons go on them.
    initTopView();
    jobsRunning_ = 0;
    isyuan = true;
    blurvalue = 3;
    yuanZoomValue = kCircleRatio;
    fanZoomValue = kBandRatio;
    // The strength toggle is process-wide, so it is reset here and each opening starts at the same
    // point of its 5/3 alternation.
    gStrengthToggle = true;
    initSlier_with_Virual(0);
    auto slider = slider_bg, bottom = bottom_bg;
    // The bars move by transform, so slideOut's opposite offsets bring them back exactly.
    kit::ViewAnimation::animate(0.1, [slider, bottom] {
        slider->setTransform(slider->transform().translated(0, -80));
        bottom->setTransform(bottom->transform().translated(0, -40));
    });
}

void VirualOpertator::initTopView() {
    std::weak_ptr<VirualOpertator> weak = std::static_pointer_cast<VirualOpertator>(selfController());
    // on wraps a member function in a weak-capturing action; click does the same for minz_click
    // with a fixed tag.
    auto on = [weak](void (VirualOpertator::*fn)()) {
        return [weak, fn] {
            if (auto self = weak.lock()) ((*self).*fn)();
        };
    };
    auto click = [weak](int tag) {
        return [weak, tag] {
            if (auto self = weak.lock()) self->minz_click(tag);
        };
    };
    // Sure and cancel sit at the bar's two ends. Each shape gets a small and a big button in one
    // frame with the same tag. The big one is added second, so it lies on top, and only it is
    // wired to minz_click.
    sureButton_ = barButton(design(556, 6, 80, 80), "senior_sure.png", "senior_sure_over.png",
                            on(&VirualOpertator::pressedSure), *bottom_bg, true);
    cancelButton_ = barButton(design(4, 8, 80, 80), "senior_delete.png", "senior_delete_over.png",
                              on(&VirualOpertator::pressedDelete), *bottom_bg, true);
    SquareVirualButton = barButton(design(210, 10, 110, 62), "senior_left.png", nullptr, {}, *bottom_bg, true);
    bigSquareVirualButton =
        barButton(design(210, 10, 110, 62), "minz_zhengfangxing_icon.png", nullptr, click(kBandTag), *bottom_bg, true);
    CircularVirualButton = barButton(design(320, 10, 110, 62), "senior_right_over.png", nullptr, {}, *bottom_bg, true);
    bigCircularVirualButton =
        barButton(design(320, 10, 110, 62), "minz_yuanxing_over.png", nullptr, click(kCircleTag), *bottom_bg, true);
    bigCircularVirualButton->setBackgroundColor(kit::Color::clear());
    for (auto* b : {SquareVirualButton.get(), bigSquareVirualButton.get()}) b->setTag(kBandTag);
    for (auto* b : {CircularVirualButton.get(), bigCircularVirualButton.get()}) b->setTag(kCircleTag);
}

void VirualOpertator::initSlier_with_Virual(int unused) {
    (void)unused;
    std::weak_ptr<VirualOpertator> weak = std::static_pointer_cast<VirualOpertator>(selfController());
    auto label = kit::View::make<kit::Label>(design(20, 25, 70, 27));
    label->setText("模糊:");
    label->setFont(kit::Font::systemFont(12));
    label->setTextColor(kit::Color::white());
    label->setBackgroundColor(kit::Color::clear());
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setUserInteractionEnabled(false);
    slider_bg->addSubview(label);
    MediumFuzzyButton = barButton(
        design(85, 0, 78, 40), "minz_gao.png", nullptr,
        [weak] {
            if (auto self = weak.lock()) self->minz_click(kStrengthTag);
        },
        *slider_bg, true);
    MediumFuzzyButton->setTag(kStrengthTag);

    // The slider covers 1.0 to 2.0: the outer ring or band is 1 to 2 times the inner one. Dragging
    // resizes it live, and releasing starts the preview job.
    ViualSlider = kit::View::make<VexaSlider>(kit::Rect{100, 15, 150, 34});
    ViualSlider->init_slider(
        {-15, 0, 180, 34}, {"sliderThumb.png", "sliderThumb_hover.png", "zoomtop.png", "zoomtop.png"},
        [weak] {
            if (auto self = weak.lock()) self->changeMinz(self->ViualSlider->get_slider_value());
        },
        [weak] {
            if (auto self = weak.lock()) self->hiddminzview();
        },
        1.0f, 2.0f, 1.0f);
    ViualSlider->init_slider_left_view("slider_left.png", "slider_left_over.png", {0, 14, 5, 5});
    ViualSlider->init_slider_right_view("slider_right.png", "slider_right_over.png", {145, 14, 5, 5});
    ViualSlider->init_slider_center_view("slider_center.png", "slider_center_over.png", {5, 14, 140, 5});
    ViualSlider->setBackgroundColor(kit::Color::clear());
    // Shows the ratio of the current mode; right after InitVirualUI that is the circle's.
    ViualSlider->set_slider_value(float(isyuan ? yuanZoomValue : fanZoomValue));
    ViualSlider->update_slider();
    slider_bg->addSubview(ViualSlider);
    ViualSlider->setCenter({ViualSlider->center().x, slider_bg->bounds().height() / 2});
    // The reset button is not kept in a member; only its action matters.
    barButton(
        kit::Rect{270, 0, 40, 27}, "minz_reset.png", "minz_reset_over.png",
        [weak] {
            if (auto self = weak.lock()) self->minz_reset();
        },
        *slider_bg, true);
}

// --- the preview

void VirualOpertator::virualImageView(const kit::ImagePtr& photo) {
    (void)view();
    // photo_ is the full photo that keepparam and pressedSure apply the record to; the preview
    // works on a reduced copy.
    photo_ = photo;
    // rate is the view's width over 640, e.g. a 320-wide view gives 0.5. A null photo is laid out
    // with a zero size.
    const double rate = view()->bounds().width() / 640;
    layout::fit_uiimageView1(photo ? photo->size() : kit::Size{}, *ViuralImageView, rate);
    ViuralImageView->setImage(photo);
    miniatureSetImage(*ViuralImageView);
}

void VirualOpertator::DimissAllVirualToolView() {
    removeBandGestures();
    for (kit::View* v : {static_cast<kit::View*>(minz_blurphoto.get()), minzView.get(), minzView1.get()}) {
        if (v) v->removeFromSuperview();
    }
}

// Resets the tool state as InitVirualUI does, minus the strength toggle, then builds the preview.
// The blurred copy goes in a frame placed by the picture's shape, with the two rings centred on
// it.
void VirualOpertator::miniatureSetImage(kit::ImageView& holder) {
    DimissAllVirualToolView();
    jobsRunning_ = 0;
    isyuan = true;
    blurvalue = 3;
    yuanZoomValue = kCircleRatio;
    fanZoomValue = kBandRatio;
    if (ViualSlider) {
        ViualSlider->set_slider_value(float(kCircleRatio));
        ViualSlider->update_slider();
    }
    const kit::ImagePtr photo = holder.image();
    // The preview is half the picture's point size, so jobs work on less. Without an image it
    // stays null, and every later preview job then returns early.
    previewPicture_ = photo ? pixels_->fillSize(photo, {photo->size().width / 2, photo->size().height / 2}) : nullptr;

    const kit::Size size = holder.frame().size;
    const kit::Rect v = view()->bounds();
    const kit::Point centre{v.midX(), v.midY()};
    kit::Rect frame{0, 0, size.width, size.height};
    // A zero height gives ratio 0, which matches neither shape below, so the frame is centred.
    const double ratio = size.height != 0 ? size.width / size.height : 0;
    // iPhone 5 comes first and is centred both ways. Otherwise a ratio within 0.1 of 0.75 goes to
    // the top-left, and one within 0.1 of 0.5625 is centred across at the top; the first test wins
    // where the two overlap (0.65 to 0.6625). Example: 300 × 400 gives 0.75, so origin 0, 0.
    if (create_active_factory::isIphone5()) {
        frame = {centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height};
    } else if (size.height != 0 && std::fabs(ratio - 0.75) < 0.1) {
        frame = {0, 0, size.width, size.height};
    } else if (size.height != 0 && std::fabs(ratio - 0.5625) < 0.1) {
        frame = {centre.x - size.width / 2, 0, size.width, size.height};
    } else {
        frame = {centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height};
    }
    minz_orginphoto = kit::View::make<kit::ImageView>(frame);
    minz_orginphoto->setImage(previewPicture_);
    minz_psphoto = kit::View::make<kit::ImageView>(frame);
    minz_blurphoto = kit::View::make<kit::ImageView>(frame);
    // Blurred at the just-reset strength 3; the minz_click below blurs it again at the toggled
    // strength.
    minz_blurphoto->setImage(previewPicture_ ? pixels_->CreateGaussBlur(previewPicture_, kSigma, blurvalue) : nullptr);
    minz_blurphoto->setUserInteractionEnabled(true);
    minz_blurphoto->setMultipleTouchEnabled(true);
    view()->addSubview(minz_blurphoto);
    // The holder is kept through its own shared pointer.
    minz_orginimage_ = std::static_pointer_cast<kit::ImageView>(holder.self());

    const kit::Point middle{frame.midX(), frame.midY()};
    minzView = kit::View::make<kit::View>(kit::Rect{});
    minzView->setUserInteractionEnabled(false);
    minzView1 = kit::View::make<kit::View>(kit::Rect{});
    minzView1->setExclusiveTouch(true);
    minzView1->setMultipleTouchEnabled(true);
    const double outer = design(0, 0, 328, 328).width();
    // Both rings are centred on the preview's middle, the inner at kInnerRing across and the outer
    // at the design width 328.
    setRing(*minzView, {kInnerRing, kInnerRing}, middle);
    setRing(*minzView1, {outer, outer}, middle);
    for (auto* ring : {minzView.get(), minzView1.get()}) {
        ring->setClipsToBounds(true);
        ring->layer().borderColor = kOutlineColour;
        ring->layer().borderWidth = kBorder;
        view()->addSubview(ring->self());
    }
    view()->setMultipleTouchEnabled(true);

    // Flips the strength: with the toggle true, blurvalue becomes 5 and the toggle goes false;
    // with it false, blurvalue becomes 3. It also starts the first preview job, with the overlay.
    minz_click(kStrengthTag);
    // The bars are brought above the rings and preview just added.
    view()->bringSubviewToFront(slider_bg.get());
    view()->bringSubviewToFront(bottom_bg.get());
}

void VirualOpertator::setRing(kit::View& ring, kit::Size size, kit::Point centre) {
    ring.setTransform(kit::AffineTransform::identity());
    // The transform is cleared before the frame is set, so a band's turn or stretch does not carry
    // into the ring. A corner radius of half the width rounds a square size into a circle.
    ring.setFrame({centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height});
    ring.layer().cornerRadius = size.width / 2;
}

void VirualOpertator::showBorders(bool shown) {
    for (auto* ring : {minzView.get(), minzView1.get()}) {
        // A zero width hides the outline without removing the rings.
        if (ring) ring->layer().borderWidth = shown ? kBorder : 0;
    }
}

// --- controls

void VirualOpertator::setBandButtons(bool band) {
    // band true highlights the band buttons and shows the circle buttons plain; false does the
    // reverse.
    SquareVirualButton->setImage(kit::Image::named(band ? "senior_left_over.png" : "senior_left.png"));
    CircularVirualButton->setImage(kit::Image::named(band ? "senior_right.png" : "senior_right_over.png"));
    bigSquareVirualButton->setImage(
        kit::Image::named(band ? "minz_zhengfangxing_over.png" : "minz_zhengfangxing_icon.png"));
    bigCircularVirualButton->setImage(kit::Image::named(band ? "minz_yuanxing_icon.png" : "minz_yuanxing_over.png"));
}

void VirualOpertator::removeBandGestures() {
    for (auto* ring : {minzView.get(), minzView1.get()}) {
        if (!ring) continue;
        // Recognisers are detached from both rings and dropped; with none attached, this does
        // nothing.
        if (rotationGesture_) ring->removeGestureRecognizer(rotationGesture_.get());
        if (pinchGesture_) ring->removeGestureRecognizer(pinchGesture_.get());
    }
    rotationGesture_.reset();
    pinchGesture_.reset();
}

// One entry for the three buttons. Circle and band rebuild both shapes from the current ratios and
// start a job without the overlay; strength flips the blur strength and starts one with it.
// Nothing happens until miniatureSetImage has built the rings and preview.
void VirualOpertator::minz_click(int tag) {
    if (!minzView || !minzView1 || !minz_blurphoto) return;
    const kit::Rect preview = minz_blurphoto->frame();
    if (tag == kCircleTag) {
        if (SquareVirualButton) setBandButtons(false);
        removeBandGestures();
        if (ViualSlider) {
            ViualSlider->set_slider_value(float(yuanZoomValue));
            ViualSlider->update_slider();
        }
        const kit::Point middle{preview.midX(), preview.midY()};
        minzView->setClipsToBounds(true);
        minzView1->setClipsToBounds(true);
        // The pinch factor goes back to 1 because both shapes are rebuilt with identity
        // transforms.
        bandHeightScale_ = 1;
        setRing(*minzView, {kInnerRing, kInnerRing}, middle);
        // The outer ring is the inner times the circle ratio, e.g. 100 × 1.5 = 150.
        setRing(*minzView1, {kInnerRing * yuanZoomValue, kInnerRing * yuanZoomValue}, middle);
        showBorders(true);
        isyuan = true;
        startPreviewJob(false);
    } else if (tag == kBandTag) {
        if (SquareVirualButton) setBandButtons(true);
        for (auto* ring : {minzView.get(), minzView1.get()}) {
            ring->setClipsToBounds(false);
            ring->layer().cornerRadius = 0;
            ring->setTransform(kit::AffineTransform::identity());
        }
        bandHeightScale_ = 1;
        const kit::Rect inner = minzView->frame();
        // The inner band keeps the inner shape's y and height. The outer band is that height times
        // fanZoomValue about the same middle, e.g. 100 × 1.5 = 150, starting 75 above the middle.
        minzView->setFrame({kBandX, inner.y(), kBandWidth, inner.height()});
        const double outerHeight = inner.height() * fanZoomValue;
        minzView1->setFrame({kBandX, inner.midY() - outerHeight / 2, kBandWidth, outerHeight});
        showBorders(true);
        // changfancenter follows the band's centre on its own, since drags and turns move the band
        // through its transform rather than its frame.
        changfancenter = minzView->center();
        isyuan = false;
        removeBandGestures();
        std::weak_ptr<VirualOpertator> weak = std::static_pointer_cast<VirualOpertator>(selfController());
        // Only the outer band gets the recognisers, and they hold the screen weakly.
        rotationGesture_ = std::make_shared<kit::RotationGestureRecognizer>([weak](kit::GestureRecognizer& g) {
            if (auto self = weak.lock()) self->rotatePiece(static_cast<kit::RotationGestureRecognizer&>(g));
        });
        pinchGesture_ = std::make_shared<kit::PinchGestureRecognizer>([weak](kit::GestureRecognizer& g) {
            if (auto self = weak.lock()) self->scalePiece(static_cast<kit::PinchGestureRecognizer&>(g));
        });
        minzView1->addGestureRecognizer(rotationGesture_);
        minzView1->addGestureRecognizer(pinchGesture_);
        if (ViualSlider) {
            ViualSlider->set_slider_value(float(fanZoomValue));
            ViualSlider->update_slider();
        }
        startPreviewJob(false);
    } else if (tag == kStrengthTag) {
        // Each press alternates 5 and 3.
        blurvalue = gStrengthToggle ? 5 : 3;
        if (MediumFuzzyButton) MediumFuzzyButton->setImage(kit::Image::named(gStrengthToggle ? "minz_zhong.png" : "minz_gao.png"));
        gStrengthToggle = !gStrengthToggle;
        // The job starts with the new blurvalue already set.
        hiddminzview();
        // This plain blur shows at once; the job's composite replaces it when done.
        minz_blurphoto->setImage(previewPicture_ ? pixels_->CreateGaussBlur(previewPicture_, kSigma, blurvalue)
                                                 : nullptr);
    }
}

void VirualOpertator::changeMinz(float a) {
    // A non-finite value is ignored and leaves the shapes as they are.
    if (!minzView || !minzView1 || !std::isfinite(a)) return;
    if (isyuan) {
        yuanZoomValue = a;
        const kit::Rect inner = minzView->frame();
        // The outer ring becomes the inner size times a about the inner centre, e.g. inner 100
        // with a = 1.2 gives 120.
        setRing(*minzView1, {inner.width() * a, inner.height() * a}, minzView->center());
    } else {
        fanZoomValue = a;
        // Transforms are cleared to measure the untransformed band, the outer height is set, and
        // the same turn (pinch stretch included) is put back on both.
        const kit::AffineTransform turn = minzView->transform();
        minzView->setTransform(kit::AffineTransform::identity());
        minzView1->setTransform(kit::AffineTransform::identity());
        const kit::Rect inner = minzView->frame();
        const double h = inner.height() * a;
        minzView1->setFrame({inner.x(), inner.midY() - h / 2, inner.width(), h});
        minzView->setTransform(turn);
        minzView1->setTransform(turn);
    }
    // No job starts here; the slider's touch-up runs hiddminzview.
    showBorders(true);
    if (ViualSlider) ViualSlider->update_slider();
}

void VirualOpertator::hiddminzview() {
    showBorders(false);
    // A trigger while a job is running is dropped, so the preview shows the state from when that
    // job began. The overlay is shown only if none is up.
    if (jobsRunning_ > 0) return;
    if (!alterLoad) alterLoad = dealImagePart::showProgressView();
    startPreviewJob(true);
}

double VirualOpertator::bandAngleOf(const kit::AffineTransform& t) {
    // b is the transform's b entry; clamping keeps asin defined.
    const double b = std::clamp(t.b, -1.0, 1.0);
    if (std::fabs(t.b) == 1) return 90;
    // For a plain 30° turn (b = 0.5, c = -0.5, a = d ≈ 0.87), the sign flips back and the result
    // is 30. At 150°, a and d are negative, so it stays -30.
    double s = -std::asin(b) * 180 / kPi;
    if (t.a > 0 && t.d > 0 && ((t.b < 0 && 0 < t.c) || (t.c < 0 && 0 < t.b))) s = -s;
    return s;
}

double VirualOpertator::bandAngle() const { return minzView ? bandAngleOf(minzView->transform()) : 0; }

// Reads the views on the main thread; jobs get only the MaskCall made from it and never touch
// views.
VirualOpertator::Geometry VirualOpertator::measure() const {
    Geometry g;
    g.preview = minz_blurphoto ? minz_blurphoto->frame() : kit::Rect{};
    g.circle = isyuan;
    g.strength = blurvalue;
    if (!minzView || !minzView1) return g;
    if (isyuan) {
        g.innerWidth = minzView->frame().width();
        g.outerWidth = minzView1->frame().width();
        g.innerCentre = minzView->center();
    } else {
        // Heights without the turn, the pinch's height factor kept.
        g.innerHeight = minzView->bounds().height() * bandHeightScale_;
        g.outerHeight = minzView1->bounds().height() * bandHeightScale_;
        g.bandCentre = changfancenter;
        g.angle = bandAngle();
    }
    return g;
}

// Converts screen geometry to preview pixels. P is the picture's longer pixel side over the
// preview frame's longer side. Example: 480 pixels in a 320-point frame gives P = 1.5, so a
// 100-point inner ring gives radius1 = 75.
std::optional<VirualOpertator::MaskCall> VirualOpertator::previewMaskCall() const {
    if (!previewPicture_) return std::nullopt;
    const Geometry g = measure();
    const double D = std::max(previewPicture_->pixelWidth(), previewPicture_->pixelHeight());
    const double B = std::max(g.preview.width(), g.preview.height());
    // A zero, negative or NaN frame size gives no call.
    if (!(B > 0)) return std::nullopt;
    const double P = D / B;
    MaskCall call;
    call.circle = g.circle;
    if (g.circle) {
        call.radius1 = toInt(P * g.innerWidth * 0.5);
        call.radius2 = toInt(P * g.outerWidth * 0.5);
        // x is taken against 160 minus half the preview width, not the frame's own x; the two
        // agree only when the preview is centred at x = 160. y is taken from the preview's top.
        call.cenx = toInt(P * (g.innerCentre.x - (160 - g.preview.width() / 2)));
        call.ceny = toInt(P * (g.innerCentre.y - g.preview.y()));
        // The blur radius grows with the picture: D 480 with strength 3 gives toInt(4.5) = 4,
        // clamped to the mask's limit.
        call.radius = std::clamp(toInt(D * g.strength / 320), 0, vexa::kMaxMaskBlurRadius);
    } else {
        // At 80° or more from level, the band counts as upright: only its x is taken, with y at
        // the preview's middle. Otherwise only its y is taken, with x at the middle.
        if (std::fabs(g.angle) >= 80) {
            call.cenx = toInt(P * (g.bandCentre.x - g.preview.x()));
            call.ceny = toInt(P * g.preview.height() / 2);
        } else {
            call.cenx = toInt(P * g.preview.width() / 2);
            call.ceny = toInt(P * (g.bandCentre.y - g.preview.y()));
        }
        // Band heights are used whole, whereas circle widths are halved into radii.
        call.radius1 = toInt(P * g.innerHeight);
        call.radius2 = toInt(P * g.outerHeight);
        call.angle = float(g.angle);
        // For bands, the strength is used directly as the radius, not scaled with the picture.
        call.radius = std::clamp(g.strength, 0, vexa::kMaxMaskBlurRadius);
        char line[96];
        std::snprintf(line, sizeof line, "cenx/y:%f %f  angle:%f", g.bandCentre.x, g.bandCentre.y, g.angle);
        kit::Log::debug(line);
    }
    return call;
}

void VirualOpertator::startPreviewJob(bool withOverlay) {
    const auto call = previewMaskCall();
    if (!call) {
        // The overlay is taken down only by a caller that showed it.
        if (withOverlay) dealImagePart::dismissProgressionAlter(alterLoad);
        return;
    }
    // lastJob_ marks the newest job and jobsRunning_ counts unfinished ones. The task reads only
    // copies (picture, pixel helper, call), so the views may change while it runs.
    const uint64_t job = ++lastJob_;
    ++jobsRunning_;
    const kit::ImagePtr sharp = previewPicture_;
    const std::shared_ptr<const ToolPixels> pixels = pixels_;
    struct Result {
        kit::ImagePtr overlay, composite;
    };
    auto self = std::static_pointer_cast<VirualOpertator>(selfController());
    const bool posted = kit::WorkerPool::shared().postTaskAndReply(
        self,
        [sharp, pixels, c = *call]() -> Result {
            kit::ImagePtr overlay =
                c.circle ? pixels->createCircleMask(sharp, c.radius1, c.radius2, c.cenx, c.ceny, c.sigma, c.radius)
                         : pixels->createLinearMask(sharp, c.radius1, c.radius2, c.angle, c.cenx, c.ceny, c.sigma,
                                                    c.radius);
            // A null overlay gives a null composite, which the finish step treats as nothing to
            // show.
            return {overlay, overlay ? RecoverVirualParam::addImage(sharp, overlay) : nullptr};
        },
        [job](VirualOpertator& screen, Result r) { screen.dealimage320_finish(job, r.overlay, r.composite); });
    // If the pool refuses the task, finishing at once keeps the running count balanced and takes
    // the overlay down.
    if (!posted) dealimage320_finish(job, nullptr, nullptr);
}

void VirualOpertator::dealimage320_finish(uint64_t job, const kit::ImagePtr& overlay, const kit::ImagePtr& composite) {
    // The guard keeps the count from going below zero.
    if (jobsRunning_ > 0) --jobsRunning_;
    // Only the job started last shows; one that yields nothing leaves the preview as it is.
    if (job == lastJob_ && composite && !closing_) {
        minz_psphoto->setImage(overlay);
        minz_blurphoto->setImage(composite);
    }
    // The overlay comes down only once no job remains, even if the newest job finished first.
    if (jobsRunning_ == 0) dealImagePart::dismissProgressionAlter(alterLoad);
}

// --- gestures and touches

void VirualOpertator::afterDelay() {
    // A single one-shot timer is restarted, so gestures ending close together give one preview
    // job, kGestureSettle seconds after the last.
    if (delayed_) delayed_->invalidate();
    std::weak_ptr<VirualOpertator> weak = std::static_pointer_cast<VirualOpertator>(selfController());
    delayed_ = kit::Timer::scheduled(kit::seconds(kGestureSettle), false, [weak](kit::Timer&) {
        if (auto self = weak.lock()) self->hiddminzview();
    });
}

bool VirualOpertator::hasDelayedPreview() const { return delayed_ && delayed_->isValid(); }

void VirualOpertator::rotatePiece(kit::RotationGestureRecognizer& g) {
    if (!minzView || !minzView1) return;
    if (g.state() == kit::GestureState::Began || g.state() == kit::GestureState::Changed) {
        if (!std::isfinite(g.rotation)) return;
        // Both bands take the turned transform of the outer one, so they always share a transform.
        const kit::AffineTransform turned = turnedOnScreen(minzView1->transform(), g.rotation);
        minzView->setTransform(turned);
        minzView1->setTransform(turned);
        // Resetting to 0 makes each callback carry only the change since the last, so turns add
        // up.
        g.rotation = 0;
    } else if (g.state() == kit::GestureState::Ended) {
        afterDelay();
    }
}

void VirualOpertator::scalePiece(kit::PinchGestureRecognizer& g) {
    if (!minzView || !minzView1) return;
    if (g.state() == kit::GestureState::Began || g.state() == kit::GestureState::Changed) {
        // A step that would flip or flatten the band is left out.
        const double next = bandHeightScale_ * g.scale;
        if (std::isfinite(g.scale) && g.scale > 0 && std::isfinite(next) && next > 0) {
            // Each step stretches y, and bandHeightScale_ tracks the product: steps of 1.2 then
            // 1.5 give 1.8.
            for (auto* band : {minzView.get(), minzView1.get()}) band->setTransform(band->transform().scaled(1, g.scale));
            bandHeightScale_ = next;
        }
        // The step is reset to 1 even when it was skipped, so a bad step does not build up.
        g.scale = 1;
    } else if (g.state() == kit::GestureState::Ended) {
        afterDelay();
    }
}

void VirualOpertator::touchesBegan(const kit::Touches& touches, const kit::Event& event) {
    (void)event;
    for (const auto& t : touches) {
        // fingers_ holds every touch still down; the ended and cancelled handlers remove them.
        fingers_.push_back(t);
        auto v = t->view.lock();
        // The outlines show when a touch starts on the outer ring or the preview.
        if (v && (v == minzView1 || v == minz_blurphoto)) showBorders(true);
    }
}

void VirualOpertator::touchesMoved(const kit::Touches& touches, const kit::Event& event) {
    if (!minzView || !minzView1 || !minz_blurphoto) return;
    (void)event;
    touchCount = int(fingers_.size());
    const kit::Rect preview = minz_blurphoto->frame();
    // With two fingers down in circle mode and one moving, both rings scale by the ratio of the
    // moving finger's new to old distance from the other. Example: 100 to 120 gives k = 1.2, so a
    // 100-wide ring becomes 120 about its centre.
    if (touchCount == 2 && isyuan && touches.size() == 1) {
        // The moving finger against the one that stays.
        const auto& moving = touches.front();
        // touchCount is 2 here, so both entries exist.
        const auto& other = fingers_[0] == moving ? fingers_[1] : fingers_[0];
        const kit::Point o = other->windowLocation;
        const kit::Point p = moving->previousWindowLocation, c = moving->windowLocation;
        const double d1 = std::hypot(p.x - o.x, p.y - o.y);
        const double d2 = std::hypot(c.x - o.x, c.y - o.y);
        const double k = d2 / d1;
        // A zero earlier distance or a bad ratio is ignored.
        if (!(d1 > 0) || !std::isfinite(k) || !(k > 0)) return;
        for (auto* ring : {minzView.get(), minzView1.get()}) {
            const kit::Rect r = ring->frame();
            setRing(*ring, {r.width() * k, r.height() * k}, ring->center());
        }
        kit::Log::debug("change:" + std::to_string(k));
        return;
    }
    if (touches.size() != 1) return;
    const auto& t = touches.front();
    // A single-finger drag counts only on the outer ring.
    if (t->view.lock() != minzView1) return;
    if (isyuan) {
        const kit::Point now = t->locationInView(minzView1.get());
        const kit::Point before = t->previousLocationInView(minzView1.get());
        const kit::Point c = minzView1->center();
        const kit::Point moved{c.x + now.x - before.x, c.y + now.y - before.y};
        // The circle moves by the finger's step; a move that would put the centre outside the
        // preview is refused.
        if (!finitePoint(moved) || !preview.contains(moved)) return;
        minzView1->setCenter(moved);
        minzView->setCenter(moved);
        return;
    }
    const double dx = t->windowLocation.x - t->previousWindowLocation.x;
    const double dy = t->windowLocation.y - t->previousWindowLocation.y;
    const double b = minzView->transform().b;
    // An upright band moves across by dx and any other up and down by dy, through the transform's
    // translation. changfancenter follows on the same axis, and the move is refused if that centre
    // would leave the preview.
    const bool sideways = std::fabs(bandAngle()) >= 80 || std::fabs(b) == 1;
    kit::AffineTransform shifted = minzView1->transform();
    kit::Point centre = changfancenter;
    if (sideways) {
        shifted.tx += dx;
        centre.x += dx;
    } else {
        shifted.ty += dy;
        centre.y += dy;
    }
    if (!finitePoint(centre) || !preview.contains(centre)) return;
    minzView->setTransform(shifted);
    minzView1->setTransform(shifted);
    changfancenter = centre;
}

void VirualOpertator::touchesCancelled(const kit::Touches& touches, const kit::Event& event) {
    (void)event;
    // std::erase removes every equal entry.
    for (const auto& t : touches) std::erase(fingers_, t);
}

void VirualOpertator::touchesEnded(const kit::Touches& touches, const kit::Event& event) {
    (void)event;
    for (const auto& t : touches) std::erase(fingers_, t);
    for (const auto& t : touches) {
        // The first ended touch on the outer ring starts the preview job; ending a touch elsewhere
        // starts nothing.
        if (t->view.lock() == minzView1) {
            hiddminzview();
            return;
        }
    }
}

// --- sure, cancel, reset

std::optional<SeniorVirualParam> VirualOpertator::SaveVirualParam() {
    auto h = hub();
    const kit::ImagePtr working = h ? h->getsourceImage() : nullptr;
    // Without a working photo or preview, nothing is made and the hub's list is left alone.
    if (!working || !minz_blurphoto) return std::nullopt;
    const Geometry g = measure();
    const double F = std::max(working->pixelWidth(), working->pixelHeight());
    const double B = std::max(g.preview.width(), g.preview.height());
    if (!(B > 0)) return std::nullopt;
    // e is the working photo's longer pixel side over the preview's longer side. Values are
    // truncated before and after scaling: 1920 over 320 gives e = 6, and an inner width of 101
    // gives 101 / 2 = 50 (integer division), so radius1 = 300.
    const double e = F / B;
    // The stored blur radius is twice the strength: 3 gives 6 and 5 gives 10.
    const int radius = 2 * g.strength;
    std::optional<SeniorVirualParam> record;
    if (g.circle) {
        // Here the centre is measured from the preview frame's own x and y.
        record.emplace(working, toInt(e * (toInt(g.innerWidth) / 2)), toInt(e * (toInt(g.outerWidth) / 2)),
                       toInt(e * toInt(g.innerCentre.x - g.preview.x())),
                       toInt(e * toInt(g.innerCentre.y - g.preview.y())), kSigma, radius, 0.0f,
                       SeniorVirualParam::kCircle);
    } else {
        record.emplace(working, toInt(e * toInt(g.innerHeight)), toInt(e * toInt(g.outerHeight)),
                       toInt(e * toInt(g.bandCentre.x - g.preview.x())),
                       toInt(e * toInt(g.bandCentre.y - g.preview.y())), kSigma, radius, float(g.angle),
                       SeniorVirualParam::kBand);
    }
    // The list is cleared first, so the hub receives exactly one record, in a copy of this list.
    VirualParamArry.clear();
    VirualParamArry.push_back(record->return_VirualParamDic());
    h->SetViuralParamArry(std::make_shared<std::vector<kit::ValueDict>>(VirualParamArry));
    return record;
}

// Applies the hub's last record to photo_; with no hub or no records, photo_ comes back unchanged.
kit::ImagePtr VirualOpertator::keepparam() const {
    auto h = hub();
    const auto& list = h ? h->ReturnVirualParamArry() : nullptr;
    if (!list || list->empty()) return photo_;
    const SeniorVirualParam last(list->back());
    return RecoverVirualParam::recoverVirualDeal(&last, photo_, pixels_.get());
}

void VirualOpertator::pressedSure() {
    // closing_ is set first, so repeat presses, cancel and reset do nothing, and late job results
    // are no longer shown.
    if (closing_) return;
    closing_ = true;
    if (delayed_) delayed_->invalidate();
    auto h = hub();
    if (!h) return;
    if (!alterLoad) alterLoad = dealImagePart::showProgressView();
    // Saving comes before reading the list, so the list read is the updated one.
    const bool made = SaveVirualParam().has_value();
    const auto list = h->ReturnVirualParamArry();
    const kit::ImagePtr source = photo_;
    const std::shared_ptr<const ToolPixels> pixels = pixels_;
    auto self = std::static_pointer_cast<VirualOpertator>(selfController());
    // Without a record of its own the hub's earlier one still applies, as keepparam does.
    (void)made;
    const bool posted = kit::WorkerPool::shared().postTaskAndReply(
        self,
        [list, source, pixels]() -> kit::ImagePtr {
            if (!list || list->empty()) return source;
            const SeniorVirualParam last(list->back());
            return RecoverVirualParam::recoverVirualDeal(&last, source, pixels.get());
        },
        [](VirualOpertator& screen, kit::ImagePtr blurred) { screen.sureApplied(blurred); });
    // If the pool refuses the task, the unblurred photo goes on as the result.
    if (!posted) sureApplied(source);
}

void VirualOpertator::sureApplied(const kit::ImagePtr& blurred) {
    // The overlay comes down before the hub's source is replaced.
    dealImagePart::dismissProgressionAlter(alterLoad);
    auto h = hub();
    if (!h) return;
    if (blurred) h->replaceSourceImage(blurred);
    std::weak_ptr<vexa_camera_deal_img_delegate> self =
        std::dynamic_pointer_cast<vexa_camera_deal_img_delegate>(selfController());
    // With a source image, the hub's exit step takes over, with this screen as delegate and 1;
    // without one, the bars slide out and the main screen follows.
    if (h->getsourceImage()) {
        h->deal_juge_with_exit_virual_image(self, 1);
    } else {
        slideOut(true);
    }
}

void VirualOpertator::finished_img(const kit::ImagePtr& image) {
    // The image reaches the hub only when both exist; the slide back to the main screen happens
    // either way.
    if (auto h = hub(); h && image) h->replaceSourceImageAtOne(image);
    slideOut(true);
}

// Leaves without saving, behind the same closing guard as sure.
void VirualOpertator::pressedDelete() {
    if (closing_) return;
    closing_ = true;
    if (delayed_) delayed_->invalidate();
    slideOut(true);
}

// Reverses InitVirualUI's slide (+80 and +40), putting the bars back below the view.
void VirualOpertator::slideOut(bool thenMain) {
    std::weak_ptr<VirualOpertator> weak = std::static_pointer_cast<VirualOpertator>(selfController());
    auto slider = slider_bg, bottom = bottom_bg;
    kit::ViewAnimation::animate(
        0.1,
        [slider, bottom] {
            slider->setTransform(slider->transform().translated(0, 80));
            bottom->setTransform(bottom->transform().translated(0, 40));
        },
        [weak, thenMain](bool) {
            auto self = weak.lock();  // kept while the hub lets go of it
            // With thenMain false, the bars only slide.
            if (!self || !thenMain) return;
            if (auto h = self->hub()) h->createView(kMainScreenNumber);
        });
}

void VirualOpertator::removeViuralimagefromdisk() {
    // The file is removed only when the join gives a path and the file exists.
    const auto path = kit::files::safeJoin(kit::Paths::documents(), std::string(kBlurResultName) + ".png");
    if (path && kit::files::exists(*path)) kit::files::remove(*path);
}

// Clears the hub's records and the saved file, has the hub reset its image, then reloads the
// preview from the stored pre-blur file if present, else from the hub's source. Reloading also
// flips the strength once, through miniatureSetImage.
void VirualOpertator::minz_reset() {
    if (closing_) return;
    auto h = hub();
    if (!h) return;
    h->SetViuralParamArryNull();
    removeViuralimagefromdisk();
    h->resetVirualImage();
    const std::string pre = layout::tmpFile(BeautyMainViewController::kPreBlurFile);
    kit::ImagePtr stored = !pre.empty() && kit::files::exists(pre) ? kit::Image::fromFile(pre) : nullptr;
    virualImageView(stored ? stored : h->getsourceImage());
    // Reset always ends in circle mode with the current circle ratio.
    minz_click(kCircleTag);
}

void VirualOpertator::fitToImageView(const kit::ImagePtr& image) {
    if (!image || !ViuralImageView) return;
    const kit::Size own = image->size();
    // A zero or negative size is ignored.
    if (own.width <= 0 || own.height <= 0) return;
    const kit::Rect f = ViuralImageView->frame();
    // Landscape or square keeps the frame's width and derives the height (400 × 300 in 320 wide
    // gives 240 high); portrait keeps the height. Either way, the origin moves to 0, 0.
    if (own.width >= own.height) {
        ViuralImageView->setFrame({0, 0, f.width(), f.width() * own.height / own.width});
    } else {
        ViuralImageView->setFrame({0, 0, f.height() * own.width / own.height, f.height()});
    }
    ViuralImageView->setImage(image);
}
