#pragma once
// The home page: a full-screen cover with a round centre piece whose parts open the camera
// (the middle), the album for beautify (lower left) and the collage maker (lower right); a
// panel of small buttons for topics, collection, settings and featured apps; entries to the
// restaurant home, the About page and the material centre. Every action records its
// statistics event.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Classes/posting/SendStartScreen.h"
#include "kit/ui/ViewController.h"

namespace kit {
class Button;
class ImageView;
class Timer;
}  // namespace kit

class OnePageController : public kit::ViewController, public SendStartScreen {
public:
    // The part of the centre piece under the finger.
    static constexpr int kTagNone = 1000;
    static constexpr int kTagCamera = 1001;
    static constexpr int kTagBeautify = 1002;
    static constexpr int kTagCollage = 1003;
    // Tags of the page's own controls.
    static constexpr int kTagMoreButton = 2001;
    static constexpr int kTagRestaurantButton = 2002;
    static constexpr int kTagAboutButton = 2003;
    static constexpr int kTagMaterialButton = 2004;
    static constexpr int kTagPromotionButton = 2005;
    static constexpr int kTagPromotionCheck = 2006;
    static constexpr int kTagTopicButton = 2101;  // then collection, settings, featured apps

    static constexpr double kCameraRadius = 100;
    static constexpr double kRingRadius = 170;
    static constexpr const char* kPromotionKey = "jingtou_promotion";
    static constexpr const char* kCollageSharePicName = "AM517649778537325152-92-695345";

    // Clears the frame-composition cache of an earlier run.
    OnePageController();
    ~OnePageController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidUnload() override;

    // The centre piece.
    void touchesBegan(const kit::Touches& touches, const kit::Event& event) override;
    void touchesEnded(const kit::Touches& touches, const kit::Event& event) override;
    // Whole-number distance (each offset truncated toward zero) at most the radius.
    static bool isInCircle(kit::Point p, kit::Point center, double radius);
    // The y of the hit test's centre (x is 160): 266 on a 4-inch screen, else 203.
    static double hitCenterY();
    static bool isFourInchMode();

    // Actions.
    void pzButAction();
    void initCameraImagePicker();
    void xcButAction();
    void ptButAction();
    void zctButAction();
    void signIcButAction();
    void seziButAction();
    void jpButAction();
    void sucaiButAction();
    void topicButAction();
    void collectButAction();
    void moreButAction();
    void showOrHiddenView(bool hide);
    void hideSeziAndShowXC();
    void goCamera();
    void setjingtouPromotion();
    // The home banner's full-screen request: the brand page, and the ad's entry URL pinged.
    void enterFullScreen(const std::map<std::string, std::string>& ad);
    void hudWasHidden(kit::View* hud);
    void blogSendCallBackAndBrowse();
    Kind sendStartKind() const override { return Kind::Home; }
    void blogSendCallBackFunc() override {}
    void blogSendCallBackFuncTimer() {}

    // Whether the device has a camera to open (the image picker's answer); without one the
    // camera part opens the album.
    bool isCameraSourceAvailable() const;

    std::shared_ptr<kit::ImageView> bgView;
    std::shared_ptr<kit::ImageView> centerView;
    std::shared_ptr<kit::ImageView> showView;
    std::shared_ptr<kit::Button> welcomButton;
    std::shared_ptr<kit::ImageView> gouimage;
    bool is_on_promotion = false;

    std::shared_ptr<kit::Button> moreButton;
    std::shared_ptr<kit::Button> restaurantButton;
    std::shared_ptr<kit::Button> aboutButton;
    std::shared_ptr<kit::Button> materialButton;
    std::shared_ptr<kit::Button> promotionCheckButton;
    std::vector<std::shared_ptr<kit::Button>> panelButtons;

private:
    void pushEvent(int eventId);
    void setCenterPart(const char* image, int tag);
    void presentInNavigation(const kit::ViewControllerPtr& root);
    // Counts the tap and pushes the screen with the bar showing, over a hidden status bar.
    void pushWithBar(int eventId, const kit::ViewControllerPtr& screen);
    std::weak_ptr<OnePageController> weakSelf();

    std::shared_ptr<kit::Timer> blogTimer_;
    // Hears the home banner's touches for this page (the banner holds it weakly).
    std::shared_ptr<class FrontPageBannerDelegate> bannerDelegate_;
};
