#pragma once
// The collage screen: two to eight photos from the camera's puzzle lens or the album picker
// laid out in one of three modes: shake (ready-made layouts on a 320 x 320 canvas, changed by
// shaking or the change button; single photos selected, dragged, zoomed and swapped by touch),
// free and splice (built by a fresh PuzzleControllerView per mode switch). The confirm button
// renders the collage and opens the editor with it; cancel pops the screen and tells whoever
// opened it. The screen owns its views, its hint timer and its sound; main thread only.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/CameraNew/PuzzleControllerView.h"
#include "Classes/beauty_view/PintuViewCallBackDelegate.h"
#include "kit/foundation/RunLoop.h"
#include "kit/graphics/Image.h"
#include "kit/media/picker/ImagePickerController.h"
#include "kit/ui/ViewController.h"

namespace kit {
class AudioPlayer;
class Button;
class ImageView;
}  // namespace kit

// What the collage screen tells the album picker that opened it.
class MyImagePickerDelegate {
public:
    virtual ~MyImagePickerDelegate() = default;
    virtual void cancelMyImagePicker() = 0;
};

class PintuViewController : public kit::ViewController,
                            public PuzzleBackgroundPicker,
                            public kit::ImagePickerControllerDelegate,
                            public kit::NavigationControllerDelegate {
public:
    static constexpr const char* kTitle = "拼图";
    static constexpr const char* kConfirmTitle = "美化";
    static constexpr const char* kShakeTabTitle = "手摇拼图";
    static constexpr const char* kFreeTabTitle = "自由拼图";
    static constexpr const char* kSpliceTabTitle = "图片拼接";
    static constexpr int kShakeMode = 1, kFreeMode = 2, kSpliceMode = 3;
    static constexpr double kShakeRenderSide = 640;
    static constexpr double kSpliceRenderWidth = 440;
    static constexpr double kSpliceDisplayHeight = 426;
    static constexpr double kHintSeconds = 3;
    static constexpr double kChangeSeconds = 0.3;
    static constexpr const char* kChangeAnimation = "move button2";
    // Selection mark of a shake cell.
    static constexpr uint32_t kMarkColour = 0xFFF0432F;
    static constexpr double kMarkWidth = 2;

    using PhotoList = std::shared_ptr<std::vector<kit::ImagePtr>>;
    // Uniform in 0 .. count - 1.
    using RandomSource = std::function<size_t(size_t count)>;

    PintuViewController();
    ~PintuViewController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool canBecomeFirstResponder() const override { return true; }

    // The picked photos, shared with the album picker that keeps them for a return.
    void setImageArray(PhotoList photos) { imageArray = std::move(photos); }
    const PhotoList& getImageArray() const { return imageArray; }
    void setDelegate(std::weak_ptr<MyImagePickerDelegate> d) { delegate = std::move(d); }
    // The camera that opened it builds itself again when the user cancels.
    void setCallBackDelegate(std::weak_ptr<PintuViewCallBackDelegate> d) { callBackDelegate = std::move(d); }
    void setiPhoneView(std::weak_ptr<kit::ViewController> home) { iphoneView = std::move(home); }
    // The layout draw of a change (tests give a seeded one).
    void setRandomSource(RandomSource source);

    // Modes.
    void initView();
    void shakephotoed();
    void puzzleFree();
    void puzzleSplice();
    void beautyCallBackFunc();
    void back();

    // Shake layouts and their editing.
    void sendShakeView();
    void changeshake();
    void cleartixing();
    void motionEnded(int motion) override;
    void zoomBigImageView();
    void zoomSmallImageView();
    void touchesBegan(const kit::Touches& touches, const kit::Event& event) override;
    void touchesMoved(const kit::Touches& touches, const kit::Event& event) override;
    void touchesEnded(const kit::Touches& touches, const kit::Event& event) override;

    // Cancel and confirm.
    void goBack();
    void goBeauty();
    void finishPuzzle();
    void getpuzzlephoto();
    void getpuzzleView(const std::shared_ptr<kit::View>& display);

    // The renders behind confirm; views are where they were afterwards. Nil when no picture
    // could be made.
    kit::ImagePtr renderShakeCollage();
    struct SpliceRender {
        kit::ImagePtr picture;
        std::shared_ptr<kit::View> display;  // 426 high, the picture in an image view
    };
    SpliceRender renderSpliceCollage();

    // Own background of the free collage.
    void getImageBack() override;
    void imagePickerControllerDidFinishPickingMediaWithInfo(kit::ImagePickerController* picker,
                                                            const kit::PickedMediaInfo& info) override;
    void imagePickerControllerDidCancel(kit::ImagePickerController* picker) override;
    void navigationControllerWillShowViewController(kit::NavigationController* nav, kit::ViewController* vc,
                                                    bool animated) override;
    void cancelImagePicker();
    void backImagePicker();

    // State the tests read.
    int whichPuzzle() const { return whichPuzzle_; }
    bool shakeEnabled() const { return isShake; }
    int touchedPhoto() const { return touchNumTwo; }
    const std::shared_ptr<kit::View>& puzzleView() const { return puzzleView_; }
    const std::shared_ptr<kit::ImageView>& shakeCanvas() const { return shakeImageView; }
    const std::shared_ptr<kit::ImageView>& shakeHint() const { return shaketixing; }
    const std::vector<std::shared_ptr<kit::View>>& cells() const { return addManyBackView; }
    const std::vector<std::shared_ptr<kit::ImageView>>& photoViews() const { return addManyImageView; }
    const std::vector<kit::Rect>& initialLayout() const { return imagebackViewArray; }
    const std::shared_ptr<PuzzleControllerView>& puzzleCon() const { return puzzleCon_; }
    kit::Button* tab(int mode) const;
    const std::shared_ptr<kit::AudioPlayer>& shakeSound() const { return m_pLongMusicPlayer; }
    const std::shared_ptr<kit::View>& progressOverlay() const { return alertLoad; }
    std::shared_ptr<kit::ImagePickerController> ownBackgroundPicker() const { return imagePicker_.lock(); }

private:
    void setTabLooks(int mode);
    void mark(kit::View* cell);
    void unmarkAll();
    int photoIndexOf(const kit::View* v) const;
    void showEditor(const kit::ImagePtr& picture, const std::shared_ptr<kit::View>& display);
    // Runs an operation of a screen that may be gone (actions made before it was shared).
    std::function<void()> guarded(void (PintuViewController::*op)());

    std::weak_ptr<PintuViewCallBackDelegate> callBackDelegate;
    PhotoList imageArray;
    std::vector<kit::Rect> imagebackViewArray;
    std::shared_ptr<kit::ImageView> shakeImageView;
    bool isShake = false;
    int whichPuzzle_ = kShakeMode;
    std::shared_ptr<PuzzleControllerView> puzzleCon_;
    std::shared_ptr<kit::View> puzzleView_;
    std::shared_ptr<kit::ImageView> shaketixing;
    std::shared_ptr<kit::Button> freePuzzle;
    std::shared_ptr<kit::Button> shakePullze;
    std::shared_ptr<kit::Button> splicePuzzle;
    std::vector<std::shared_ptr<kit::View>> addManyBackView;
    std::vector<std::shared_ptr<kit::ImageView>> addManyImageView;
    const std::vector<std::vector<kit::Rect>>* twopic = nullptr;
    kit::Touches points;
    int touchNumTwo = 0;
    std::weak_ptr<MyImagePickerDelegate> delegate;
    std::shared_ptr<kit::View> alertLoad;
    std::weak_ptr<kit::ViewController> iphoneView;
    std::shared_ptr<kit::AudioPlayer> m_pLongMusicPlayer;
    std::weak_ptr<kit::ImagePickerController> imagePicker_;
    // Alive as long as the screen: what the constructor's actions hold.
    std::shared_ptr<char> alive_ = std::make_shared<char>();
    kit::Rect dragStartFrame_;
    std::shared_ptr<kit::Timer> hintTimer_;
    RandomSource random_;
};
