// The camera screen's shutter: the timer settings, the countdown ticks, the delivery of a shot
// and its hand-off to the editor, cut to the ratio and zoom.
#include "Classes/CameraNew/camera_newViewController.h"
#include "Classes/ExceptionReportting/Reporting.h"
#include "Classes/beauty_view/BeautyMainViewController.h"
#include "Classes/posting/model/ZorazShared.h"
#include "VexaImage/face/ImageUtil.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/graphics/QuarterTurn.h"
#include "kit/media/PhotoAlbum.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Controls.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

#include <cmath>

namespace {

// Seconds of a timer setting: 1, 2, 10 (lenses 2 and 3: 1, 2, 2); 0 for "at once".
int secondsFor(int setting, int lens) {
    const bool series = lens == camera_newViewController::kFourShotLens ||
                        lens == camera_newViewController::kTwoPictureLens;
    switch (setting) {
        case 1: return 1;
        case 2: return 2;
        case 3: return series ? 2 : 10;
        // Setting 4, the immediate shot, and any unknown setting land here.
        default: return 0;
    }
}

// The album write of a shot, later by the clock and apart from the screen, which may be gone
// by then: the photo is encoded upright on a worker and written from the main loop.
void savePhotoLater(const kit::ImagePtr& photo) {
    // The album write waits 1 second when the model string is "iPhone 5", otherwise 2 seconds.
    const double wait = kit::Device::hardwareModel() == "iPhone 5" ? 1.0 : 2.0;
    kit::RunLoop::main().postDelayed(kit::seconds(wait), [photo] {
        kit::WorkerPool::shared().post([photo] {
            auto upright = kit::uprightPixels(photo);
            // Quality 0.9. A failed upright pass or encode leaves jpeg empty, and that failure is
            // logged back on the main loop.
            auto jpeg = upright ? upright->jpegData(0.9) : std::nullopt;
            kit::RunLoop::main().post([jpeg] {
                if (!jpeg) {
                    kit::Log::warning("camera: the shot could not be encoded for the album");
                    return;
                }
                kit::PhotoAlbum::shared().writeImageDataToSavedPhotosAlbum(
                    *jpeg, std::nullopt, [](std::optional<std::string> url, std::string error) {
                        // Only a failed write is logged; a returned url is not used.
                        if (!url) kit::Log::warning("camera: the album did not take the shot: " + error);
                    });
            });
        });
    });
}

}  // namespace

void camera_newViewController::setShutterImage(const std::string& name) {
    if (conbutton) conbutton->setImage(kit::Image::named(name));
}

void camera_newViewController::setLensAndRatioEnabled(bool enabled) {
    if (changeCameraButton) changeCameraButton->setEnabled(enabled);
    if (g_changeLayoutButton) g_changeLayoutButton->setEnabled(enabled);
}

// The value stored under the lens's key is the setting before it advances. Lenses other than the
// four-shot and two-picture ones cycle 1→2→3→4→1. Those two lenses cycle 1→3→4→1, and a current 2
// stays 2. Only setting 4 shows the plain camera button.
void camera_newViewController::setTimeOutone() {
    kit::UserDefaults::standard().setInteger(countdownKey(fearureID), g_SettimeOutType);
    if (fearureID != kFourShotLens && fearureID != kTwoPictureLens) {
        g_SettimeOutType = g_SettimeOutType == 1 ? 2 : g_SettimeOutType == 2 ? 3 : g_SettimeOutType == 3 ? 4 : 1;
    } else if (g_SettimeOutType == 4) {
        g_SettimeOutType = 1;
    } else if (g_SettimeOutType == 3) {
        g_SettimeOutType = 4;
    } else if (g_SettimeOutType == 1) {
        g_SettimeOutType = 3;
    }
    setTimeout = secondsFor(g_SettimeOutType, fearureID);
    setShutterImage(g_SettimeOutType == 4 ? "camerabutton.png" : "changesettingbutton.png");
}

void camera_newViewController::showWhiteFlash() {
    if (!overlay) return;
    if (!whiteFlash_) {
        whiteFlash_ = std::make_shared<kit::View>(overlay->bounds());
        whiteFlash_->setTag(kWhiteFlashTag);
        whiteFlash_->setUserInteractionEnabled(false);
    }
    // The flash view is made once and re-inserted at overlay index 2 whenever it is not in the
    // overlay.
    if (whiteFlash_->superview() != overlay) overlay->insertSubview(whiteFlash_, 2);
    whiteFlash_->setBackgroundColor(kit::Color::white());
    whiteFlash_->setAlpha(0.5);
    // whitesharp clears the flash 0.2 seconds later; the handle is kept in pending_.
    pending_.push_back(kit::RunLoop::main().postDelayed(
        kit::seconds(0.2), weakAction([](camera_newViewController& s) { s.whitesharp(); })));
}

void camera_newViewController::whitesharp() {
    if (whiteFlash_) whiteFlash_->setBackgroundColor(kit::Color::clear());
}

// Builds the countdown view once and reuses it. With tip set, the tip line always shows
// setTimeout2, the full length, not the remaining count.
void camera_newViewController::showCountdown(int seconds, bool tip) {
    if (!overlay) return;
    const double W = screenWidth(), H = screenHeight();
    if (!countdownView_) {
        // Centred vertically, then raised 40 points: for H=568, y = (568-150)/2 - 40 = 169.
        countdownView_ = std::make_shared<kit::View>(kit::Rect{0, (H - 150) / 2 - 40, W, 150});
        countdownView_->setTag(kCountdownTag);
        countdownView_->setUserInteractionEnabled(false);
        auto bg = std::make_shared<kit::ImageView>(kit::Rect{(W - 100) / 2, 0, 100, 100});
        bg->setImage(kit::Image::named("countdownbg.png"));
        countdownView_->addSubview(bg);
        countdownLabel_ = std::make_shared<kit::Label>(kit::Rect{(W - 100) / 2, 0, 100, 100});
        countdownLabel_->setFont(kit::Font::named("Helvetica-Bold", 48));
        countdownLabel_->setTextColor(kit::Color::white());
        countdownLabel_->setTextAlignment(kit::TextAlignment::Center);
        countdownLabel_->setBackgroundColor(kit::Color::clear());
        countdownView_->addSubview(countdownLabel_);
        countdownTip_ = std::make_shared<kit::Label>(kit::Rect{0, 110, 320, 33});
        countdownTip_->setFont(kit::Font::named("Helvetica-Bold", 15));
        countdownTip_->setTextColor(kit::Color::white());
        countdownTip_->setTextAlignment(kit::TextAlignment::Center);
        countdownTip_->setBackgroundColor(kit::Color::clear());
        countdownView_->addSubview(countdownTip_);
    }
    if (countdownView_->superview() != overlay) overlay->addSubview(countdownView_);
    countdownView_->setHidden(false);
    countdownLabel_->setText(std::to_string(seconds));
    if (tip) {
        countdownTip_->setText(std::to_string(setTimeout2) + kCountdownTip);
        countdownTip_->setHidden(false);
    }
}

void camera_newViewController::closecountdowntip() {
    if (countdownTip_) countdownTip_->setHidden(true);
}

// Shutter press. While a countdown timer in times is valid, a press cancels it, resets the timer
// state and ignores all touches for 2 seconds. Otherwise setting 4 shoots at once, and any other
// setting arms a 1-second repeating timer that drives takeaPicture.
void camera_newViewController::funtakePicture() {
    ContinuousNum = takephotonum;
    if (times && times->isValid()) {
        times->invalidate();
        times.reset();
        isSetTimeOut = false;
        setTimeout = 0;
        isCountDown = false;
        if (countdownView_) countdownView_->setHidden(true);
        setLensAndRatioEnabled(true);
        setShutterImage("changesettingbutton.png");
        auto& app = kit::Application::shared();
        app.beginIgnoringInteractionEvents();
        // The end of touch-ignoring is posted and tracked in pending_; the closure uses only the
        // application.
        pending_.push_back(kit::RunLoop::main().postDelayed(
            kit::seconds(2), [] { kit::Application::shared().endIgnoringInteractionEvents(); }));
        return;
    }
    if (cam) cam->setLocalViewTransform(zoomValue > 0 ? kit::AffineTransform::scale(zoomValue, zoomValue)
                                                      : kit::AffineTransform::identity());
    for (auto* v : std::initializer_list<kit::View*>{zoomButton.get(), zoomSlider.get(), zoomSliderback.get(),
                                                     puzzlescroll.get()})
        if (v) v->setAlpha(1);
    count = 1;
    // In the puzzle lens the shot count is the free slots: with 3 photos stored, 5.
    if (fearureID == kPuzzleLens) ContinuousNum = kMaxPuzzlePhotos - int(imageArray ? imageArray->size() : 0);
    if (g_SettimeOutType == 4) {
        isSetTimeOut = false;
        showWhiteFlash();
        if (cam) cam->takePhoto();
        return;
    }
    setLensAndRatioEnabled(false);
    // A press after arming but before the first tick, when times does not yet hold the timer, only
    // restores the shutter image; the armed timer keeps running.
    if (isSetTimeOut) {
        setShutterImage("changesettingbutton.png");
        return;
    }
    setTimeout = secondsFor(g_SettimeOutType, fearureID);
    setTimeout2 = setTimeout;
    setShutterImage("pause2.png");
    // Any earlier armed timer is stopped so only one drives takeaPicture. The closure holds the
    // controller through a weak_ptr, so ticks after the screen is gone do nothing.
    if (armedTimer_) armedTimer_->invalidate();
    std::weak_ptr<camera_newViewController> weak = sharedAs<camera_newViewController>();
    armedTimer_ = kit::Timer::scheduled(kit::seconds(1.0), true, [weak](kit::Timer& t) {
        if (auto self = weak.lock()) self->takeaPicture(t);
    });
    // A 1-second countdown shows no number up front.
    if (setTimeout != 1) showCountdown(setTimeout, true);
    isSetTimeOut = true;
}

// Runs once a second. While setTimeout is above 0 and the setting is not 1, each tick shows the
// count and decrements it; at 0 it flashes and shoots. For example, setting 2 on the four-shot
// lens shows 2, 1, then shoots, and repeats until ContinuousNum is used up.
void camera_newViewController::takeaPicture(kit::Timer& timer) {
    // Ticks do nothing while a single-lens shot is in progress.
    if (isPhotoing == 1) return;
    isCountDown = true;
    // The firing timer is held as a shared pointer so it can be stored in times, the timer that
    // funtakePicture checks to cancel.
    auto self = std::static_pointer_cast<kit::Timer>(timer.shared_from_this());
    if (!m_pLongMusicPlayer) {
        auto path = kit::Bundle::main().pathForResource(kTickSound, "wav");
        if (path) m_pLongMusicPlayer = kit::AudioPlayer::createWithContentsOfFile(*path);
        if (!m_pLongMusicPlayer && !tickSoundMissingLogged_) {
            // Said once; the countdown goes on without its tick.
            kit::Log::warning("musicURL alloc fail!");
            tickSoundMissingLogged_ = true;
        }
    }
    const bool single = fearureID == kNormalLens || fearureID == kMiniatureLens;
    const bool countSecond = kit::UserDefaults::standard().boolForKey(kCountSecondKey);
    if (setTimeout > 0 && g_SettimeOutType != 1) {
        if (m_pLongMusicPlayer) {
            // Loop counts are set for 1- and 2-second counts; other lengths keep the player's
            // current setting.
            if (setTimeout == 1) m_pLongMusicPlayer->setNumberOfLoops(3);
            else if (setTimeout == 2) m_pLongMusicPlayer->setNumberOfLoops(2);
        }
        // first is true on the opening tick of each countdown. In series lenses that happens again
        // after every shot, because setTimeout is restored.
        const bool first = setTimeout == setTimeout2;
        if (single) {
            if (first) {
                if (m_pLongMusicPlayer) {
                    m_pLongMusicPlayer->prepareToPlay();
                    m_pLongMusicPlayer->setVolume(0.5f);
                }
                // Stops an older countdown timer still in times before this timer takes its place.
                if (times && times != self && times->isValid()) times->invalidate();
                showCountdown(setTimeout, true);
                pending_.push_back(kit::RunLoop::main().postDelayed(
                    kit::seconds(2), weakAction([](camera_newViewController& s) { s.closecountdowntip(); })));
            }
            times = self;
            // The tick plays only when the count-second user default is on.
            if (countSecond && m_pLongMusicPlayer) m_pLongMusicPlayer->play();
        } else {
            if (first) {
                showCountdown(setTimeout, true);
                pending_.push_back(kit::RunLoop::main().postDelayed(
                    kit::seconds(2), weakAction([](camera_newViewController& s) { s.closecountdowntip(); })));
            }
            times = self;
            if (countSecond && m_pLongMusicPlayer) {
                m_pLongMusicPlayer->prepareToPlay();
                m_pLongMusicPlayer->setVolume(0.5f);
                m_pLongMusicPlayer->play();
            }
        }
        showCountdown(setTimeout, false);
        --setTimeout;
        return;
    }
    // Setting 1 never enters the countdown branch, so times is set here to make cancelling
    // possible.
    if (g_SettimeOutType == 1) times = self;
    if (countdownView_) countdownView_->setHidden(true);
    showWhiteFlash();
    if (single) {
        if (cam) cam->takePhoto();
        timer.invalidate();
        isPhotoing = 1;
        return;
    }
    isPhotoing = 0;
    // Restores the full count for the next shot of the series.
    setTimeout = setTimeout2;
    if (ContinuousNum > 0) {
        // A released camera (its shot went to the editor) takes nothing more.
        if (cam) cam->takePhoto();
        --ContinuousNum;
    } else {
        timer.invalidate();
        // The series is over: the shutter and the lens and ratio buttons work again.
        isSetTimeOut = false;
        isCountDown = false;
        setLensAndRatioEnabled(true);
        setShutterImage("changesettingbutton.png");
    }
}

// Entry point for both camera shots (null picker) and album picks. Puzzle shots and all album
// picks go to the strip, and a puzzle camera shot also counts as landed. Any other shot goes to
// the editor once; later shots, or a shot with no camera, are dropped.
void camera_newViewController::UIImagePickerDidFinish(const kit::ImagePtr& image, kit::ImagePickerController* picker) {
    if (!image) {
        kit::Log::warning("camera: a shot without a picture");
        return;
    }
    if (fearureID == kPuzzleLens || picker) {
        addPuzzlePhoto(image, picker != nullptr);
        if (!picker) shotLanded();
        return;
    }
    if (handedOff_ || !cam) {
        kit::Log::info("camera: a shot after the hand-off is dropped");
        return;
    }
    handOff(image);
}

void camera_newViewController::UIImagePickerShotFailed() { shotLanded(); }

// Returns true and queues step while the camera has shots in flight, so the caller returns and
// shotLanded replays the step. With no camera or nothing in flight it returns false and the caller
// continues now.
bool camera_newViewController::waitForShots(std::function<void()> step) {
    if (!cam || cam->shotsInFlight() == 0) return false;
    afterShots_.push_back(std::move(step));
    return true;
}

void camera_newViewController::shotLanded() {
    // Replays only when nothing is left in flight. The steps are moved out first, so a step that
    // queues itself again goes into a fresh list.
    if (afterShots_.empty() || (cam && cam->shotsInFlight() > 0)) return;
    auto steps = std::move(afterShots_);
    afterShots_.clear();
    for (auto& step : steps) step();
}

void camera_newViewController::handOff(const kit::ImagePtr& photo) {
    // Set first so any shot arriving after this point is dropped by UIImagePickerDidFinish.
    handedOff_ = true;
    // The shot took the screen to the editor: steps kept for later are over.
    afterShots_.clear();
    savePhotoLater(photo);
    // Holds a strong reference to the controller until this call returns.
    auto keep = sharedAs<camera_newViewController>();
    if (cam) cam->dismiss();
    cam.reset();
    orientationObservation_.reset();
    auto editor = BeautyMainViewController::create();
    editor->setCallBackDelegate(weakAs<PintuViewCallBackDelegate>());
    ZorazShared::sharedData().setSharePicName(fearureID == kMiniatureLens ? kMiniatureSharePicName
                                                                          : kShotSharePicName);
    // The editor is pushed without animation before it is given the cropped photo.
    if (auto* nav = navigationController()) nav->pushViewController(editor, false);
    toBeautyMainView(photo, editor);
    if (fearureID == kFourShotLens || fearureID == kTwoPictureLens)
        setCounterText(std::to_string(takephotonum), true);
    isPhotoing = 0;
}

// A photo counts as portrait when its orientation is Left or Right, or when it is taller than
// wide. The ratio code picks the target size; an unknown code returns the photo unchanged. For
// example, 4:3 portrait with zoom 2 fills 480×640, keeps the centred 240×320 and scales it back to
// 480×640. 1:1 with zoom 2 returns 320×320 unscaled.
kit::ImagePtr camera_newViewController::cropForEditor(const kit::ImagePtr& photo, int ratioCode, double zoom) {
    if (!photo) return nullptr;
    const auto o = photo->orientation();
    const bool portrait = o == kit::ImageOrientation::Left || o == kit::ImageOrientation::Right ||
                          photo->size().height > photo->size().width;
    kit::Size target;
    if (ratioCode == k16by9) target = portrait ? kit::Size{360, 640} : kit::Size{640, 360};
    else if (ratioCode == k4by3) target = portrait ? kit::Size{480, 640} : kit::Size{640, 480};
    else if (ratioCode == k1by1) target = {640, 640};
    else return photo;
    auto filled = ImageUtil::fillSize(photo, target);
    if (!(zoom > 0)) return filled;
    // The centre in whole pixels, the fraction dropped.
    auto centre = ImageUtil::centerInSize(
        filled, {std::max(1.0, std::floor(target.width / zoom)), std::max(1.0, std::floor(target.height / zoom))});
    if (ratioCode == k1by1) return centre;
    return ImageUtil::ScaleSize(centre, target);
}

void camera_newViewController::toBeautyMainView(const kit::ImagePtr& photo,
                                                const std::shared_ptr<BeautyMainViewController>& editor) {
    // changeStandard supplies the ratio code; a null editor or crop result does nothing.
    auto cut = cropForEditor(photo, changeStandard, zoomValue);
    if (editor && cut) editor->fromBili(cut);
}

// The miniature lens clears the counter and takes one shot. The four-shot lens takes 4. Any other
// lens is set up with the two-shot images and 2 shots, shown in the counter.
void camera_newViewController::setupStoredLens(int lens) {
    if (lens == kMiniatureLens) {
        Reporting::sharedInstance()->pushEvent(109011, std::string());
        setCounterText("", false);
        tixingImage->setImage(kit::Image::named("tixing_minz.png"));
        tixingBG->setAlpha(0.5);
        changeCameraButton->setImage(kit::Image::named("changecameramiz.png"));
        takephotonum = 1;
        return;
    }
    const bool four = lens == kFourShotLens;
    tixingImage->setImage(kit::Image::named(four ? "tixing_lomo.png" : "tixing_two.png"));
    tixingBG->setAlpha(0.5);
    changeCameraButton->setImage(kit::Image::named(four ? "changecameraLOMO1.png" : "changecameraTwo1.png"));
    takephotonum = four ? 4 : 2;
    setCounterText(std::to_string(takephotonum), true);
}
