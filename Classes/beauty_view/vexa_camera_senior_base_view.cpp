/*
 * Provides the shared screen behind the adjustment tools: opening, live previews, finger-lift
 * reprocessing through the hub, sure and cancel, and bar hiding. init_deault_view copies the hub's
 * values, makes the preview base, loads the view, builds the photo container and applies the hub's
 * saved layer records. Each lift bumps lift_ and sends the hub a JobTicket that carries that
 * number and a weak pointer back to the screen. jobFinished keeps only the newest full-quality
 * result. Sure hands that result, or the opening picture, to the hub and asks it for the main
 * screen, first waiting while the current lift's ticket is still outstanding.
 */
#include "Classes/beauty_view/vexa_camera_senior_base_view.h"

#include <cmath>
#include <cstdio>

#include "Classes/beauty_view/BeautyMainViewController.h"
#include "Classes/beauty_view/VexaSlider.h"
#include "Classes/beauty_view/model/SliderPreviewWorker.h"
#include "Classes/beauty_view/model/ToolPixels.h"
#include "Classes/beauty_view/vexa_camera_rotation_deal_process.h"
#include "Classes/widgets/create_active_factory.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Files.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/Text.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

using layout = vexa_camera_rotation_deal_process;

namespace {

const kit::Color kPaleRose = kit::Color::fromWords(255, 243, 243);
const kit::Color kSliderBarColour = kit::Color::fromWords(138, 26, 33);
const kit::Color kQuietCaption = kit::Color::fromWords(216, 161, 160);

// Sets the transform, then the frame when asked (an empty rect when the record has none), then the
// centre last, so the recorded centre decides where the view ends up.
void place(kit::View& v, const decorate_xy_tran& r, bool withRect) {
    v.setTransform(r.return_xy_trans());
    if (withRect) v.setFrame(r.return_xy_tran_frame().value_or(kit::Rect{}));
    v.setCenter({r.return_cp_x(), r.return_cp_y()});
}

// True for the bar itself or any view inside it; a null on either side gives false, so a touch
// whose view is gone counts as outside both bars.
bool within(const kit::View* v, const kit::View* bar) { return v && bar && (v == bar || v->isDescendantOf(bar)); }

}  // namespace

// Receives one reprocessing job's result for the screen, with the lift number it was made for.
class vexa_camera_senior_base_view::JobTicket : public vexa_camera_deal_img_delegate {
public:
    // The screen is held weakly, so a job that outlives the screen delivers nowhere; generation is
    // the lift_ value at the moment the request was made.
    JobTicket(std::weak_ptr<vexa_camera_senior_base_view> screen, uint64_t generation)
        : screen_(std::move(screen)), generation_(generation) {}
    void finished_img(const kit::ImagePtr& image) override { deliver(image); }
    void finished_view(const kit::ImagePtr& image) override { deliver(image); }

private:
    void deliver(const kit::ImagePtr& image) {
        // Both callbacks pass the ticket's own generation, not the screen's current lift_, which
        // lets jobFinished tell an old job from the newest one.
        if (auto s = screen_.lock()) s->jobFinished(generation_, image);
    }
    std::weak_ptr<vexa_camera_senior_base_view> screen_;
    uint64_t generation_;
};

vexa_camera_senior_base_view::vexa_camera_senior_base_view() : pixels_(ToolPixels::current()) {}

// Stops the worker so no pass keeps running for a screen that is gone.
vexa_camera_senior_base_view::~vexa_camera_senior_base_view() {
    if (sliderThread) sliderThread->stop();
}

std::string vexa_camera_senior_base_view::valueText(float value) {
    // int() truncates toward zero and the plus sign appears only from 1 up: 12.7 gives 12 and
    // "+12%", 0.9 gives "0%", and -3.7 gives -3, whose minus comes from to_string.
    const int n = int(value);
    return (n >= 1 ? "+" : "") + std::to_string(n) + "%";
}

kit::Rect vexa_camera_senior_base_view::design(double x, double y, double w, double h) {
    return create_active_factory::autoresize_to_main_bound({x, y, w, h}, 0, 0);
}

void vexa_camera_senior_base_view::centreInBar(kit::View& v, const kit::View& bar) {
    // y is half the bar's own height, so this holds only for a view that is a direct subview of
    // the bar; with kBarHeight 40 the centre lands at y 20.
    v.setCenter({v.center().x, bar.bounds().height() / 2});
}

std::function<void()> vexa_camera_senior_base_view::action(void (vexa_camera_senior_base_view::*fn)()) {
    // Forwards to the template with T set to this class.
    return action<vexa_camera_senior_base_view>(fn);
}

// --- opening

kit::Size vexa_camera_senior_base_view::previewBaseSize(kit::Size photo) const {
    // For example, a 1200 x 1600 photo gives a 600 x 800 preview base.
    return {photo.width / 2, photo.height / 2};
}

// Steps run in dependency order: prepared_ is set before view() so startPreviewWorker can succeed,
// makeContainer needs the loaded view and bottom_bg, and applySavedRecords needs the container.
void vexa_camera_senior_base_view::init_deault_view() {
    auto h = hub();
    const kit::ImagePtr photo = h ? h->getsourceImage() : nullptr;
    if (h) {
        const auto& values = h->ReturnSeniorValueArray();
        // Copies no more than the shorter of the two lists; any entry the hub lacks stays 0.
        for (size_t i = 0; i < openingValues_.size() && i < values.size(); ++i) openingValues_[i] = values[i];
    }
    if (photo) previewBase_ = pixels_->fillSize(photo, previewBaseSize(photo->size()));
    prepared_ = true;
    (void)view();  // loads the view (background, bars) unless the hub already did
    startPreviewWorker();
    makeContainer(photo);
    applySavedRecords();
}

// Both bars start at y = h, just below the view's bounds, and are 320 wide; someViewToTop then
// slides them up into view.
void vexa_camera_senior_base_view::viewDidLoad() {
    view()->setBackgroundColor(kPaleRose);
    const double h = view()->bounds().height();
    bottom_bg = kit::View::make<kit::ImageView>(kit::Rect{0, h, 320, kBarHeight});
    bottom_bg->setImage(kit::Image::named("beauty_sub_bottom_bar.png"));
    bottom_bg->setUserInteractionEnabled(true);
    view()->addSubview(bottom_bg);
    slider_bg = kit::View::make<kit::ImageView>(kit::Rect{0, h, 320, kBarHeight});
    slider_bg->setBackgroundColor(kSliderBarColour);
    slider_bg->setUserInteractionEnabled(true);
    view()->addSubview(slider_bg);
    // The hub may size the view after it loaded: the bars keep to its bottom edge.
    bottom_bg->setAutoresizingMask(kit::Autoresizing::FlexibleTopMargin);
    slider_bg->setAutoresizingMask(kit::Autoresizing::FlexibleTopMargin);
    // The second of the two calls (here and in init_deault_view) is the one that starts the
    // worker; if the hub loads the view first, prepared_ is still false here and this returns.
    startPreviewWorker();
}

void vexa_camera_senior_base_view::startPreviewWorker() {
    // The sliderThread check limits the screen to one worker.
    if (!prepared_ || !isViewLoaded() || !wantsPreviewWorker() || sliderThread) return;
    std::weak_ptr<vexa_camera_senior_base_view> weak =
        std::static_pointer_cast<vexa_camera_senior_base_view>(selfController());
    sliderThread = SliderPreviewWorker::start(
        makePreviewPass(),
        [weak](const kit::ImagePtr& picture, uint64_t generation) {
            // The callback holds the screen weakly, so the worker does not keep it alive;
            // showWorkerPreview then drops stale or late pictures.
            if (auto screen = weak.lock()) screen->showWorkerPreview(picture, generation);
        },
        0, 0);
}

void vexa_camera_senior_base_view::makeContainer(const kit::ImagePtr& photo) {
    const double W = view()->bounds().width();
    // Without a photo the size is 0 x 0 (fitSize returns zero sizes unchanged).
    const kit::Size s = layout::screenFit(photo ? photo->size() : kit::Size{}, W);
    const kit::Rect r{0, 0, s.width, s.height};
    _allView = kit::View::make<kit::View>(r);
    // Both layers copy the container's frame while it is still at the origin, before placeStack
    // moves it, so they cover the container's bounds.
    uiimageView_ = kit::View::make<kit::ImageView>(_allView->frame());
    frameImageView_ = kit::View::make<kit::ImageView>(_allView->frame());
    _allView->addSubview(uiimageView_);
    _allView->addSubview(frameImageView_);
    _allView->setUserInteractionEnabled(true);
    uiimageView_->setUserInteractionEnabled(true);
    // The frame layer takes no touches, so touches pass through to the photo layer underneath.
    frameImageView_->setUserInteractionEnabled(false);
    layout::placeStack(*_allView, *view(), create_active_factory::isIphone5());
    // Placed below the bottom bar so both bars stay above the photo.
    view()->insertSubviewBelow(_allView, bottom_bg.get());
    _allView->setBackgroundColor(kit::Color::white());
    auto h = hub();
    kit::ImagePtr shown;
    // Shows the second source image when the hub has exactly two and that one exists, otherwise
    // the source image; this picture is also what sure hands over when no job produced a result.
    if (h) shown = h->returnSourceImageCount() == 2 && h->return_source_img_at_one() ? h->return_source_img_at_one()
                                                                                    : h->getsourceImage();
    uiimageView_->setImage(shown);
    openingPicture_ = shown;
}

void vexa_camera_senior_base_view::applySavedRecords() {
    auto h = hub();
    const auto* records = h ? h->get_senior_xy_transform() : nullptr;
    if (!records) return;
    auto find = [records](const char* key) -> const decorate_xy_tran* {
        auto it = records->find(key);
        return it == records->end() ? nullptr : it->second.get();
    };
    const decorate_xy_tran* top = find("top");
    const decorate_xy_tran* image = find("image");
    const decorate_xy_tran* frame = find("frame");
    // Unlike restoreStack, only top, image and frame are needed here; without all three nothing
    // changes, not even clipping.
    if (!top || !image || !frame) return;
    _allView->setClipsToBounds(true);
    place(*_allView, *top, true);
    place(*uiimageView_, *image, false);
    place(*frameImageView_, *frame, true);
    const std::string file = layout::tmpFile(layout::kCurrentFrameFile);
    // A missing or unreadable frame file leaves the frame layer empty.
    frameImageView_->setImage(!file.empty() && kit::files::exists(file) ? kit::Image::fromFile(file) : nullptr);
}

void vexa_camera_senior_base_view::init_effectarry(const std::vector<std::string>* effects,
                                                   const std::vector<kit::ImagePtr>* images) {
    (void)effects;
    (void)images;
}

void vexa_camera_senior_base_view::setAllview(const std::shared_ptr<kit::View>& all,
                                              const std::shared_ptr<kit::View>& image,
                                              const std::shared_ptr<kit::View>& frame,
                                              const std::shared_ptr<kit::View>& beauty) {
    (void)all;
    (void)image;
    (void)frame;
    (void)beauty;
}

void vexa_camera_senior_base_view::barsToFront() {
    view()->bringSubviewToFront(slider_bg.get());
    // The bottom bar is raised last, so it ends up above the slider bar.
    view()->bringSubviewToFront(bottom_bg.get());
}

void vexa_camera_senior_base_view::someViewToTop() {
    barsToFront();
    auto slider = slider_bg, bottom = bottom_bg;
    // The translations add to the current transform, so each call moves the bars again. From y =
    // h, the bottom bar (40 high) ends at h - 40, and the slider bar rises 80 to sit just above
    // it.
    kit::ViewAnimation::animate(kBarsDuration, [slider, bottom] {
        slider->setTransform(slider->transform().translated(0, -kSliderBarTravel));
        bottom->setTransform(bottom->transform().translated(0, -kBottomBarTravel));
    });
}

// --- values and reprocessing

float vexa_camera_senior_base_view::adjustment(Adjustment which) const {
    auto h = hub();
    if (!h) return 0;
    const auto& values = h->ReturnSeniorValueArray();
    // An index past the hub's list reads as 0; setAdjustment ignores such an index.
    return size_t(which) < values.size() ? values[which] : 0.0f;
}

void vexa_camera_senior_base_view::setAdjustment(Adjustment which, float value) {
    auto h = hub();
    if (!h) return;
    auto& values = h->ReturnSeniorValueArray();
    if (size_t(which) < values.size()) values[which] = value;
}

bool vexa_camera_senior_base_view::collageJobDelivers() const {
    // The hub's collage job reports only when its view's photos match its photo list.
    auto h = hub();
    if (!h || h->collageViews().empty() || !h->collageViews()[0]) return false;
    return h->collageViews()[0]->subviews().size() == h->collagePhotos().size();
}

void vexa_camera_senior_base_view::deal_image_depend_type() {
    auto h = hub();
    if (!h) return;
    // lift_ goes up even for a deal type that is neither 1 nor 2, which makes previews tagged
    // before this lift stale.
    ++lift_;
    auto ticket = std::make_shared<JobTicket>(
        std::static_pointer_cast<vexa_camera_senior_base_view>(selfController()), lift_);
    if (deal_image_type == 1) {
        // A ticket is registered only when the hub is expected to report back, so sure waits on
        // nothing else. Registering before the request means a reply that arrives at once still
        // finds its entry and erases it.
        if (h->getsourceImage()) tickets_[lift_] = ticket;
        h->deal_juge_with_exit_virual_image(ticket, 1);
    } else if (deal_image_type == 2) {
        if (collageJobDelivers()) tickets_[lift_] = ticket;
        h->deal_more_image_withview(nullptr, ticket, 2);
    }
}

void vexa_camera_senior_base_view::liftAndReprocess() { deal_image_depend_type(); }

// A result delivered to the screen directly, not through a ticket, counts as the current lift's.
void vexa_camera_senior_base_view::finished_img(const kit::ImagePtr& image) { jobFinished(lift_, image); }

void vexa_camera_senior_base_view::finished_view(const kit::ImagePtr& image) { jobFinished(lift_, image); }

void vexa_camera_senior_base_view::jobFinished(uint64_t generation, const kit::ImagePtr& image) {
    // The ticket is removed even when the job yields no image, so a failed job still ends sure's
    // wait.
    tickets_.erase(generation);
    // A job that yields nothing keeps what is shown; an older job's result never replaces
    // a newer one.
    if (image && generation >= fullGeneration_) {
        fullGeneration_ = generation;
        fullResult_ = image;
        set_view_img(image);
    }
    // Resumes a waiting sure once the current lift's ticket is gone, using the animation choice
    // stored by the press.
    if (sureWaiting_ && !tickets_.count(lift_)) finishSure(sureAnimated_);
}

// --- live preview

void vexa_camera_senior_base_view::setPreviewPositions(float first, float second) {
    if (sliderThread) sliderThread->setCurrent(first, second);
}

void vexa_camera_senior_base_view::previewMoveFirst(float value) {
    // Moves are tagged with lift_ at the time of the move; a move tagged 2 whose picture arrives
    // after lift 3 is dropped by showWorkerPreview, so it cannot cover lift 3's full-quality
    // result.
    if (sliderThread) sliderThread->moveFirst(value, lift_);
}

void vexa_camera_senior_base_view::previewMoveSecond(float value) {
    if (sliderThread) sliderThread->moveSecond(value, lift_);
}

void vexa_camera_senior_base_view::showWorkerPreview(const kit::ImagePtr& picture, uint64_t generation) {
    // Pictures are also dropped once closing has begun.
    if (closing_ || !picture || generation < lift_) return;
    set_view_img(picture);
}

void vexa_camera_senior_base_view::showMainThreadPreview(const kit::ImagePtr& picture) {
    // No lift check is needed because this picture is computed synchronously on the main thread.
    if (closing_ || !picture) return;
    set_view_img(picture);
}

void vexa_camera_senior_base_view::set_view_img(const kit::ImagePtr& image) {
    // Does nothing before makeContainer has built the photo layer.
    if (uiimageView_) uiimageView_->setImage(image);
}

// --- closing

void vexa_camera_senior_base_view::startClosing() {
    // Every close path calls this first, and closing_ makes any later press return early.
    closing_ = true;
    if (sliderThread) sliderThread->stop();
}

void vexa_camera_senior_base_view::pressedsure(kit::Button* sender) {
    (void)sender;
    if (closing_) return;
    startClosing();
    // Values are written at once, even when the hand-over must wait for the job.
    writeSureValues();
    sureAnimated_ = true;
    // The bars stay in place while waiting; jobFinished later calls finishSure with sureAnimated_.
    if (tickets_.count(lift_)) {
        sureWaiting_ = true;
        return;
    }
    finishSure(true);
}

void vexa_camera_senior_base_view::pressedno(kit::Button* sender) {
    (void)sender;
    if (closing_) return;
    startClosing();
    // Cancel neither waits for outstanding jobs nor hands a picture to the hub.
    writeCancelValues();
    leave(true);
}

void vexa_camera_senior_base_view::pressyes_eixt() {
    if (closing_) return;
    startClosing();
    writeSureValues();
    sureAnimated_ = false;
    if (tickets_.count(lift_)) {
        sureWaiting_ = true;
        return;
    }
    finishSure(false);
}

void vexa_camera_senior_base_view::pressno_eixt() {
    if (closing_) return;
    startClosing();
    writeCancelValues();
    deal_img_over();
    leave(false);
}

void vexa_camera_senior_base_view::finishSure(bool animated) {
    sureWaiting_ = false;
    // Falls back to the picture shown at opening when no job produced an image; if both are null,
    // the hub's photo is left unchanged.
    const kit::ImagePtr handed = fullResult_ ? fullResult_ : openingPicture_;
    if (auto h = hub(); h && handed) h->replaceSourceImageAtOne(handed);
    if (!animated) deal_img_over();
    leave(animated);
}

void vexa_camera_senior_base_view::leave(bool animated) {
    // back looks up the hub only when it runs and asks it for the main screen; the weak pointer
    // keeps the animation from holding the screen alive.
    std::weak_ptr<vexa_camera_senior_base_view> weak =
        std::static_pointer_cast<vexa_camera_senior_base_view>(selfController());
    auto back = [weak] {
        auto self = weak.lock();  // kept while the hub lets go of it
        if (!self) return;
        if (auto h = self->hub()) h->createView(kMainScreenNumber);
    };
    if (!animated) {
        back();
        return;
    }
    auto slider = slider_bg, bottom = bottom_bg;
    // The bars slide down by the same distances someViewToTop raised them, and back runs on
    // completion whether or not the animation finished.
    kit::ViewAnimation::animate(
        kBarsDuration,
        [slider, bottom] {
            slider->setTransform(slider->transform().translated(0, kSliderBarTravel));
            bottom->setTransform(bottom->transform().translated(0, kBottomBarTravel));
        },
        [back](bool) { back(); });
}

// --- touches

void vexa_camera_senior_base_view::touchesBegan(const kit::Touches& touches, const kit::Event& event) {
    (void)event;
    // The first touch outside both bars hides them; touches on the bars are skipped, so a gesture
    // made only on the bars changes nothing. touchesEnded mirrors this and shows both bars again.
    for (const auto& t : touches) {
        auto v = t->view.lock();
        if (within(v.get(), slider_bg.get()) || within(v.get(), bottom_bg.get())) continue;
        if (slider_bg) slider_bg->setHidden(true);
        if (bottom_bg) bottom_bg->setHidden(true);
        return;
    }
}

void vexa_camera_senior_base_view::touchesEnded(const kit::Touches& touches, const kit::Event& event) {
    (void)event;
    for (const auto& t : touches) {
        auto v = t->view.lock();
        if (within(v.get(), slider_bg.get()) || within(v.get(), bottom_bg.get())) continue;
        if (slider_bg) slider_bg->setHidden(false);
        if (bottom_bg) bottom_bg->setHidden(false);
        return;
    }
}

// --- parts

std::shared_ptr<VexaSlider> vexa_camera_senior_base_view::makeStandardSlider(const kit::Rect& frame, float minValue,
                                                                             float maxValue, float value,
                                                                             std::function<void()> change,
                                                                             std::function<void()> touchUp) {
    const double w = frame.width();
    auto s = kit::View::make<VexaSlider>(frame);
    // The thumb area reaches 15 beyond each side of the frame. Below it, the caps and centre piece
    // sit at y 14 with height 5: for w 200, the caps are at 0 and 195 and the centre fills 5 to
    // 195.
    s->init_slider({-15, 0, w + 30, 34}, {"sliderThumb.png", "sliderThumb_hover.png", "zoomtop.png", "zoomtop.png"},
                   std::move(change), std::move(touchUp), minValue, maxValue, value);
    s->init_slider_left_view("slider_left.png", "slider_left_over.png", {0, 14, 5, 5});
    s->init_slider_right_view("slider_right.png", "slider_right_over.png", {w - 5, 14, 5, 5});
    s->init_slider_center_view("slider_center.png", "slider_center_over.png", {5, 14, w - 10, 5});
    s->update_slider();
    return s;
}

void vexa_camera_senior_base_view::makeSureAndCancel(const kit::Rect& sureDesign, const kit::Rect& cancelDesign) {
    std::weak_ptr<vexa_camera_senior_base_view> weak =
        std::static_pointer_cast<vexa_camera_senior_base_view>(selfController());
    // The lambda captures by reference but is used only inside this function; bottom_bg must
    // already exist, so the view has to be loaded.
    auto make = [&](const kit::Rect& d, const char* normal, const char* over, bool sure) {
        auto b = create_active_factory::create_button_with_frame(design(d.x(), d.y(), d.width(), d.height()),
                                                                 kit::Image::named(normal), kit::Image::named(over));
        // The action holds the screen and its own button weakly, so the button does not keep
        // itself alive through its handler; both buttons fire on touch down.
        std::weak_ptr<kit::Button> sender = b;
        b->addAction(
            [weak, sender, sure] {
                auto self = weak.lock();
                auto button = sender.lock();
                if (!self) return;
                if (sure) self->pressedsure(button.get());
                else self->pressedno(button.get());
            },
            kit::ControlEvent::TouchDown);
        bottom_bg->addSubview(b);
        centreInBar(*b, *bottom_bg);
        return b;
    };
    sureButton_ = make(sureDesign, "senior_sure.png", "senior_sure_over.png", true);
    cancelButton_ = make(cancelDesign, "senior_delete.png", "senior_delete_over.png", false);
}

std::shared_ptr<kit::Button> vexa_camera_senior_base_view::makeSelectButton(const kit::Rect& d,
                                                                            const std::string& picture,
                                                                            std::function<void()> act) {
    // Unlike sure and cancel, this button fires on touch up inside.
    auto b = kit::View::make<kit::Button>(design(d.x(), d.y(), d.width(), d.height()));
    b->setImage(kit::Image::named(picture));
    b->addAction(std::move(act), kit::ControlEvent::TouchUpInside);
    bottom_bg->addSubview(b);
    centreInBar(*b, *bottom_bg);
    return b;
}

std::shared_ptr<kit::Label> vexa_camera_senior_base_view::makeCaption(const kit::View& over, const std::string& text,
                                                                      bool chosen) {
    // Takes over's frame as it stands; the label goes on the bottom bar, so that frame has to be
    // in the bottom bar's coordinates.
    auto l = kit::View::make<kit::Label>(over.frame());
    l->setText(kit::Bundle::main().localizedString(text));
    l->setTextColor(chosen ? kit::Color::white() : kQuietCaption);
    l->setFont(kit::Font::boldSystemFont(13));
    l->setTextAlignment(kit::TextAlignment::Center);
    l->setBackgroundColor(kit::Color::clear());
    l->setUserInteractionEnabled(false);
    bottom_bg->addSubview(l);
    return l;
}

std::shared_ptr<kit::Label> vexa_camera_senior_base_view::makeValueLabel(const kit::Rect& d, const std::string& text) {
    // The value label goes on the slider bar and is centred on its vertical middle.
    auto l = kit::View::make<kit::Label>(design(d.x(), d.y(), d.width(), d.height()));
    l->setText(text);
    l->setTextColor(kQuietCaption);
    l->setTextAlignment(kit::TextAlignment::Center);
    l->setBackgroundColor(kit::Color::clear());
    l->setFont(kit::Font::boldSystemFont(16));
    l->setUserInteractionEnabled(false);
    slider_bg->addSubview(l);
    centreInBar(*l, *slider_bg);
    return l;
}

// --- the rest

void vexa_camera_senior_base_view::set_moreimage_View(const std::vector<std::shared_ptr<kit::View>>& views) {
    more_image_views_.clear();
    // Keeps only the first view; an empty list just clears the stored one.
    if (!views.empty()) more_image_views_.push_back(views.front());
}

void vexa_camera_senior_base_view::setMoreImageView() {
    // Null when there is no photo layer or it has no subviews.
    more_image_view_ = uiimageView_ && !uiimageView_->subviews().empty() ? uiimageView_->subviews().front() : nullptr;
}

std::optional<std::string> vexa_camera_senior_base_view::get_heka_img_rate(const kit::ImagePtr& image) const {
    return layout::get_heka_img_rate(image);
}

bool vexa_camera_senior_base_view::_is_heka_flag(const std::string& word) const {
    auto h = hub();
    if (word.empty() || !_allView || !h) return false;
    // Checks every child carrying the frame-layer tag and returns true at the first match; a
    // tagged child that is not an image view is checked with a null image.
    for (const auto& child : _allView->subviews()) {
        if (child->tag() != layout::kFrameLayerTag) continue;
        auto* iv = dynamic_cast<kit::ImageView*>(child.get());
        if (layout::_is_heka_flag(word, h.get(), iv ? iv->image() : nullptr)) return true;
    }
    return false;
}
