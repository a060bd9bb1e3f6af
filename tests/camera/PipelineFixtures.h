#pragma once
// Shared pieces of the pipeline tests: small photos, byte comparisons, a material folder
// and a bundle of their own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <thread>
#include <string>
#include <vector>

#include "Classes/CameraNew/model/dealImagePart.h"
#include "kit/foundation/Files.h"
#include "kit/graphics/Snapshot.h"
#include "tests/support/TempHome.h"
#include "tests/vexa/PictureFixture.h"

namespace pipelinetest {

using picturetest::Rgba;

// Opaque, every pixel different, with midtones for the colour looks.
inline kit::ImagePtr photo(int width, int height) {
    return picturetest::painted(width, height, [=](int x, int y) {
        return Rgba{40 + (x * 160) / std::max(1, width - 1), 60 + (y * 140) / std::max(1, height - 1),
                    90 + ((x + y) * 37) % 120 + ((x * 7 + y * 13) % 5) * 8, 255};
    });
}

// The largest difference of two pictures' premultiplied RGBA bytes; -1 when sizes differ.
inline int maxDifference(const kit::ImagePtr& a, const kit::ImagePtr& b) {
    if (!a || !b || a->pixelWidth() != b->pixelWidth() || a->pixelHeight() != b->pixelHeight()) return -1;
    const auto x = a->rgbaPremultipliedBytes(), y = b->rgbaPremultipliedBytes();
    int worst = 0;
    for (size_t i = 0; i < x.size(); ++i) worst = std::max(worst, std::abs(int(x[i]) - int(y[i])));
    return worst;
}

inline bool sameBytes(const kit::ImagePtr& a, const kit::ImagePtr& b) { return maxDifference(a, b) == 0; }

// A temporary home (so a material folder of its own) and, when asked, an empty bundle.
// Runs a test's steps on a thread of their own: the pipeline reads downloaded materials, and
// in the app it runs on workers, never on the main thread.
template <typename F>
void offMainThread(F&& steps) {
    std::thread worker(std::forward<F>(steps));
    worker.join();
}

class PipelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        dealImagePart::setRandomSource({});
        dealImagePart::initIndex();
        dealImagePart::initGifCount();
        ASSERT_TRUE(kit::files::makeDirectories(dealImagePart::materialFolder()));
    }
    void TearDown() override {
        dealImagePart::setRandomSource({});
        if (bundle_) {
            if (previousBundle_) ::setenv("RAZOZ_BUNDLE", previousBundle_->c_str(), 1);
            else ::unsetenv("RAZOZ_BUNDLE");
        }
    }
    // Switches to an empty bundle inside the temporary home.
    void useOwnBundle() {
        bundle_ = kit::files::join(home_.path(), "bundle");
        ASSERT_TRUE(kit::files::makeDirectories(*bundle_));
        if (const char* old = std::getenv("RAZOZ_BUNDLE")) previousBundle_ = old;
        ::setenv("RAZOZ_BUNDLE", bundle_->c_str(), 1);
    }
    void putMaterial(const std::string& name, const kit::ImagePtr& picture) {
        ASSERT_TRUE(kit::writePngFile(picture, kit::files::join(dealImagePart::materialFolder(), name)));
    }
    void putMaterialBytes(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(kit::files::writeAtomic(kit::files::join(dealImagePart::materialFolder(), name), bytes));
    }
    void putBundle(const std::string& name, const kit::ImagePtr& picture) {
        ASSERT_TRUE(bundle_) << "useOwnBundle first";
        ASSERT_TRUE(kit::writePngFile(picture, kit::files::join(*bundle_, name)));
    }

    razoz::test::TempHome home_;
    std::optional<std::string> bundle_;
    std::optional<std::string> previousBundle_;
};

}  // namespace pipelinetest
