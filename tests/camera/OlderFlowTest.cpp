// The older photo flow through a small host screen: the camera picker's two overlays, the crop
// screen's insets and cuts, and the look choice that hands the photo to the composer.
#include <gtest/gtest.h>

#include "Classes/CameraNew/BeautifyImageController.h"
#include "Classes/CameraNew/CameraOverlayViewController.h"
#include "Classes/CameraNew/CropImageViewController.h"
#include "Classes/CameraNew/CropView.h"
#include "Classes/CameraNew/OverlayViewController.h"
#include "Classes/posting/SendViewController.h"
#include "VexaImage/face/ImageFilter.h"
#include "VexaImage/face/ImageUtil.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Settings.h"
#include "kit/ui/Button.h"
#include "kit/ui/Controls.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/ScrollView.h"
#include "tests/camera/PipelineFixtures.h"
#include "tests/support/ui/ScreenDriver.h"

namespace {

// The host the system never had: it opens the flow and records what comes back.
class Host : public kit::ViewController,
             public CropImageViewControllerDelegate,
             public CameraOverlayViewControllerDelegate,
             public OverlayViewControllerDelegate {
public:
    // Each callback appends its own name here, so tests compare the whole sequence of calls, in
    // order, against an expected list.
    std::vector<std::string> heard;
    // Last picture passed to either didTakePicture overload.
    kit::ImagePtr photo;
    // Starts at 0 and only the three-argument didTakePicture overload changes it, so a nonzero
    // value shows that the zoom-reporting overload was the one called.
    float zoom = 0;
    void showImagePicker(const kit::ValueDict&) override { heard.push_back("showImagePicker"); }
    // Both overloads push the same name, so `heard` cannot tell them apart; `zoom` does.
    void didTakePicture(const kit::ImagePtr& p, kit::ImagePickerSourceType) override {
        photo = p;
        heard.push_back("didTakePicture");
    }
    void didTakePicture(const kit::ImagePtr& p, kit::ImagePickerSourceType, float z) override {
        photo = p;
        zoom = z;
        heard.push_back("didTakePicture");
    }
    void didCancelTakingPicture() override { heard.push_back("didCancelTakingPicture"); }
    void selectFromPhotoLib() override { heard.push_back("selectFromPhotoLib"); }
    void didFinishWithCamera() override { heard.push_back("didFinishWithCamera"); }
};

// Fixture in which every test starts with the host as the navigation root, so popping to the root
// or cancelling can be checked against `host`.
class OlderFlow : public pipelinetest::PipelineTest {
protected:
    // The base setup runs first so the pipeline fixtures exist before the host is shown.
    void SetUp() override {
        PipelineTest::SetUp();
        host = std::make_shared<Host>();
        nav = driver.showInNavigation(host);
    }
    // Puts the screen setting back to "4", undoing `smallScreen_`, before the base teardown runs.
    void TearDown() override {
        kit::Settings::shared().set(kit::Settings::kScreen, "4");
        PipelineTest::TearDown();
    }
    // Pushes a crop screen for `photo` with the host as its delegate and no animation, then pumps
    // the driver so the screen has laid out before the test reads its insets or cut.
    std::shared_ptr<CropImageViewController> crop(const kit::ImagePtr& photo, kit::ValueDict info = {}) {
        auto screen = std::make_shared<CropImageViewController>("CropImageViewController", true);
        screen->setupOriginalImage(photo, "2013-03-01", 1);
        screen->setMyInfo(std::move(info));
        screen->setDelegate(host);
        nav->pushViewController(screen, false);
        driver.pump();
        return screen;
    }

    // Members are built in declaration order, so this sets the screen to "3.5" before `driver`,
    // `host` and `nav` exist, and every screen in the test sees the small size.
    struct SmallScreen {
        SmallScreen() { kit::Settings::shared().set(kit::Settings::kScreen, "3.5"); }
    } smallScreen_;
    razoz::test::ScreenDriver driver;
    std::shared_ptr<Host> host;
    std::shared_ptr<kit::NavigationController> nav;
};

}  // namespace

TEST_F(OlderFlow, TheCropScreenFitsThePhotoAndItsInsetsAndCutsFollowTheRatio) {
    struct Case {
        const char* name;
        int W, H;
        // Sizes are traced from the 1600 x 1200 photo. At 1:1 the cut is 1200 square at x = (1600
        // - 1200) / 2 = 200. At 16:9 it is 1600 x 900 at y = (1200 - 900) / 2 = 150.
        int choice;  // 0 1:1, 1 4:3, 2 16:9
        kit::EdgeInsets insets;
        kit::Rect cut;
        kit::Size result;
    };
    // For the 1600 x 900 photo, the 4:3 cut runs past the photo's height, yet the result stays
    // 1600 x 900. The 200 x 100 photo gets a 100 square cut and is not scaled up.
    const Case cases[] = {
        {"1:1 of 4:3", 1600, 1200, 0, {0, 40, 0, 40}, {200, 0, 1200, 1200}, {1200, 1200}},
        {"16:9 of 4:3", 1600, 1200, 2, {30, 0, 30, 0}, {0, 150, 1600, 900}, {1600, 900}},
        {"4:3 of a wider photo", 1600, 900, 1, {}, {0, 0, 1600, 1200}, {1600, 900}},
        {"small photo at its own size", 200, 100, 0, {0, 50, 0, 50}, {50, 0, 100, 100}, {100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = crop(pipelinetest::photo(c.W, c.H));
        // Every case starts at 1:1, so choice 0 needs no call.
        EXPECT_EQ(screen->ratioType(), 0) << "1:1 from the start";
        if (c.choice == 1) screen->showFourThreeRect();
        if (c.choice == 2) screen->showSixteenNineRect();
        EXPECT_EQ(screen->scroll()->contentInset(), c.insets);
        EXPECT_EQ(screen->cropRectangle(), c.cut);
        screen->cropImage();
        // Cutting pushes the look choice, which holds the cut photo.
        auto next = std::dynamic_pointer_cast<BeautifyImageController>(nav->topViewController());
        ASSERT_NE(next, nullptr);
        driver.pump();
        EXPECT_EQ(next->finishedPhoto()->size(), c.result);
        // Returns to the host so the next case pushes a fresh crop screen.
        nav->popToRootViewController(false);
        driver.pump();
    }
}

TEST_F(OlderFlow, TheCropWindowIsCentredInItsArea) {
    // The area is 320 x 406; the window is centred in it.
    CropView view({0, 0, 320, 406});
    EXPECT_FALSE(view.showRect());
    struct Case {
        double w, h;
        int type;
        kit::Rect window;
    };
    // At 320 x 240, type 0 gives a 240 square at x (320 - 240) / 2 = 40, y (406 - 240) / 2 = 83.
    // Type 2 gives 320 x 180 at y (406 - 180) / 2 = 113. Type 1 keeps 240 x 320 at y 43. An
    // unknown type leaves an empty window, though showRect is still true.
    const Case cases[] = {
        {320, 240, 0, {40, 83, 240, 240}},
        {320, 240, 2, {0, 113, 320, 180}},
        {240, 320, 1, {40, 43, 240, 320}},
        {320, 240, 7, {}},
    };
    for (const Case& c : cases) {
        view.setupRectWidth(c.w, c.h, c.type);
        EXPECT_TRUE(view.showRect());
        EXPECT_EQ(view.windowRect(), c.window) << c.type;
    }
}

TEST_F(OlderFlow, CancelAndAnotherPhotoGoBackToTheHostOrCloseTheBrowsersFlow) {
    // A pushed crop screen cancels by popping back to the host, which is asked to show the picker
    // again.
    auto screen = crop(pipelinetest::photo(300, 200));
    screen->cancel();
    driver.pump();
    EXPECT_EQ(nav->topViewController(), host);
    EXPECT_EQ(host->heard, (std::vector<std::string>{"showImagePicker"}));

    host->heard.clear();
    // Screen opened with `false` and marked as coming from the photo browser, then presented
    // modally instead of pushed.
    auto browsed = std::make_shared<CropImageViewController>("CropImageViewController", false);
    browsed->setupOriginalImage(pipelinetest::photo(300, 200), "", 0);
    browsed->setMyInfo({{"where", kit::Value(CropImageViewController::kPhotoBrowser)}});
    browsed->setDelegate(host);
    host->presentViewController(browsed, false);
    driver.pump();
    browsed->cancel();
    driver.pump();
    EXPECT_EQ(host->presentedViewController(), nullptr);
    EXPECT_TRUE(host->heard.empty()) << "a modal flow just closes";
}

TEST_F(OlderFlow, TheLookChoicePreviewsAndHandsTheChosenLookToTheComposer) {
    // Created before the flow so the tip's fade-out timer can be driven by `advance` below.
    kit::ManualClock clock;
    auto screen = crop(pipelinetest::photo(1200, 900), {{"topicId", kit::Value("42")}, {"topicTitle", kit::Value("早餐")}});
    screen->cropImage();
    auto looks = std::dynamic_pointer_cast<BeautifyImageController>(nav->topViewController());
    ASSERT_NE(looks, nullptr);
    driver.pump();
    // 900 x 900 cut: c = min(300 / 900, 310 / 900), a 300 x 300 preview at (10, 5).
    EXPECT_EQ(looks->preview()->frame(), (kit::Rect{10, 5, 300, 300}));
    ASSERT_TRUE(driver.tap(looks->button(1)));
    // The second button picks the film look, and the preview shows the filtered preview copy.
    EXPECT_EQ(looks->lookName(), "film");
    EXPECT_TRUE(pipelinetest::sameBytes(looks->preview()->image(),
                                        ImageFilter::xProIIFilter(looks->previewCopy(), {306, 306})));
    // The chosen button carries `over_bg.png` as its selection mark; the others have none.
    EXPECT_EQ(looks->button(1)->imageForState(kit::ControlStates::Normal), kit::Image::named("over_bg.png"));
    EXPECT_EQ(looks->button(0)->imageForState(kit::ControlStates::Normal), nullptr);
    ASSERT_TRUE(driver.tap(looks->button(0)));
    EXPECT_EQ(looks->preview()->image(), looks->previewCopy()) << "back to the plain preview";
    // The tip fades out after 2.5 seconds.
    clock.advance(kit::seconds(2.5));
    driver.pump();
    EXPECT_EQ(looks->tips(), nullptr);

    looks->next();
    auto composer = std::dynamic_pointer_cast<SendViewController>(nav->topViewController());
    ASSERT_NE(composer, nullptr);
    // The cut started at 1:1, so 1200 x 900 becomes 900 x 900.
    EXPECT_EQ(composer->image()->size(), (kit::Size{900, 900}));
    // The composer closing the flow pops the look choice and tells the crop screen, which goes home.
    nav->popViewController(false);
    driver.pump();
    // The look choice is told to pop, and the crop screen then returns to the host.
    looks->popViewController();
    driver.pump();
    EXPECT_EQ(nav->topViewController(), host);
}

TEST_F(OlderFlow, ARetakeNoticePopsTheChoiceAndAsksForAPictureOfTheDay) {
    auto screen = crop(pipelinetest::photo(200, 150));
    screen->cropImage();
    driver.pump();
    ASSERT_NE(std::dynamic_pointer_cast<BeautifyImageController>(nav->topViewController()), nullptr);
    std::string day;
    // Observes the take-a-picture notice to capture the day it carries.
    auto watch = kit::NotificationCenter::defaultCenter().addObserver(
        BeautifyImageController::kTakeAPictureNotice, [&](const kit::Notification& n) {
            // The pointer form of any_cast yields null when the payload is not a ValueDict, so
            // such a notice leaves `day` empty.
            if (auto* info = std::any_cast<kit::ValueDict>(&n.object)) day = *info->at("selectDay").asString();
        });
    kit::NotificationCenter::defaultCenter().post(BeautifyImageController::kRetakeNotice,
                                                  kit::ValueDict{{"selectDay", kit::Value("2013-03-02")}});
    driver.pump();
    EXPECT_EQ(day, "2013-03-02");
    // The retake notice pops the look choice back to the crop screen.
    EXPECT_EQ(nav->topViewController(), screen);
}

TEST_F(OlderFlow, TheOverlayControllersAddTheirControlsAndReportToTheHost) {
    auto keeping = CameraOverlayViewController::create();
    keeping->setDelegate(host);
    keeping->setupImagePicker(kit::ImagePickerSourceType::Camera);
    host->presentViewController(keeping->imagePickerController(), false);
    driver.pump();
    // The album button is added to the picker's camera bar, found by its tag.
    kit::View* bar = keeping->imagePickerController()->cameraBarView();
    ASSERT_NE(bar, nullptr);
    auto* album = dynamic_cast<kit::Button*>(bar->viewWithTag(CameraOverlayViewController::kAlbumTag));
    ASSERT_NE(album, nullptr);
    EXPECT_EQ(album->frame(), (kit::Rect{10, 12, 54, 30}));
    EXPECT_EQ(driver.findByText("取消"), nullptr) << "the bar's own cancel gave way";
    ASSERT_TRUE(driver.tap(album));
    ASSERT_TRUE(driver.tapTag(CameraOverlayViewController::kCancelTag));
    // Album then cancel, each reported to the host in tap order.
    EXPECT_EQ(host->heard, (std::vector<std::string>{"selectFromPhotoLib", "didCancelTakingPicture"}));
    host->dismissViewController(false);
    driver.pump();

    host->heard.clear();
    auto own = OverlayViewController::create();
    own->setDelegate(host);
    own->setupImagePicker(kit::ImagePickerSourceType::Camera);
    // If the second call added controls again, the overlay's subview count below would be wrong.
    own->setupImagePicker(kit::ImagePickerSourceType::Camera);  // set up once
    kit::ImagePickerController& picker = *own->imagePickerController();
    // This overlay hides the picker's own controls and draws four of its own.
    EXPECT_FALSE(picker.showsCameraControls());
    ASSERT_NE(own->flashLightButton(), nullptr);
    EXPECT_EQ(own->flashLightButton()->tag(), OverlayViewController::kFlashTag);
    EXPECT_EQ(picker.cameraOverlayView()->subviews().size(), 4u);
    // Flash: auto becomes off, off becomes on.
    own->flashLight();
    EXPECT_EQ(picker.cameraFlashMode(), kit::ImagePickerCameraFlashMode::Off);
    own->flashLight();
    EXPECT_EQ(picker.cameraFlashMode(), kit::ImagePickerCameraFlashMode::On);
    // The front camera hides the flash.
    own->changeCameraMode();
    EXPECT_EQ(picker.cameraDevice(), kit::ImagePickerCameraDevice::Front);
    EXPECT_TRUE(own->flashLightButton()->isHidden());
    // Zoom: the preview scaled by the slider's value.
    own->scaleSlider()->setValue(1.5);
    own->scaleImage();
    EXPECT_DOUBLE_EQ(picker.cameraViewTransform().a, 1.5);
    // A pick reports the zoom and then that the camera is done.
    own->imagePickerControllerDidFinishPickingMediaWithInfo(&picker, {"public.image", pipelinetest::photo(4, 3), "", nullptr});
    EXPECT_FLOAT_EQ(host->zoom, 1.5f);
    EXPECT_EQ(host->heard, (std::vector<std::string>{"didTakePicture", "didFinishWithCamera"}));
}
