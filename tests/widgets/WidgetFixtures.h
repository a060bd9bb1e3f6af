#pragma once
// Helpers of the widget tests: a bundle of small generated pictures, pixel reads of
// snapshots, and a screen size or system version for one test.
#include <array>
#include <cstdlib>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "kit/foundation/Files.h"
#include "kit/foundation/Settings.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Screen.h"
#include "tests/support/TempHome.h"

namespace razoz::test {

using Rgba = std::array<int, 4>;

inline kit::ImagePtr solidPicture(int w, int h, Rgba c) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < px.size(); i += 4)
        for (size_t k = 0; k < 4; ++k) px[i + k] = uint8_t(c[k]);
    return kit::Image::createRGBA(w, h, std::move(px));
}

// The signature and header chunk of a w x h PNG, then bytes that are no picture data: a check
// that reads only the header takes it as a picture; any decode fails.
inline std::string pngHeaderOnly(int w, int h) {
    const std::string whole = solidPicture(w, h, {0, 0, 0, 255})->pngData().value_or("");
    // 8 bytes of signature, then the header chunk: length, type, 13 bytes, CRC.
    return whole.size() < 33 ? std::string() : whole.substr(0, 33) + std::string(64, 'x');
}

inline Rgba pixelAt(const kit::ImagePtr& img, int x, int y) {
    auto rgba = img->rgbaPremultipliedBytes();
    const uint8_t* p = &rgba[(size_t(y) * size_t(img->pixelWidth()) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Pixels of the colour in rows y0 .. y1 - 1 (all rows when y1 < 0).
inline int countPixels(const kit::ImagePtr& img, Rgba c, int y0 = 0, int y1 = -1) {
    if (y1 < 0) y1 = img->pixelHeight();
    auto rgba = img->rgbaPremultipliedBytes();
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < img->pixelWidth(); ++x) {
            const uint8_t* p = &rgba[(size_t(y) * size_t(img->pixelWidth()) + size_t(x)) * 4];
            if (Rgba{p[0], p[1], p[2], p[3]} == c) ++n;
        }
    return n;
}

// A bundle folder holding the named pictures (solid colours), used while it lives.
class PictureBundle {
public:
    struct Picture {
        int width, height;
        Rgba colour = {0, 0, 255, 255};
    };
    explicit PictureBundle(const std::map<std::string, Picture>& pictures) {
        std::string tmpl = razoz::test::temporaryFolder() + "/razoz-bundle-XXXXXX";
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        path_ = tmpl;
        for (const auto& [name, p] : pictures) {
            auto png = solidPicture(p.width, p.height, p.colour)->pngData();
            if (!png || !kit::files::writeAtomic(path_ + "/" + name, *png)) throw std::runtime_error("png");
        }
        if (const char* old = std::getenv("RAZOZ_BUNDLE")) previous_ = old;
        ::setenv("RAZOZ_BUNDLE", path_.c_str(), 1);
    }
    ~PictureBundle() {
        if (previous_) ::setenv("RAZOZ_BUNDLE", previous_->c_str(), 1);
        else ::unsetenv("RAZOZ_BUNDLE");
        kit::files::removeAll(path_);
    }
    PictureBundle(const PictureBundle&) = delete;
    PictureBundle& operator=(const PictureBundle&) = delete;

private:
    std::string path_;
    std::optional<std::string> previous_;
};

// A setting for one test, put back afterwards.
class ScopedSetting {
public:
    ScopedSetting(std::string key, const std::string& value) : key_(std::move(key)) {
        previous_ = kit::Settings::shared().get(key_);
        kit::Settings::shared().set(key_, value);
    }
    ~ScopedSetting() { kit::Settings::shared().set(key_, previous_); }
    ScopedSetting(const ScopedSetting&) = delete;
    ScopedSetting& operator=(const ScopedSetting&) = delete;

private:
    std::string key_;
    std::string previous_;
};

// A forced screen size for one test.
class ScopedScreen {
public:
    explicit ScopedScreen(kit::Size size) { kit::Screen::setOverrideSize(size); }
    ~ScopedScreen() { kit::Screen::setOverrideSize(std::nullopt); }
    ScopedScreen(const ScopedScreen&) = delete;
    ScopedScreen& operator=(const ScopedScreen&) = delete;
};

}  // namespace razoz::test
