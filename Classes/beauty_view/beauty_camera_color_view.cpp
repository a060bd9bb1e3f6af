/*
 * Runs a colour-look picker over a photo: a strip of look cells split into four class tabs, a
 * stack of applied looks kept in the hub (colorStack, with specialAlpha holding one opacity per
 * look), and one row per stacked look with a delete button. init_with_scroll snapshots the stack
 * and opacities so pressedno can restore them. It then installs the strip, builds the tabs and
 * rows, slides the bars in, selects the tab of the current look and starts preview thumbnails.
 * Thumbnails are drawn on a worker through a stoppable PreviewJob and applied on the main thread
 * only while that job is still current. Picking or deleting a look rewrites the stack, rebuilds
 * the rows and asks for processing; touches on the photo hide the controls until release.
 */
#include "Classes/beauty_view/beauty_camera_color_view.h"

#include <condition_variable>
#include <mutex>

#include "Classes/CameraNew/model/dealImagePart.h"
#include "Classes/base/ImageScale.h"
#include "Classes/beauty_view/BeautyMainViewController.h"
#include "Classes/beauty_view/PickerMotion.h"
#include "Classes/beauty_view/scroll_view_base.h"
#include "Classes/beauty_view/vexa_camera_rotation_deal_process.h"
#include "Classes/widgets/create_active_factory.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/Text.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"

using picker_motion::Move;

namespace {

// Tab titles, indexed by a tab's tag minus one, since tab tags run 1 to 4.
constexpr const char* kTabNames[] = {"常用", "文艺", "个性", "浓重"};
// Label colour of unselected tabs; the selected tab's label is white.
const kit::Color kTabGrey = kit::Color::rgba(192 / 255.0, 192 / 255.0, 192 / 255.0);

// Created on first use; it serialises installPreviewLook against the copy that makeLookPreviews
// takes, which can happen on different threads.
std::mutex& previewLookLock() {
    static std::mutex* lock = new std::mutex;  // never destroyed, like what it guards
    return *lock;
}

// Process-wide override for drawing one preview. While it is empty, makeLookPreviews falls back to
// dealImagePart.
beauty_camera_color_view::PreviewLook& installedPreviewLook() {
    static auto* look = new beauty_camera_color_view::PreviewLook;  // guarded by previewLookLock()
    return *look;
}

}  // namespace

// The job holds this, never the tool. A look under way cannot be stopped, so the tool going
// waits for it (one small picture); a job not started yet is not waited for, it ends at its
// first step. No look starts once the tool has gone, which also keeps a job from drawing
// while the process tears down what the looks use.
struct beauty_camera_color_view::PreviewJob {
    // stopped is set once by stop() and never cleared; drawing is true only while a draw call
    // runs.
    std::mutex lock;  // guards both flags
    std::condition_variable idle;
    bool stopped = false;
    bool drawing = false;

    // Worker: runs one step unless stopped; false when stopped.
    bool step(const std::function<void()>& draw) {
        {
            std::lock_guard<std::mutex> hold(lock);
            if (stopped) return false;
            drawing = true;
        }
        draw();
        {
            std::lock_guard<std::mutex> hold(lock);
            drawing = false;
        }
        // Notified after the lock is released; a waiting stop() wakes, sees drawing false and
        // returns.
        idle.notify_all();
        return true;
    }
    // Main thread: when this returns no step runs and none will start.
    void stop() {
        std::unique_lock<std::mutex> hold(lock);
        stopped = true;
        // stopped is set under the same lock before waiting, so a step that has not yet checked it
        // returns false. If nothing is drawing, the predicate is already true and this returns at
        // once.
        idle.wait(hold, [this] { return !drawing; });
    }
};

beauty_camera_color_view::beauty_camera_color_view(const kit::Rect& frame) : vexa_camera_beauaty_base_view(frame) {}

// Previews stop first, so a draw still running ends before members go away; the strip is torn down
// after that.
beauty_camera_color_view::~beauty_camera_color_view() {
    stopLookPreviews();
    if (scroll_base) scroll_base->teardown();
}

void beauty_camera_color_view::viewDidLoad() {
    vexa_camera_beauaty_base_view::viewDidLoad();
    colorScrollview = kit::View::make<kit::ScrollView>(kit::Rect{});
    colorScrollview->setShowsHorizontalScrollIndicator(false);
    colorScrollview->setBackgroundColor(kit::Color::clear());
    view()->addSubview(colorScrollview);
}

void beauty_camera_color_view::init_UI() {
    vexa_camera_beauaty_base_view::init_UI();
    for (const auto& layer : {uiimageView_, frameImageView_, decorateImageView_}) layer->setUserInteractionEnabled(false);
}

void beauty_camera_color_view::init_with_scroll(kit::ViewPtr strip, const std::string& key) {
    // Both keys start at the entry look; _last_key is what pressedno puts back, and _current_key
    // follows picks.
    _current_key = key;
    _last_key = key;
    if (auto h = hub()) {
        // Copies kept for cancel: recover_colorEffectArry and recover_color_alpha_arry write them
        // back into the hub.
        pre_colorEffectArry = h->colorStack();
        pre_color_alpha_arry = h->specialAlpha();
    }
    const double height = view()->frame().height();
    scroll_base = std::dynamic_pointer_cast<scroll_view_base>(strip);
    if (scroll_base) {
        // The strip starts just below the view's bottom edge (y equals the view height), 320 wide,
        // and the slide below lifts it into sight.
        scroll_base->setFrame({0, height, 320, scroll_base->frame().height()});
        scroll_base->setShowsHorizontalScrollIndicator(false);
        scroll_base->setStripDelegate(std::static_pointer_cast<beauty_camera_color_view>(selfController()));
        view()->addSubview(scroll_base);
    }
    initLeftRight();
    view()->addSubview(bottom_bg);
    initButton();
    // Each view moves by its offset over the duration; negative offsets move it up.
    picker_motion::slide({{scroll_base.get(), -kStripRise}, {bottom_bg.get(), -kBarRise},
                          {scroll_bg_view.get(), -kStripBackgroundRise}},
                         picker_motion::kBarsDuration);
    // Brought to the front after the bars so that bottom_bg, added above, does not cover the
    // strip.
    if (scroll_base) view()->bringSubviewToFront(scroll_base.get());
    // If this replaces the strip, previews start there already; the next call stops that job and
    // starts one for whatever strip is current.
    transteToLastColorClass(key);
    showLookPreviews();
}

// --- previews of the looks

beauty_camera_color_view::PreviewLook beauty_camera_color_view::installPreviewLook(PreviewLook look) {
    // The previous look is returned so a caller can put it back later; installing an empty look
    // restores the default drawing.
    std::lock_guard<std::mutex> hold(previewLookLock());
    std::swap(installedPreviewLook(), look);
    return look;
}

void beauty_camera_color_view::showLookPreviews() {
    // Any earlier job or pending wait is dropped first, so at most one preview job is current.
    stopLookPreviews();
    if (!scroll_base) return;
    if (!scroll_base->isBuilding()) {
        makeLookPreviews();
        return;
    }
    // The build's worker still has cells to add. Any strip's build posts the notification,
    // and before it counts as built: look again once the posting build has finished.
    std::weak_ptr<beauty_camera_color_view> weak = std::static_pointer_cast<beauty_camera_color_view>(selfController());
    // The observer stays registered only while stripBuilt_ holds it; reset() drops it.
    stripBuilt_ = kit::NotificationCenter::defaultCenter().addObserver(
        scroll_view_base::kRefreshNotification, [weak](const kit::Notification&) {
            // The check runs on the main run loop. The weak pointer lets the view go away
            // meanwhile, and active() skips a call queued before the observer was reset.
            kit::RunLoop::main().post([weak] {
                auto self = weak.lock();
                if (self && self->stripBuilt_.active() && self->scroll_base && !self->scroll_base->isBuilding())
                    self->makeLookPreviews();
            });
        });
}

void beauty_camera_color_view::stopLookPreviews() {
    // Order matters: drop the observer, stop the job (this blocks until a running draw ends), then
    // forget it. A late reply then fails its previews_ == job test.
    stripBuilt_.reset();
    if (previews_) previews_->stop();
    previews_.reset();
}

void beauty_camera_color_view::makeLookPreviews() {
    // Previews are being made now, so no further build notification is needed.
    stripBuilt_.reset();
    auto h = hub();
    if (!h || !scroll_base) return;
    // Falls back to the displayed image when the hub has no source; with neither there are no
    // previews.
    kit::ImagePtr photo = h->getsourceImage();
    if (!photo && uiimageView_) photo = uiimageView_->image();
    if (!photo) return;
    std::vector<std::string> keys;
    // Keys are gathered here on the main thread, so the worker never touches cells.
    for (const auto& cell : scroll_base->cells())
        if (cell) keys.push_back(cell->key());
    PreviewLook look;
    {
        std::lock_guard<std::mutex> hold(previewLookLock());
        // A copy is taken under the lock, so a later installPreviewLook cannot change the drawing
        // mid-job.
        look = installedPreviewLook();
    }
    if (!look) {
        // Opacity follows color_scroll_view_effect_change: kHualiLook is drawn at 0.6, every other
        // look at 1.0.
        look = [](const kit::ImagePtr& small, const std::string& key) {
            // As the tool applies a picked look: its opacity, no frame.
            return dealImagePart::afterDealImageWithSpecialColorFrame(small, kSource, key, kSource,
                                                                      key == kHualiLook ? 0.6f : 1.0f);
        };
    }
    auto job = std::make_shared<PreviewJob>();
    previews_ = job;
    using Previews = std::map<std::string, kit::ImagePtr>;
    // The task builds a key-to-picture map on a pool worker; the reply receives the view and that
    // map.
    kit::WorkerPool::shared().postTaskAndReply(
        std::static_pointer_cast<beauty_camera_color_view>(selfController()),
        [job, photo, keys, look] {
            Previews previews;
            kit::ImagePtr small;
            const kit::Size side{kPreviewSide, kPreviewSide};
            // Cropping counts as a step, so stop() can cut the job off before any drawing.
            if (!job->step([&] { small = ImageScale::cropCenterAndScaleImageToSize(photo, side); })) return previews;
            if (!small) return previews;
            for (const auto& key : keys) {
                // The source cell shows the cropped photo itself, with no look drawn.
                if (key == kSource) {
                    previews[key] = small;
                    continue;
                }
                kit::ImagePtr picture;
                // A stop mid-way returns an empty map, so a partial set of thumbnails is never
                // shown.
                if (!job->step([&] { picture = look(small, key); })) return Previews{};
                // A look that yields no picture leaves that cell's thumbnail as it was.
                if (picture) previews[key] = picture;
            }
            return previews;
        },
        [job](beauty_camera_color_view& tool, Previews previews) {
            if (tool.previews_ != job || !tool.scroll_base) return;  // a later job replaced this one
            // The job is finished, so a later stopLookPreviews has nothing to wait for.
            tool.previews_.reset();
            for (const auto& [key, picture] : previews) {
                // Cells are looked up by key on the strip current now; keys it no longer holds are
                // skipped.
                auto cell = tool.scroll_base->cellForKey(key);
                if (cell && cell->thumbnail()) cell->thumbnail()->setImage(picture);
            }
        });
}

// --- picking, results

void beauty_camera_color_view::color_scroll_view_effect_change(const std::string& key) {
    auto h = hub();
    if (!h) return;
    // Picking the source hides the add button, writes kSource to slot 0 and to the top of the
    // stack at 0.5 opacity, and collapses the rows' scroll view. initButton gives it a frame again
    // once a real look is stacked.
    if (key == kSource) {
        if (color_yes_button) color_yes_button->setHidden(true);
        save_color_effect_to_iphoneView(key);
        save_color_effect_to_colorEffectArry(kSource);
        save_color_effect_alpha_to_iphone(0.5f);
        if (colorScrollview) colorScrollview->setFrame({});
    } else {
        // For any other look, only slot 0 and the top opacity change here; colorStack itself is
        // not written.
        save_color_effect_to_iphoneView(key);
        save_color_effect_alpha_to_iphone(key == kHualiLook ? 0.6f : 1.0f);
    }
    // Rows are rebuilt from the stack before processing is requested; the result comes back
    // through finished_img or finished_view.
    setIsEffectChangeed();
    deleteallButton();
    initButton();
    askForProcessing();
    set_current_key(key);
}

void beauty_camera_color_view::finished_img(const kit::ImagePtr& image) {
    if (image && uiimageView_) uiimageView_->setImage(image);
}

void beauty_camera_color_view::finished_view(const kit::ImagePtr& image) {
    if (!image) return;
    if (uiimageView_) uiimageView_->setImage(image);
    auto h = hub();
    if (!h || h->colorStack().empty()) return;
    // The frame follows the top look; a look with no frame maps to kSource.
    change_frame_by_color_name(h->get_frame_by_color_key(h->colorStack().back()).value_or(kSource));
}

void beauty_camera_color_view::change_frame_by_color_name(const std::string& frameKey) {
    auto h = hub();
    if (!h || !_allView) return;
    // The frame may be a downloaded material: made on a worker, the stack laid out then.
    const uint64_t change = ++frameChanges_;
    std::weak_ptr<beauty_camera_color_view> weak = sharedAs<beauty_camera_color_view>();
    h->set_more_rate_frame_flag(vexa_camera_rotation_deal_process::color_change_allView_later(
        frameKey, _allView, rate(), [weak, change] {
            auto self = weak.lock();
            return self && self->frameChanges_ == change;
        }));
}

// --- editor state

void beauty_camera_color_view::save_color_effect_to_iphoneView(const std::string& key) {
    auto h = hub();
    if (key.empty() || !h) return;
    auto& slots = h->return_effectArry();
    // Slot 0 of the effect list holds the picked look key; an empty list or an empty key leaves it
    // unchanged.
    if (!slots.empty()) slots[0] = key;
}

void beauty_camera_color_view::save_color_effect_alpha_to_iphone(float alpha) {
    auto h = hub();
    if (!h || h->specialAlpha().empty()) return;
    // The top opacity pairs with the top of colorStack.
    h->specialAlpha().back() = alpha;
}

void beauty_camera_color_view::save_color_effect_to_colorEffectArry(const std::string& key) {
    auto h = hub();
    if (!h || h->colorStack().empty()) return;
    h->colorStack().back() = key;
}

void beauty_camera_color_view::add_colorEffect_ColorEffectArry(const std::string& key) {
    if (auto h = hub()) h->colorStack().push_back(key);
}

void beauty_camera_color_view::removeSourceEffect() {
    auto h = hub();
    if (!h) return;
    auto& looks = h->colorStack();
    // Only a trailing kSource is removed, and never the last entry: [A, source] becomes [A], while
    // [source] is kept.
    if (looks.size() < 2 || looks.back() != kSource) return;
    looks.pop_back();
    // The opacity list stays one entry per look.
    auto& alpha = h->specialAlpha();
    // Example: looks [A, B, source] with opacities [1, 0.6, 0.5] become [A, B]; 3 > 2, so the
    // opacities become [1, 0.6].
    if (alpha.size() > looks.size()) alpha.pop_back();
}

void beauty_camera_color_view::save_frame_image() {
    auto h = hub();
    if (!h) return;
    const std::string path = vexa_camera_rotation_deal_process::tmpFile(vexa_camera_rotation_deal_process::kCurrentFrameFile);
    const kit::ImagePtr frame = frameImageView_ ? frameImageView_->image() : nullptr;
    if (frame) {
        auto png = frame->pngData();
        // Written atomically; any failure, including an empty path or no PNG data, is only logged.
        if (path.empty() || !png || !kit::files::writeAtomic(path, *png)) {
            kit::Log::warning("colour tool: the frame picture could not be kept in tmp/");
        }
    } else if (!path.empty() && kit::files::exists(path)) {
        kit::files::remove(path);
    }
    // Hands the current placement of the photo, frame and decoration layers to the hub.
    h->save_xy_transform(*_allView, *uiimageView_, *frameImageView_, *decorateImageView_);
}

void beauty_camera_color_view::change_slider_hidden_state() {
    // No opacity slider is ever built, so it never counts as hidden.
    auto& defaults = kit::UserDefaults::standard();
    // The stored flag is always false and is synchronised at once.
    defaults.setBool("color_alpha_hidden", false);
    defaults.synchronize();
}

void beauty_camera_color_view::recover_colorEffectArry() {
    // Restores the stack snapshot from init_with_scroll, then empties the snapshot.
    if (auto h = hub()) h->colorStack() = pre_colorEffectArry;
    pre_colorEffectArry.clear();
}

void beauty_camera_color_view::recover_color_alpha_arry() {
    if (auto h = hub()) h->specialAlpha() = pre_color_alpha_arry;
}

// --- sure and cancel

void beauty_camera_color_view::pressedsure(kit::Button*) {
    auto h = hub();
    if (!h) return;
    // The strong reference keeps the view alive until this method returns, even if leave() takes
    // it off screen.
    auto keep = selfController();
    change_slider_hidden_state();
    removeSourceEffect();
    save_color_effect_to_iphoneView(_current_key);
    // Slot 2 of the effect list gets the frame of the top look, but only when something changed
    // and that slot exists.
    if (isEffectChanged && h->return_effectArry().size() > 2) {
        const std::string last = h->colorStack().empty() ? std::string(kSource) : h->colorStack().back();
        h->return_effectArry()[2] = h->get_frame_by_color_key(last).value_or(kSource);
    }
    // The processed picture on screen becomes the hub's new source image.
    h->replaceSourceImageAtOne(uiimageView_->image());
    save_frame_image();
    pre_colorEffectArry.clear();
    const double r = rate();
    // Strip and bar offsets scale with rate(); the strip background always moves a fixed 70.
    picker_motion::leave(*this, {{scroll_base.get(), 250 * r}, {bottom_bg.get(), 80 * r}, {scroll_bg_view.get(), 70}});
}

void beauty_camera_color_view::pressedno(kit::Button*) {
    auto h = hub();
    if (!h) return;
    auto keep = selfController();
    // Cancel: slot 0 gets back its entry look, and the stack and opacities get back their
    // snapshots.
    save_color_effect_to_iphoneView(_last_key);
    recover_colorEffectArry();
    recover_color_alpha_arry();
    const double r = rate();
    picker_motion::leave(*this, {{scroll_base.get(), 250 * r}, {bottom_bg.get(), 80 * r}, {scroll_bg_view.get(), 70}});
}

// --- the stacked looks

void beauty_camera_color_view::initButton() {
    auto h = hub();
    if (!h) return;
    const auto& looks = h->colorStack();
    // No rows are shown for an empty stack or one that holds only the source.
    if (looks.empty() || (looks.size() == 1 && looks[0] == kSource)) return;
    colorScrollview->setFrame(create_active_factory::autoresize_to_main_bound({6, 430, 175, 180}, 1, 0));
    std::weak_ptr<beauty_camera_color_view> weak = std::static_pointer_cast<beauty_camera_color_view>(selfController());
    for (size_t i = 0; i < looks.size(); ++i) {
        // Rows stack upward in design units: index 0 at y 120, 1 at 60, 2 at 0, 3 at -60, before
        // autoresizing.
        const kit::Rect design{4, 120 - 60.0 * double(i), 162, 60};
        auto row = kit::View::make<kit::Button>(create_active_factory::autoresize_to_main_bound(design, 0, 0));
        row->setImage(kit::Image::named("color_delete.png"));
        row->setImage(kit::Image::named("color_delete_hover.png"), kit::ControlStates::Highlighted);
        // The tag is the stack index that deleteChoose reads.
        row->setTag(int(i));
        // Weak captures keep the button's action from owning the button or the view.
        std::weak_ptr<kit::Button> sender = row;
        row->addAction(
            [weak, sender] {
                auto self = weak.lock();
                auto b = sender.lock();
                if (self && b) self->deleteChoose(b.get());
            },
            kit::ControlEvent::TouchUpInside);
        auto label = kit::View::make<kit::Label>(create_active_factory::autoresize_to_main_bound({14, 4, 160, 53}, 0, 0));
        label->setFont(kit::Font::boldSystemFont(11));
        label->setTextColor(kit::Color::rgba(236 / 255.0, 236 / 255.0, 236 / 255.0));
        label->setBackgroundColor(kit::Color::clear());
        label->setText(looks[i] == kSource ? std::string("原图") : h->return_color_name_by_key(looks[i]).value_or(""));
        row->addSubview(label);
        colorScrollview->addSubview(row);
        colorbuttonlist.push_back(row);
        if (color_yes_button) {
            // The add button shows only when the top is a real look and fewer than kMostLooks are
            // stacked. The test depends only on the stack, so each row gives the same answer.
            color_yes_button->setHidden(looks.back() == kSource || looks.size() == size_t(kMostLooks));
        }
    }
    view()->bringSubviewToFront(colorScrollview.get());
}

void beauty_camera_color_view::deleteallButton() {
    for (const auto& row : colorbuttonlist) row->removeFromSuperview();
    colorbuttonlist.clear();
}

void beauty_camera_color_view::deleteChoose(kit::Button* sender) {
    auto h = hub();
    if (!sender || !h) return;
    auto keep = selfController();
    // The index is read before deleteallButton removes the sender's row.
    const int index = sender->tag();
    deleteallButton();
    if (color_yes_button) color_yes_button->setHidden(true);
    delete_one_color_effect_at_index(index);
    setIsEffectChangeed();
    // Switches to the tab of whichever look is on top after the delete.
    if (!h->colorStack().empty()) transteToLastColorClass(h->colorStack().back());
    initButton();
    askForProcessing();
}

void beauty_camera_color_view::delete_one_color_effect_at_index(int index) {
    auto h = hub();
    if (!h) return;
    auto& looks = h->colorStack();
    auto& alpha = h->specialAlpha();
    // The index must fit both lists; otherwise this logs and changes nothing.
    if (index < 0 || size_t(index) >= looks.size()) {
        kit::Log::debug("arry  over  count");
        return;
    }
    if (size_t(index) >= alpha.size()) {
        kit::Log::debug("  alpha arry  over  count");
        return;
    }
    // A lone entry is reset to the source at 0.5 instead of erased, so deleting never empties the
    // stack.
    if (looks.size() == 1) {
        looks[0] = kSource;
        alpha[0] = 0.5f;
        if (scroll_base) scroll_base->change_effect_bg_by_key(kSource);
        if (color_yes_button) color_yes_button->setHidden(true);
        save_color_effect_to_iphoneView(kSource);
        set_current_key(kSource);
        return;
    }
    // Both lists are erased at the same index to keep look and opacity paired; the new top becomes
    // the current key.
    looks.erase(looks.begin() + index);
    alpha.erase(alpha.begin() + index);
    if (color_yes_button) color_yes_button->setHidden(false);
    save_color_effect_to_iphoneView(looks.back());
    set_current_key(looks.back());
    if (scroll_base) scroll_base->change_effect_bg_by_key(looks.back());
}

void beauty_camera_color_view::color_yes(kit::Button*) {
    auto h = hub();
    if (!h) return;
    auto& looks = h->colorStack();
    // A kSource placeholder at 0.5 is pushed only below kMostLooks and on top of a real look;
    // pressedsure drops it through removeSourceEffect if it is still on top.
    if (looks.size() >= size_t(kMostLooks) || looks.empty() || looks.back() == kSource) return;
    looks.push_back(kSource);
    h->specialAlpha().push_back(0.5f);
    if (scroll_base) scroll_base->change_effect_bg_by_key(kSource);
    deleteallButton();
    initButton();
}

// --- the class tabs

void beauty_camera_color_view::initLeftRight() {
    std::weak_ptr<beauty_camera_color_view> weak = std::static_pointer_cast<beauty_camera_color_view>(selfController());
    // The add button of the stacked looks, built hidden below every screen.
    color_yes_button = kit::View::make<kit::Button>(kit::Rect{10, 620, 109, 56});
    color_yes_button->setImage(kit::Image::named("color_yes.png"));
    color_yes_button->setImage(kit::Image::named("color_yes_hover.png"), kit::ControlStates::Highlighted);
    color_yes_button->setHidden(true);
    color_yes_button->addAction(
        [weak] {
            if (auto self = weak.lock()) self->color_yes(nullptr);
        },
        kit::ControlEvent::TouchUpInside);
    view()->addSubview(color_yes_button);

    constexpr const char* kOver[] = {"senior_left_over.png", "senior_center_over.png", "senior_center_over.png",
                                     "senior_right_over.png"};
    // The four 57-wide tabs abut: 43 + 57 = 100, 100 + 57 = 157, and so on.
    const double xs[] = {43, 100, 157, 214};
    for (int i = 0; i < 4; ++i) {
        auto tab = kit::View::make<kit::Button>(kit::Rect{xs[i], 5, 57, 43});
        tab->setImage(kit::Image::named(kOver[i]), kit::ControlStates::Highlighted);
        // Tags 1 to 4 are compared with _current_index and built into the strip key "_class_n".
        tab->setTag(i + 1);
        tab->setCenter({tab->center().x, 20});
        std::weak_ptr<kit::Button> sender = tab;
        tab->addAction(
            [weak, sender] {
                auto self = weak.lock();
                auto b = sender.lock();
                if (self && b) self->pressed_color_class(b.get());
            },
            kit::ControlEvent::TouchUpInside);
        auto label = kit::View::make<kit::Label>(kit::Rect{0, 0, 57, 43});
        label->setText(kTabNames[i]);
        label->setFont(kit::Font::boldSystemFont(12));
        label->setTextAlignment(kit::TextAlignment::Center);
        label->setBackgroundColor(kit::Color::clear());
        label->setTextColor(i == 0 ? kit::Color::white() : kTabGrey);
        tab->addSubview(label);
        tabs_[i] = tab;
        tabLabels_[i] = label;
    }
    // The first tab is painted as selected, and _current_index 1 makes tapping it a no-op until
    // another tab is picked.
    setTabImages(0);
    _current_index = 1;
}

void beauty_camera_color_view::setTabImages(int current) {
    const char* names[4] = {"senior_left.png", "senior_center.png", "senior_center.png", "senior_right.png"};
    // Both 0 and 1 mark the first tab. For labels, 0 counts as 1: with current 3, names[2] gets
    // the over image and label 2 turns white.
    if (current == 0) names[0] = "senior_left_over.png";
    if (current == 1) names[0] = "senior_left_hover.png";
    if (current == 2) names[1] = "senior_center_over.png";
    if (current == 3) names[2] = "senior_center_over.png";
    if (current == 4) names[3] = "senior_right_over.png";
    for (int i = 0; i < 4; ++i) {
        if (!tabs_[i]) continue;
        tabs_[i]->setImage(kit::Image::named(names[i]));
        tabLabels_[i]->setTextColor(i + 1 == (current == 0 ? 1 : current) ? kit::Color::white() : kTabGrey);
    }
}

void beauty_camera_color_view::pressed_color_class(kit::Button* sender) {
    // Tapping the tab that is already current does nothing.
    if (!sender || sender->tag() == _current_index) return;
    const int n = sender->tag();
    // Asks the provider for the strip of class n; without a provider or a strip, only the tab
    // selection below changes.
    if (auto provider = create_scroll_delegate()) {
        auto self = std::static_pointer_cast<beauty_camera_color_view>(selfController());
        auto next = std::dynamic_pointer_cast<scroll_view_base>(
            provider->return_color_scroll(self, _current_key, "_class_" + std::to_string(n)));
        if (next) {
            if (scroll_base) {
                // The old strip is torn down and removed before the new one takes its place.
                scroll_base->teardown();
                scroll_base->removeFromSuperview();
            }
            scroll_base = next;
            scroll_base->setStripDelegate(self);
            const double h = scroll_base->frame().height();
            // The new strip sits flush with the bottom edge, with no slide-in, unlike the first
            // one.
            scroll_base->setFrame({0, view()->frame().height() - h, 320, h});
            view()->addSubview(scroll_base);
            showLookPreviews();
        }
    }
    _current_index = n;
    setTabImages(n);
}

void beauty_camera_color_view::transteToLastColorClass(const std::string& key) {
    auto h = hub();
    if (!h) return;
    const int n = h->colorNameTag(key);
    // A tag outside 1 to 4, or a tab not yet built, leaves the tab as it is.
    if (n >= 1 && n <= 4 && tabs_[n - 1]) pressed_color_class(tabs_[n - 1].get());
}

void beauty_camera_color_view::pressedscrollButton(kit::Button* sender) {
    if (!sender) return;
    // The tag acts as a toggle: 20000 means the strip is down, so this press raises it by 80 and
    // records 30000.
    if (sender->tag() == 20000) {
        scrollviewUp();
        sender->setTag(30000);
    } else {
        scrollviewDown();
        sender->setTag(20000);
    }
}

void beauty_camera_color_view::scrollviewUp() {
    picker_motion::slide({{scroll_base.get(), -80}, {scroll_bg_view.get(), -80}}, 0.2);
}

void beauty_camera_color_view::scrollviewDown() {
    picker_motion::slide({{scroll_base.get(), 80}, {scroll_bg_view.get(), 80}}, 0.2);
}

// --- touches on the photo

void beauty_camera_color_view::save_some_ui_hidden_state() {
    // A view that is missing counts as not hidden.
    some_ui_hidden_state_dic["colorScrollview"] = colorScrollview && colorScrollview->isHidden();
    some_ui_hidden_state_dic["color_yes_button"] = color_yes_button && color_yes_button->isHidden();
    // Stored as hidden, but recover_some_ui_by_save_state never reads it.
    some_ui_hidden_state_dic["sliderView"] = true;  // never built
}

void beauty_camera_color_view::recover_some_ui_by_save_state() {
    // Restores only after a save and clears the saved states, so a second call without a save does
    // nothing.
    if (some_ui_hidden_state_dic.empty()) return;
    if (colorScrollview) colorScrollview->setHidden(some_ui_hidden_state_dic["colorScrollview"]);
    if (color_yes_button) color_yes_button->setHidden(some_ui_hidden_state_dic["color_yes_button"]);
    some_ui_hidden_state_dic.clear();
}

void beauty_camera_color_view::hidden_some_ui() {
    save_some_ui_hidden_state();
    for (kit::View* v : {static_cast<kit::View*>(colorScrollview.get()), static_cast<kit::View*>(bottom_bg.get()),
                         static_cast<kit::View*>(color_yes_button.get()), static_cast<kit::View*>(scroll_base.get()),
                         scroll_bg_view.get()}) {
        if (v) v->setHidden(true);
    }
}

void beauty_camera_color_view::show_some_ui() {
    recover_some_ui_by_save_state();
    // The rows and the add button return to their saved states instead of being forced visible.
    for (kit::View* v : {static_cast<kit::View*>(bottom_bg.get()), static_cast<kit::View*>(scroll_base.get()),
                         scroll_bg_view.get()}) {
        if (v) v->setHidden(false);
    }
}

namespace {

// True when any touch's view is the photo layer, the frame layer or the stacking view; touches
// whose view is gone are skipped.
bool onPhoto(const kit::Touches& touches, const vexa_camera_beauaty_base_view& screen) {
    for (const auto& t : touches) {
        auto v = t->view.lock();
        if (!v) continue;
        if (v == screen.uiimageView() || v == screen.frameImageView() || v == screen.allView()) return true;
    }
    return false;
}

}  // namespace

void beauty_camera_color_view::touchesBegan(const kit::Touches& touches, const kit::Event&) {
    // Controls hide while a finger is on the photo, so the whole picture can be seen.
    if (onPhoto(touches, *this)) hidden_some_ui();
}

void beauty_camera_color_view::touchesEnded(const kit::Touches& touches, const kit::Event&) {
    // Releasing on the photo brings the controls back.
    if (onPhoto(touches, *this)) show_some_ui();
}
