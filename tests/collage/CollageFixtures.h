#pragma once
// A collage screen pushed on a navigation stack of either screen size, with photos of given
// sizes (each a solid colour of its own), a manual clock and a recording opener.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Classes/CameraNew/PintuViewController.h"
#include "VexaImage/face/ImageUtil.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Settings.h"
#include "kit/ui/NavigationController.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"

namespace collage_test {

struct Opener : PintuViewCallBackDelegate, MyImagePickerDelegate {
    int cameraCalls = 0, pickerCalls = 0;
    void pintuViewCallBack() override { ++cameraCalls; }
    void cancelMyImagePicker() override { ++pickerCalls; }
};

// A pixel of a rendered picture (RGBA, premultiplied, rows from the top).
struct Rgba {
    int r, g, b, a;
    bool operator==(const Rgba&) const = default;
    bool white() const { return r == 255 && g == 255 && b == 255 && a == 255; }
};
inline Rgba pixel(const kit::ImagePtr& img, int x, int y) {
    const uint8_t* p = img->bytes() + size_t(y) * img->bytesPerRow() + size_t(x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

inline kit::ImagePtr solidPhoto(kit::Size size, int shade) {
    return ImageUtil::CreateMask(unsigned(size.width), unsigned(size.height),
                                 kit::Color::fromWords(40 + (shade * 37) % 200, 90, 200 - (shade * 23) % 150));
}

inline std::shared_ptr<std::vector<kit::ImagePtr>> photosOf(const std::vector<kit::Size>& sizes) {
    auto photos = std::make_shared<std::vector<kit::ImagePtr>>();
    for (size_t i = 0; i < sizes.size(); ++i) photos->push_back(solidPhoto(sizes[i], int(i)));
    return photos;
}

inline std::shared_ptr<std::vector<kit::ImagePtr>> squares(size_t n, double side = 64) {
    return photosOf(std::vector<kit::Size>(n, kit::Size(side, side)));
}

class CollageScreen : public ::testing::Test {
protected:
    // Opens the screen as the album picker does, on a "3.5" or "4" inch screen.
    std::shared_ptr<PintuViewController> open(std::shared_ptr<std::vector<kit::ImagePtr>> photos,
                                              const char* screen = "3.5", bool fromCamera = false) {
        kit::Settings::shared().set(kit::Settings::kScreen, screen);
        driver = std::make_unique<razoz::test::ScreenDriver>();
        root = std::make_shared<kit::ViewController>();
        nav = driver->showInNavigation(root);
        auto collage = std::make_shared<PintuViewController>();
        collage->setImageArray(std::move(photos));
        if (fromCamera) collage->setCallBackDelegate(opener);
        else collage->setDelegate(opener);
        nav->setNavigationBarHidden(false, false);
        nav->pushViewController(collage, false);
        driver->pump();
        return collage;
    }

    // Passes time on the manual clock and lets what fell due run.
    void advance(double seconds) {
        clock.advance(kit::seconds(seconds));
        driver->pump();
    }

    kit::Point windowPoint(kit::View* v, kit::Point inside) const { return v->convertPointTo(inside, nullptr); }
    kit::Point centreOf(kit::View* v) const {
        return windowPoint(v, {v->bounds().width() / 2, v->bounds().height() / 2});
    }

    razoz::test::TempHome home;
    kit::ManualClock clock;
    std::unique_ptr<razoz::test::ScreenDriver> driver;
    std::shared_ptr<kit::ViewController> root;
    std::shared_ptr<kit::NavigationController> nav;
    std::shared_ptr<Opener> opener = std::make_shared<Opener>();
};

}  // namespace collage_test
