/*
 * Builds and drives the home page: loadView creates the background, the round centre piece, the
 * entry buttons, the optional lens promotion and the hidden "more" panel, and viewDidLoad fills
 * the panel, picks the screen-size artwork and records the page view. Touches on the centre piece
 * only highlight a part in touchesBegan by storing its image and tag on centerView; touchesEnded
 * reads that tag back and runs the matching action. Every button, banner and timer callback
 * reaches the page through a weak handle, so none of them keeps it alive. Actions either push onto
 * the page's navigation controller or present a new navigation controller, and most record a
 * Reporting event.
 */
#include "Classes/shell/OnePageController.h"

#include <cmath>

#include "Classes/CameraNew/MyImagePickerViewController.h"
#include "Classes/CameraNew/camera_newViewController.h"
#include "Classes/ExceptionReportting/Reporting.h"
#include "Classes/community/ThemeActivityViewController.h"
#include "Classes/down_load_code/database_manager/DealImageDatabase.h"
#include "Classes/down_load_code/sucaiCentre.h"
#include "Classes/posting/model/ZorazShared.h"
#include "Classes/restaurant/MainViewController.h"
#include "Classes/restaurant/MyCollectionViewController.h"
#include "Classes/shell/BrandViewController.h"
#include "Classes/shell/FineSoftwareViewController.h"
#include "Classes/shell/FrontPageBanner.h"
#include "Classes/shell/IntroductionViewController.h"
#include "Classes/shell/SettingViewController.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/Image.h"
#include "kit/media/picker/ImagePickerController.h"
#include "kit/net/HttpRequest.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

namespace {

// Hit tests and the centre piece share this x; the piece's y is set per screen size in
// viewDidLoad.
constexpr double kCenterX = 160;
constexpr double kCenterPieceSize = 300;
// Entry geometry: the restaurant entry spans x 20 to 135 and the material entry 147 to 262.
constexpr double kEntryWidth = 115, kEntryGap = 12;  // the entries end 10 points left of the icon

// The page's own controls and where they sit.
const kit::Rect kPanelFrame{{236, 56}, {75, 207}};
const kit::Rect kMoreFrame{{268, 8}, {44, 44}};
const kit::Rect kAboutFrame{{8, 8}, {44, 44}};

// One button of the "more" panel; action is called on the page when the button is tapped.
struct PanelEntry {
    const char* image;
    const char* highlighted;
    const char* title;  // what the button says to assistive technology and tests
    void (OnePageController::*action)();
};
// The order sets each button's place and tag: entry i sits at y 12 + 50·i and gets tag
// kTagTopicButton + i, so 2101 to 2104 from top to bottom.
const PanelEntry kPanel[] = {
    {"cover_topic.png", "cover_topic_over.png", "话题", &OnePageController::topicButAction},
    {"cover_collect.png", "cover_collect_over.png", "收藏", &OnePageController::collectButAction},
    {"cover_sezi.png", "cover_sezi_over.png", "设置", &OnePageController::seziButAction},
    {"cover_jingpin.png", "cover_jingpin_over.png", "精品推荐", &OnePageController::jpButAction},
};

// Caches/<process>/FrameCache/pcImage: framed pictures composed in an earlier run.
std::string framePictureCache() { return kit::files::join(DealImageDatabase::frameCacheFolder(), "pcImage"); }

// Custom-type image button; a null highlighted image leaves the highlighted state unset.
std::shared_ptr<kit::Button> imageButton(const kit::Rect& frame, const char* normal, const char* highlighted,
                                         const char* label, int tag) {
    auto b = kit::Button::withType(kit::ButtonType::Custom, frame);
    b->setImage(kit::Image::named(normal), kit::ControlStates::Normal);
    if (highlighted) b->setImage(kit::Image::named(highlighted), kit::ControlStates::Highlighted);
    b->setAccessibilityLabel(label);
    b->setTag(tag);
    return b;
}

}  // namespace

// Deleting the folder at construction means framed pictures from a previous run are never reused.
OnePageController::OnePageController() { kit::files::removeAll(framePictureCache()); }

// The timer's callback holds only a weak handle, but invalidating it also stops it from firing
// after the page is gone.
OnePageController::~OnePageController() {
    if (blogTimer_) blogTimer_->invalidate();
}

// The handle every callback captures, so buttons, the banner delegate and the timer never extend
// the page's lifetime.
std::weak_ptr<OnePageController> OnePageController::weakSelf() { return weakAs<OnePageController>(); }

bool OnePageController::isFourInchMode() {
    // A 640 × 1136 pixel mode counts as the 4-inch screen; every other mode takes the shorter
    // layout.
    return kit::Screen::mainScreen().currentModeSize() == kit::Size{640, 1136};
}

// This is the touch centre only; the drawn centre piece is placed at 254 or 234 in viewDidLoad.
double OnePageController::hitCenterY() { return isFourInchMode() ? 266 : 203; }

// Each offset is truncated before squaring, so a point 100.7 to the right of the centre counts as
// 100 away and falls inside a radius of 100.
bool OnePageController::isInCircle(kit::Point p, kit::Point center, double radius) {
    const double dx = std::trunc(p.x - center.x);
    const double dy = std::trunc(p.y - center.y);
    return std::sqrt(dx * dx + dy * dy) <= radius;
}

// Every event is sent with an empty second argument.
void OnePageController::pushEvent(int eventId) { Reporting::sharedInstance()->pushEvent(eventId, ""); }

// --- the page

void OnePageController::loadView() {
    // All views are laid out in screen points from these bounds; the root view fills the screen.
    const kit::Rect screen = kit::Screen::mainScreen().bounds();
    auto root = std::make_shared<kit::View>(screen);
    setView(root);

    bgView = std::make_shared<kit::ImageView>(screen);
    bgView->setContentMode(kit::ContentMode::ScaleToFill);
    root->addSubview(bgView);

    // Placed at the origin; viewDidLoad centres it once the screen size is known.
    centerView = std::make_shared<kit::ImageView>(kit::Rect{{0, 0}, {kCenterPieceSize, kCenterPieceSize}});
    centerView->setImage(kit::Image::named("cover_three_normal.png"));
    centerView->setContentMode(kit::ContentMode::ScaleToFill);
    // kTagNone marks "no part pressed"; touchesEnded fires an action only for the three part tags.
    centerView->setTag(kTagNone);
    root->addSubview(centerView);

    // The two entries share the width left of the campaign icon's column: the icon touches the
    // right edge with its bottom 40 points up, and a 96-point icon is drawn 48 wide.
    const double bottom = screen.size.height;
    // Both entries sit 64 points above the bottom edge and are 44 high.
    restaurantButton = kit::Button::withType(kit::ButtonType::Custom, {{20, bottom - 64}, {kEntryWidth, 44}});
    restaurantButton->setTitle("找餐厅", kit::ControlStates::Normal);
    restaurantButton->setBackgroundImage(kit::Image::named("cover_entry.png"), kit::ControlStates::Normal);
    restaurantButton->setTag(kTagRestaurantButton);
    root->addSubview(restaurantButton);

    materialButton = kit::Button::withType(kit::ButtonType::Custom,
                                           {{20 + kEntryWidth + kEntryGap, bottom - 64}, {kEntryWidth, 44}});
    materialButton->setTitle("素材中心", kit::ControlStates::Normal);
    materialButton->setBackgroundImage(kit::Image::named("cover_entry.png"), kit::ControlStates::Normal);
    materialButton->setTag(kTagMaterialButton);
    root->addSubview(materialButton);

    // The about and more buttons get only a normal image, so no highlighted image is set.
    aboutButton = imageButton(kAboutFrame, "cover_about.png", nullptr, "关于", kTagAboutButton);
    root->addSubview(aboutButton);
    moreButton = imageButton(kMoreFrame, "cover_more.png", nullptr, "更多", kTagMoreButton);
    root->addSubview(moreButton);

    // The lens promotion, between the centre piece and the entries, until the user took it up once.
    if (!kit::UserDefaults::standard().boolForKey(kPromotionKey)) {
        // Its 28-point height fits between the centre piece and the entries, 92 points above the
        // bottom.
        welcomButton = kit::Button::withType(kit::ButtonType::Custom, {{60, bottom - 92}, {200, 28}});
        welcomButton->setTitle("试试新镜头", kit::ControlStates::Normal);
        welcomButton->setBackgroundImage(kit::Image::named("cover_entry.png"), kit::ControlStates::Normal);
        welcomButton->setTag(kTagPromotionButton);
        root->addSubview(welcomButton);
        // The check sits at the button's right end and goes with it.
        promotionCheckButton = kit::Button::withType(kit::ButtonType::Custom, {{172, 2}, {24, 24}});
        promotionCheckButton->setBackgroundImage(kit::Image::named("cover_check_box.png"), kit::ControlStates::Normal);
        promotionCheckButton->setAccessibilityLabel("镜头推广");
        promotionCheckButton->setTag(kTagPromotionCheck);
        gouimage = std::make_shared<kit::ImageView>(kit::Rect{{0, 0}, {24, 24}});
        // The tick image lets taps through so they reach the check button under it.
        gouimage->setUserInteractionEnabled(false);
        promotionCheckButton->addSubview(gouimage);
        welcomButton->addSubview(promotionCheckButton);
    }

    // The panel starts hidden; moreButAction and touchesBegan show and hide it.
    showView = std::make_shared<kit::ImageView>(kPanelFrame);
    showView->setImage(kit::Image::named("cover_panel.png"));
    showView->setUserInteractionEnabled(true);
    showView->setHidden(true);
    root->addSubview(showView);

    // The binder skips null buttons, which welcomButton and promotionCheckButton are once the
    // promotion has been taken up.
    auto weak = weakSelf();
    auto bind = [weak](const std::shared_ptr<kit::Button>& b, void (OnePageController::*action)()) {
        if (!b) return;
        b->addAction(
            [weak, action] {
                if (auto self = weak.lock()) ((*self).*action)();
            },
            kit::ControlEvent::TouchUpInside);
    };
    bind(moreButton, &OnePageController::moreButAction);
    bind(restaurantButton, &OnePageController::zctButAction);
    bind(aboutButton, &OnePageController::signIcButAction);
    bind(materialButton, &OnePageController::sucaiButAction);
    bind(welcomButton, &OnePageController::goCamera);
    bind(promotionCheckButton, &OnePageController::setjingtouPromotion);
}

// Runs after loadView, so every view referenced here already exists.
void OnePageController::viewDidLoad() {
    setWantsFullScreenLayout(true);
    view()->setBackgroundColor(kit::Color::fromWords(254, 253, 248));
    view()->setOpaque(true);
    pushEvent(109001);

    // The panel buttons are made here, after loadView, and clearing the list first means a second
    // load does not leave stale entries behind.
    panelButtons.clear();
    auto weak = weakSelf();
    for (size_t i = 0; i < std::size(kPanel); ++i) {
        const auto& entry = kPanel[i];
        auto b = imageButton({{19, 12 + 50.0 * double(i)}, {37, 33}}, entry.image, entry.highlighted, entry.title,
                             kTagTopicButton + int(i));
        b->addAction(
            [weak, action = entry.action] {
                if (auto self = weak.lock()) ((*self).*action)();
            },
            kit::ControlEvent::TouchUpInside);
        showView->addSubview(b);
        panelButtons.push_back(b);
    }

    // The two layouts use different background art and place the centre piece 20 points apart.
    if (isFourInchMode()) {
        bgView->setImage(kit::Image::named("cover_bg_i5.jpg"));
        centerView->setCenter({kCenterX, 254});
    } else {
        bgView->setImage(kit::Image::named("cover_bg_new.png"));
        centerView->setCenter({kCenterX, 234});
    }
}

// The cover is shown without status bar or navigation bar; the actions turn them back on when they
// need them.
void OnePageController::viewWillAppear(bool) {
    kit::Application::shared().setStatusBarHidden(true);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
}

namespace {
// Forwards the banner's full-screen request to the page through a weak handle, so the banner
// cannot keep the page alive.
class HomeBannerDelegate : public FrontPageBannerDelegate {
public:
    explicit HomeBannerDelegate(std::weak_ptr<OnePageController> page) : page_(std::move(page)) {}
    void enterFullScreen(const std::map<std::string, std::string>& entry) override {
        if (auto p = page_.lock()) p->enterFullScreen(entry);
    }

private:
    std::weak_ptr<OnePageController> page_;
};
}  // namespace

void OnePageController::viewDidAppear(bool) {
    // Created once and reused on each appearance; the page owns it.
    if (!bannerDelegate_) bannerDelegate_ = std::make_shared<HomeBannerDelegate>(weakSelf());
    FrontPageBanner::currentBanner().showInViewcontroller(sharedAs<OnePageController>(), bannerDelegate_);
}

// Any open panel is closed whenever the page leaves the screen.
void OnePageController::viewWillDisappear(bool) { showOrHiddenView(true); }

// Only the background, centre piece and panel views are released; the buttons stay held by their
// fields.
void OnePageController::viewDidUnload() {
    bgView.reset();
    centerView.reset();
    showView.reset();
}

// --- the centre piece

void OnePageController::setCenterPart(const char* image, int tag) {
    // Does nothing before the view is loaded or after viewDidUnload.
    if (!centerView) return;
    centerView->setImage(kit::Image::named(image));
    centerView->setTag(tag);
}

void OnePageController::touchesBegan(const kit::Touches& touches, const kit::Event&) {
    // Only the first touch is tested.
    if (touches.empty() || !isViewLoaded()) return;
    const kit::Point p = touches.front()->locationInView(view().get());
    // A touch outside an open panel only closes it and highlights no part.
    if (showView && !showView->isHidden() && !showView->frame().contains(p)) {
        showOrHiddenView(true);
        return;
    }
    const double cy = hitCenterY();
    const kit::Point c{kCenterX, cy};
    // The camera disc is tested first, then the ring; on a 3.5-inch screen (cy 203) a touch at
    // (100, 300) is 60 left and 97 down, about 114 away, so it misses the camera but is within
    // 170, and it lies in the lower-left box from y 273, selecting beautify.
    if (isInCircle(p, c, kCameraRadius)) {
        setCenterPart("cover_camera_over.png", kTagCamera);
    } else if (isInCircle(p, c, kRingRadius)) {
        // Ring touches above these two boxes, or outside both, leave the centre piece unchanged.
        if (kit::Rect{{40, cy + 70}, {120, 100}}.contains(p)) {
            setCenterPart("cover_beauty_over.png", kTagBeautify);
        } else if (kit::Rect{{160, cy + 70}, {120, 100}}.contains(p)) {
            setCenterPart("cover_pintu_over.png", kTagCollage);
        }
    }
}

// The action follows the part chosen in touchesBegan, whatever the position where the finger
// lifts.
void OnePageController::touchesEnded(const kit::Touches&, const kit::Event&) {
    if (!centerView) return;
    const int tag = centerView->tag();
    if (tag != kTagCamera && tag != kTagBeautify && tag != kTagCollage) return;
    // The tag is reset before the action runs, so a later end without a new highlight does
    // nothing.
    setCenterPart("cover_three_normal.png", kTagNone);
    if (tag == kTagCamera) pzButAction();
    else if (tag == kTagBeautify) xcButAction();
    else ptButAction();
}

// --- actions

void OnePageController::pzButAction() { initCameraImagePicker(); }

// The image picker's own check for a camera source.
bool OnePageController::isCameraSourceAvailable() const {
    return kit::ImagePickerController::isSourceTypeAvailable(kit::ImagePickerSourceType::Camera);
}

// Without a camera this falls back to the album, which records its own event.
void OnePageController::initCameraImagePicker() {
    if (!isCameraSourceAvailable()) {
        kit::Log::info("调用相册");
        xcButAction();
        return;
    }
    // The shared posting data is reset and given source type 2 before any capture screen opens.
    ZorazShared::sharedData().clear();
    ZorazShared::sharedData().setFoodSendSourceType(2);
    kit::Application::shared().setStatusBarHidden(true);
    auto nav = navigationController();
    // Without a navigation controller nothing is pushed, though the shared data has already been
    // reset.
    if (!nav) return;
    nav->setNavigationBarHidden(true, false);
    nav->pushViewController(std::make_shared<camera_newViewController>(), false);
}

void OnePageController::xcButAction() {
    pushEvent(109003);
    kit::Application::shared().setStatusBarHidden(true);
    ZorazShared::sharedData().clear();
    ZorazShared::sharedData().setFoodSendSourceType(2);
    // Opened in plain album mode; ptButAction uses the same picker with the cover-pin flag set.
    auto picker = std::make_shared<MyImagePickerViewController>("MyImagePickerViewController");
    picker->set_is_come_from_cover_pin(false);
    if (auto nav = navigationController()) nav->pushViewController(picker, true);
}

void OnePageController::ptButAction() {
    pushEvent(109004);
    ZorazShared::sharedData().clear();
    ZorazShared::sharedData().setFoodSendSourceType(2);
    // The collage flow also sets the share picture name before the picker opens.
    ZorazShared::sharedData().setSharePicName(kCollageSharePicName);
    auto picker = std::make_shared<MyImagePickerViewController>("MyImagePickerViewController");
    picker->set_is_come_from_cover_pin(true);
    if (auto nav = navigationController()) nav->pushViewController(picker, true);
}

void OnePageController::zctButAction() {
    // The restaurant home is the one pushed screen that keeps the status bar as it is and shows
    // the navigation bar.
    if (auto nav = navigationController()) {
        nav->setNavigationBarHidden(false, false);
        nav->pushViewController(std::make_shared<MainViewController>(), false);
    }
    pushEvent(109005);
}

// Presented screens get their own navigation controller and are presented with animation.
void OnePageController::presentInNavigation(const kit::ViewControllerPtr& root) {
    presentViewController(kit::NavigationController::create(root), true);
}

void OnePageController::signIcButAction() {
    // Unlike the other presented screens, the About page is shown with the status bar visible.
    kit::Application::shared().setStatusBarHidden(false);
    presentInNavigation(std::make_shared<IntroductionViewController>("IntroductionViewController"));
    pushEvent(109006);
}

void OnePageController::seziButAction() {
    kit::Application::shared().setStatusBarHidden(true);
    presentInNavigation(std::make_shared<SettingViewController>());
    pushEvent(109007);
}

void OnePageController::jpButAction() {
    kit::Application::shared().setStatusBarHidden(true);
    presentInNavigation(std::make_shared<FineSoftwareViewController>());
    pushEvent(109008);
}

void OnePageController::sucaiButAction() {
    kit::Application::shared().setStatusBarHidden(true);
    // The material centre records no event.
    presentInNavigation(std::make_shared<sucaiCentre>());
}

// The event is recorded even if there is no navigation controller to push onto.
void OnePageController::pushWithBar(int eventId, const kit::ViewControllerPtr& screen) {
    pushEvent(eventId);
    kit::Application::shared().setStatusBarHidden(true);
    if (auto nav = navigationController()) {
        nav->setNavigationBarHidden(false, false);
        nav->pushViewController(screen, true);
    }
}

void OnePageController::topicButAction() { pushWithBar(109065, std::make_shared<ThemeActivityViewController>()); }

void OnePageController::collectButAction() { pushWithBar(109066, std::make_shared<MyCollectionViewController>()); }

// Toggles the panel: a hidden panel is shown, a visible one hidden.
void OnePageController::moreButAction() {
    if (showView) showOrHiddenView(!showView->isHidden());
}

void OnePageController::showOrHiddenView(bool hide) {
    if (!showView) return;
    showView->setHidden(hide);
    // Brought to the front when shown, so it lies above the other subviews.
    if (!hide && isViewLoaded()) view()->bringSubviewToFront(showView.get());
}

// The album is pushed only after the presented screen has finished dismissing.
void OnePageController::hideSeziAndShowXC() {
    auto weak = weakSelf();
    dismissViewController(false, [weak] {
        if (auto self = weak.lock()) self->xcButAction();
    });
}

// Taking up the promotion removes the button with its check and tick and stores the key, so
// loadView skips the promotion from then on.
void OnePageController::goCamera() {
    initCameraImagePicker();
    if (welcomButton) {
        welcomButton->removeFromSuperview();
        welcomButton.reset();
        promotionCheckButton.reset();
        gouimage.reset();
    }
    kit::UserDefaults::standard().setBool(kPromotionKey, true);
    kit::UserDefaults::standard().synchronize();
}

// Each tap flips the stored key; once it is true, later loads leave the promotion out, and it is
// written without an immediate synchronize.
void OnePageController::setjingtouPromotion() {
    is_on_promotion = !is_on_promotion;
    if (gouimage) gouimage->setImage(is_on_promotion ? kit::Image::named("gou.png") : nullptr);
    kit::UserDefaults::standard().setBool(kPromotionKey, is_on_promotion);
}

// The brand page is pushed for every request; the ping below needs a non-empty "iphone_ad_enter"
// value.
void OnePageController::enterFullScreen(const std::map<std::string, std::string>& ad) {
    if (auto nav = navigationController()) {
        nav->pushViewController(std::make_shared<BrandViewController>("BrandViewController", ad), false);
    }
    auto it = ad.find("iphone_ad_enter");
    if (it == ad.end() || it->second.empty()) return;
    // Tells the advertiser the ad was opened; the reply does not matter.
    auto ping = kit::HttpRequest::create(it->second);
    // The ping may take up to 60 seconds and keeps running if the app goes to the background.
    ping->setTimeOutSeconds(60);
    ping->setShouldContinueWhenAppEntersBackground(true);
    ping->startAsynchronous();
}

// Removes the hud from its superview; a null hud is ignored.
void OnePageController::hudWasHidden(kit::View* hud) {
    if (hud) hud->removeFromSuperview();
}

// Replaces any earlier timer, which the destructor invalidates; half a second later it calls
// blogSendCallBackFuncTimer if the page still exists.
void OnePageController::blogSendCallBackAndBrowse() {
    auto weak = weakSelf();
    blogTimer_ = kit::Timer::scheduled(kit::seconds(0.5), false, [weak](kit::Timer&) {
        if (auto self = weak.lock()) self->blogSendCallBackFuncTimer();
    });
}
