/*
 * Runs the editor hub: creating it with its download host, taking a photo from the crop step or a
 * collage from the collage screen, switching between the main screen and the tool screens, keeping
 * the working-image list and saved layer positions, and starting processing jobs. Entries store
 * the photo or collage and then call createView. createView strips the editor view, releases the
 * screen being left, builds the new one and only then records its number in traveView. Entry 0 of
 * the working list is the photo jobs start from, and entry 1 is the second working image. Jobs are
 * built from seniorValueArray and effectArray.
 */
#include "Classes/beauty_view/BeautyMainViewController.h"

#include <algorithm>

#include "Classes/CameraNew/model/dealImagePart.h"
#include "Classes/ExceptionReportting/Reporting.h"
#include "Classes/beauty_view/BeautyMainView.h"
#include "Classes/beauty_view/VirualOpertator.h"
#include "Classes/beauty_view/beauty_camera_color_view.h"
#include "Classes/beauty_view/beauty_camera_decorate_view.h"
#include "Classes/beauty_view/beauty_camera_frame_view.h"
#include "Classes/beauty_view/model/SharePicCode.h"
#include "Classes/beauty_view/vexa_camera_bh_white_view.h"
#include "Classes/beauty_view/vexa_camera_light_compare_view.h"
#include "Classes/beauty_view/vexa_camera_rotation_deal_process.h"
#include "Classes/beauty_view/vexa_camera_sharpen_view.h"
#include "Classes/down_load_code/DownloadHost.h"
#include "Classes/down_load_code/database_manager/DealImageDatabase.h"
#include "Classes/posting/DBOper.h"
#include "Classes/posting/model/ZorazShared.h"
#include "Classes/widgets/AppUtils.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/Text.h"
#include "kit/media/PhotoAlbum.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"

using layout = vexa_camera_rotation_deal_process;

namespace {

// An empty path from tmpFile means the name could not be placed in tmp/, so nothing is touched. A
// missing file is also skipped, which lets several callers remove the same file in turn.
void removeTmp(const std::string& name) {
    const std::string path = layout::tmpFile(name);
    if (!path.empty() && kit::files::exists(path)) kit::files::remove(path);
}

}  // namespace

// The constructor is protected, hence the plain new. The panel-parent callback holds the editor
// weakly, so the download host never keeps it alive, and it answers null once the editor is gone.
std::shared_ptr<BeautyMainViewController> BeautyMainViewController::create(MaterialSetUp setUp) {
    auto editor = std::shared_ptr<BeautyMainViewController>(new BeautyMainViewController());
    DownloadHost::Options options;
    std::weak_ptr<BeautyMainViewController> weak = editor;
    options.panelParent = [weak]() -> std::shared_ptr<kit::View> {
        auto self = weak.lock();
        return self ? self->view() : nullptr;
    };
    // One download panel for all editors.
    options.sharedPanelSlot = true;
    editor->downloadHost_ = DownloadHost::create(weak, std::move(options));
    // With MaterialSetUp::Later the material set-up waits for a later init_thread_download call.
    if (setUp == MaterialSetUp::Start) editor->init_thread_download();
    return editor;
}

BeautyMainViewController::BeautyMainViewController() {
    // The window is taken only when the application has a delegate.
    if (auto app = kit::Application::shared().delegate()) window = app->window();
    // Entry 3, the sharpen argument, starts at 23 and the others at 0.
    seniorValueArray = {0, 0, 0, 23, 0};
    colorEffectArry = {kNoEffect};
    specialEffectArry = {kNoEffect};
    alpha_value_arry = {1.0f};
    // Of the four slots, buildScreen reads 0 for colours, 2 for frames and 3 for decorations.
    effectArray = {"beauty_smart.jpg", kNoEffect, kNoEffect, kNoEffect};
    dbHandle = std::make_shared<DealImageDatabase>();
    removeTmp(layout::kCurrentFrameFile);
}

// The frame file goes when the editor leaves the navigation stack, not here: a download may
// keep this editor alive after a newer one has written its own frame file.
BeautyMainViewController::~BeautyMainViewController() = default;

void BeautyMainViewController::loadView() {
    // The nib: an empty view of the screen's size; every screen is built by createView.
    const bool tall = kit::Screen::mainScreen().currentModeSize() == kit::Size{640, 1136};
    setView(kit::View::make<kit::View>(kit::Rect{0, 0, 320, tall ? 568.0 : 480.0}));
}

void BeautyMainViewController::viewDidLoad() {
    is_pinjie = false;
    more_rate_frame_flag = true;
    beautymainscrlOffset = {0, 0};
    std::weak_ptr<BeautyMainViewController> weak = weakAs<BeautyMainViewController>();
    // allInit runs on a worker with only a weak reference, so an editor released before the worker
    // reaches it is skipped, not kept alive.
    kit::WorkerPool::shared().post([weak] {
        if (auto self = weak.lock()) self->allInit();
    });
}

void BeautyMainViewController::viewWillAppear(bool animated) {
    (void)animated;
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(true);
}

void BeautyMainViewController::viewDidDisappear(bool animated) {
    (void)animated;
    auto* nav = navigationController();
    // The frame file is deleted only when the disappearance takes the editor off the navigation
    // stack; being covered by a pushed screen keeps it. With no navigation controller, the editor
    // counts as off the stack.
    const bool onStack = nav && std::any_of(nav->viewControllers().begin(), nav->viewControllers().end(),
                                            [this](const auto& vc) { return vc.get() == this; });
    if (!onStack) removeTmp(layout::kCurrentFrameFile);
}

void BeautyMainViewController::allInit() {
    DBOper::initDB();
    // Atomic because this runs on a worker while get_bs_over_flag is read on the main thread. It
    // turns true before the leftover files below are deleted.
    bs_over_flag = true;
    removeTmp("senior_pcImage");
    removeTmp("senior_over");
    removeViuralimagefromdisk();
}

void BeautyMainViewController::removeViuralimagefromdisk() {
    // The blur result is stored under its name plus ".png". Removing the pre-blur copy means the
    // next blur visit copies the current working photo.
    removeTmp(std::string(kBlurResultName) + ".png");
    removeTmp(kPreBlurFile);
}

// --- entries

void BeautyMainViewController::fromBili(const kit::ImagePtr& photo) {
    // A null photo leaves the working photo and the origin as they were; the main screen is still
    // shown.
    replaceSourceImage(photo);
    if (photo) imageDic["origin"] = photo;
    createView(kMainScreen);
}

void BeautyMainViewController::fromPintu(const std::shared_ptr<kit::View>& collage, int unused, int which) {
    (void)unused;
    // Setting this before createView makes kCollageEntry the screen being left. releaseScreen then
    // finds nothing to drop, and the main screen skips its first dealImage, which runs only when
    // leaving kCreated.
    traveView = kCollageEntry;
    whichPuzzle_ = which;
    // Any other kind leaves is_pinjie as it was.
    if (which == 3) is_pinjie = true;
    createView(kMainScreen);
    // Runs after createView, so beautyView exists and traveView is already kMainScreen, which lets
    // the layout step proceed.
    setImageViewOfBeautyNew(collage);
}

void BeautyMainViewController::setImageViewOfBeautyNew(const std::shared_ptr<kit::View>& collage) {
    if (!collage) return;
    // Photos of image-view subviews are appended without clearing earlier ones. Subviews of other
    // types, or without a photo, are skipped.
    for (const auto& sub : collage->subviews()) {
        if (auto* iv = dynamic_cast<kit::ImageView*>(sub.get()); iv && iv->image()) cameraImageArray.push_back(iv->image());
    }
    // At most one collage is held, at index 0; a later collage replaces it.
    if (cameraView1.empty()) {
        cameraView1.push_back(collage);
    } else {
        cameraView1[0] = collage;
    }
    // The collage is laid out only on screen 9996 or the main screen; otherwise it is just stored.
    if (traveView != 9996 && traveView != kMainScreen) return;
    setImageViewOfSubBeauty();
    if (beautyView && beautyView->uiimageView()) beautyView->uiimageView()->setHidden(false);
}

void BeautyMainViewController::setImageViewOfSubBeauty() {
    if (cameraView1.empty() || !beautyView || !beautyView->allView()) return;
    const auto& v = cameraView1[0];
    auto& all = *beautyView->allView();
    const kit::Point centre = all.center();
    // The stack takes the collage's size at origin 0, and the photo and frame layers get the same
    // rectangle. For a 300 x 400 collage, all three frames become {0, 0, 300, 400}.
    all.setFrame({0, 0, v->frame().width(), v->frame().height()});
    beautyView->uiimageView()->setFrame(all.frame());
    beautyView->frameImageView()->setFrame(all.frame());
    // Only a collage with exactly one subview and a collected photo goes on: its first photo
    // becomes entry 1 and the origin and is shown, the stack returns to its old centre, and the
    // collected list is emptied.
    if (v->subviews().size() != 1 || cameraImageArray.empty()) return;
    const kit::ImagePtr p = cameraImageArray[0];
    replaceImageOfArray(p);
    beautyView->uiimageView()->setImage(p);
    all.setCenter(centre);
    cameraImageArray.clear();
}

// --- screens

std::shared_ptr<kit::ViewController> BeautyMainViewController::currentScreen() const {
    // kCreated, kCollageEntry and unknown numbers have no screen, so the answer is null.
    switch (traveView) {
        case kMainScreen: return beautyView;
        case kBlur: return virualView;
        case kLight: return light_compare_view;
        case kTone: return bh_white_view;
        case kSharpen: return sharpen_view;
        case kFrames: return frame_view;
        case kColours: return color_view;
        case kDecorations: return decorate_view;
        default: return nullptr;
    }
}

// Only the hub's reference is dropped; the screen lives on while anything else holds it.
void BeautyMainViewController::releaseScreen(int number) {
    switch (number) {
        case kMainScreen: beautyView.reset(); break;
        case kBlur: virualView.reset(); break;
        case kLight: light_compare_view.reset(); break;
        case kTone: bh_white_view.reset(); break;
        case kSharpen: sharpen_view.reset(); break;
        case kFrames: frame_view.reset(); break;
        case kColours: color_view.reset(); break;
        case kDecorations: decorate_view.reset(); break;
        default: break;
    }
}

void BeautyMainViewController::createView(int number) {
    // A screen that asked for the switch keeps itself alive until its action returns.
    auto keep = selfController();
    const int leaving = traveView;
    // The subview list is copied first, because removeFromSuperview changes the live list during
    // the loop.
    for (auto subs = view()->subviews(); const auto& v : subs) v->removeFromSuperview();
    clear_scroll_and_db_main();
    releaseScreen(leaving);
    buildScreen(number, leaving);
}

void BeautyMainViewController::buildScreen(int number, int leaving) {
    const kit::Rect frame = view()->frame();
    std::weak_ptr<BeautyMainViewController> self = weakAs<BeautyMainViewController>();
    std::weak_ptr<BeautyEditorHub> hub = self;
    // An index past the end of effectArray yields kNoEffect, so every tool still gets a key.
    auto slot = [this](size_t i) { return i < effectArray.size() ? effectArray[i] : std::string(kNoEffect); };
    kit::ViewPtr shown;
    switch (number) {
        case kMainScreen: {
            beautyView = BeautyMainView::create(frame);
            beautyView->view()->setFrame(frame);
            beautyView->setiPhoneView(self);
            beautyView->initBeautyTopButton();
            beautyView->init_deault_beauty_view();
            if (!is_pinjie) {
                set_deal_image_type(deal_image_with_param::kSingle);
                // The first processing pass runs only when the main screen replaces the kCreated
                // state, as after fromBili. Returning from a tool or the collage entry starts
                // none.
                if (leaving == kCreated) beautyView->dealImage();
            } else {
                // In splice mode some buttons are dimmed and later jobs use the splice type.
                beautyView->set_some_button_alpha();
                set_deal_image_type(deal_image_with_param::kSplice);
            }
            // The strip position saved through savebottomscrlOffset is restored on each rebuild.
            beautyView->getScrloffset(beautymainscrlOffset);
            shown = beautyView->view();
            break;
        }
        case kBlur: {
            virualView = std::make_shared<VirualOpertator>();
            virualView->view()->setFrame(frame);
            virualView->setiPhoneView(self);
            virualView->InitVirualUI();
            const std::string pre = layout::tmpFile(kPreBlurFile);
            // A pre-blur copy already in tmp/ wins over the working photo, so each visit to the
            // blur tool starts from the same photo the first visit received.
            kit::ImagePtr stored = !pre.empty() && kit::files::exists(pre) ? kit::Image::fromFile(pre) : nullptr;
            if (stored) {
                virualView->virualImageView(stored);
            } else {
                virualView->virualImageView(getsourceImage());
                auto png = getsourceImage() ? getsourceImage()->pngData() : std::nullopt;
                // Failing to keep the copy (no tmp path, no photo, no PNG data or a failed write)
                // is only logged. The tool still opens, and the next visit copies whatever the
                // working photo then is.
                if (pre.empty() || !png || !kit::files::writeAtomic(pre, *png)) {
                    kit::Log::warning("editor: the photo before blur could not be kept in tmp/");
                }
            }
            shown = virualView->view();
            break;
        }
        case kLight:
        case kTone:
        case kSharpen: {
            std::shared_ptr<vexa_camera_senior_base_view> tool;
            // The three adjustment tools share one base class, so one set-up sequence serves them;
            // the case labels make exactly one assignment match.
            if (number == kLight) tool = light_compare_view = std::make_shared<vexa_camera_light_compare_view>();
            if (number == kTone) tool = bh_white_view = std::make_shared<vexa_camera_bh_white_view>();
            if (number == kSharpen) tool = sharpen_view = std::make_shared<vexa_camera_sharpen_view>();
            tool->view()->setFrame(frame);
            tool->setIphoneMainView(self);
            tool->init_deault_view();
            // The tool gets the job type last set by the main screen: single, or splice.
            tool->set_deal_image_type(deal_image_type);
            tool->deal_image_depend_type();
            tool->init_UI();
            tool->init_effectarry(nullptr, nullptr);
            tool->setAllview(nullptr, nullptr, nullptr, nullptr);
            tool->someViewToTop();
            shown = tool->view();
            break;
        }
        case kFrames:
            frame_view = std::make_shared<beauty_camera_frame_view>(frame);
            frame_view->setiPhoneView(self);
            frame_view->init_UI();
            frame_view->init_with_scroll(return_frame_scroll({}, slot(2)), slot(2));
            shown = frame_view->view();
            break;
        case kColours:
            color_view = std::make_shared<beauty_camera_color_view>(frame);
            color_view->setiPhoneView(self);
            color_view->set_deal_image_type(deal_image_type);
            color_view->init_UI();
            color_view->init_with_scroll(return_img_color_scroll({}, slot(0), "_class_1"), slot(0));
            shown = color_view->view();
            break;
        case kDecorations:
            decorate_view = std::make_shared<beauty_camera_decorate_view>(frame);
            decorate_view->setiPhoneView(self);
            decorate_view->setCreate_scroll_delegate(self);
            decorate_view->init_UI();
            // The decoration tool gets no strip here, only its slot-3 key; it builds strips
            // through the editor, its strip delegate.
            decorate_view->init_with_scroll(nullptr, slot(3));
            shown = decorate_view->view();
            break;
        default:
            // The leaving screen was already released, so currentScreen answers null for the
            // number left in traveView.
            return;  // nothing built; the number stays
    }
    // The new screen goes to the back of the editor view. traveView changes only here, after a
    // screen is built.
    view()->insertSubview(shown, 0);
    traveView = number;
}

void BeautyMainViewController::goPreviousView() {
    // Keeps the editor alive past the pop, which may drop the navigation controller's hold on it,
    // so the steps below still run.
    auto keep = selfController();
    if (auto* nav = navigationController()) nav->popViewController(false);
    // The frame file is deleted at once rather than waiting for viewDidDisappear, and the delegate
    // is told only after the pop.
    removeTmp(layout::kCurrentFrameFile);
    if (auto d = callBackDelegate.lock()) d->pintuViewCallBack();
}

kit::Size BeautyMainViewController::fit_view(kit::Size size) const {
    // Before the view is loaded the base width is 320, so this never forces a load. The const_cast
    // only reaches the non-const view() accessor.
    const double w = isViewLoaded() ? const_cast<BeautyMainViewController*>(this)->view()->frame().width() : 320;
    return layout::screenFit(size, w);
}

// --- state

void BeautyMainViewController::SetViuralParamArry(const VirualParams& list) {
    // A null or empty list is ignored and the previous one kept. The stored list is shared, not
    // copied into a new vector.
    if (list && !list->empty()) SeniorVirualArry = list;
}

kit::ImagePtr BeautyMainViewController::getsourceImage() const {
    // Null while the list is empty.
    return sourceImageViewOfBeauty_ShareViewArray.empty() ? nullptr : sourceImageViewOfBeauty_ShareViewArray[0];
}

kit::ImagePtr BeautyMainViewController::return_source_img_at_one() const {
    // Null unless the list has exactly two entries.
    return sourceImageViewOfBeauty_ShareViewArray.size() == 2 ? sourceImageViewOfBeauty_ShareViewArray[1] : nullptr;
}

kit::ImagePtr BeautyMainViewController::get_image_from_iphoneView() const {
    // Entry 1 wins when present, else entry 0.
    if (auto second = return_source_img_at_one()) return second;
    return getsourceImage();
}

void BeautyMainViewController::storeTwice(const kit::ImagePtr& photo) {
    // Any other entries are discarded.
    sourceImageViewOfBeauty_ShareViewArray = {photo, photo};
}

void BeautyMainViewController::replaceSourceImage(const kit::ImagePtr& photo) {
    if (!photo) return;
    // With an empty list the photo becomes entry 0; otherwise it replaces entry 0 and entry 1 is
    // untouched.
    if (sourceImageViewOfBeauty_ShareViewArray.empty()) {
        sourceImageViewOfBeauty_ShareViewArray.push_back(photo);
    } else {
        sourceImageViewOfBeauty_ShareViewArray[0] = photo;
    }
}

void BeautyMainViewController::replaceSourceImageAtOne(const kit::ImagePtr& photo) {
    if (!photo) return;
    auto& list = sourceImageViewOfBeauty_ShareViewArray;
    // An empty list gets the photo in both entries, so entry 1 never exists without entry 0. One
    // entry gets it appended; two or more get entry 1 replaced.
    if (list.empty()) {
        storeTwice(photo);
    } else if (list.size() == 1) {
        list.push_back(photo);
    } else {
        list[1] = photo;
    }
}

void BeautyMainViewController::resetVirualImage() {
    auto origin = originImage();
    if (!origin) return;
    auto& list = sourceImageViewOfBeauty_ShareViewArray;
    // One entry gets the origin appended; any other count becomes {origin, origin}. So {A} becomes
    // {A, O}, but {A, B} becomes {O, O}. Nothing changes without an origin.
    if (list.size() == 1) {
        list.push_back(origin);
    } else {
        storeTwice(origin);
    }
}

void BeautyMainViewController::replaceImageOfArray(const kit::ImagePtr& photo) {
    if (!photo) return;
    replaceSourceImageAtOne(photo);
    // The photo also becomes the origin that resetVirualImage restores.
    imageDic["origin"] = photo;
}

kit::ImagePtr BeautyMainViewController::originImage() const {
    auto it = imageDic.find("origin");
    return it == imageDic.end() ? nullptr : it->second;
}

void BeautyMainViewController::save_xy_transform(const kit::View& top, const kit::View& image,
                                                 const kit::View& frame, const kit::View& decorate) {
    // Cleared first so a new save never keeps layers from an older one; init_allView needs all
    // four keys.
    senior_xy_transform.clear();
    auto record = [](const kit::View& v) {
        // Each record keeps the layer's centre, transform and frame as they were at saving.
        return std::make_shared<const decorate_xy_tran>(v.center(), v.transform(), v.frame());
    };
    senior_xy_transform["top"] = record(top);
    senior_xy_transform["image"] = record(image);
    senior_xy_transform["frame"] = record(frame);
    senior_xy_transform["decorate"] = record(decorate);
}

const std::map<std::string, decorate_xy_tran_ptr>* BeautyMainViewController::get_senior_xy_transform() const {
    // The pointer is to the live map, so it shows later saves.
    return senior_xy_transform.empty() ? nullptr : &senior_xy_transform;
}

void BeautyMainViewController::save_xy_transform_with_decorate_array(
    const std::vector<std::shared_ptr<kit::View>>& views) {
    decorate_tmp_tran_dic.clear();
    decorate_tmp_imageview_dic.clear();
    for (const auto& v : views) {
        // Null views are skipped in both lists, so index i of the transforms belongs to view i.
        // Only centre and transform are kept.
        if (!v) continue;
        decorate_tmp_tran_dic.push_back(std::make_shared<const decorate_xy_tran>(v->center(), v->transform()));
        decorate_tmp_imageview_dic.push_back(v);
    }
}

// --- processing requests

std::shared_ptr<deal_image_with_param> BeautyMainViewController::makePhotoJob(
    const kit::ImagePtr& photo, std::weak_ptr<vexa_camera_deal_img_delegate> d, int type) {
    // Missing entries count as 0. With the defaults {0, 0, 0, 23, 0} the job gets 0, 0, 23, 0, the
    // opacity touming_value (1.0) and 0.0; 23.9 would pass as 23.
    auto value = [this](size_t i) { return i < seniorValueArray.size() ? seniorValueArray[i] : 0.0f; };
    // Truncation toward zero; entry 3 is the sharpen argument, entry 2 the saturation one.
    auto job = deal_image_with_param::init_with_img(photo, int(value(0)), int(value(1)), int(value(3)),
                                                    int(value(2)), touming_value, value(4), &effectArray,
                                                    std::move(d), type);
    // The editor is attached only to a built job; a null job is returned as it is.
    if (job) job->setiphoneView(weakAs<BeautyMainViewController>());
    return job;
}

void BeautyMainViewController::deal_img_with_param(const kit::ImagePtr& photo,
                                                   std::weak_ptr<vexa_camera_deal_img_delegate> d, int type) {
    // A request that yields no job starts nothing.
    if (auto job = makePhotoJob(photo, std::move(d), type)) job->start();
}

void BeautyMainViewController::deal_juge_with_exit_virual_image(std::weak_ptr<vexa_camera_deal_img_delegate> d,
                                                                int type) {
    // Whatever the type, the job starts from entry 0, not entry 1.
    deal_img_with_param(getsourceImage(), std::move(d), type);
}

void BeautyMainViewController::deal_pingjie_image(std::weak_ptr<vexa_camera_deal_img_delegate> d) {
    // The type is the one buildScreen set for the main screen.
    deal_img_with_param(getsourceImage(), std::move(d), deal_image_type);
}

void BeautyMainViewController::deal_superimposed_image(std::weak_ptr<vexa_camera_deal_img_delegate> d) {
    deal_img_with_param(getsourceImage(), std::move(d), deal_image_with_param::kSuperimposed);
}

void BeautyMainViewController::deal_more_image_withview(const std::shared_ptr<kit::View>& unused,
                                                        std::weak_ptr<vexa_camera_deal_img_delegate> d, int type) {
    (void)unused;
    // This variant works from the stored collage view (null when none) and the collected photos,
    // and takes no opacity; otherwise the argument order matches makePhotoJob.
    auto value = [this](size_t i) { return i < seniorValueArray.size() ? seniorValueArray[i] : 0.0f; };
    auto job = deal_image_with_param::init_with_view(cameraView1.empty() ? nullptr : cameraView1[0], int(value(0)),
                                                     int(value(1)), int(value(3)), int(value(2)), value(4),
                                                     &effectArray, std::move(d), type, &cameraImageArray);
    if (!job) return;
    job->setiphoneView(weakAs<BeautyMainViewController>());
    job->start();
}
