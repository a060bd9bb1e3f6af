// The camera placeholder's "拍照": the folder's first picture (or the test card), filled to
// 640 x 480, opens a new editor with the camera's share picture code.
#include <gtest/gtest.h>

#include "Classes/CameraNew/camera_newViewController.h"
#include "Classes/CameraNew/dealImagePart.h"
#include "Classes/beauty_view/BeautyMainViewController.h"
#include "Classes/posting/ZorazShared.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Settings.h"
#include "kit/ui/Screen.h"
#include "tests/camera/PipelineFixtures.h"
#include "tests/support/ui/ScreenDriver.h"

// Fixture for the camera shot tests; its only addition to the pipeline fixture is a screen driver
// and a teardown that waits for processing to finish.
class CameraShot : public pipelinetest::PipelineTest {
protected:
    void TearDown() override {
        // Pumping until the progress text is gone lets a processing job started by the tap end
        // before the base teardown runs.
        ASSERT_TRUE(driver_.pumpUntil([&] { return driver_.findByText(dealImagePart::kProgressText) == nullptr; }));
        PipelineTest::TearDown();
    }
    razoz::test::ScreenDriver driver_;
};

// The broken JPEG and the text file are named to sort ahead of the PNG, so the shot has to pass
// over them to reach the one decodable picture.
TEST_F(CameraShot, FirstDecodablePictureFilledTo640x480) {
    const std::string folder = kit::files::join(home_.path(), "pictures");
    ASSERT_TRUE(kit::files::makeDirectories(folder));
    ASSERT_TRUE(kit::files::writeAtomic(kit::files::join(folder, "a_broken.jpg"), "not a picture"));
    ASSERT_TRUE(kit::files::writeAtomic(kit::files::join(folder, "0_notes.txt"), "text"));
    // 100 x 50, left half red and right half blue: filling crops the sides.
    auto wide = picturetest::painted(100, 50, [](int x, int) {
        return x < 50 ? picturetest::Rgba{255, 0, 0, 255} : picturetest::Rgba{0, 0, 255, 255};
    });
    ASSERT_TRUE(kit::writePngFile(wide, kit::files::join(folder, "b_wide.png")));
    // Filling 100 x 50 to 640 x 480 scales by max(6.4, 9.6) = 9.6 to 960 x 480, so 160 columns are
    // cut from each side.
    auto shot = camera_newViewController::shot(folder);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->size(), (kit::Size{640, 480}));
    const auto bytes = shot->rgbaPremultipliedBytes();
    // Pixels are row-major RGBA with 4 bytes each; for example (0, 240) starts at (240 * 640 + 0)
    // * 4 = 614400.
    auto at = [&](int x, int y) { return &bytes[(size_t(y) * 640 + x) * 4]; };
    // Column 0 maps to source x about (0 + 160) / 9.6 = 16.7, which is in the red half, so red is
    // 255.
    EXPECT_EQ(at(0, 240)[0], 255);
    // Column 639 maps to about (639 + 160) / 9.6 = 83.2, which is in the blue half: blue is 255
    // and red is 0.
    EXPECT_EQ(at(639, 240)[2], 255);
    EXPECT_EQ(at(639, 240)[0], 0);
}

TEST_F(CameraShot, TestCardWithoutPicturesAndTheEditorOpens) {
    // An empty path and a missing folder both produce a 640 x 480 picture, so the camera always
    // has something to hand to the editor.
    EXPECT_EQ(camera_newViewController::shot("")->size(), (kit::Size{640, 480}));
    EXPECT_EQ(camera_newViewController::shot(kit::files::join(home_.path(), "missing"))->size(), (kit::Size{640, 480}));

    // Resetting the share name first makes the later check prove that the tap set it, not an
    // earlier test.
    ZorazShared::sharedData().setSharePicName(ZorazShared::kDefaultSharePicName);
    auto camera = std::make_shared<camera_newViewController>();
    auto nav = driver_.showInNavigation(camera);
    ASSERT_TRUE(driver_.tapText("拍照"));
    // The push happens on a later pump, so the top controller is read only after pumping.
    driver_.pump();
    auto editor = std::dynamic_pointer_cast<BeautyMainViewController>(nav->topViewController());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(ZorazShared::sharedData().sharePicName, camera_newViewController::kShotSharePicName);
    // The editor reports back to the camera controller that opened it.
    EXPECT_EQ(editor->getCallBackDelegate(), camera);
    EXPECT_EQ(editor->getTraveView(), BeautyMainViewController::kMainScreen);
    EXPECT_EQ(editor->originImage()->size(), (kit::Size{640, 480}));
    EXPECT_NE(driver_.findByText("保存与分享"), nullptr);
}
