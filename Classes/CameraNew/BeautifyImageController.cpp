/*
 * Shows the cut photo in a preview scaled to fit 310×300, with a row of five buttons below it:
 * four switch the look drawn on the preview, and the fifth calls installVexacamera. loadView
 * builds the views and wires every control through weak pointers. viewDidLoad then makes the small
 * preview copy (tempImage), shows a tip image that a 2.5-second timer fades and removes, and
 * listens for the retake notice. The look name kept in beautifyType is applied again by next() to
 * a full-size copy of the original, and that copy goes to the composer. The composer calls back
 * through a ComposerLink, which passes the close on to the crop screen's delegates.
 */
#include "Classes/CameraNew/BeautifyImageController.h"

#include <algorithm>

#include "Classes/posting/SendViewController.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "VexaImage/face/ImageFilter.h"
#include "VexaImage/face/ImageUtil.h"
#include "kit/foundation/RunLoop.h"
#include "kit/ui/Animation.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

namespace {

// Every filter call in withLook gets this fixed size, whatever the size of the photo passed in.
constexpr kit::Size kLookSize{306, 306};

// Any name other than the three filter names, including "normal", returns the photo unchanged, so
// choose and finishedPhoto treat "normal" as no filter.
kit::ImagePtr withLook(const kit::ImagePtr& photo, const std::string& look) {
    if (look == "film") return ImageFilter::xProIIFilter(photo, kLookSize);
    if (look == "xiaozi") return ImageFilter::polaroid_g(photo, kLookSize);
    if (look == "lomo") return ImageFilter::lomo(photo, kLookSize);
    return photo;
}

}  // namespace

// The composer's two delegates for this screen, which it does not own.
struct BeautifyImageController::ComposerLink : SendViewDelegate, SendViewCameraDelegate {
    // Weak because this screen owns the link through composerLink_; a strong pointer back would
    // keep both alive in a cycle.
    std::weak_ptr<BeautifyImageController> screen;
    void popViewController() override {
        if (auto s = screen.lock()) s->popViewController();
    }
};

BeautifyImageController::BeautifyImageController(std::string nibName, bool retake)
    : retakePhoto_(retake), nibName_(std::move(nibName)) {}

BeautifyImageController::~BeautifyImageController() {
    // Stops the pending tip timer if the screen goes away before it fires.
    if (timer) timer->invalidate();
}

// Must run before the view loads, because viewDidLoad reads originalImage. Without it, viewDidLoad
// stops early and leaves an empty preview with no button icons.
void BeautifyImageController::setupOriginalImage(const kit::ImagePtr& photo, const std::string& day, int source) {
    originalImage = photo;
    selectDay = day;
    sourceType = source;
    setHidesBottomBarWhenPushed(true);
}

// Indexes 0 to 4 run left to right: normal, film, xiaozi, lomo, vexacamera. Any other index gives
// null, and so does every index before loadView has run.
kit::Button* BeautifyImageController::button(size_t i) const {
    const kit::Button* all[] = {normalBtn.get(), filmBtn.get(), xiaoziBtn.get(), lomoBtn.get(), vexacameraBtn.get()};
    return i < 5 ? const_cast<kit::Button*>(all[i]) : nullptr;
}

void BeautifyImageController::loadView() {
    const double H = kit::Screen::mainScreen().bounds().height();
    auto root = kit::View::make(kit::Rect(0, 0, 320, H - 44));
    setView(root);
    myImageView = std::make_shared<kit::ImageView>(kit::Rect(5, 5, 310, 300));
    root->addSubview(myImageView);
    bottomView = kit::View::make(kit::Rect(0, 320, 320, 65));
    root->addSubview(bottomView);
    // Every control closure captures this weak pointer, so buttons held by the view tree never
    // keep the controller alive.
    std::weak_ptr<BeautifyImageController> weak = sharedAs<BeautifyImageController>();
    // Buttons are 55 wide at x = 5 + 63·i, so the fifth (i = 4) spans 257 to 312 inside the
    // 320-wide bar. A null action adds no target.
    auto make = [&](size_t i, void (BeautifyImageController::*action)(kit::Button&)) {
        auto b = std::make_shared<kit::Button>(kit::Rect(5 + 63.0 * double(i), 5, 55, 55));
        if (action) {
            b->addTarget(
                [weak, action](kit::Control& sender, kit::ControlEvents) {
                    // Calls the member action on the locked controller; the cast is sound because
                    // only Buttons are registered with this target.
                    if (auto self = weak.lock()) ((*self).*action)(static_cast<kit::Button&>(sender));
                },
                kit::ControlEvent::TouchUpInside);
        }
        bottomView->addSubview(b);
        return b;
    };
    normalBtn = make(0, &BeautifyImageController::changeNormal);
    filmBtn = make(1, &BeautifyImageController::changeFilm);
    xiaoziBtn = make(2, &BeautifyImageController::changeXiaozi);
    lomoBtn = make(3, &BeautifyImageController::changeLomo);
    // The fifth button gets no sender-taking action; its plain action, added below, calls
    // installVexacamera, which takes no sender.
    vexacameraBtn = make(4, nullptr);
    vexacameraBtn->addAction(
        [weak] {
            if (auto self = weak.lock()) self->installVexacamera();
        },
        kit::ControlEvent::TouchUpInside);

    // The right bar button leads to next() and the left one to back(), both through the weak
    // pointer.
    navigationItem().setRightBarButtonItem(kit::BarButtonItem::withCustomView(std::make_shared<MyBarButton>(
        kit::Image::named("2.png"),
        [weak](kit::Control&, kit::ControlEvents) {
            if (auto self = weak.lock()) self->next();
        },
        kit::ControlEvent::TouchUpInside, std::string("下一步"))));
    navigationItem().setLeftBarButtonItem(kit::BarButtonItem::withCustomView(std::make_shared<MyBarButton>(
        kit::Image::named("1.png"),
        [weak](kit::Control&, kit::ControlEvents) {
            if (auto self = weak.lock()) self->back();
        },
        kit::ControlEvent::TouchUpInside, std::string("返回"))));
}

void BeautifyImageController::viewDidLoad() {
    view()->setBackgroundColor(kit::Color::rgba(0.375, 0.375, 0.375, 1));
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, false);
    // Without a photo, the preview, tip, timer, retake observer and icons are all skipped.
    if (!originalImage) return;
    const double W = originalImage->size().width, H = originalImage->size().height;
    // The scale c fits the photo into 310×300 without enlarging it. For a 620×900 photo: 300/900 =
    // 0.333 and 310/620 = 0.5, so c = 0.333 and the preview is 206.7×300. If both ratios exceed 1,
    // c = 1.
    const double c = 300 / H > 1 && 310 / W > 1 ? 1 : std::min(300 / H, 310 / W);
    // All look previews filter this downscaled copy; the full-size result is made separately in
    // finishedPhoto.
    tempImage = ImageUtil::fillSize(originalImage, {W * c, H * c});
    beautifyType = "normal";
    // Centres the preview in the 310×300 area, which is inset 5 from the view's edge. For
    // 206.7×300 that gives x ≈ 56.7 and y = 5.
    myImageView->setFrame({(310 - W * c) / 2 + 5, (300 - H * c) / 2 + 5, W * c, H * c});
    myImageView->setImage(tempImage);

    tipsImageView = std::make_shared<kit::ImageView>(kit::Rect(60, 273, 240, 60));
    tipsImageView->setImage(kit::Image::named("meihuashuoming.png"));
    view()->addSubview(tipsImageView);
    std::weak_ptr<BeautifyImageController> weak = sharedAs<BeautifyImageController>();
    // A one-shot (non-repeating) timer, kept in a member so the destructor can invalidate it.
    timer = kit::Timer::scheduled(kit::seconds(2.5), false, [weak](kit::Timer&) {
        if (auto self = weak.lock()) self->dismissTipsImageView();
    });
    // The observation is stored in a member so the subscription is kept while the controller
    // exists.
    retakeObservation_ =
        kit::NotificationCenter::defaultCenter().addObserver(kRetakeNotice, [weak](const kit::Notification& n) {
            if (auto self = weak.lock()) self->retakePhoto(n);
        });
    // Highlights the first button to match the starting beautifyType of "normal".
    normalBtn->setImage(kit::Image::named("over_bg.png"));
    const char* icons[] = {"yuantu.png", "jiaopian.png", "xiaozilv.png", "LOMO.png", "vexacam.png"};
    for (size_t i = 0; i < 5; ++i) {
        auto icon = std::make_shared<kit::ImageView>(kit::Rect(5, 5, 45, 45));
        icon->setImage(kit::Image::named(icons[i]));
        // Icons ignore touches, so taps fall through to the button underneath.
        icon->setUserInteractionEnabled(false);
        button(i)->addSubview(icon);
    }
}

void BeautifyImageController::choose(kit::Button& sender, const char* look) {
    // A missing preview copy means viewDidLoad found no photo; the tap is ignored and the look is
    // not recorded.
    if (!tempImage) return;
    // If the filter returns null, the previous preview stays, but beautifyType still records the
    // new look.
    if (kit::ImagePtr shown = withLook(tempImage, look)) myImageView->setImage(shown);
    beautifyType = look;
    setUpBtnBackgroundImage(sender);
}

void BeautifyImageController::changeNormal(kit::Button& sender) { choose(sender, "normal"); }
void BeautifyImageController::changeFilm(kit::Button& sender) { choose(sender, "film"); }
void BeautifyImageController::changeXiaozi(kit::Button& sender) { choose(sender, "xiaozi"); }
void BeautifyImageController::changeLomo(kit::Button& sender) { choose(sender, "lomo"); }

void BeautifyImageController::setUpBtnBackgroundImage(kit::Button& sender) {
    // Clears the highlight on the four look buttons only; the fifth button is never highlighted.
    for (kit::Button* b : {normalBtn.get(), filmBtn.get(), xiaoziBtn.get(), lomoBtn.get()}) b->setImage(nullptr);
    sender.setImage(kit::Image::named("over_bg.png"));
}

kit::ImagePtr BeautifyImageController::finishedPhoto() const {
    if (!originalImage) return nullptr;
    // Works from a copy made at the original's own size rather than from the preview copy.
    return withLook(ImageUtil::fillSize(originalImage, originalImage->size()), beautifyType);
}

void BeautifyImageController::next() {
    const kit::ImagePtr finished = finishedPhoto();
    if (!finished) return;
    // The fifth argument is true only when a look other than "normal" was chosen.
    auto composer = SendViewController::initWithDate(selectDay, finished, sourceType, retakePhoto_,
                                                     beautifyType != "normal", "normal", finished, 0, 0);
    // The link is made once and reused on later pushes; this screen owns it, so it lives as long
    // as the screen does.
    if (!composerLink_) {
        composerLink_ = std::make_shared<ComposerLink>();
        composerLink_->screen = sharedAs<BeautifyImageController>();
    }
    composer->setSendviewDelegate(composerLink_);
    composer->setCvcDelegate(composerLink_);
    composer->setMyInfo(myInfo);
    // Topic id and title are forwarded only when "topicId" holds a non-empty string. A missing or
    // non-string title becomes an empty string.
    auto id = myInfo.find("topicId");
    const std::string* topicId = id == myInfo.end() ? nullptr : id->second.asString();
    if (topicId && !topicId->empty()) {
        composer->setTopicId(*topicId);
        auto title = myInfo.find("topicTitle");
        const std::string* topicTitle = title == myInfo.end() ? nullptr : title->second.asString();
        composer->setTopicTitle(topicTitle ? *topicTitle : std::string());
    }
    if (auto* nav = navigationController()) nav->pushViewController(composer, true);
}

void BeautifyImageController::back() {
    if (auto* nav = navigationController()) nav->popViewController(true);
}

void BeautifyImageController::backToDateGridView() {
    // Pops without animation, unlike back().
    if (auto* nav = navigationController()) nav->popViewController(false);
}

void BeautifyImageController::retakePhoto(const kit::Notification& notice) {
    // Holds a strong reference because popping may drop the last other owner while this method is
    // still running.
    auto keep = sharedAs<BeautifyImageController>();
    if (auto* nav = navigationController()) nav->popViewController(false);
    // If the notice carries a ValueDict with a string "selectDay", that day replaces the stored
    // one. Either way, the new-picture notice below carries the current day.
    if (const auto* info = std::any_cast<kit::ValueDict>(&notice.object)) {
        auto it = info->find("selectDay");
        if (it != info->end() && it->second.asString()) selectDay = *it->second.asString();
    }
    kit::NotificationCenter::defaultCenter().post(kTakeAPictureNotice,
                                                  kit::ValueDict{{"selectDay", kit::Value(selectDay)}});
}

void BeautifyImageController::dismissTipsImageView() {
    // After removeTipsImageView has reset the pointer, later calls do nothing.
    if (!tipsImageView) return;
    std::weak_ptr<BeautifyImageController> weak = sharedAs<BeautifyImageController>();
    // The animation block captures the tip view itself, so it stays alive through the one-second
    // fade; removal happens only in the completion.
    kit::ViewAnimation::animate(
        1.0, 0, kit::AnimationOptions::CurveEaseInOut, [tips = tipsImageView] { tips->setAlpha(0); },
        [weak](bool) {
            if (auto self = weak.lock()) self->removeTipsImageView();
        });
}

void BeautifyImageController::removeTipsImageView() {
    if (tipsImageView) tipsImageView->removeFromSuperview();
    // Reset so tips() returns null and a second dismiss does nothing.
    tipsImageView.reset();
}

void BeautifyImageController::popViewController() {
    // Pops this screen without animation, then passes the close on to beaDelegate; the strong
    // reference covers the pop.
    auto keep = sharedAs<BeautifyImageController>();
    if (auto* nav = navigationController()) nav->popViewController(false);
    if (auto d = beaDelegate.lock()) d->popViewController();
}

void BeautifyImageController::popViewCtr(kit::ViewController*, int source, const std::string& date) {
    // Same as popViewController, but tells cvcDelegate, passing a null controller along with the
    // source and date.
    auto keep = sharedAs<BeautifyImageController>();
    if (auto* nav = navigationController()) nav->popViewController(false);
    if (auto d = cvcDelegate.lock()) d->popViewCtr(nullptr, source, date);
}
