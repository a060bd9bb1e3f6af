#pragma once
// The last step of the older photo flow: the cut photo with four looks to choose from by
// buttons (as is, film, green Polaroid, lomo) and a live preview; "下一步" applies the look to
// the full photo and opens the composer.
#include <memory>
#include <string>
#include <vector>

#include "Classes/CameraNew/CropImageViewController.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Value.h"
#include "kit/graphics/Image.h"
#include "kit/ui/ViewController.h"

namespace kit {
class Button;
class ImageView;
class Timer;
}  // namespace kit

class BeautifyImageController : public kit::ViewController, public CameraViewControllersDelegate {
public:
    static constexpr const char* kRetakeNotice = "RetakePhoto";
    static constexpr const char* kTakeAPictureNotice = "TakeAPicture";

    BeautifyImageController(std::string nibName, bool retakePhoto);
    ~BeautifyImageController() override;

    void setupOriginalImage(const kit::ImagePtr& photo, const std::string& day, int sourceType);
    void setBeaDelegate(std::weak_ptr<BeautifyImageDelegate> d) { beaDelegate = std::move(d); }
    void setCvcDelegate(std::weak_ptr<CameraViewControllersDelegate> d) { cvcDelegate = std::move(d); }
    void setMyInfo(kit::ValueDict info) { myInfo = std::move(info); }

    void loadView() override;
    void viewDidLoad() override;
    bool shouldAutorotateToInterfaceOrientation(kit::InterfaceOrientation o) override {
        return o == kit::InterfaceOrientation::Portrait;
    }

    void changeNormal(kit::Button& sender);
    void changeFilm(kit::Button& sender);
    void changeXiaozi(kit::Button& sender);
    void changeLomo(kit::Button& sender);
    void installVexacamera() {}
    void next();
    void back();
    void backToDateGridView();
    void retakePhoto(const kit::Notification& notice);
    void dismissTipsImageView();
    void removeTipsImageView();
    void setUpBtnBackgroundImage(kit::Button& sender);

    // Told by the composer when it closes the flow.
    void popViewController();
    void popViewCtr(kit::ViewController* controller, int sourceType, const std::string& date) override;

    // The full photo with the chosen look.
    kit::ImagePtr finishedPhoto() const;

    // For tests.
    const std::string& lookName() const { return beautifyType; }
    kit::ImageView* preview() const { return myImageView.get(); }
    kit::ImageView* tips() const { return tipsImageView.get(); }
    kit::Button* button(size_t i) const;
    const kit::ImagePtr& previewCopy() const { return tempImage; }

private:
    struct ComposerLink;
    void choose(kit::Button& sender, const char* look);

    std::shared_ptr<kit::ImageView> myImageView;
    std::shared_ptr<kit::View> bottomView;
    std::shared_ptr<kit::Button> normalBtn, filmBtn, xiaoziBtn, lomoBtn, vexacameraBtn;
    std::shared_ptr<kit::ImageView> tipsImageView;
    std::shared_ptr<kit::Timer> timer;
    kit::ImagePtr originalImage, tempImage;
    std::string beautifyType = "normal";
    std::string selectDay;
    int sourceType = 0;
    std::weak_ptr<BeautifyImageDelegate> beaDelegate;
    std::weak_ptr<CameraViewControllersDelegate> cvcDelegate;
    kit::ValueDict myInfo;
    bool retakePhoto_ = false;
    std::string nibName_;
    kit::Observation retakeObservation_;
    std::shared_ptr<ComposerLink> composerLink_;
};
