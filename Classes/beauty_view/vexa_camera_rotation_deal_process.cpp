/*
 * Sizes and places a container whose subview 0 is the photo and subview 1 the frame picture, from
 * aspect bands matched within 0.1 of five ratios. It restores saved positions for the stack and
 * its decorations, and fetches frame pictures. Frame fetches go through whenFrameReady: each
 * container gets a slot named by its address and a rising turn. Only an answer whose turn is still
 * the slot's latest is applied on the main loop, and then only if the container is alive and the
 * caller still wants it. cameraModel_change_allView instead builds the frame at once and sizes the
 * stack from a fixed table.
 */
#include "Classes/beauty_view/vexa_camera_rotation_deal_process.h"

#include <cmath>
#include <cstdint>
#include <map>

#include "Classes/CameraNew/model/dealImagePart.h"
#include "Classes/beauty_view/BeautyMainViewController.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/graphics/Color.h"
#include "kit/net/OutsidePictures.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/View.h"

using Aspect = vexa_camera_rotation_deal_process::Aspect;

namespace {

// Absolute tolerance of 0.1, so 0.66 is near 0.75 and also near 0.5625; callers test bands in
// order and the first match wins.
bool near(float r, float target) { return std::fabs(r - target) < 0.1f; }

// Keeps the container's centre and switches its children's resizing off while a frame is
// fitted; both come back when the scope ends.
class HeldContainer {
public:
    // The centre is saved before anything changes, and the destructor restores it after the frame
    // has been refitted.
    explicit HeldContainer(kit::View& c) : c_(c), centre_(c.center()) { c_.setAutoresizesSubviews(false); }
    ~HeldContainer() {
        c_.setCenter(centre_);
        c_.setAutoresizesSubviews(true);
    }
    HeldContainer(const HeldContainer&) = delete;
    HeldContainer& operator=(const HeldContainer&) = delete;

private:
    kit::View& c_;
    kit::Point centre_;
};

}  // namespace

// A zero height gives None before dividing. The tests run 3:4, 1:1, 9:16, 16:9, 4:3, so a ratio of
// 0.66 counts as 3:4, and one between 0.85 and 0.9 matches none.
Aspect vexa_camera_rotation_deal_process::aspectOf(double width, double height) {
    if (height == 0) return Aspect::None;
    const float r = float(width) / float(height);
    if (near(r, 0.75f)) return Aspect::A3_4;
    if (near(r, 1.0f)) return Aspect::A1_1;
    if (near(r, 0.5625f)) return Aspect::A9_16;
    if (near(r, 1.7777778f)) return Aspect::A16_9;
    if (near(r, 1.3333334f)) return Aspect::A4_3;
    return Aspect::None;
}

// A zero side returns the photo size unchanged. For example, base 320 and tall 448: 3:4 gives 320
// by 426.67 and 1000 by 600 (None) gives 320 by 192. A 400 by 1000 photo is also None and gives
// 179.2 by 448. A 9:16 match always gives nineSixteen, whatever the base.
kit::Size vexa_camera_rotation_deal_process::fitSize(kit::Size photo, double base, double tall,
                                                      kit::Size nineSixteen) {
    const double w = photo.width, h = photo.height;
    if (w == 0 || h == 0) return photo;
    switch (aspectOf(w, h)) {
        case Aspect::A3_4: return {base, base * 4 / 3};
        case Aspect::A1_1: return {base, base};
        case Aspect::A9_16: return nineSixteen;
        case Aspect::A16_9: return {base, base * 9 / 16};
        case Aspect::A4_3: return {base, base * 3 / 4};
        case Aspect::None: break;
    }
    if (w > h) return {base, base * h / w};
    return {tall * float(float(w) / float(h)), tall};
}

kit::Size vexa_camera_rotation_deal_process::screenFit(kit::Size photo, double screenWidth) {
    // The tall side is 1.4 times the screen width, so a 320 screen gives 448, while 9:16 is fixed
    // at 240 by 426.67.
    return fitSize(photo, screenWidth, screenWidth * 896 / 640, {240, 426.66666});
}

void vexa_camera_rotation_deal_process::placeStack(kit::View& stack, const kit::View& screenView, bool fourInch) {
    const kit::Rect f = stack.frame();
    const kit::Rect v = screenView.bounds();
    const kit::Point centre{v.midX(), v.midY()};
    // On a four-inch screen the stack is always centred, whatever its shape.
    if (fourInch) {
        stack.setCenter(centre);
        return;
    }
    // The 3:4 test uses the float band and the 9:16 test the double one; a shape in both bands
    // takes the 3:4 branch.
    const bool threeFour = f.height() != 0 && near(float(f.width()) / float(f.height()), 0.75f);
    const bool nineSixteen = f.height() != 0 && std::fabs(f.width() / f.height() - 0.5625) < 0.1;
    if (threeFour) {
        // A 3:4 stack at least 320 wide is pinned to the top left at its own size; a narrower one
        // is centred.
        if (f.width() >= 320) {
            stack.setFrame({0, 0, f.width(), f.height()});
        } else {
            stack.setCenter(centre);
        }
    } else if (nineSixteen) {
        // A 9:16 stack is centred across and put against the top edge.
        stack.setFrame({centre.x - f.width() / 2, 0, f.width(), f.height()});
    } else {
        stack.setCenter(centre);
    }
}

std::string vexa_camera_rotation_deal_process::tmpFile(const std::string& name) {
    // Gives an empty string when the join fails, which callers test before use.
    return kit::files::safeJoin(kit::Paths::tmp(), name).value_or("");
}

kit::ImageView* vexa_camera_rotation_deal_process::layer(kit::View& container, size_t index) {
    const auto& subs = container.subviews();
    // Gives nullptr for an index past the end or a subview that is not an image view.
    return index < subs.size() ? dynamic_cast<kit::ImageView*>(subs[index].get()) : nullptr;
}

namespace {

// The centre is set last, so the recorded centre wins over any origin the frame gave. A record
// with no frame sets a zero rect.
void place(kit::View& v, const decorate_xy_tran& r, bool withRect) {
    v.setTransform(r.return_xy_trans());
    if (withRect) v.setFrame(r.return_xy_tran_frame().value_or(kit::Rect{}));
    v.setCenter({r.return_cp_x(), r.return_cp_y()});
}

}  // namespace

bool vexa_camera_rotation_deal_process::restoreStack(const Positions& positions, kit::View& container,
                                                     kit::ImageView& photo, kit::ImageView& frame,
                                                     kit::View& decorate) {
    // All four records are checked before any view changes, so a missing or null record returns
    // false and leaves the stack untouched.
    for (const char* key : {"top", "image", "frame", "decorate"}) {
        auto it = positions.find(key);
        if (it == positions.end() || !it->second) return false;
    }
    container.setClipsToBounds(true);
    place(container, *positions.at("top"), true);
    place(photo, *positions.at("image"), false);
    place(frame, *positions.at("frame"), true);
    const std::string file = tmpFile(kCurrentFrameFile);
    // The frame picture comes from the current-frame file in tmp when it exists, otherwise it is
    // cleared.
    frame.setImage(!file.empty() && kit::files::exists(file) ? kit::Image::fromFile(file) : nullptr);
    place(decorate, *positions.at("decorate"), true);
    return true;
}

void vexa_camera_rotation_deal_process::recoverDecorations(const std::vector<decorate_xy_tran_ptr>& records,
                                                           const std::vector<std::shared_ptr<kit::View>>& views,
                                                           kit::View& layer) {
    // Records and views pair by index up to the shorter list; a null on either side skips that
    // pair.
    for (size_t i = 0; i < records.size() && i < views.size(); ++i) {
        const auto& v = views[i];
        if (!v || !records[i]) continue;
        layer.addSubview(v);
        v->setTransform(records[i]->return_xy_trans());
        v->setCenter({records[i]->return_cp_x(), records[i]->return_cp_y()});
        // Handle children are hidden and every other child's border is cleared.
        for (const auto& child : v->subviews()) {
            if (child->tag() == kDecorationHandleTag) {
                child->setHidden(true);
            } else {
                child->layer().borderColor = kit::Color::clear();
            }
        }
    }
}

kit::ImagePtr vexa_camera_rotation_deal_process::framePicture(const std::string& key, const kit::ImagePtr& photo,
                                                              bool* severalAspects) {
    // The out flag is optional and is reset to false before either path.
    if (severalAspects) *severalAspects = false;
    if (dealImagePart::isMultipleFrame(key)) {
        if (severalAspects) *severalAspects = true;
        return dealImagePart::getVEXAFrame(key, photo);
    }
    return materialFrame(key);
}

namespace {

// "b" + key, then the material folder's 11 / 34 / 43 + key.
material_pictures::Places materialFramePlaces(const std::string& key) {
    // Bundle places for "b" plus the key come first, then each material file that exists, in the
    // order 11, 34, 43; a failed join or missing file adds nothing.
    material_pictures::Places places = material_pictures::ofKey("b" + key);
    for (const char* code : {"11", "34", "43"}) {
        auto path = kit::files::safeJoin(dealImagePart::materialFolder(), code + key);
        if (path && kit::files::exists(*path)) places.push_back({true, *path, false});
    }
    return places;
}

// The frame pictures the layouts wait for, one slot per container: a later key for the same
// container replaces the earlier one. Main thread; lives for the process.
kit::PictureAsks& framePictures() {
    // Allocated once and never deleted, so it is never destroyed at exit.
    static kit::PictureAsks* asks = new kit::PictureAsks();
    return *asks;
}

}  // namespace

kit::ImagePtr vexa_camera_rotation_deal_process::materialFrame(const std::string& key) {
    // Loads from the same places as the asynchronous path, but on the calling thread.
    return material_pictures::loadNow(materialFramePlaces(key));
}

void vexa_camera_rotation_deal_process::rotattion_change_allView(const std::string& key, kit::View& container,
                                                                 double rate) {
    // The container must already be held by a shared_ptr for shared_from_this. The fit happens
    // later on the main loop.
    rotattion_change_allView_later(key, std::static_pointer_cast<kit::View>(container.shared_from_this()), rate, {});
}

namespace {

// The last frame asked for each container (by slot) and the count they are numbered by: an
// answer for an earlier one is dropped, whichever comes first. Main thread.
std::map<std::string, uint64_t>& frameTurns() {
    // Allocated once and never deleted, like the picture asks.
    static auto* turns = new std::map<std::string, uint64_t>();
    return *turns;
}
// Only ever increments, so each request gets a turn no earlier request had.
uint64_t gFrameTurns = 0;

// A slot with no entry, after an answer or a refused post, is never latest.
bool isLatest(const std::string& slot, uint64_t turn) {
    auto it = frameTurns().find(slot);
    return it != frameTurns().end() && it->second == turn;
}

}  // namespace

void vexa_camera_rotation_deal_process::whenFrameReady(const std::shared_ptr<kit::View>& container,
                                                       const std::string& key, std::function<bool()> wanted,
                                                       std::function<void(kit::View&, kit::ImagePtr, bool)> done) {
    // A downloaded material comes from the picture door. A several-aspect frame that is drawn,
    // not read, is drawn on a worker, and the bundle's pictures are read there too. Either way
    // the layout follows on the main loop, never inside this call.
    const kit::ImagePtr photo = layer(*container, 0)->image();
    const bool several = dealImagePart::isMultipleFrame(key);
    std::optional<material_pictures::Places> places;
    // Several-aspect frames get places only when there is a photo to size them; otherwise places
    // stays empty and the worker draws the frame.
    if (!several) places = materialFramePlaces(key);
    else if (photo) places = dealImagePart::getVEXAFramePlaces(key, photo->size());
    // The slot is named by the container's address, so a new request for the same container
    // replaces the old turn.
    const std::string slot = "container " + std::to_string(reinterpret_cast<uintptr_t>(container.get()));
    const uint64_t turn = ++gFrameTurns;
    frameTurns()[slot] = turn;
    // A weak pointer, so pending work does not keep the container alive.
    std::weak_ptr<kit::View> weak = container;
    auto later = [weak, slot, turn, several, wanted = std::move(wanted), done = std::move(done)](
                     const kit::ImagePtr& picture) {
        kit::RunLoop::main().post([weak, slot, turn, several, wanted, done, picture] {
            // A stale turn is dropped. Erasing the slot makes the first current answer the only
            // one applied.
            if (!isLatest(slot, turn)) return;
            frameTurns().erase(slot);
            auto c = weak.lock();
            // done runs only if the container still exists and wanted, when set, says yes.
            if (c && (!wanted || wanted())) done(*c, picture, several);
        });
    };
    // When the first place is a file, the picture door fetches it under the slot, replacing any
    // earlier ask for this container.
    if (places && !places->empty() && places->front().file) {
        material_pictures::ask(framePictures(), std::move(*places), later, slot);
        return;
    }
    // Any door ask still pending for this slot is cancelled, since the worker path will answer
    // instead.
    framePictures().cancel(slot);
    const bool posted = kit::WorkerPool::shared().post([key, photo, places = std::move(places), later, slot,
                                                        turn]() mutable {
        material_pictures::Found found;
        if (places) found = material_pictures::bundleBeforeFiles(*places);
        else found.picture = dealImagePart::getVEXAFrame(key, photo);
        kit::RunLoop::main().post([found = std::move(found), later = std::move(later), slot, turn]() mutable {
            // What the bundle found is delivered at once. Remaining places go to the door only if
            // this turn is still current.
            if (found.rest.empty()) later(found.picture);
            else if (isLatest(slot, turn)) material_pictures::ask(framePictures(), std::move(found.rest), later, slot);
        });
    });
    // If the pool refuses the job, the turn is dropped so nothing waits on it, and done never
    // runs.
    if (!posted) frameTurns().erase(slot);
}

void vexa_camera_rotation_deal_process::rotattion_change_allView_later(const std::string& key,
                                                                       const std::shared_ptr<kit::View>& container,
                                                                       double rate, std::function<bool()> wanted,
                                                                       std::function<void()> after) {
    kit::Log::info("frameIndex: " + key);
    if (!container || !layer(*container, 0) || !layer(*container, 1)) {
        // Only on this early path, or after a current answer is applied, does after run; a stale
        // or unwanted answer never calls it.
        if (after) after();  // nothing to fit
        return;
    }
    whenFrameReady(container, key, std::move(wanted),
                   [rate, after = std::move(after)](kit::View& c, kit::ImagePtr picture, bool several) {
                       applyFrame(picture, several, c, rate);
                       if (after) after();
                   });
}

void vexa_camera_rotation_deal_process::applyFrame(const kit::ImagePtr& picture, bool several, kit::View& container,
                                                   double rate) {
    // Layers are looked up again because the container may have changed since the request.
    auto* photo = layer(container, 0);
    auto* frame = layer(container, 1);
    if (!photo || !frame) return;
    // With no picture, nothing is resized and the photo is just recentred on the frame.
    if (!picture) {
        photo->setCenter(frame->center());
        return;
    }
    HeldContainer hold(container);
    fit_uiimageView(picture->size(), container, rate);
    // A several-aspect frame drops the photo's transform and gives it the frame's rect.
    if (several) {
        photo->setTransform(kit::AffineTransform::identity());
        photo->setFrame(frame->frame());
    }
    frame->setImage(picture);
}

void vexa_camera_rotation_deal_process::noFrame(kit::View& container) {
    // Callers must supply both layers; there is no null check here.
    auto* photo = layer(container, 0);
    auto* frame = layer(container, 1);
    HeldContainer hold(container);
    frame->setImage(nullptr);
    photo->setTransform(kit::AffineTransform::identity());
    // The photo's frame is read after its transform is reset, and all three views take that size
    // at the origin before the held centre is restored.
    const kit::Rect r{0, 0, photo->frame().width(), photo->frame().height()};
    container.setFrame(r);
    frame->setFrame(r);
    photo->setFrame(r);
}

bool vexa_camera_rotation_deal_process::color_change_allView(const std::string& key, kit::View& container,
                                                             double rate) {
    return color_change_allView_later(key, std::static_pointer_cast<kit::View>(container.shared_from_this()), rate,
                                      {});
}

void vexa_camera_rotation_deal_process::applyColorFrame(const kit::ImagePtr& picture, bool several,
                                                        kit::View& container, double rate) {
    // A missing picture clears the frame and resets the stack instead of just recentring.
    if (picture) applyFrame(picture, several, container, rate);
    else noFrame(container);
}

bool vexa_camera_rotation_deal_process::color_change_allView_later(const std::string& key,
                                                                   const std::shared_ptr<kit::View>& container,
                                                                   double rate, std::function<bool()> wanted) {
    // Returns false and asks for nothing when either layer is missing.
    if (!container || !layer(*container, 0) || !layer(*container, 1)) return false;
    whenFrameReady(container, key, std::move(wanted), [rate](kit::View& c, kit::ImagePtr picture, bool several) {
        applyColorFrame(picture, several, c, rate);
    });
    // What framePicture will say, known without making the frame.
    return dealImagePart::isMultipleFrame(key);
}

// Works synchronously: the frame is built now and the stack is sized from a fixed table.
bool vexa_camera_rotation_deal_process::cameraModel_change_allView(const std::string& key, kit::View& container,
                                                                   double rate) {
    auto* photo = layer(container, 0);
    auto* frame = layer(container, 1);
    if (!photo || !frame) return false;
    bool several = false;
    auto picture = framePicture(key, photo->image(), &several);
    // With no picture, the frame is cleared and false is returned.
    if (!picture) {
        noFrame(container);
        return false;
    }
    HeldContainer hold(container);
    kit::Size s;
    switch (aspectOf(picture->size().width, picture->size().height)) {
        // Sizes scale by rate except 9:16; with rate 0.5, 3:4 gives 320 by 426.67 and 16:9 gives
        // 320 by 180.
        case Aspect::A3_4: s = {640 * rate, 853.333 * rate}; break;
        case Aspect::A4_3: s = {640 * rate, 480 * rate}; break;
        case Aspect::A9_16: s = {240, 426.66666}; break;
        case Aspect::A16_9: s = {640 * rate, 360 * rate}; break;
        default: s = {640 * rate, 640 * rate}; break;
    }
    // The 3:4 band is tested before 4:3 in aspectOf; 1:1 falls to the square default.
    frame->setFrame({0, 0, s.width, s.height});
    container.setFrame({0, 0, s.width, s.height});
    if (several) {
        photo->setTransform(kit::AffineTransform::identity());
        photo->setFrame(frame->frame());
        // For a several-aspect frame, the container is refitted to the photo's own size, replacing
        // the table size set just above.
        if (photo->image()) fit_uiimageView(photo->image()->size(), container, rate);
    }
    frame->setImage(picture);
    return true;
}

// The centre is kept, and container, photo and frame all take the same rect at the origin. With
// rate 0.5, a 3:4 size gives 320 by 426.67.
void vexa_camera_rotation_deal_process::fit_uiimageView(kit::Size size, kit::View& container, double rate) {
    const kit::Point centre = container.center();
    const kit::Size s = fitSize(size, 640 * rate, 896 * rate, {240, 426.66666});
    const kit::Rect r{0, 0, s.width, s.height};
    container.setFrame(r);
    if (auto* photo = layer(container, 0)) photo->setFrame(r);
    if (auto* frame = layer(container, 1)) frame->setFrame(r);
    container.setCenter(centre);
}

void vexa_camera_rotation_deal_process::fit_uiimageView1(kit::Size size, kit::View& view, double rate) {
    // Only the view's frame is set, at the origin, and 9:16 uses 216.5625 by 385 rather than 240
    // by 426.67.
    const kit::Size s = fitSize(size, 640 * rate, 896 * rate, {216.5625, 385});
    view.setFrame({0, 0, s.width, s.height});
}

std::optional<std::string> vexa_camera_rotation_deal_process::get_heka_img_rate(const kit::ImagePtr& image) {
    // Widths under 5 give no answer. A zero height gives an infinite ratio, which matches no band.
    if (!image || image->size().width < 5) return std::nullopt;
    const float r = float(image->size().width) / float(image->size().height);
    if (near(r, 0.75f)) return "3_4";
    if (near(r, 1.3333334f)) return "4_3";
    if (near(r, 0.5625f)) return "9_16";
    if (near(r, 1.7777778f)) return "16_9";
    if (near(r, 1.0f)) return "1_1";
    return std::nullopt;
}

bool vexa_camera_rotation_deal_process::_is_heka_flag(const std::string& word, const BeautyMainViewController* hub,
                                                      const kit::ImagePtr& image) {
    if (word.empty() || !hub) return false;
    // For example, a 3:4 image and the word "x" look up "3_4contentx".
    const std::string key = get_heka_img_rate(image).value_or("") + "content" + word;
    return hub->return_heka_word_dic_by_key(key);
}
