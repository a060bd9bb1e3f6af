// The editor's save and share: the layers composed at 640, the PNG in tmp/, the album copy,
// the composer and the share picture code.
#include <cmath>

#include "Classes/CameraNew/model/dealImagePart.h"
#include "Classes/ExceptionReportting/Reporting.h"
#include "Classes/beauty_view/BeautyMainView.h"
#include "Classes/beauty_view/BeautyMainViewController.h"
#include "Classes/beauty_view/model/SharePicCode.h"
#include "Classes/beauty_view/vexa_camera_rotation_deal_process.h"
#include "Classes/posting/SendViewController.h"
#include "Classes/posting/model/ZorazShared.h"
#include "Classes/widgets/AppUtils.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/Text.h"
#include "kit/media/PhotoAlbum.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/Window.h"

using layout = vexa_camera_rotation_deal_process;

namespace {

// Looks up the key in the main bundle's strings; the keys are passed exactly as written.
std::string localized(const std::string& key) { return kit::Bundle::main().localizedString(key); }

// Applies the saved transform first, then the saved frame (only when withRect), and the centre
// last. A saved layout with no frame yields a zero rect.
void place(kit::View& v, const decorate_xy_tran& r, bool withRect) {
    v.setTransform(r.return_xy_trans());
    if (withRect) v.setFrame(r.return_xy_tran_frame().value_or(kit::Rect{}));
    v.setCenter({r.return_cp_x(), r.return_cp_y()});
}

// Each report carries an empty-string payload.
void pushEvent(int id) { Reporting::sharedInstance()->pushEvent(id, std::optional<std::string>("")); }

}  // namespace

// Keeps the frame image in beuaty_img and records the layout of the four editor views. It then
// shows the progress overlay and posts the composition to the main loop. It does nothing when the
// view or its container is missing.
void BeautyMainViewController::goNextView() {
    if (!beautyView || !beautyView->allView()) return;
    beuaty_img = beautyView->frameImageView()->image();
    save_xy_transform(*beautyView->allView(), *beautyView->uiimageView(), *beautyView->frameImageView(),
                      *beautyView->decorateImageView());
    alterView = dealImagePart::showProgressView();
    // The overlay shows first; the composition follows on the next turn of the loop.
    std::weak_ptr<BeautyMainViewController> weak = weakAs<BeautyMainViewController>();
    // The weak capture means that if the editor is gone by the next turn of the loop, nothing is
    // composed.
    kit::RunLoop::main().post([weak] {
        if (auto self = weak.lock()) self->composeAndSave();
    });
}

// Rebuilds the editor's layout off screen from the saved transforms. It needs all four keys
// present and non-null; otherwise, or when there is no photo, it answers null. The layers are
// added as image, frame, decoration, so decorations draw on top.
kit::ImagePtr BeautyMainViewController::compose_beauty_img() {
    const auto* saved = get_senior_xy_transform();
    if (!saved) return nullptr;
    for (const char* key : {"top", "frame", "image", "decorate"}) {
        auto it = saved->find(key);
        if (it == saved->end() || !it->second) return nullptr;
    }
    const kit::ImagePtr photo = get_image_from_iphoneView();
    if (!photo) return nullptr;

    auto container = kit::View::make<kit::View>();
    container->setClipsToBounds(true);
    place(*container, *saved->at("top"), true);

    // The photo's view gets a size from fit_view and is then placed by transform and centre only,
    // without the saved frame.
    const kit::Size fitted = fit_view(photo->size());
    auto image = kit::View::make<kit::ImageView>(kit::Rect{0, 0, fitted.width, fitted.height});
    place(*image, *saved->at("image"), false);
    image->setImage(photo);

    auto frame = kit::View::make<kit::ImageView>();
    place(*frame, *saved->at("frame"), true);
    frame->setUserInteractionEnabled(false);
    frame->setTag(layout::kFrameLayerTag);
    frame->setImage(beuaty_img);

    auto decorate = kit::View::make<kit::ImageView>();
    place(*decorate, *saved->at("decorate"), true);
    recover_from_decorate_trans(*decorate);

    container->addSubview(image);
    container->addSubview(frame);
    container->addSubview(decorate);

    // When is_pinjie is set, the photo is returned as it is and the container is not rendered.
    // Otherwise the container is rendered by the 640 path. beuaty_img is released in both cases.
    kit::ImagePtr picture = is_pinjie ? photo : dealImagePart::getImageFromView_640(container.get());
    beuaty_img.reset();
    return picture;
}

void BeautyMainViewController::recover_from_decorate_trans(kit::View& decorate) {
    layout::recoverDecorations(decorate_tmp_tran_dic, decorate_tmp_imageview_dic, decorate);
}

// If the composition fails, the kept frame image is dropped and the overlay dismissed; no save or
// share follows.
void BeautyMainViewController::composeAndSave() {
    kit::ImagePtr picture = compose_beauty_img();
    if (!picture) {
        beuaty_img.reset();
        dealImagePart::dismissProgressionAlter(alterView);
        return;
    }
    const std::string path = layout::tmpFile(kSaveFile);
    // Encoding and writing stay off the main thread; the reply comes back to this loop.
    auto posted = kit::WorkerPool::shared().postTaskAndReply(
        selfController(),
        [picture, path]() -> std::optional<std::string> {
            // A failed encode returns nullopt, which later shows the save-error alert. A failed
            // write to tmp/ is only logged; the bytes are still returned, so the album save and
            // the share go ahead.
            auto png = picture->pngData();
            if (!png) {
                kit::Log::error("editor: the finished picture could not be encoded");
                return std::nullopt;
            }
            if (path.empty() || !kit::files::writeAtomic(path, *png)) {
                kit::Log::warning("editor: the finished picture could not be written to tmp/");
            }
            return png;
        },
        [picture](kit::ViewController& vc, std::optional<std::string> png) {
            static_cast<BeautyMainViewController&>(vc).refresh_shareView_img(picture, std::move(png));
        });
    // If the task could not be posted, the reply path runs at once with no PNG. The user then sees
    // the save-error alert but still reaches the share view.
    if (!posted) refresh_shareView_img(picture, std::nullopt);
}

// The share view is pushed whether or not the album save can start. The overlay is dismissed in
// between.
void BeautyMainViewController::refresh_shareView_img(const kit::ImagePtr& picture, std::optional<std::string> png) {
    startSaveImageToAlbum(picture, std::move(png));
    dealImagePart::dismissProgressionAlter(alterView);
    gotoShareView(picture);
}

// A missing picture or missing PNG bytes shows the save-error alert, and no album write is
// attempted.
void BeautyMainViewController::startSaveImageToAlbum(const kit::ImagePtr& picture, std::optional<std::string> png) {
    if (!picture || !png) {
        kit::AlertView::create(localized("提示"), localized("保存图片错误"), {}, localized("确认"))->show();
        return;
    }
    // Started here on the main thread, so kit delivers the completion here too.
    std::weak_ptr<BeautyMainViewController> weak = weakAs<BeautyMainViewController>();
    kit::PhotoAlbum::shared().writeImageDataToSavedPhotosAlbum(
        std::move(*png), std::nullopt, [weak](std::optional<std::string> url, std::string error) {
            auto self = weak.lock();
            if (!self) return;
            // A completion that carries neither a URL nor an error is treated as a failure with a
            // fixed message. This lets imageDidFinishSaving tell success only by an empty string.
            if (!url && error.empty()) error = "the album did not take the picture";
            self->imageDidFinishSaving(url ? std::string() : error);
        });
}

// A non-empty error is logged and answered with two alerts. On success, a HUD carrying a text
// label is shown over the host window and hidden after one second. Without a host window nothing
// is shown.
void BeautyMainViewController::imageDidFinishSaving(const std::string& error) {
    if (!error.empty()) {
        kit::Log::warning("editor: album save failed: " + error);
        kit::AlertView::create(localized("保存图片失败"), "", {}, localized("确定"))->show();
        AppUtils::showKWAlertView();
        return;
    }
    std::shared_ptr<kit::Window> host = hostWindow();
    if (!host) return;
    auto hud = std::make_shared<kit::ProgressHUD>(host->bounds());
    host->addSubview(hud);
    hud->setMode(kit::ProgressHUDMode::CustomView);
    hud->setAnimationType(kit::ProgressHUDAnimation::Zoom);
    auto label = kit::View::make<kit::Label>(kit::Rect{0, 0, 100, 50});
    label->setText(localized(kSavedNotice));
    label->setTextColor(kit::Color::white());
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setBackgroundColor(kit::Color::clear());
    hud->setCustomView(label);
    hud->show(true);
    hud->hide(true, 1.0);
}

// Prefers the editor's own window while it is alive and falls back to the application's key
// window. It may still answer null.
std::shared_ptr<kit::Window> BeautyMainViewController::hostWindow() const {
    std::shared_ptr<kit::Window> host = window.lock();
    return host ? host : kit::Application::shared().keyWindow();
}

// Flips the button's selected state and shows the matching switch image in the save tip, if the
// tip is on the host window. The new state is stored under kAlertSaveKey even when no tip is
// found.
void BeautyMainViewController::checkAction(kit::Button* sender) {
    if (!sender) return;
    sender->setSelected(!sender->isSelected());
    const bool on = sender->isSelected();
    if (auto host = hostWindow()) {
        if (auto* tip = host->viewWithTag(kSaveTipTag)) {
            if (auto* picture = dynamic_cast<kit::ImageView*>(tip->viewWithTag(kSaveTipSwitchImageTag)))
                picture->setImage(kit::Image::named(on ? "on.png" : "off.png"));
        }
    }
    auto& defaults = kit::UserDefaults::standard();
    defaults.setBool(kAlertSaveKey, on);
    defaults.synchronize();
}

void BeautyMainViewController::sureBtn(kit::Button*) {
    auto host = hostWindow();
    if (!host) return;
    if (auto* tip = host->viewWithTag(kSaveTipTag)) tip->removeFromSuperview();
}

// Hides the status bar and pushes the composer without animation, but only when there is a
// navigation controller. It then stamps the share picture name with the current time and the
// picture size (0×0 for a null picture) and reports the look events.
void BeautyMainViewController::gotoShareView(const kit::ImagePtr& picture) {
    kit::Application::shared().setStatusBarHidden(true);
    auto composer = SendViewController::initWithDate("分享", picture, 0, true, true, "normal", picture, 0, 0);
    composer->setShowBeauDelegate(weakAs<BeautyMainViewController>());
    if (auto* nav = navigationController()) nav->pushViewController(composer, false);

    auto& shared = ZorazShared::sharedData();
    const kit::Size size = picture ? picture->size() : kit::Size{};
    shared.setSharePicName(share_pic_code::stamp(shared.sharePicName, kit::Clock::nowSeconds(), size.width, size.height));
    reportThread();
}

// A missing entry in seniorValueArray reads as 0 and fires nothing. Entries 2 and 3 are truncated
// to int first, so 0.9 fires nothing while 1.2 fires. Entry 4 fires when its magnitude exceeds
// 0.01, so -0.02 fires.
void BeautyMainViewController::reportThread() {
    auto value = [this](size_t i) { return i < seniorValueArray.size() ? seniorValueArray[i] : 0.0f; };
    if (int(value(2)) != 0) pushEvent(109049);
    if (int(value(3)) != 0) pushEvent(109050);
    if (std::fabs(value(4)) > 0.01f) pushEvent(109051);
    // A missing effect slot reads as kNoEffect. Slot 0 gives the colour code and slot 2 the frame
    // code; an event of 0 means nothing is sent, and both codes are added to the share picture
    // name.
    auto slot = [this](size_t i) { return i < effectArray.size() ? effectArray[i] : std::string(kNoEffect); };
    const auto colour = share_pic_code::colourCode(slot(0));
    if (colour.event) pushEvent(colour.event);
    const auto frame = share_pic_code::frameCode(slot(2));
    if (frame.event) pushEvent(frame.event);
    auto& shared = ZorazShared::sharedData();
    shared.setSharePicName(share_pic_code::withLookCodes(shared.sharePicName, colour.code, frame.code));
}
