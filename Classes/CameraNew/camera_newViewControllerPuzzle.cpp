// The camera screen's puzzle lens: up to eight photos, shot or picked from the album through an
// empty slot, in a strip of eight slots; the album's tray of the series on the key window; the
// collage button.
#include <algorithm>
#include <cmath>

#include "Classes/CameraNew/PintuViewController.h"
#include "Classes/CameraNew/camera_newViewController.h"

#include "Classes/ExceptionReportting/Reporting.h"
#include "Classes/beauty_view/PickStrip.h"
#include "Classes/posting/model/ZorazShared.h"
#include "Classes/widgets/ImageUtilView.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "VexaImage/face/ImageUtil.h"
#include "kit/foundation/Log.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Controls.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"

namespace {

constexpr const char* kTooManyText = "手摇拼图只支持8张图片";
constexpr const char* kTooFewText = "手摇拼图至少需要2张图片";

// Slot i starts 51 points right of slot i-1, from x=7, and is 40×40 at y=20. For example, slot 3
// starts at x=160, and slot 7 ends at 7+357+40=404, inside the menu's 430-wide content.
kit::Rect slotRect(size_t i) { return {7 + 51.0 * double(i), 20, 40, 40}; }
// The badge overlaps the slot's top-right corner: it sits 28 points right of the slot's x and 10
// points higher, so slot 0's badge is at x=35, y=10.
kit::Rect badgeRect(size_t i) { return {35 + 51.0 * double(i), 10, 20, 20}; }

std::shared_ptr<kit::ImageView> picture(const kit::Rect& frame, const char* name) {
    auto v = std::make_shared<kit::ImageView>(frame);
    v->setImage(kit::Image::named(name));
    return v;
}

// An empty slot's frame: the border and the slot's number.
std::shared_ptr<kit::ImageView> slotFrame(size_t i, bool empty) {
    // A filled slot still gets an image-less frame, so puzzleGroup keeps one entry per slot. Only
    // an empty slot gets the border and a 1-based number: slot 0 shows "1".
    auto frame = std::make_shared<kit::ImageView>(slotRect(i));
    // Frames lie over the slot buttons; turning off interaction lets taps on a slot reach its
    // button underneath.
    frame->setUserInteractionEnabled(false);
    if (!empty) return frame;
    frame->setImage(kit::Image::named("puzzlebor_2.png"));
    auto label = std::make_shared<kit::Label>(kit::Rect{0, 0, 40, 40});
    label->setBackgroundColor(kit::Color::clear());
    label->setTextColor(kit::Color::white());
    label->setHighlightedTextColor(kit::Color::white());
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setFont(kit::Font::named("Helvetica-Bold", 15));
    label->setText(std::to_string(i + 1));
    frame->addSubview(label);
    return frame;
}

// The tray's top edge in points: 443 when the screen mode is exactly 640×1136, otherwise 355.
double trayTop() { return kit::Screen::mainScreen().currentModeSize() == kit::Size{640, 1136} ? 443 : 355; }

}  // namespace

// Scales so the longer side becomes 640. For example, 1200×1600 gives k=0.4 and a 480×640 fit.
// With zoom 2 the photo is fitted to 480×640 and then its centred 240×320 is kept. A null or
// zero-sized photo gives null, which getImage logs and does not store.
kit::ImagePtr camera_newViewController::fitForPuzzle(const kit::ImagePtr& photo, double zoom) {
    if (!photo) return nullptr;
    const kit::Size s = photo->size();
    if (s.width <= 0 || s.height <= 0) return nullptr;
    const double k = s.height > s.width ? 640 / s.height : 640 / s.width;
    // Whole pixels, the fraction dropped (a side never below one).
    auto whole = [](kit::Size z) { return kit::Size{std::max(1.0, std::floor(z.width)), std::max(1.0, std::floor(z.height))}; };
    const kit::Size fit{k * s.width, k * s.height};
    // The negated test also sends NaN, zero and negative zoom down the plain fill path.
    if (!(zoom > 0)) return ImageUtil::fillSize(photo, whole(fit));
    return ImageUtil::centerInSize(ImageUtil::fitInSize(photo, whole(fit)), whole({fit.width / zoom, fit.height / zoom}));
}

// Builds the strip anew on each call. The four view lists are cleared and refilled to match the
// stored photos, while the slot buttons in imagebuttonArray are kept and only created for indexes
// that lack one.
void camera_newViewController::setupPuzzleLens() {
    const double W = screenWidth(), H = screenHeight();
    Reporting::sharedInstance()->pushEvent(109012, std::string());
    g_changeLayoutButton->setHidden(true);
    layoutZoomControls(true);
    // The photo list is created once and kept, because the tray cells and the collage screen are
    // handed this same list object.
    if (!imageArray) imageArray = std::make_shared<std::vector<kit::ImagePtr>>();
    puzzleGroup.clear();
    puzzleGroupcan.clear();
    puzzleGroupcanNew.clear();
    puzzleGroupAddNew.clear();

    // An 80-high bar sitting 135 points above the bottom edge; the arrows and collage button use
    // fixed x positions.
    puzzlescroll = std::make_shared<kit::View>(kit::Rect{0, H - 135, W, 80});
    puzzlescroll->setBackgroundColor(kit::Color::clear());
    auto bg = picture({0, 0, W, 80}, "puzzlebarbg.png");
    bg->setAlpha(0.5);
    puzzlescroll->addSubview(bg);
    puzzlescroll->addSubview(picture({12.5, 37.5, 5, 8}, "leftarrow_puzzle.png"));
    puzzlescroll->addSubview(picture({230.5, 37.5, 5, 8}, "puzzlerightarrow.png"));
    // The collage button is created on the first call only and re-added to the new bar on later
    // calls.
    if (!puzzleClick) {
        puzzleClick = std::make_shared<kit::Button>(kit::Rect{247, 19.5, 60, 40});
        puzzleClick->setTag(kCollageTag);
        puzzleClick->setBackgroundImage(kit::Image::named("senior_reset_btn.png"));
        puzzleClick->setBackgroundImage(kit::Image::named("senior_reset_btn_over.png"), kit::ControlStates::Highlighted);
        puzzleClick->addAction(weakAction([](camera_newViewController& s) { s.puzzleAction(); }),
                               kit::ControlEvent::TouchUpInside);
    }
    puzzlescroll->addSubview(puzzleClick);
    overlay->addSubview(puzzlescroll);

    puzzleScrollMenu = std::make_shared<kit::ScrollView>(kit::Rect{21, 0, 203, 80});
    puzzleScrollMenu->setBackgroundColor(kit::Color::clear());
    puzzleScrollMenu->setPagingEnabled(false);
    puzzleScrollMenu->setBounces(false);
    puzzleScrollMenu->setShowsHorizontalScrollIndicator(false);
    puzzleScrollMenu->setShowsVerticalScrollIndicator(false);
    puzzleScrollMenu->setDirectionalLockEnabled(true);
    // A 430-wide content in a 203-wide viewport lets the eight slots scroll horizontally.
    puzzleScrollMenu->setContentSize({430, 80});
    puzzleScrollMenu->setDelegate(weakAs<kit::ScrollViewDelegate>());
    puzzlescroll->addSubview(puzzleScrollMenu);

    const size_t photos = imageArray->size();
    for (size_t i = 0; i < size_t(kMaxPuzzlePhotos); ++i) {
        // Buttons kept from earlier calls are reused with their tags, so a tap still calls
        // delPuzzleImage with that slot's index.
        if (imagebuttonArray.size() < i + 1) {
            auto slot = std::make_shared<kit::Button>(slotRect(i));
            slot->setBackgroundColor(kit::Color::clear());
            slot->setTag(int(i));
            const int tag = int(i);
            slot->addAction(weakAction([tag](camera_newViewController& s) { s.delPuzzleImage(tag); }),
                            kit::ControlEvent::TouchUpInside);
            imagebuttonArray.push_back(slot);
        }
        puzzleScrollMenu->addSubview(imagebuttonArray[i]);
        auto frame = slotFrame(i, i >= photos);
        puzzleGroup.push_back(frame);
        puzzleScrollMenu->addSubview(frame);
    }
    // Badges and focus rings are appended before any add mark exists, so the marks added next end
    // up on top of them.
    for (size_t i = 0; i < photos; ++i) addPuzzleBadge(i);
    for (size_t i = 0; i < size_t(kMaxPuzzlePhotos); ++i) {
        auto mark = picture(badgeRect(i), "puzzle_add_button.png");
        mark->setUserInteractionEnabled(false);
        // Every slot gets an add mark, hidden where a photo already sits; addPuzzlePhoto and
        // rebuildPuzzleStrip toggle them by index.
        mark->setHidden(i < photos);
        puzzleGroupAddNew.push_back(mark);
        puzzleScrollMenu->addSubview(mark);
    }
}

// Appends one delete badge and one focus ring for the slot to puzzleGroupcan and
// puzzleGroupcanNew. Neither view takes touches, so the slot button beneath still gets the tap.
void camera_newViewController::addPuzzleBadge(size_t slot) {
    auto badge = picture(badgeRect(slot), "puzzledel_2.png");
    auto focus = picture(slotRect(slot), "puzzleFouceImage_2.png");
    badge->setUserInteractionEnabled(false);
    focus->setUserInteractionEnabled(false);
    puzzleGroupcan.push_back(badge);
    puzzleGroupcanNew.push_back(focus);
    // Under the add marks, which stay on top.
    const kit::View* firstMark = slot < puzzleGroupAddNew.size() ? puzzleGroupAddNew.front().get() : nullptr;
    // When the marks are already in the menu, the new views go below the first mark. In
    // setupPuzzleLens the marks do not exist yet, so the views are simply appended.
    if (firstMark && firstMark->superview() == puzzleScrollMenu) {
        puzzleScrollMenu->insertSubviewBelow(focus, firstMark);
        puzzleScrollMenu->insertSubviewBelow(badge, firstMark);
    } else {
        puzzleScrollMenu->addSubview(focus);
        puzzleScrollMenu->addSubview(badge);
    }
}

// Places a camera shot or album pick in slot puzzlePhotoNum, then passes it to getImage, which
// stores a fitted copy. The slot buttons must already exist from setupPuzzleLens; otherwise the
// photo is dropped with a log line.
void camera_newViewController::addPuzzlePhoto(const kit::ImagePtr& photo, bool fromAlbum) {
    const int n = puzzlePhotoNum;
    // At eight photos the alert is shown and nothing changes, including puzzlePhotoNum.
    if (n >= kMaxPuzzlePhotos) {
        showAltert(kTooManyText);
        return;
    }
    if (!puzzleScrollMenu || imagebuttonArray.size() < size_t(kMaxPuzzlePhotos)) {
        kit::Log::warning("puzzleScrollMenu alloc fail!");
        return;
    }
    // On the first album pick of a session the tray is opened, and every empty slot is disabled
    // with its add mark hidden. closeAlbum undoes this when albumPickCount_ is above zero.
    if (fromAlbum && albumPickCount_ == 0) {
        if (!tray_) displayMultiView();
        ++albumPickCount_;
        for (size_t i = imageArray->size(); i < imagebuttonArray.size(); ++i) {
            imagebuttonArray[i]->setEnabled(false);
            if (i < puzzleGroupAddNew.size()) puzzleGroupAddNew[i]->setHidden(true);
        }
    }
    addPuzzleBadge(size_t(n));
    // The slot holds a photo now: its badge shows, not its add mark.
    if (size_t(n) < puzzleGroupAddNew.size()) puzzleGroupAddNew[size_t(n)]->setHidden(true);
    auto& slot = imagebuttonArray[size_t(n)];
    // Re-enables the target slot, which the album branch just above may have disabled.
    slot->setEnabled(true);
    // The slot's bordered, numbered frame is taken off so it no longer sits over the photo.
    if (size_t(n) < puzzleGroup.size()) puzzleGroup[size_t(n)]->removeFromSuperview();
    slot->setImage(photo);
    slot->layer().cornerRadius = 5;
    slot->layer().masksToBounds = true;
    slot->layer().borderWidth = 0;
    // Keeps the new slot in view: n=3 gives offset 58 and n=6 gives 211. Slots 0–2 already show at
    // offset zero.
    if (n >= 3 && n <= 6) puzzleScrollMenu->setContentOffset({51.0 * n - 95, 0}, true);
    puzzlePhotoNum = n + 1;
    // The photo is stored only while the list has room. When the list is full, the slot still
    // shows the photo and the alert appears instead.
    if (imageArray->size() < size_t(kMaxPuzzlePhotos)) {
        getImage(photo);
        isPhotoing = 0;
        // The tray's newest cell is built from the list's last entry, which is the fitted copy
        // rather than the raw photo.
        if (tray_ && !imageArray->empty()) didSelectAnImage(imageArray->back());
    } else {
        kit::AlertView::create("拼图最多只支持8张图片", "", {}, std::string("确定"))->show();
    }
}

// Stores a copy fitted with the current zoom. A photo that cannot be fitted is logged and not
// stored.
void camera_newViewController::getImage(const kit::ImagePtr& photo) {
    auto fitted = fitForPuzzle(photo, zoomValue);
    if (!fitted) {
        kit::Log::warning("camera: a puzzle photo could not be fitted");
        return;
    }
    imageArray->push_back(fitted);
    // The eighth stored photo ends a timed series once; the ispuzzlereturn flag blocks repeats
    // until puzzleAction clears it. Timer setting 4 is excluded.
    if (imageArray->size() == size_t(kMaxPuzzlePhotos) && g_SettimeOutType != 4 && !ispuzzlereturn) {
        // The eighth photo of a timed series: the series ends and the camera comes back with it.
        ispuzzlereturn = true;
        stopSeriesTimer();
        setLensAndRatioEnabled(true);
        if (cam) cam->dismiss();
        cam.reset();
        // getCamera runs on a later main-loop turn, not inside this call; the handle is kept in
        // pending_.
        pending_.push_back(kit::RunLoop::main().postDelayed(
            kit::seconds(0), weakAction([](camera_newViewController& s) { s.getCamera(); })));
    }
}

// Tap handler for slot t. While shots are in flight the tap is queued for shotLanded to replay. A
// tap on an empty slot opens the album picker; a tap on a filled slot removes that photo.
void camera_newViewController::delPuzzleImage(int t) {
    if (waitForShots(weakAction([t](camera_newViewController& s) { s.delPuzzleImage(t); }))) return;
    const bool emptySlot = t >= int(imageArray->size());
    // isInsert is cleared only by closeAlbum, so further empty-slot taps during an album session
    // go to rebuildPuzzleStrip with -1, which removes nothing.
    if (emptySlot && !isInsert) {
        isInsert = true;
        if (cam) cam->dismiss();
        cam.reset();
        // The camera and orientation observation are released before the picker opens; closeAlbum
        // calls getCamera to restore them.
        orientationObservation_.reset();
        auto picker = std::make_shared<kit::ImagePickerController>();
        picker->setSourceType(kit::ImagePickerSourceType::PhotoLibrary);
        picker->setAllowsEditing(false);
        picker->setPickerDelegate(weakAs<kit::ImagePickerControllerDelegate>());
        picker->setDelegate(weakAs<kit::NavigationControllerDelegate>());
        albumPicker_ = picker;
        // A zero count makes the first pick of this session open the tray.
        albumPickCount_ = 0;
        if (auto* nav = navigationController()) nav->presentViewController(picker, true);
        else presentViewController(picker, true);
        return;
    }
    rebuildPuzzleStrip(emptySlot ? -1 : t);
}

// Recreates all eight slot buttons and frames from the stored photos minus index removed (-1 keeps
// all), then rebuilds badges and rings. For example, removing 1 from [A,B,C] leaves A and C in
// slots 0–1 and puzzlePhotoNum at 2.
void camera_newViewController::rebuildPuzzleStrip(int removed) {
    if (!puzzleScrollMenu) return;
    for (auto& b : imagebuttonArray) b->removeFromSuperview();
    for (auto& f : puzzleGroup) f->removeFromSuperview();
    imagebuttonArray.clear();
    puzzleGroup.clear();
    std::vector<kit::ImagePtr> kept;
    for (size_t i = 0; i < imageArray->size(); ++i)
        if (int(i) != removed) kept.push_back((*imageArray)[i]);
    for (size_t i = 0; i < size_t(kMaxPuzzlePhotos); ++i) {
        auto slot = std::make_shared<kit::Button>(slotRect(i));
        slot->layer().cornerRadius = 5;
        slot->layer().masksToBounds = true;
        slot->setTag(int(i));
        const int tag = int(i);
        slot->addAction(weakAction([tag](camera_newViewController& s) { s.delPuzzleImage(tag); }),
                        kit::ControlEvent::TouchUpInside);
        if (i < kept.size()) slot->setImage(kept[i]);
        auto frame = slotFrame(i, i >= kept.size());
        imagebuttonArray.push_back(slot);
        puzzleGroup.push_back(frame);
        // New slots and frames go below their own add mark when it is in the menu, so the marks
        // stay topmost.
        const kit::View* mark = i < puzzleGroupAddNew.size() ? puzzleGroupAddNew[i].get() : nullptr;
        if (mark && mark->superview() == puzzleScrollMenu) {
            puzzleScrollMenu->insertSubviewBelow(slot, mark);
            puzzleScrollMenu->insertSubviewBelow(frame, mark);
        } else {
            puzzleScrollMenu->addSubview(slot);
            puzzleScrollMenu->addSubview(frame);
        }
    }
    for (auto& v : puzzleGroupcan) v->removeFromSuperview();
    for (auto& v : puzzleGroupcanNew) v->removeFromSuperview();
    // During an album session the add marks keep their hidden state. Otherwise all marks are shown
    // here, and the loop below hides those over filled slots again.
    if (!isInsert)
        for (auto& m : puzzleGroupAddNew) m->setHidden(false);
    puzzleGroupcan.clear();
    puzzleGroupcanNew.clear();
    // The same list object: the tray's thumbnails find their photos in it by identity.
    *imageArray = kept;
    for (size_t i = 0; i < kept.size(); ++i) {
        addPuzzleBadge(i);
        if (i < puzzleGroupAddNew.size()) puzzleGroupAddNew[i]->setHidden(true);
    }
    puzzlePhotoNum = int(kept.size());
}

// Opens the collage screen on the shared photo list, or queues itself while shots are in flight.
// With fewer than two photos only the alert is shown.
void camera_newViewController::puzzleAction() {
    if (waitForShots(weakAction([](camera_newViewController& s) { s.puzzleAction(); }))) return;
    ispuzzlereturn = false;
    if (!imageArray || imageArray->size() < 2) {
        showAltert(kTooFewText);
        return;
    }
    stopSeriesTimer();
    if (cam) cam->dismiss();
    cam.reset();
    orientationObservation_.reset();
    ZorazShared::sharedData().setSharePicName(kPuzzleSharePicName);
    auto collage = std::make_shared<PintuViewController>();
    collage->setImageArray(imageArray);
    collage->setCallBackDelegate(weakAs<PintuViewCallBackDelegate>());
    // The collage screen is pushed only when a navigation controller exists; the camera has
    // already been released at this point.
    if (auto* nav = navigationController()) {
        nav->setNavigationBarHidden(false, false);
        nav->pushViewController(collage, true);
    }
}

// --- the album and its tray

void camera_newViewController::imagePickerControllerDidFinishPickingMediaWithInfo(kit::ImagePickerController* picker,
                                                                                  const kit::PickedMediaInfo& info) {
    // A pick without an original image is ignored and the picker stays open.
    if (!info.originalImage) return;
    // A non-null picker makes UIImagePickerDidFinish add the image to the strip whatever the lens.
    UIImagePickerDidFinish(info.originalImage, picker);
}

void camera_newViewController::imagePickerControllerDidCancel(kit::ImagePickerController*) {
    closeAlbum(true);
}

void camera_newViewController::pickerImageOver() { closeAlbum(false); }

// Ends an album session, after either a cancel or the tray's button. It drops the tray, clears
// isInsert, re-enables empty slots if a pick disabled them, dismisses the picker and restarts the
// camera. Only a cancel also resets the zoom controls and bar to alpha 1.
void camera_newViewController::closeAlbum(bool cancelled) {
    // Holds a strong reference to the controller until this call returns.
    auto keep = sharedAs<camera_newViewController>();
    clearViewFromKeyWindow();
    isInsert = false;
    if (albumPickCount_ > 0) {
        for (size_t i = imageArray->size(); i < imagebuttonArray.size(); ++i) {
            imagebuttonArray[i]->setEnabled(true);
            if (i < puzzleGroupAddNew.size()) puzzleGroupAddNew[i]->setHidden(false);
        }
    }
    if (albumPicker_) {
        if (auto presenter = albumPicker_->presentingViewController()) presenter->dismissViewController(false);
    }
    albumPicker_.reset();
    albumPickCount_ = 0;
    getCamera();
    if (cancelled) {
        for (auto* v : std::initializer_list<kit::View*>{zoomButton.get(), zoomSlider.get(), zoomSliderback.get(),
                                                         puzzlescroll.get()})
            if (v) v->setAlpha(1);
    }
}

void camera_newViewController::navigationControllerWillShowViewController(kit::NavigationController* nav,
                                                                          kit::ViewController* vc, bool) {
    // Acts only on screens shown inside the album picker's own stack.
    if (!albumPicker_ || nav != albumPicker_.get() || !vc) return;
    kit::Application::shared().setStatusBarHidden(true);
    std::weak_ptr<camera_newViewController> weak = sharedAs<camera_newViewController>();
    // The cancel button drops the tray and then runs the cancel path, which calls
    // clearViewFromKeyWindow again; resetting an already empty tray_ does nothing.
    vc->navigationItem().setRightBarButtonItem(MyBarButtonItem::navRightBarButtonItemWithTitle("取消", [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->clearViewFromKeyWindow();
        self->imagePickerControllerDidCancel(self->albumPicker_.get());
    }));
    // A back button appears only on screens pushed above the picker's root; the root gets none.
    if (nav->viewControllers().size() > 1) {
        vc->navigationItem().setLeftBarButtonItem(MyBarButtonItem::navLeftBarButtonItemWithTarget([weak] {
            if (auto self = weak.lock(); self && self->albumPicker_) self->albumPicker_->popViewController(true);
        }));
    } else {
        vc->navigationItem().setLeftBarButtonItem(nullptr);
    }
    vc->navigationItem().setTitleView(MyBarButtonItem::titleView(vc->title()));
}

void camera_newViewController::displayMultiView() {
    auto window = kit::Application::shared().keyWindow();
    if (!window) return;
    // Without a key window the function returns early and tray_ stays null.
    tray_ = std::make_unique<PickStrip>(*window, trayTop(), "插入",
                                        weakAction([](camera_newViewController& s) { s.pickerImageOver(); }));
    for (size_t i = 0; i < imageArray->size(); ++i) addTrayCell(i, (*imageArray)[i]);
    // The picker's view is cut to end at the tray's top edge, with a fixed width of 320.
    if (albumPicker_) albumPicker_->view()->setFrame({0, 0, 320, trayTop()});
    tray_->setShown(true);
    updateTrayLabel();
}

void camera_newViewController::addTrayCell(size_t index, const kit::ImagePtr& photo) {
    // Each cell gets the shared photo list and a delegate; deletes from the tray come back through
    // deleteImageWithTag.
    if (tray_) tray_->addCell(index, photo, imageArray, weakAs<picker_imageClassDelegate>());
}

void camera_newViewController::updateTrayLabel() {
    if (tray_) tray_->setCount(imageArray->size());
}

kit::ScrollView* camera_newViewController::trayScroll() const { return tray_ ? tray_->scrollView().get() : nullptr; }
kit::Label* camera_newViewController::trayLabel() const { return tray_ ? tray_->label().get() : nullptr; }

// Runs after a pick is stored. It adds a cell with index size-1 and refreshes the tray's count.
void camera_newViewController::didSelectAnImage(const kit::ImagePtr& photo) {
    if (albumPicker_) albumPicker_->view()->setFrame({0, 0, 320, trayTop()});
    if (tray_) tray_->setShown(true);
    if (!imageArray->empty()) addTrayCell(imageArray->size() - 1, photo);
    updateTrayLabel();
}

void camera_newViewController::deleteImageWithTag(int& index) {
    const int t = index;
    // An out-of-range index does nothing. The reference parameter is only read.
    if (t < 0 || t >= int(imageArray->size())) return;
    rebuildPuzzleStrip(t);
    // The tray closes its gap only after the strip and list have dropped the photo.
    if (tray_) tray_->closeGapAfter(t);
    updateTrayLabel();
}

// Destroying the PickStrip removes the tray, after which trayScroll and trayLabel return null.
void camera_newViewController::clearViewFromKeyWindow() { tray_.reset(); }
