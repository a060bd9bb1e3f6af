/*
 * Runs the frame tool. init_with_scroll puts the strip just under the view, attaches pan to the
 * photo and pinch and rotation to the group view, and slides the bars in. A pick in the strip
 * reaches frame_scroll_view_effect_change. On a collage it writes slot 2 and hands the editor a
 * processing job, whose picture returns through finished_pinjie or finished_view. Otherwise the
 * frame picture comes from the picture slot or from a worker, and showFrame resizes the group and
 * the frame layer to that picture's frame box. picks_ and drawingPick_ let only the latest worker
 * pick land and let framePending report it.
 */
#include "Classes/beauty_view/beauty_camera_frame_view.h"

#include <cmath>

#include "Classes/CameraNew/model/dealImagePart.h"
#include "Classes/beauty_view/BeautyMainViewController.h"
#include "Classes/beauty_view/PickerMotion.h"
#include "Classes/beauty_view/scroll_view_base.h"
#include "Classes/beauty_view/vexa_camera_rotation_deal_process.h"
#include "Classes/widgets/create_active_factory.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/net/OutsidePictures.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"

using layout = vexa_camera_rotation_deal_process;

namespace {

// Every frame ask goes through this one slot of pictures_, so a new ask or the cancel before a
// worker pick replaces the earlier one.
constexpr const char* kFrameSlot = "frame";

// Aspects come from pixel sizes, so they are compared within 0.1: a 600x800 picture gives 0.75 and
// matches the 3:4 box.
bool near(double v, double target) { return std::fabs(v - target) < 0.1; }

}  // namespace

beauty_camera_frame_view::beauty_camera_frame_view(const kit::Rect& frame)
    : vexa_camera_beauaty_base_view(frame), pictures_(std::make_unique<kit::PictureAsks>()) {}

// Undoes init_with_scroll's wiring; every step is guarded because init_with_scroll may never have
// run.
beauty_camera_frame_view::~beauty_camera_frame_view() {
    if (scroll_base) scroll_base->teardown();
    if (panGesture && uiimageView_) uiimageView_->removeGestureRecognizer(panGesture.get());
    if (_allView) {
        if (pinchRecognizer_) _allView->removeGestureRecognizer(pinchRecognizer_.get());
        if (rotationGesture) _allView->removeGestureRecognizer(rotationGesture.get());
    }
}

void beauty_camera_frame_view::init_UI() {
    vexa_camera_beauaty_base_view::init_UI();
    auto h = hub();
    // On a collage the photo takes no touches, so its pan never fires. The frame and decoration
    // layers never take touches, so touches reach the photo beneath them.
    uiimageView_->setUserInteractionEnabled(!(h && h->return_flag_is_pinjie()));
    frameImageView_->setUserInteractionEnabled(false);
    decorateImageView_->setUserInteractionEnabled(false);
}

// Both keys start as the entry key; _last_key is what cancel writes back to slot 2.
void beauty_camera_frame_view::init_with_scroll(kit::ViewPtr strip, const std::string& key) {
    _current_key = key;
    _last_key = key;
    // The recognizer lambdas capture only a weak pointer, so they do not keep this controller
    // alive and do nothing once it is gone.
    auto self = std::static_pointer_cast<beauty_camera_frame_view>(selfController());
    const double height = view()->frame().height();
    scroll_base = std::dynamic_pointer_cast<scroll_view_base>(strip);
    if (scroll_base) {
        // The strip starts at y = view height, just below the visible area, 320 wide; the slide
        // below brings it up.
        scroll_base->setFrame({0, height, 320, scroll_base->frame().height()});
        scroll_base->setShowsHorizontalScrollIndicator(false);
        scroll_base->setStripDelegate(self);
        view()->addSubview(scroll_base);
    }
    // Clipping cuts off the parts of the photo that are dragged or scaled past the frame box.
    _allView->setClipsToBounds(true);

    std::weak_ptr<beauty_camera_frame_view> weak = self;
    panGesture = std::make_shared<kit::PanGestureRecognizer>([weak](kit::GestureRecognizer& g) {
        if (auto s = weak.lock()) s->panPiece(static_cast<kit::PanGestureRecognizer&>(g));
    });
    panGesture->setDelegate(self);
    uiimageView_->addGestureRecognizer(panGesture);
    pinchRecognizer_ = std::make_shared<kit::PinchGestureRecognizer>([weak](kit::GestureRecognizer& g) {
        if (auto s = weak.lock()) s->scale(static_cast<kit::PinchGestureRecognizer&>(g));
    });
    pinchRecognizer_->setDelegate(self);
    _allView->addGestureRecognizer(pinchRecognizer_);
    rotationGesture = std::make_shared<kit::RotationGestureRecognizer>([weak](kit::GestureRecognizer& g) {
        if (auto s = weak.lock()) s->rotatePiece(static_cast<kit::RotationGestureRecognizer&>(g));
    });
    _allView->addGestureRecognizer(rotationGesture);

    view()->addSubview(bottom_bg);
    picker_motion::slide({{scroll_base.get(), -127}, {bottom_bg.get(), -40}, {scroll_bg_view.get(), -70}},
                         picker_motion::kBarsDuration);
    // bottom_bg was added after the strip and would cover it, so the strip is raised again.
    if (scroll_base) view()->bringSubviewToFront(scroll_base.get());
}

void beauty_camera_frame_view::set_current_key(const std::string& key) {
    // The card no-frame key is stored as the ordinary no-frame key, so slot 2 and cancel see one
    // value for no frame.
    _current_key = key == kCardNoFrame ? std::string(kNoFrame) : key;
}

// rate is view width over 640. A 0.75 picture at rate 0.5 gives a 320x426.67 box. Any aspect other
// than the four listed gets a square of 640*rate.
kit::Size beauty_camera_frame_view::frameBox(double ratio, double rate) {
    if (near(ratio, 0.75)) return {640 * rate, 853.333 * rate};
    if (near(ratio, 1.3333334)) return {640 * rate, 480 * rate};
    if (near(ratio, 0.5625)) return {240, 426.6667};
    if (near(ratio, 1.7777778)) return {640 * rate, 360 * rate};
    return {640 * rate, 640 * rate};
}

void beauty_camera_frame_view::frame_scroll_view_effect_change(const std::string& key) {
    kit::Log::debug("frame_scroll_view key:" + key);
    auto h = hub();
    if (!h) return;
    auto keep = selfController();
    // On a collage the frame is drawn into the picture by the editor's job, and nothing is laid
    // over the photo.
    if (h->return_flag_is_pinjie()) {
        if (h->return_effectArry().size() > 2) h->return_effectArry()[2] = key;
        // keep holds a strong reference, so the controller outlives the call that hands itself to
        // the editor.
        h->deal_pingjie_image(std::dynamic_pointer_cast<vexa_camera_deal_img_delegate>(keep));
        set_current_key(key);
        return;
    }
    // A downloaded frame may be a large picture: the door decodes it and it shows when ready.
    // A frame drawn for the photo, and a bundle picture, are made on a worker. Either way only
    // the last pick lands.
    const uint64_t pick = ++picks_;
    // Cleared so a pick sent straight to the door is not reported pending through an older worker
    // pick.
    drawingPick_ = 0;
    const kit::ImagePtr photo = uiimageView_->image();
    const bool several = dealImagePart::isMultipleFrame(key);
    std::optional<material_pictures::Places> places;
    if (several) {
        // A frame with several aspects is placed for the photo's size. With no photo, places stays
        // unset and the worker draws the frame with getVEXAFrame.
        if (photo) places = dealImagePart::getVEXAFramePlaces(key, photo->size());
    } else {
        // A single frame uses the "b" places, plus the places of any "11", "34" or "43" variant
        // whose file exists.
        places = material_pictures::ofKey("b" + key);
        for (const char* code : {"11", "34", "43"}) {
            const std::string name = code + key;
            if (!dealImagePart::_is_file_exist(name)) continue;
            for (auto& p : material_pictures::ofKey(name)) places->push_back(std::move(p));
        }
    }
    // Places that are empty, or that start with a file, go straight to the door; otherwise the
    // bundle picture is loaded on a worker.
    if (places && (places->empty() || places->front().file)) {
        askFrame(key, std::move(*places), several);
        return;
    }
    // Cancels any ask still in the slot, so an older frame cannot land after this pick.
    pictures_->cancel(kFrameSlot);
    std::weak_ptr<beauty_camera_frame_view> weak = std::static_pointer_cast<beauty_camera_frame_view>(keep);
    const bool posted = kit::WorkerPool::shared().post([weak, key, photo, places = std::move(places), several,
                                                        pick]() mutable {
        material_pictures::Found found;
        // bundleBeforeFiles fills picture, or leaves in rest the places that still need the door.
        if (places) found = material_pictures::bundleBeforeFiles(*places);
        else found.picture = dealImagePart::getVEXAFrame(key, photo);
        kit::RunLoop::main().post([weak = std::move(weak), key, found = std::move(found), several, pick]() mutable {
            auto self = weak.lock();
            // picks_ has moved on if the user picked again, so a stale result is dropped.
            if (!self || self->picks_ != pick) return;  // gone, or picked again
            self->drawingPick_ = 0;
            if (found.rest.empty()) self->showFrame(key, found.picture, several);
            else self->askFrame(key, std::move(found.rest), several);
        });
    });
    // The landing callback runs on the main thread, so it cannot clear drawingPick_ before this
    // line sets it. If the post failed, nothing stays pending.
    if (posted) drawingPick_ = pick;
}

void beauty_camera_frame_view::askFrame(const std::string& key, material_pictures::Places places, bool several) {
    // The result lands through kFrameSlot, so a later askFrame or the cancel in the pick handler
    // supersedes it.
    material_pictures::ask(
        *pictures_, std::move(places),
        [this, key, several](const kit::ImagePtr& picture) { showFrame(key, picture, several); }, kFrameSlot);
}

bool beauty_camera_frame_view::framePending() const { return drawingPick_ != 0 || pictures_->pending(kFrameSlot); }

void beauty_camera_frame_view::showFrame(const std::string& key, const kit::ImagePtr& picture, bool severalAspects) {
    auto h = hub();
    if (!h) return;
    // Tells the editor whether this frame comes in several aspects.
    h->set_more_rate_frame_flag(severalAspects);
    const kit::ImagePtr photo = uiimageView_->image();
    const double w = picture ? picture->size().width : 0, hgt = picture ? picture->size().height : 0;
    // A null or zero-sized picture means no frame; this also keeps w / hgt from dividing by zero.
    if (!picture || w <= 0 || hgt <= 0) {
        // No frame: the photo fills the group again, unturned, about the same centre.
        frameImageView_->setImage(nullptr);
        uiimageView_->setTransform(kit::AffineTransform::identity());
        const kit::Point c = _allView->center();
        const kit::Size s = uiimageView_->frame().size;
        // Autoresizing is off while the group is resized, so its children are not stretched by the
        // change; it is turned back on afterwards.
        _allView->setAutoresizesSubviews(false);
        _allView->setFrame({0, 0, s.width, s.height});
        _allView->setCenter(c);
        frameImageView_->setFrame({0, 0, s.width, s.height});
        uiimageView_->setFrame({0, 0, s.width, s.height});
        _allView->setAutoresizesSubviews(true);
        set_current_key(key);
        return;
    }
    const kit::Point c = _allView->center();
    _allView->setAutoresizesSubviews(false);
    // For a 480x640 picture the ratio is 0.75, so the box is 640*rate by 853.333*rate.
    const kit::Size box = frameBox(w / hgt, rate());
    frameImageView_->setFrame({0, 0, box.width, box.height});
    _allView->setFrame({0, 0, box.width, box.height});
    if (severalAspects) {
        uiimageView_->setTransform(kit::AffineTransform::identity());
        // With several aspects the photo is reset to the box and refitted by layout for its own
        // size.
        uiimageView_->setFrame({0, 0, box.width, box.height});
        if (photo) layout::fit_uiimageView(photo->size(), *_allView, rate());
    }
    // The centre saved before resizing is restored, so the group stays where it was on screen.
    _allView->setCenter(c);
    _allView->setAutoresizesSubviews(true);
    frameImageView_->setImage(picture);
    set_current_key(key);
    set_allView_location(*_allView);
    uiimageView_->setCenter({_allView->bounds().width() / 2, _allView->bounds().height() / 2});
}

void beauty_camera_frame_view::save_frame_image() {
    auto h = hub();
    if (!h) return;
    const std::string path = layout::tmpFile(layout::kCurrentFrameFile);
    const kit::ImagePtr frame = frameImageView_->image();
    // With no frame, a file left by an earlier sure is removed, so it is not taken as the current
    // frame.
    if (frame) {
        auto png = frame->pngData();
        if (path.empty() || !png || !kit::files::writeAtomic(path, *png)) {
            kit::Log::warning("frame tool: the frame picture could not be kept in tmp/");
        }
    } else if (!path.empty() && kit::files::exists(path)) {
        kit::files::remove(path);
    }
    // The positions of all four layers are handed over, with or without a frame.
    h->save_xy_transform(*_allView, *uiimageView_, *frameImageView_, *decorateImageView_);
}

void beauty_camera_frame_view::pressedsure(kit::Button*) {
    auto h = hub();
    if (!h) return;
    auto keep = selfController();
    if (h->return_flag_is_pinjie()) {
        // On a collage the processed photo becomes the editor's source, and no frame file is
        // written.
        h->replaceSourceImageAtOne(uiimageView_->image());
    } else {
        save_frame_image();
    }
    if (h->return_effectArry().size() > 2) h->return_effectArry()[2] = _current_key;
    kit::Log::debug(_current_key);
    const double r = rate();
    picker_motion::leave(*this, {{scroll_base.get(), 250 * r}, {bottom_bg.get(), 80 * r}, {scroll_bg_view.get(), 70}});
}

void beauty_camera_frame_view::pressedno(kit::Button*) {
    auto h = hub();
    if (!h) return;
    auto keep = selfController();
    // In special mode cancel leaves no frame; otherwise it restores the key from entry.
    if (h->return_effectArry().size() > 2) h->return_effectArry()[2] = _is_special_mode ? kNoFrame : _last_key;
    const double r = rate();
    picker_motion::leave(*this, {{scroll_base.get(), 250 * r}, {bottom_bg.get(), 80 * r}, {scroll_bg_view.get(), 70}});
}

// --- gestures and touches

void beauty_camera_frame_view::barsHidden(bool hidden, bool withStripBackground) {
    if (scroll_base) scroll_base->setHidden(hidden);
    if (bottom_bg) bottom_bg->setHidden(hidden);
    if (withStripBackground && scroll_bg_view) scroll_bg_view->setHidden(hidden);
}

void beauty_camera_frame_view::panPiece(kit::PanGestureRecognizer& gesture) {
    const auto state = gesture.state();
    if (state == kit::GestureState::Began || state == kit::GestureState::Changed) {
        // The bars hide while the photo is dragged; the strip background stays.
        barsHidden(true, false);
        const kit::Point t = gesture.translationInView(_allView.get());
        // A non-finite translation is ignored, so a NaN never reaches the photo's centre.
        if (!std::isfinite(t.x) || !std::isfinite(t.y)) return;
        const kit::Point c = uiimageView_->center();
        uiimageView_->setCenter({c.x + t.x, c.y + t.y});
        // The translation is reset, so each callback moves the photo only by the change since the
        // last one.
        gesture.setTranslation({0, 0}, _allView.get());
    } else if (state == kit::GestureState::Ended) {
        barsHidden(false, false);
    }
}

void beauty_camera_frame_view::scale(kit::PinchGestureRecognizer& gesture) {
    if (gesture.state() == kit::GestureState::Ended) {
        // Reset on end so the next pinch starts again from 1.
        lastScale = 1;
        barsHidden(false, true);
        return;
    }
    // The steps add up to the gesture's whole scale; a step that would flip or flatten the
    // photo is held at the least step.
    double step = 1 - (lastScale - gesture.scale);
    if (!std::isfinite(step)) return;
    if (step <= kLeastPinchStep) step = kLeastPinchStep;
    uiimageView_->setTransform(uiimageView_->transform().scaled(step, step));
    lastScale = gesture.scale;
}

void beauty_camera_frame_view::rotatePiece(kit::RotationGestureRecognizer& gesture) {
    const auto state = gesture.state();
    if (state == kit::GestureState::Began || state == kit::GestureState::Changed) {
        barsHidden(true, false);
        if (!std::isfinite(gesture.rotation)) return;
        uiimageView_->setTransform(uiimageView_->transform().rotated(gesture.rotation));
        // Rotation is zeroed, so each callback turns the photo only by the change since the last
        // one.
        gesture.rotation = 0;
    } else if (state == kit::GestureState::Ended) {
        barsHidden(false, false);
    }
}

namespace {

// True when any touch's view lies within any of the three bars.
bool onBars(const kit::Touches& touches, const kit::View* a, const kit::View* b, const kit::View* c) {
    for (const auto& t : touches) {
        auto v = t->view.lock();
        if (picker_motion::within(v.get(), a) || picker_motion::within(v.get(), b) || picker_motion::within(v.get(), c))
            return true;
    }
    return false;
}

}  // namespace

void beauty_camera_frame_view::touchesBegan(const kit::Touches& touches, const kit::Event&) {
    // A touch that starts off the bars hides all of them, the strip background included; the
    // matching end shows them again.
    if (!onBars(touches, scroll_base.get(), bottom_bg.get(), scroll_bg_view.get())) barsHidden(true, true);
}

void beauty_camera_frame_view::touchesEnded(const kit::Touches& touches, const kit::Event&) {
    if (!onBars(touches, scroll_base.get(), bottom_bg.get(), scroll_bg_view.get())) barsHidden(false, true);
}

// --- results of a collage's processing

void beauty_camera_frame_view::finished_pinjie(const kit::ImagePtr& image) {
    // A null result leaves the photo unchanged.
    if (image) uiimageView_->setImage(image);
}

void beauty_camera_frame_view::finished_view(const kit::ImagePtr& image) {
    if (!image) return;
    uiimageView_->setImage(image);
    // Besides showing it, the editor's source is replaced with the processed picture.
    if (auto h = hub()) h->replaceSourceImageAtOne(image);
}

// --- facilities nothing calls

void beauty_camera_frame_view::pressedscrollButton(kit::Button* sender) {
    if (!sender) return;
    // The tag toggles the direction: any tag other than 20000 slides down and becomes 20000; 20000
    // slides up and becomes 30000.
    if (sender->tag() != 20000) {
        scrollviewDown();
        sender->setTag(20000);
    } else {
        scrollviewUp();
        sender->setTag(30000);
    }
}

void beauty_camera_frame_view::scrollviewUp() {
    picker_motion::slide({{scroll_base.get(), -80}, {scroll_bg_view.get(), -80}}, 0.2);
}

void beauty_camera_frame_view::scrollviewDown() {
    picker_motion::slide({{scroll_base.get(), 80}, {scroll_bg_view.get(), 80}}, 0.2);
}

void beauty_camera_frame_view::initLeftRight() {
    // Design rects are in the 640-wide layout and are scaled to the screen by
    // autoresize_to_main_bound.
    auto arrow = [&](const kit::Rect& design, const char* normal, const char* over) {
        auto v = kit::View::make<kit::ImageView>(kit::Image::named(normal), kit::Image::named(over));
        v->setFrame(create_active_factory::autoresize_to_main_bound(design, 1, 0));
        view()->addSubview(v);
    };
    arrow({8, 900, 24, 40}, "beauty_new_leftArrow.png", "beauty_new_leftArrow_over.png");
    arrow({608, 900, 24, 40}, "beauty_new_rightArrow.png", "beauty_new_rightArrow_over.png");
}
