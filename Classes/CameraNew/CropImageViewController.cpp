/*
 * Shows the photo scaled to fit a 320×406 area under a 44-point top bar, in a scroll view sized to
 * the shown photo, with a CropView window on top. kRatioType (0, 1 or 2 for 1:1, 4:3, 16:9) sets
 * the window and the scroll insets, so the photo can be dragged only as far as the window allows.
 * cropRectangle turns the scroll offset back into the original photo's points. cropImage cuts that
 * rectangle and pushes the beautify screen, with this screen as both of its delegates. Cancel and
 * the close callbacks either dismiss, when opened from the photo browser, or pop and hand myInfo
 * back to the delegate.
 */
#include "Classes/CameraNew/CropImageViewController.h"

#include <algorithm>

#include "Classes/CameraNew/BeautifyImageController.h"
#include "Classes/CameraNew/CropView.h"
#include "Classes/CameraNew/model/CropGeometry.h"
#include "VexaImage/face/ImageUtil.h"
#include "kit/foundation/Log.h"
#include "kit/graphics/Text.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"

namespace {

// Short side over long side: 1 gives 0.75 (4:3), 2 gives 0.5625 (9/16), and any other code gives
// 1.
double factor(int type) { return type == 1 ? 0.75 : type == 2 ? 0.5625 : 1; }

// The layout's photo area under the 44-point top bar.
constexpr double kTop = 44, kAreaWidth = 320, kAreaHeight = 406;

}  // namespace

CropImageViewController::CropImageViewController(std::string nibName, bool retake)
    : nibName_(std::move(nibName)), retakePhoto(retake) {}

void CropImageViewController::setupOriginalImage(const kit::ImagePtr& photo, const std::string& day, int source) {
    originalImage = photo;
    selectDay = day;
    sourceType = source;
    setHidesBottomBarWhenPushed(true);
}

void CropImageViewController::loadView() {
    auto root = kit::View::make(kit::Rect(0, 0, 320, kit::Screen::mainScreen().bounds().height()));
    root->setBackgroundColor(kit::Color::fromWords(30, 28, 27));
    setView(root);
    bgView = kit::View::make(kit::Rect(0, 0, 320, kTop));
    bgView->setBackgroundColor(kit::Color::fromWords(199, 44, 48));
    root->addSubview(bgView);
    std::weak_ptr<CropImageViewController> weak = sharedAs<CropImageViewController>();
    // Bar buttons are added to the root view, on top of bgView, not inside it.
    auto item = [&](const kit::Rect& frame, const char* title, void (CropImageViewController::*action)()) {
        auto b = std::make_shared<kit::Button>(frame);
        b->setTitle(std::string(title));
        b->setTitleColor(kit::Color::white());
        b->setFont(kit::Font::boldSystemFont(15));
        b->addAction(
            [weak, action] {
                if (auto self = weak.lock()) ((*self).*action)();
            },
            kit::ControlEvent::TouchUpInside);
        root->addSubview(b);
        return b;
    };
    cancelBarBtnItem = item({5, 7, 60, 30}, "取消", &CropImageViewController::cancel);
    selectRatioBarBtnItem = item({130, 7, 60, 30}, "比例", &CropImageViewController::selectRatio);
    confirmBarBtnItem = item({255, 7, 60, 30}, "确定", &CropImageViewController::cropImage);
    // This indicator takes no touches; showRatio sets its picture to the current ratio.
    selectRatioButton = std::make_shared<kit::Button>(kit::Rect(195, 2, 40, 40));
    selectRatioButton->setUserInteractionEnabled(false);
    root->addSubview(selectRatioButton);
    scrollView = std::make_shared<kit::ScrollView>(kit::Rect(0, kTop, kAreaWidth, kAreaHeight));
    imageView = std::make_shared<kit::ImageView>(kit::Rect(0, 0, kAreaWidth, kAreaHeight));
    scrollView->addSubview(imageView);
    root->addSubview(scrollView);
    cropView = std::make_shared<CropView>(kit::Rect(0, kTop, kAreaWidth, kAreaHeight));
    root->addSubview(cropView);
    ratioOptionImageView = std::make_shared<kit::ImageView>(kit::Rect(0, kTop + 10, 50, 150));
    ratioOptionImageView->setBackgroundColor(kit::Color::rgba(0, 0, 0, 0.6));
    root->addSubview(ratioOptionImageView);
    label = std::make_shared<kit::Label>(kit::Rect(0, 0, 0, 0));
}

void CropImageViewController::viewDidLoad() {
    // A missing or zero-size photo leaves the screen empty, with ratio at 1 and kRatioType at -1.
    const double W = originalImage ? originalImage->size().width : 0, H = originalImage ? originalImage->size().height : 0;
    if (!(W > 0 && H > 0)) {
        kit::Log::warning("older crop: no photo to show");
        return;
    }
    const kit::Size viewSize = imageView->frame().size, area = scrollView->frame().size;
    const double fw = viewSize.width / W, fh = viewSize.height / H;
    // Fits the photo without enlarging it. A 1200×1600 photo gives fw = 0.267 and fh = 0.25375, so
    // ratio = 0.25375 and the shown size is 304.5×406.
    ratio = fw > 1 && fh > 1 ? 1 : std::min(fw, fh);
    const kit::Size shown{W * ratio, H * ratio};
    const kit::ImagePtr display = ImageUtil::fillSize(originalImage, shown);
    // Shrinks the scroll view to the shown photo, centred in the area; for 304.5×406 that is x =
    // 7.75, y = 44.
    scrollView->setFrame({(area.width - shown.width) / 2, kTop + (area.height - shown.height) / 2, shown.width,
                          shown.height});
    // Zero deceleration so the photo stops where the finger leaves it.
    scrollView->setDecelerationRate(0);
    imageView->setFrame({0, 0, shown.width, shown.height});
    imageView->setImage(display);

    // Puts the ratio panel above the crop window so its buttons get touches.
    view()->bringSubviewToFront(ratioOptionImageView.get());
    ratioOptionImageView->setUserInteractionEnabled(true);
    std::weak_ptr<CropImageViewController> weak = sharedAs<CropImageViewController>();
    const struct {
        double y;
        int tag;
        const char* picture;
        void (CropImageViewController::*action)();
    } buttons[] = {{30, kSquareTag, "cover_new_1_1.png", &CropImageViewController::showOneOneRect},
                   {70, kFourThreeTag, "cover_new_4_3.png", &CropImageViewController::showFourThreeRect},
                   {110, kSixteenNineTag, "cover_new_16_9.png", &CropImageViewController::showSixteenNineRect}};
    for (const auto& b : buttons) {
        auto button = std::make_shared<kit::Button>(kit::Rect(2, b.y, 46, 35));
        button->setTag(b.tag);
        button->setBackgroundImage(kit::Image::named(b.picture));
        auto action = b.action;
        button->addAction(
            [weak, action] {
                if (auto self = weak.lock()) ((*self).*action)();
            },
            kit::ControlEvent::TouchUpInside);
        ratioOptionImageView->addSubview(button);
    }
    label = std::make_shared<kit::Label>(kit::Rect(5, 5, 40, 10));
    label->setText("图片选择");
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setTextColor(kit::Color::white());
    label->setBackgroundColor(kit::Color::clear());
    label->setFont(kit::Font::systemFont(9));
    ratioOptionImageView->addSubview(label);
    // Reset before choosing 1:1 as the starting window.
    kRatioType = -1;
    showOneOneRect();
}

void CropImageViewController::viewWillAppear(bool animated) {
    kit::ViewController::viewWillAppear(animated);
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, false);
}

void CropImageViewController::selectRatio() { ratioOptionImageView->setHidden(!ratioOptionImageView->isHidden()); }

void CropImageViewController::showRatio(int code) {
    kRatioType = code;
    // Insets are cleared before the photo's size is read and the window set up; the new insets are
    // applied only at the end.
    scrollView->setContentInset({});
    const double w = imageView->frame().width(), h = imageView->frame().height();
    cropView->setupRectWidth(w, h, code);
    // Content size equals the frame, so all drag range comes from the insets. For a 304.5×406
    // photo at 1:1, top and bottom are 50.75, which allows 50.75 points of travel each way.
    scrollView->setContentSize(scrollView->frame().size);
    kit::EdgeInsets insets;
    if (code == 0) {
        if (h < w) insets.left = insets.right = (w - h) / 2;
        else insets.top = insets.bottom = (h - w) / 2;
    } else {
        // Insets are added only when the window fits inside the photo's short side; otherwise the
        // photo cannot be dragged.
        const double r = factor(code);
        if (w >= h && w * r <= h) insets.top = insets.bottom = (h - w * r) / 2;
        else if (w < h && h * r <= w) insets.left = insets.right = (w - h * r) / 2;
    }
    scrollView->setContentInset(insets);
    // Indicator picture: 0 gives 1bi1, 1 gives 4bi3, any other code gives 16bi9.
    selectRatioButton->setImage(kit::Image::named(code == 0 ? "1bi1.png" : code == 1 ? "4bi3.png" : "16bi9.png"));
}

// Needs originalImage to be set. Scroll offsets are divided by ratio to get original points. For
// 1200×1600 at 1:1 with offset y = 50.75: oy = 200, and the result is {0, 400, 1200, 1200}, which
// reaches the photo's bottom edge.
kit::Rect CropImageViewController::cropRectangle() const {
    const double W = originalImage->size().width, H = originalImage->size().height;
    const double w = imageView->frame().width(), h = imageView->frame().height();
    const kit::Point offset = scrollView->contentOffset();
    const double ox = ratio > 0 ? offset.x / ratio : 0, oy = ratio > 0 ? offset.y / ratio : 0;
    if (kRatioType == 0) {
        if (w > h) return {ox + (W - H) / 2, oy, H, H};
        return {ox, oy + (H - W) / 2, W, W};
    }
    if (kRatioType == 1 || kRatioType == 2) {
        const double r = factor(kRatioType);
        if (w >= h && w * r >= h) return {ox, oy, W, W * r};
        if (w >= h) return {ox, oy + (H - W * r) / 2, W, W * r};
        if (h * r >= w) return {ox, oy, H * r, H};
        return {ox + (W - H * r) / 2, oy, H * r, H};
    }
    // With no ratio chosen (kRatioType −1), the whole photo is returned.
    return {0, 0, W, H};
}

void CropImageViewController::cropImage() {
    if (!originalImage) return;
    // The platform's cut keeps only the part inside the photo.
    const kit::ImagePtr cut = crop_geometry::cutInside(originalImage, cropRectangle());
    // A null cut leaves the user on this screen.
    if (!cut) {
        kit::Log::warning("older crop: the window misses the photo");
        return;
    }
    // A new beautify screen is made for each confirm, with this screen as both delegates so its
    // close callbacks come back here.
    auto next = std::make_shared<BeautifyImageController>("BeautifyImageController", retakePhoto);
    next->setBeaDelegate(weakAs<BeautifyImageDelegate>());
    next->setCvcDelegate(weakAs<CameraViewControllersDelegate>());
    next->setMyInfo(myInfo);
    next->setupOriginalImage(cut, selectDay, sourceType);
    if (auto* nav = navigationController()) nav->pushViewController(next, true);
}

bool CropImageViewController::fromPhotoBrowser() const {
    auto it = myInfo.find("where");
    const std::string* where = it == myInfo.end() ? nullptr : it->second.asString();
    // The screen counts as opened from the photo browser only when "where" in myInfo is a string
    // equal to kPhotoBrowser.
    return where && *where == kPhotoBrowser;
}

void CropImageViewController::cancel() {
    if (fromPhotoBrowser()) {
        // Screens opened from the photo browser are dismissed instead of popped.
        dismissViewController(true);
        return;
    }
    // Held across the pop so the delegate call below still runs on a live controller.
    auto keep = selfController();
    if (auto* nav = navigationController()) {
        // Shows the bar again, since viewWillAppear hid it, before going back.
        nav->setNavigationBarHidden(false, false);
        nav->popViewController(true);
    }
    // Hands myInfo back so the opener can show the picker again with the same context.
    if (auto d = delegate.lock()) d->showImagePicker(myInfo);
}

void CropImageViewController::popViewController() {
    if (fromPhotoBrowser()) {
        dismissViewController(true);
        return;
    }
    // Pops to the root, closing the whole older flow at once.
    if (auto* nav = navigationController()) nav->popToRootViewController(true);
}

void CropImageViewController::popViewCtr(kit::ViewController*, int, const std::string&) {
    // Like cancel, but without showing the navigation bar again first.
    auto keep = selfController();
    if (auto* nav = navigationController()) nav->popViewController(true);
    if (auto d = delegate.lock()) d->showImagePicker(myInfo);
}
