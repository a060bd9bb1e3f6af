/*
 * Drives the image picker through a simulated screen and checks what it reports to its delegates.
 * Before each test the fixture saves a 6x4 and then a 3x5 PNG into the shared album, and shows an
 * empty root view controller. present() puts a picker over that root, with one Recorder acting as
 * both the picker delegate and the navigation delegate. Tests then tap by text or tag, or call the
 * picker's own methods, and compare the Recorder's ordered event list and picks.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "kit/foundation/Settings.h"
#include "kit/graphics/Image.h"
#include "kit/media/PhotoAlbum.h"
#include "kit/media/picker/ImagePickerController.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"

using namespace kit;

namespace {

// Encodes a w by h RGBA image with every byte set to value, as PNG; the distinct sizes let tests
// tell the two album photos apart by pixel width.
std::string png(int w, int h, uint8_t value) {
    return *Image::createRGBA(w, h, std::vector<uint8_t>(size_t(w) * h * 4, value))->pngData();
}

// Records what the picker tells its owner, in order.
struct Recorder : ImagePickerControllerDelegate, NavigationControllerDelegate {
    // Both delegate roles append here, so one vector records the order of navigation events and
    // picks together.
    std::vector<std::string> events;
    std::vector<PickedMediaInfo> picks;
    void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController*, const PickedMediaInfo& info) override {
        events.push_back("pick");
        picks.push_back(info);
    }
    void imagePickerControllerDidCancel(ImagePickerController*) override { events.push_back("cancel"); }
    void navigationControllerWillShowViewController(NavigationController*, ViewController* vc, bool) override {
        events.push_back("show " + vc->title());
    }
};

class ImagePickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved in this order, so the tests treat first as index 0 and second, the 3x5 image, as
        // index 1 and the newest photo.
        first = PhotoAlbum::shared().saveImageData(png(6, 4, 10));
        second = PhotoAlbum::shared().saveImageData(png(3, 5, 200));
        ASSERT_TRUE(first && second);
        root = std::make_shared<ViewController>();
        driver.show(root);
    }
    std::shared_ptr<ImagePickerController> present() {
        auto picker = std::make_shared<ImagePickerController>();
        picker->setPickerDelegate(recorder);
        // The Recorder is handed over as a shared_ptr; AGoneDelegateIsSkipped drops the fixture's
        // reference afterwards to see the picker's calls still return.
        picker->setDelegate(recorder);
        root->presentViewController(picker, false);
        // Presented without animation, and pump lets the screen settle so the first screen's views
        // can be found at once.
        driver.pump();
        return picker;
    }

    razoz::test::TempHome home;
    razoz::test::ScreenDriver driver;
    std::shared_ptr<ViewController> root;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::optional<AlbumAsset> first, second;
};

}  // namespace

TEST_F(ImagePickerTest, AUserOpensTheAlbumAndTapsAPhoto) {
    auto picker = present();
    EXPECT_NE(driver.findByText("相册"), nullptr);
    // The album's row shows its newest photo beside its name, inside the row.
    View* row = driver.findByText("相机胶卷 (2)");
    while (row && !dynamic_cast<Button*>(row)) row = row->parent();
    ASSERT_NE(row, nullptr);
    auto* poster = dynamic_cast<ImageView*>(row->viewWithTag(2));
    ASSERT_NE(poster, nullptr);
    // Decoded on a worker.
    ASSERT_TRUE(driver.pumpUntil([&] { return poster->image() != nullptr; }));
    // Width 3 is the second photo, so the poster shows the newest saved image and not the first.
    EXPECT_EQ(poster->image()->pixelWidth(), 3);
    // The poster is a square as tall as the row, placed at the row's origin.
    EXPECT_EQ(poster->frame(), Rect(0, 0, row->bounds().height(), row->bounds().height()));
    ASSERT_TRUE(driver.tapText("相机胶卷 (2)"));
    driver.pump();
    EXPECT_EQ(picker->viewControllers().size(), 2u);
    // The album list screen, then the camera roll screen, each announced once before it shows.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"show 相册", "show 相机胶卷"}));

    // The second tile of the first row is the second photo.
    ASSERT_TRUE(driver.tapTag(1001));
    driver.pump();
    ASSERT_EQ(recorder->picks.size(), 1u);
    const auto& info = recorder->picks[0];
    EXPECT_EQ(info.mediaType, "public.image");
    // The referenceURL ties the tapped tile to the second saved photo.
    EXPECT_EQ(info.referenceURL, second->url);
    ASSERT_NE(info.originalImage, nullptr);
    EXPECT_EQ(info.originalImage->pixelWidth(), 3);
    EXPECT_EQ(info.originalImage->pixelHeight(), 5);
    // Picking leaves the picker where it is: its owner decides.
    EXPECT_EQ(root->presentedViewController(), picker);
}

// pickPhotoAtIndex returns whether the index was inside the album: 0 and 1 exist, 2 does not, and
// the miss adds no pick. openCameraRoll returns true on the first call and false on the second.
TEST_F(ImagePickerTest, PickingByIndexOutsideTheAlbumTellsNobody) {
    auto picker = present();
    EXPECT_TRUE(picker->pickPhotoAtIndex(0));
    EXPECT_FALSE(picker->pickPhotoAtIndex(2));
    ASSERT_EQ(recorder->picks.size(), 1u);
    EXPECT_EQ(recorder->picks[0].referenceURL, first->url);
    EXPECT_TRUE(picker->openCameraRoll());
    EXPECT_FALSE(picker->openCameraRoll());
}

TEST_F(ImagePickerTest, TheCancelItemOnEachScreenTellsTheDelegate) {
    auto picker = present();
    // The first tap is on the album list screen; openCameraRoll then pushes the second screen,
    // whose cancel item is tapped too.
    ASSERT_TRUE(driver.tapText("取消"));
    picker->openCameraRoll();
    driver.pump();
    ASSERT_TRUE(driver.tapText("取消"));
    EXPECT_EQ(std::count(recorder->events.begin(), recorder->events.end(), "cancel"), 2);
    EXPECT_TRUE(recorder->picks.empty());
}

TEST_F(ImagePickerTest, AGoneDelegateIsSkipped) {
    auto picker = present();
    // With the fixture's reference gone, the picker has no live delegate; the test passes as long
    // as neither call below fails.
    recorder.reset();
    EXPECT_TRUE(picker->pickPhotoAtIndex(1));
    picker->cancel();
}

TEST_F(ImagePickerTest, ThePhotoLibraryIsAvailableUnlessTheSettingTurnsItOff) {
    EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::PhotoLibrary));
    // Settings are shared process state, so the setting is turned back to "true" for later tests.
    Settings::shared().set(ImagePickerController::kPhotoLibrarySetting, "false");
    EXPECT_FALSE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::PhotoLibrary));
    Settings::shared().set(ImagePickerController::kPhotoLibrarySetting, "true");
}
