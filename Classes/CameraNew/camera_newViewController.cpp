#include "Classes/CameraNew/camera_newViewController.h"

#include <algorithm>

#include "Classes/beauty_view/BeautyMainViewController.h"
#include "Classes/posting/ZorazShared.h"
#include "Classes/shell/TitledScreen.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Settings.h"
#include "kit/graphics/BitmapContext.h"
#include "kit/graphics/Color.h"
#include "kit/ui/Button.h"
#include "kit/ui/NavigationController.h"

namespace {

bool isPictureName(const std::string& name) {
    auto dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    std::string ext = name.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == "jpg" || ext == "jpeg" || ext == "png";
}

// The picture scaled to cover the size and centred, drawn upright.
kit::ImagePtr fill(const kit::ImagePtr& picture, int width, int height) {
    auto ctx = kit::BitmapContext::create(width, height);
    if (!ctx || !picture) return nullptr;
    const kit::Size s = picture->size();
    if (s.width <= 0 || s.height <= 0) return nullptr;
    const double k = std::max(width / s.width, height / s.height);
    const double w = s.width * k, h = s.height * k;
    // Flip to a y-down space, where the oriented draw keeps the picture upright.
    ctx->translateCTM(0, height);
    ctx->scaleCTM(1, -1);
    ctx->drawImageOriented({(width - w) / 2, (height - h) / 2, w, h}, picture);
    return ctx->makeImage();
}

}  // namespace

camera_newViewController::camera_newViewController() { setTitle(kTitle); }

void camera_newViewController::viewDidLoad() {
    titled_screen::build(*this);
    auto shoot = kit::View::make<kit::Button>(kit::Rect{110, 200, 100, 44});
    shoot->setTitle(kShootTitle);
    shoot->setTitleColor(kit::Color::fromWords(199, 44, 48));
    shoot->setTag(kShootTag);
    std::weak_ptr<kit::ViewController> weak = selfController();
    shoot->addAction(
        [weak] {
            if (auto self = weak.lock()) static_cast<camera_newViewController&>(*self).takePicture();
        },
        kit::ControlEvent::TouchUpInside);
    view()->addSubview(shoot);
}

kit::ImagePtr camera_newViewController::testCard() {
    auto ctx = kit::BitmapContext::create(kShotWidth, kShotHeight);
    if (!ctx) return nullptr;
    const kit::Color bars[] = {kit::Color::fromWords(235, 235, 235), kit::Color::fromWords(230, 200, 40),
                               kit::Color::fromWords(40, 190, 200),  kit::Color::fromWords(60, 180, 60),
                               kit::Color::fromWords(190, 60, 170),  kit::Color::fromWords(200, 50, 50),
                               kit::Color::fromWords(50, 60, 190)};
    const double w = double(kShotWidth) / 7;
    for (int i = 0; i < 7; ++i) {
        ctx->setFillColor(bars[i]);
        ctx->fillRect({i * w, 0, w + 1, double(kShotHeight)});
    }
    return ctx->makeImage();
}

kit::ImagePtr camera_newViewController::shot(const std::string& folder) {
    if (!folder.empty()) {
        for (const std::string& name : kit::files::list(folder)) {
            if (!isPictureName(name)) continue;
            auto path = kit::files::safeJoin(folder, name);
            if (!path) continue;
            if (auto picture = kit::Image::fromFile(*path)) {
                if (auto filled = fill(picture, kShotWidth, kShotHeight)) return filled;
            }
            kit::Log::warning("camera: a picture of the folder does not decode: " + name);
        }
    }
    return testCard();
}

void camera_newViewController::takePicture() {
    auto photo = shot(kit::Settings::shared().get(kit::Settings::kCameraPictureFolder));
    if (!photo) return;
    auto* nav = navigationController();
    if (!nav) return;
    ZorazShared::sharedData().setSharePicName(kShotSharePicName);
    auto editor = BeautyMainViewController::create();
    editor->setCallBackDelegate(std::dynamic_pointer_cast<camera_newViewController>(selfController()));
    nav->pushViewController(editor, false);
    editor->fromBili(photo);
}
