/*
 * Shows one campaign from the home banner as a full-screen page. loadView builds a full-screen
 * button that holds the picture, plus a small close button. viewDidLoad then fills both from the
 * campaign's fields. The picture address depends on the screen size, and the close button shows
 * only for some campaigns. A touch on the picture opens the campaign's web link, or closes the
 * page when there is no link.
 */
#include "Classes/shell/BrandViewController.h"

#include "Classes/base/ImageCache.h"
#include "Classes/base/ShownPicture.h"
#include "kit/graphics/Color.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

BrandViewController::BrandViewController(std::string nibName, BrandAdInfo ad)
    : adInfo(std::move(ad)), nibName_(std::move(nibName)) {}

std::string BrandViewController::field(const std::string& key) const {
    auto it = adInfo.find(key);
    return it == adInfo.end() ? std::string() : it->second;
}

void BrandViewController::loadView() {
    const kit::Rect bounds = kit::Screen::mainScreen().bounds();
    auto v = kit::View::make(bounds);
    v->setBackgroundColor(kit::Color::fromWords(254, 253, 248));
    // The buttons keep their handlers, so a strong capture would tie the page and its buttons
    // together; weak lets the page go.
    std::weak_ptr<BrandViewController> weak = sharedAs<BrandViewController>();

    imageView = kit::View::make<kit::Button>(bounds);
    imageView->addTarget(
        [weak](kit::Control&, kit::ControlEvents) {
            if (auto self = weak.lock()) self->onClickAd();
        },
        kit::ControlEvent::TouchUpInside);
    v->addSubview(imageView);

    leftClose = kit::View::make<kit::Button>(kit::Rect{10, 10, 60, 30});
    leftClose->setTitle("关闭");
    leftClose->setTitleColor(kit::Color::white());
    leftClose->setBackgroundColor(kit::Color::rgba(0, 0, 0, 0.5));
    leftClose->layer().cornerRadius = 6;
    leftClose->addTarget(
        [weak](kit::Control&, kit::ControlEvents) {
            if (auto self = weak.lock()) self->onCloseAd();
        },
        kit::ControlEvent::TouchUpInside);
    v->addSubview(leftClose);
    setView(v);
}

void BrandViewController::viewDidLoad() {
    const bool fourInch = kit::Screen::mainScreen().isFourInch();
    // A four-inch screen uses the "_ip5" variant of the picture field.
    const std::string address = field(fourInch ? "iphone_pic1_ip5" : "iphone_pic1");
    if (!address.empty()) {
        // The campaign's picture came from the service: decoded off the main thread, at the
        // screen's size.
        ImageCache::getImageByCache(picture_, address, ShownPicture::fullScreenWish(),
                                    [this](const kit::ImagePtr& picture) {
                                        if (!picture) return;
                                        imageView->setImage(picture);
                                        // The same picture for the highlighted state keeps it
                                        // unchanged while touched.
                                        imageView->setImage(picture, kit::ControlStates::Highlighted);
                                    }, "picture");
    }
    // Shown only when join_button is exactly "3"; an absent field gives "" and hides it.
    leftClose->setHidden(field("join_button") != "3");
}

void BrandViewController::onCloseAd() {
    if (auto nav = navigationController()) nav->popViewController(false);
}

void BrandViewController::onClickAd() {
    const std::string link = field("pic_link");
    if (link.empty()) {
        onCloseAd();
        return;
    }
    // A link with any other scheme is ignored and the page stays open.
    if (link.starts_with("http://") || link.starts_with("https://")) kit::Application::shared().openURL(link);
}
