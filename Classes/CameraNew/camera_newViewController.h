#pragma once
// The camera screen: builds a capture controller with its own control layer (the overlay)
// and presents it over a plain background; keeps the lens, ratio, flash, camera side, zoom and
// shutter timer (most of them in user defaults), masks the preview to the ratio, and turns
// shots into the editor hand-off, or, for the puzzle lens, into a series of up to eight photos
// for the collage screen. Coming back from the editor, the collage screen or the album builds
// the camera again. The screen owns its timers and the album tray; late shots and ticks of a
// released camera are dropped.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/CameraNew/UIImagePickerAndAVCaptureController.h"
#include "Classes/beauty_view/PintuViewCallBackDelegate.h"
#include "Classes/beauty_view/picker_imageClass.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/media/AudioPlayer.h"
#include "kit/media/picker/ImagePickerController.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/ViewController.h"

namespace kit {
class Button;
class ImageView;
class Label;
class Slider;
}  // namespace kit

class BeautyMainViewController;
class PickStrip;

// Makes the capture controller the camera screen uses.
class Camera {
public:
    Camera() = delete;
    static std::shared_ptr<UIImagePickerAndAVCaptureController> CameraStart();
};

class camera_newViewController : public kit::ViewController,
                                 public UIImagePickerAndAVCaptureControllerDelegate,
                                 public kit::ImagePickerControllerDelegate,
                                 public kit::NavigationControllerDelegate,
                                 public kit::ScrollViewDelegate,
                                 public PintuViewCallBackDelegate,
                                 public picker_imageClassDelegate {
public:
    // Lens codes.
    static constexpr int kNormalLens = 1, kFourShotLens = 2, kTwoPictureLens = 3, kPuzzleLens = 4,
                         kMiniatureLens = 5, kMovingLens = 6;
    // Ratio codes.
    static constexpr int k16by9 = 1, k1by1 = 2, k4by3 = 3;
    static constexpr int kMaxPuzzlePhotos = 8;

    static constexpr const char* kLensKey = "jingtou_camera";
    static constexpr const char* kFlashKey = "jingtou_sharplight";
    static constexpr const char* kFrontKey = "jingtou_frontcamera";
    static constexpr const char* kRatioKey = "jingtou_camera_proportion";
    static constexpr const char* kShowCameraKey = "show_camera";
    static constexpr const char* kCountSecondKey = "jingtou_countsecond";
    static constexpr const char* kFourCameraKey = "jingtou_fourcamera";
    static constexpr const char* kTwoCameraKey = "jingtou_twocamera";
    static constexpr const char* kGifKey = "GOTOGIF";
    static constexpr const char* kWhichCamKey = "TOWHICHCAM";
    // "fearureid_%d_countdown_set" of a lens code.
    static std::string countdownKey(int lens);

    static constexpr const char* kShotSharePicName = "FI000000000000000000-10-000000";
    static constexpr const char* kMiniatureSharePicName = "PR145294212139855658-06-387231";
    static constexpr const char* kPuzzleSharePicName = "AM517649778537325152-92-695345";
    static constexpr const char* kTickSound = "tickta";
    static constexpr const char* kCountdownTip = "秒之后开始拍照";

    // Tags of the overlay's controls, for the tour and tests.
    static constexpr int kCancelTag = 7001, kShutterTag = 7002, kLensTag = 7003, kRatioTag = 7004,
                         kFlashTag = 7005, kFrontTag = 7006, kZoomTag = 7007, kCollageTag = 7008,
                         kCounterTag = 7009, kCountdownTag = 7010, kWhiteFlashTag = 7011;

    camera_newViewController();
    ~camera_newViewController() override;

    void viewDidLoad() override;

    // --- building (Part of the screen's set-up)
    void getCamera();
    void setupSlideView();
    void slideView();
    void orientationChanged();
    void sharpSetting();
    void frontCameraSetting();
    void changeZoom(double sliderValue);
    void zoomSliderHidden();
    void addview();
    void clickClearBG();
    void changeCameraEvent(int lens);
    void changeLayEvent();
    void backView();
    void removeManyPhoto();
    void closecamera();
    void showAltert(const std::string& text);

    // --- shutter and hand-off
    void funtakePicture();
    void setTimeOutone();
    void takeaPicture(kit::Timer& timer);
    void toBeautyMainView(const kit::ImagePtr& photo, const std::shared_ptr<BeautyMainViewController>& editor);
    // The shot cut to a ratio code and zoom (zoom 0: none), as the editor receives it.
    static kit::ImagePtr cropForEditor(const kit::ImagePtr& photo, int ratioCode, double zoom);
    void whitesharp();
    void closecountdowntip();

    // --- puzzle lens
    void delPuzzleImage(int slot);
    void puzzleAction();
    void getImage(const kit::ImagePtr& photo);
    // The puzzle's fit of a photo (longer side 640; with a zoom, the centre cut of the fit).
    static kit::ImagePtr fitForPuzzle(const kit::ImagePtr& photo, double zoom);
    void pickerImageOver();
    void clearViewFromKeyWindow();
    void displayMultiView();
    void didSelectAnImage(const kit::ImagePtr& photo);
    void deleteImageWithTag(int& index) override;

    // --- delegates
    void UIImagePickerDidFinish(const kit::ImagePtr& image, kit::ImagePickerController* picker) override;
    void UIImagePickerShotFailed() override;
    void openCameraDidFinish() override;
    void imagePickerAndAVCaptureClose() override;
    void pintuViewCallBack() override;
    void imagePickerControllerDidFinishPickingMediaWithInfo(kit::ImagePickerController*,
                                                            const kit::PickedMediaInfo& info) override;
    void imagePickerControllerDidCancel(kit::ImagePickerController*) override;
    void navigationControllerWillShowViewController(kit::NavigationController* nav, kit::ViewController* vc,
                                                    bool animated) override;

    // --- state, for tests
    const std::shared_ptr<UIImagePickerAndAVCaptureController>& getCam() const { return cam; }
    int lens() const { return fearureID; }
    int ratio() const { return changeStandard; }
    int timerSetting() const { return g_SettimeOutType; }
    int secondsLeft() const { return setTimeout; }
    int flashModeNext() const { return setSharpNum; }
    int sideNext() const { return setFront; }
    double zoom() const { return zoomValue; }
    bool isLensListOpen() const { return count == 2; }
    bool isArmed() const { return isSetTimeOut; }
    bool isCounting() const { return isCountDown; }
    bool seriesTimerRunning() const { return times && times->isValid(); }
    int shotsPerPress() const { return takephotonum; }
    int shotsLeft() const { return ContinuousNum; }
    const std::shared_ptr<std::vector<kit::ImagePtr>>& puzzlePhotos() const { return imageArray; }
    int puzzleCount() const { return puzzlePhotoNum; }
    bool puzzleReturned() const { return ispuzzlereturn; }
    const std::shared_ptr<kit::View>& getOverlay() const { return overlay; }
    const std::shared_ptr<kit::ImageView>& upperMask() const { return four_two_cover_up; }
    const std::shared_ptr<kit::ImageView>& lowerMask() const { return four_two_cover_down; }
    const std::shared_ptr<kit::ScrollView>& puzzleStrip() const { return puzzleScrollMenu; }
    const std::vector<std::shared_ptr<kit::Button>>& slotButtons() const { return imagebuttonArray; }
    const std::shared_ptr<kit::AudioPlayer>& tickPlayer() const { return m_pLongMusicPlayer; }
    const std::shared_ptr<kit::ImagePickerController>& albumPicker() const { return albumPicker_; }
    PickStrip* tray() const { return tray_.get(); }
    kit::ScrollView* trayScroll() const;
    kit::Label* trayLabel() const;

private:
    std::shared_ptr<kit::Button> makeButton(const kit::Rect& frame, const std::string& image,
                                            const std::string& highlighted, void (camera_newViewController::*action)());
    void stopSeriesTimer();
    void setShutterImage(const std::string& name);
    void setLensAndRatioEnabled(bool enabled);
    void showWhiteFlash();
    void showCountdown(int seconds, bool tip);
    void layoutZoomControls(bool raised);
    void setMasks(const std::optional<kit::Rect>& upper, const std::optional<kit::Rect>& lower, bool clearKept);
    void setupPuzzleLens();
    void setupStoredLens(int lens);
    void addPuzzleBadge(size_t slot);
    void rebuildPuzzleStrip(int removedSlot);
    void addPuzzlePhoto(const kit::ImagePtr& photo, bool fromAlbum);
    void addTrayCell(size_t index, const kit::ImagePtr& photo);
    void updateTrayLabel();
    void handOff(const kit::ImagePtr& photo);
    // A step that leaves the lens (another lens, the collage, the album, leaving the screen)
    // waits while shots asked of the camera are still coming, so each lands where it was
    // asked for: true when the step was kept for later.
    bool waitForShots(std::function<void()> step);
    // After a shot landed or failed: the kept steps run once no shot is coming any more.
    void shotLanded();
    void closeAlbum(bool cancelled);
    void setCounterText(const std::string& text, bool shown);
    int readInt(const char* key) const;
    bool isFourInch() const;
    double screenWidth() const;
    double screenHeight() const;
    // An action that runs while the screen lives.
    template <typename F>
    std::function<void()> weakAction(F f) {
        std::weak_ptr<camera_newViewController> weak = sharedAs<camera_newViewController>();
        return [weak, f] {
            if (auto self = weak.lock()) f(*self);
        };
    }

    std::shared_ptr<kit::Button> changeCameraButton;
    int count = 1;
    int fearureID = 1;
    std::shared_ptr<kit::View> overlay;
    double zoomValue = 0;
    std::shared_ptr<UIImagePickerAndAVCaptureController> cam;
    std::shared_ptr<std::vector<kit::ImagePtr>> imageArray;
    std::vector<std::shared_ptr<kit::Button>> imagebuttonArray;
    std::shared_ptr<kit::AudioPlayer> m_pLongMusicPlayer;
    bool isInsert = false;
    std::shared_ptr<kit::View> scroll;
    std::shared_ptr<kit::View> puzzlescroll;
    std::shared_ptr<kit::Button> normalCamera, puzzleCamera;
    std::shared_ptr<kit::Button> g_changeLayoutButton;
    std::shared_ptr<kit::ImageView> topback;
    std::shared_ptr<kit::Button> puzzleClick;
    int takephotonum = 1;
    int ContinuousNum = 0;
    std::shared_ptr<kit::Button> topView;
    int changeLayTag = 1;
    int changeStandard = k4by3;
    int changeFourTag = 2;
    bool ispuzzlereturn = false;
    std::shared_ptr<kit::Button> zoomButton;
    bool _zoomSliderHidden = false;
    double zoomNowValue = 1.0;
    std::shared_ptr<kit::Slider> zoomSlider;
    std::shared_ptr<kit::ImageView> zoomSliderback;
    std::shared_ptr<kit::Button> cancelButton;
    std::shared_ptr<kit::Button> conbutton;
    std::vector<std::shared_ptr<kit::ImageView>> puzzleGroup, puzzleGroupcan, puzzleGroupcanNew, puzzleGroupAddNew;
    int g_SettimeOutType = 4;
    std::shared_ptr<kit::ScrollView> puzzleScrollMenu;
    std::shared_ptr<kit::ImageView> tixingBG, tixingImage;
    int setTimeout = 0, setTimeout2 = 0;
    int setSharpNum = 1;
    std::shared_ptr<kit::Button> sharpLight, frontCamera;
    int setFront = 2;
    int isPhotoing = 0;
    bool isSetTimeOut = false;
    double version = 0;
    std::shared_ptr<kit::ImageView> four_two_cover_up, four_two_cover_down;
    bool isCountDown = false;
    std::vector<std::function<void()>> afterShots_;
    std::shared_ptr<kit::Timer> times;
    int puzzlePhotoNum = 0;
    std::shared_ptr<kit::ImageView> _slideViewBottom, _slideViewTop;

    // The screen's own pieces: shot counter, countdown and white flash, tick-sound log guard,
    // the album picker and its tray, the armed series timer before its first tick.
    std::shared_ptr<kit::Label> counterLabel_;
    std::shared_ptr<kit::View> countdownView_;
    std::shared_ptr<kit::Label> countdownLabel_, countdownTip_;
    std::shared_ptr<kit::View> whiteFlash_;
    bool tickSoundMissingLogged_ = false;
    std::shared_ptr<kit::Timer> armedTimer_;
    std::shared_ptr<kit::ImagePickerController> albumPicker_;
    int albumPickCount_ = 0;
    std::unique_ptr<PickStrip> tray_;
    // One hand-off per camera build.
    bool handedOff_ = false;
    kit::Observation orientationObservation_;
    std::vector<std::shared_ptr<kit::Timer>> pending_;
};
