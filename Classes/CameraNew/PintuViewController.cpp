/*
 * Collage screen with three modes (shake, free and splice), chosen by tabs in a bottom bar. Each
 * mode rebuilds puzzleView_. Free and splice also create a new PuzzleControllerView that lays out
 * imageArray. Confirm shows an overlay, posts the render to the next run-loop turn, renders the
 * current mode to an image, dismisses the overlay and pushes the editor. Every button, bar item
 * and posted task runs only while the alive_ token lives.
 */
#include "Classes/CameraNew/PintuViewController.h"

#include <random>

#include "Classes/CameraNew/model/dealImagePart.h"
#include "Classes/beauty_view/BeautyMainViewController.h"
#include "Classes/down_load_code/database_manager/DealImageDatabase.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Settings.h"
#include "kit/media/AudioPlayer.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/Snapshot.h"

namespace {

// Title colour for the tabs that are not selected.
const kit::Color kOtherTabTitle = kit::Color::fromWords(216, 161, 160);

// True only for a 640×1136 screen mode. Every other size gets the shorter layout.
bool tallScreen() { return kit::Screen::mainScreen().currentModeSize() == kit::Size(640, 1136); }

}  // namespace

// Starts in shake mode. Loads shake.wav at half volume when it exists; a missing sound is only
// logged. Installs the default random source.
PintuViewController::PintuViewController() {
    setTitle(kTitle);
    whichPuzzle_ = kShakeMode;
    navigationItem().setTitleView(MyBarButtonItem::titleView(std::string(kTitle)));
    navigationItem().setLeftBarButtonItem(MyBarButtonItem::navLeftBarButtonItemWithTarget(guarded(&PintuViewController::goBack)));
    navigationItem().setRightBarButtonItem(
        MyBarButtonItem::navRightBarButtonItemWithTitle(std::string(kConfirmTitle), guarded(&PintuViewController::goBeauty)));
    if (auto path = kit::Bundle::main().pathForResource("shake", "wav")) {
        m_pLongMusicPlayer = kit::AudioPlayer::createWithContentsOfFile(*path);
        if (m_pLongMusicPlayer) {
            m_pLongMusicPlayer->prepareToPlay();
            m_pLongMusicPlayer->setVolume(0.5f);
        }
    }
    if (!m_pLongMusicPlayer) kit::Log::warning("collage: no shake sound");
    // Opening the material database brings it up to date.
    { DealImageDatabase upToDate; }
    // An empty source selects the built-in engine.
    setRandomSource({});
}

// Stops the hint timer so it cannot fire into a destroyed controller.
PintuViewController::~PintuViewController() {
    if (hintTimer_) hintTimer_->invalidate();
}

// Wraps a member call in a weak copy of alive_. Once the token has expired the call is skipped.
// Otherwise sharedAs is held in keep for the length of the call.
std::function<void()> PintuViewController::guarded(void (PintuViewController::*op)()) {
    std::weak_ptr<char> alive = alive_;
    return [this, alive, op] {
        if (alive.expired()) return;
        auto keep = sharedAs<PintuViewController>();
        (this->*op)();
    };
}

// A given source replaces the current one. An empty source installs a Mersenne Twister seeded from
// random_device that returns a uniform index 0..count-1, e.g. 0..3 for count 4, and 0 for count 0.
// The engine sits behind a shared_ptr, so copies of random_ share one state.
void PintuViewController::setRandomSource(RandomSource source) {
    if (source) {
        random_ = std::move(source);
        return;
    }
    auto engine = std::make_shared<std::mt19937>(std::random_device{}());
    random_ = [engine](size_t count) {
        return count == 0 ? size_t(0) : std::uniform_int_distribution<size_t>(0, count - 1)(*engine);
    };
}

// --- life cycle

void PintuViewController::viewDidLoad() {
    // Hides the navigation bar and status bar and builds the bottom bar. It then opens the mode
    // held in whichPuzzle_; any value other than free or splice opens shake.
    setExtendedLayoutIncludesOpaqueBars(false);
    setEdgesForExtendedLayout(14);
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, false);
    kit::Application::shared().setStatusBarHidden(true);
    initView();
    switch (whichPuzzle_) {
        case kFreeMode: puzzleFree(); break;
        case kSpliceMode: puzzleSplice(); break;
        default: shakephotoed(); break;
    }
}

// The controller is first responder only while it is on screen.
void PintuViewController::viewDidAppear(bool) { becomeFirstResponder(); }

void PintuViewController::viewDidDisappear(bool) { resignFirstResponder(); }

// Builds the 40-point bar at the bottom of the screen, with cancel on the left, confirm on the
// right and three tabs in between. isShake and a new puzzleCon_ are set first.
void PintuViewController::initView() {
    isShake = true;
    puzzleCon_ = PuzzleControllerView::create();
    view()->setBackgroundColor(kit::Color::fromWords(246, 244, 232));
    view()->setMultipleTouchEnabled(true);
    const double h = kit::Screen::mainScreen().bounds().height();
    auto bar = kit::View::make<kit::ImageView>(kit::Image::named("beauty_sub_bottom_bar.png"));
    bar->setFrame({0, h - 40, 320, 40});
    bar->setUserInteractionEnabled(true);
    // Adds a button to the bar with a guarded tap action.
    auto button = [&](const kit::Rect& frame, void (PintuViewController::*op)()) {
        auto b = kit::View::make<kit::Button>(frame);
        b->addAction(guarded(op), kit::ControlEvent::TouchUpInside);
        bar->addSubview(b);
        return b;
    };
    auto cancel = button({2, 0, 40, 40}, &PintuViewController::goBack);
    cancel->setBackgroundImage(kit::Image::named("senior_delete.png"));
    cancel->setBackgroundImage(kit::Image::named("senior_delete_over.png"), kit::ControlStates::Highlighted);
    cancel->setAccessibilityLabel("senior_delete.png");
    auto confirm = button({278, 0, 40, 40}, &PintuViewController::goBeauty);
    confirm->setBackgroundImage(kit::Image::named("senior_sure.png"));
    confirm->setBackgroundImage(kit::Image::named("senior_sure_over.png"), kit::ControlStates::Highlighted);
    confirm->setAccessibilityLabel("senior_sure.png");
    auto tabButton = [&](double x, const char* title, void (PintuViewController::*op)()) {
        auto b = button({x, 4, 71, 31}, op);
        b->setTitle(std::string(title));
        b->setTitleColor(kit::Color::white());
        b->setFont(kit::Font::systemFont(14));
        return b;
    };
    // The tabs are 71 wide at x 53, 124 and 195, so they sit edge to edge (ending at 266) and stop
    // short of confirm at 278.
    shakePullze = tabButton(53, kShakeTabTitle, &PintuViewController::shakephotoed);
    freePuzzle = tabButton(124, kFreeTabTitle, &PintuViewController::puzzleFree);
    splicePuzzle = tabButton(195, kSpliceTabTitle, &PintuViewController::puzzleSplice);
    view()->addSubview(bar);
}

// Null for an unknown mode, or before initView has built the tabs.
kit::Button* PintuViewController::tab(int mode) const {
    switch (mode) {
        case kShakeMode: return shakePullze.get();
        case kFreeMode: return freePuzzle.get();
        case kSpliceMode: return splicePuzzle.get();
        default: return nullptr;
    }
}

// The selected tab shows its over image and white title; the rest show the plain image and
// kOtherTabTitle. The highlighted state always shows the over image.
void PintuViewController::setTabLooks(int mode) {
    struct Look {
        const char* plain;
        const char* over;
    };
    const Look looks[] = {{"pintu_left.png", "pintu_left_over.png"},
                          {"pintu_center.png", "pintu_center_over.png"},
                          {"pintu_right.png", "pintu_right_over.png"}};
    for (int m = kShakeMode; m <= kSpliceMode; ++m) {
        kit::Button* b = tab(m);
        if (!b) continue;
        // looks[m - 1] needs the three modes numbered 1, 2 and 3 in this order.
        const Look& look = looks[m - 1];
        const bool shown = m == mode;
        b->setBackgroundImage(kit::Image::named(shown ? look.over : look.plain));
        b->setBackgroundImage(kit::Image::named(look.over), kit::ControlStates::Highlighted);
        b->setTitleColor(shown ? kit::Color::white() : kOtherTabTitle);
    }
}

// --- modes

void PintuViewController::shakephotoed() {
    // Returns at once if the shake canvas is already showing. Otherwise it drops any free or
    // splice views and puzzleCon_, then builds a new white 320×320 canvas, the zoom and change
    // buttons and the hint view. On tall screens the canvas and buttons sit lower.
    if (whichPuzzle_ == kShakeMode && puzzleView_ && puzzleView_->superview()) return;
    setTabLooks(kShakeMode);
    const bool tall = tallScreen();
    if (puzzleView_) puzzleView_->removeFromSuperview();
    puzzleView_ = kit::View::make<kit::View>(kit::Rect(0, 35, 320, tall ? 479 : 391));
    whichPuzzle_ = kShakeMode;
    if (puzzleCon_) {
        if (puzzleCon_->puzzle()) puzzleCon_->puzzle()->removeFromSuperview();
        if (puzzleCon_->spliceScroll()) puzzleCon_->spliceScroll()->removeFromSuperview();
        puzzleCon_.reset();
    }
    isShake = true;
    if (shakeImageView) {
        // Subviews are copied first because removing each one changes the live list.
        for (auto& v : std::vector<kit::ViewPtr>(shakeImageView->subviews())) v->removeFromSuperview();
        shakeImageView->removeFromSuperview();
    }
    shakeImageView = kit::View::make<kit::ImageView>(kit::Rect(0, tall ? 50 : 10, 320, 320));
    shakeImageView->setBackgroundColor(kit::Color::white());
    puzzleView_->addSubview(shakeImageView);
    view()->addSubview(puzzleView_);

    const double buttonsY = tall ? 417 : 352;
    auto button = [&](double x, double width, void (PintuViewController::*op)()) {
        auto b = kit::View::make<kit::Button>(kit::Rect(x, buttonsY, width, 30));
        b->addAction(guarded(op), kit::ControlEvent::TouchUpInside);
        puzzleView_->addSubview(b);
        return b;
    };
    auto larger = button(260, 30, &PintuViewController::zoomBigImageView);
    larger->setImage(kit::Image::named("larger.png"));
    larger->setImage(kit::Image::named("larger_over.png"), kit::ControlStates::Highlighted);
    larger->setAccessibilityLabel("larger.png");
    auto smaller = button(200, 30, &PintuViewController::zoomSmallImageView);
    smaller->setImage(kit::Image::named("smaller.png"));
    smaller->setImage(kit::Image::named("smaller_over.png"), kit::ControlStates::Highlighted);
    smaller->setAccessibilityLabel("smaller.png");
    auto change = button(30, 85, &PintuViewController::changeshake);
    change->setBackgroundImage(kit::Image::named("change.png"));
    change->setBackgroundImage(kit::Image::named("change_over.png"), kit::ControlStates::Highlighted);
    change->setAccessibilityLabel("change.png");

    shaketixing = kit::View::make<kit::ImageView>(kit::Image::named("shaketishibg.png"));
    shaketixing->setFrame({0, 0, 150, 85});
    // The hint is centred on the canvas, with the animated phone inside it.
    shaketixing->setCenter(shakeImageView->center());
    auto phone = kit::View::make<kit::ImageView>(kit::Rect(25, 10, 30, 45));
    phone->setAnimationImages({kit::Image::named("shake1.png"), kit::Image::named("shake2.png")});
    phone->setAnimationDuration(0.5);
    phone->setAnimationRepeatCount(0);
    phone->startAnimating();
    shaketixing->addSubview(phone);

    shakeImageView->setUserInteractionEnabled(true);
    shakeImageView->setMultipleTouchEnabled(true);
    puzzleView_->setUserInteractionEnabled(true);
    puzzleView_->setMultipleTouchEnabled(true);
    view()->setUserInteractionEnabled(true);
    view()->setMultipleTouchEnabled(true);

    // sendShakeView runs on the next run-loop turn, after these views are in place, and only while
    // the controller lives.
    std::weak_ptr<char> alive = alive_;
    kit::RunLoop::main().post([this, alive] {
        if (!alive.expired()) sendShakeView();
    });
}

// Returns if free mode is already current. A new controller lays out the images in a view 25 below
// the top and 65 shorter than the app frame. A null imageArray gives an empty list.
void PintuViewController::puzzleFree() {
    if (whichPuzzle_ == kFreeMode) return;
    setTabLooks(kFreeMode);
    whichPuzzle_ = kFreeMode;
    isShake = false;
    puzzleCon_ = PuzzleControllerView::create();
    if (puzzleView_) puzzleView_->removeFromSuperview();
    const double h = kit::Screen::mainScreen().applicationFrame().height();
    puzzleView_ = kit::View::make<kit::View>(kit::Rect(0, 25, 320, h - 65));
    puzzleCon_->puzzleOfFree(imageArray ? *imageArray : std::vector<kit::ImagePtr>(), puzzleView_,
                             selfController());
}

// Like puzzleFree, but the view starts at the top and is 40 shorter than the app frame.
void PintuViewController::puzzleSplice() {
    if (whichPuzzle_ == kSpliceMode) return;
    setTabLooks(kSpliceMode);
    puzzleCon_ = PuzzleControllerView::create();
    whichPuzzle_ = kSpliceMode;
    isShake = false;
    if (puzzleView_) puzzleView_->removeFromSuperview();
    const double h = kit::Screen::mainScreen().applicationFrame().height();
    puzzleView_ = kit::View::make<kit::View>(kit::Rect(0, 0, 320, h - 40));
    puzzleCon_->puzzleOfSplice(imageArray ? *imageArray : std::vector<kit::ImagePtr>(), puzzleView_,
                               selfController());
}

// Re-enters the current mode. Each mode method returns early when its mode is current, so free and
// splice stay as they are. Shake rebuilds only when its view has been detached.
void PintuViewController::beautyCallBackFunc() {
    if (!isViewLoaded()) return;
    switch (whichPuzzle_) {
        case kShakeMode: shakephotoed(); break;
        case kFreeMode: puzzleFree(); break;
        case kSpliceMode: puzzleSplice(); break;
        default: break;
    }
}

// Dismisses whatever the navigation controller is presenting, without animation.
void PintuViewController::back() {
    if (auto* nav = navigationController()) nav->dismissViewController(false);
}

// --- cancel and confirm

void PintuViewController::goBack() {
    // Holds the controller while it is popped. The picker delegate is then told to cancel, then
    // the callback delegate; a gone delegate is skipped.
    auto keep = sharedAs<PintuViewController>();
    if (auto* nav = navigationController()) {
        nav->setNavigationBarHidden(true, false);
        nav->popViewController(false);
    }
    if (auto d = delegate.lock()) d->cancelMyImagePicker();
    if (auto d = callBackDelegate.lock()) d->pintuViewCallBack();
}

// Confirm goes through the same render path as the bottom bar.
void PintuViewController::goBeauty() { finishPuzzle(); }

void PintuViewController::finishPuzzle() {
    if (alertLoad) return;  // a render is on its way
    alertLoad = dealImagePart::showProgressView();
    // The render starts once the overlay has been shown.
    std::weak_ptr<char> alive = alive_;
    kit::RunLoop::main().post([this, alive] {
        if (!alive.expired()) getpuzzlephoto();
    });
}

// For the snapshot, the canvas is set to kShakeRenderSide square and every cell and its first
// subview are doubled, e.g. a cell at (10,10,150,150) draws at (20,20,300,300). After the
// snapshot, at scale 1, every frame is restored. unmarkAll runs first, and isShake is false
// afterwards.
kit::ImagePtr PintuViewController::renderShakeCollage() {
    if (!shakeImageView) return nullptr;
    unmarkAll();
    const kit::Rect canvasFrame = shakeImageView->frame();
    shakeImageView->setFrame({0, 0, kShakeRenderSide, kShakeRenderSide});
    struct Kept {
        kit::View* cell;
        kit::Rect cellFrame;
        kit::View* photo;
        kit::Rect photoFrame;
    };
    auto doubled = [](const kit::Rect& r) { return kit::Rect(r.x() * 2, r.y() * 2, r.width() * 2, r.height() * 2); };
    // All frames are recorded before any is changed, so the restore uses the originals.
    std::vector<Kept> kept;
    for (auto& cell : shakeImageView->subviews()) {
        Kept k{cell.get(), cell->frame(), nullptr, {}};
        if (!cell->subviews().empty()) {
            k.photo = cell->subviews().front().get();
            k.photoFrame = k.photo->frame();
        }
        kept.push_back(k);
    }
    for (auto& k : kept) {
        k.cell->setFrame(doubled(k.cellFrame));
        if (k.photo) k.photo->setFrame(doubled(k.photoFrame));
    }
    kit::ImagePtr picture = kit::snapshot(shakeImageView.get(), 1.0);
    for (auto& k : kept) {
        k.cell->setFrame(k.cellFrame);
        if (k.photo) k.photo->setFrame(k.photoFrame);
    }
    shakeImageView->setFrame(canvasFrame);
    isShake = false;
    return picture;
}

// Scales the splice column by k = kSpliceRenderWidth / content width. The tiles are placed into a
// temporary container at scaled frames and snapshotted. They then go back into the column with
// their original frames, in their original order. The display view has height kSpliceDisplayHeight
// and keeps the content's aspect ratio.
PintuViewController::SpliceRender PintuViewController::renderSpliceCollage() {
    SpliceRender out;
    auto column = puzzleCon_ ? puzzleCon_->spliceScroll() : nullptr;
    auto tiles = puzzleCon_ ? puzzleCon_->imageViewArr() : nullptr;
    if (!column || !tiles) return out;
    const kit::Size content = column->contentSize();
    // Empty content returns an empty result, which getpuzzlephoto treats as a failure.
    if (content.width <= 0 || content.height <= 0) return out;
    const double k = kSpliceRenderWidth / content.width;
    auto container = kit::View::make<kit::View>(kit::Rect(0, 0, k * content.width, k * content.height));
    container->setBackgroundColor(kit::Color::clear());
    std::vector<kit::Rect> frames;
    for (auto& tile : *tiles) {
        const kit::Rect f = tile->frame();
        frames.push_back(f);
        tile->setFrame({f.x() * k, f.y() * k, f.width() * k, f.height() * k});
        container->addSubview(tile);
    }
    out.picture = kit::snapshot(container.get(), 1.0);
    for (size_t i = 0; i < tiles->size(); ++i) {
        auto& tile = (*tiles)[i];
        tile->setFrame(frames[i]);
        column->addSubview(tile);
    }
    if (!out.picture) return out;
    // Content 320×960 with a display height of 480 gives a display width of 160.
    const kit::Rect shown(0, 0, kSpliceDisplayHeight * content.width / content.height, kSpliceDisplayHeight);
    out.display = kit::View::make<kit::View>(shown);
    auto image = kit::View::make<kit::ImageView>(shown);
    image->setImage(out.picture);
    out.display->addSubview(image);
    return out;
}

// Renders the current mode. The overlay is dismissed before the result is checked, so it also goes
// away on failure. Splice needs both the picture and the display view. Free mode returns null when
// there is no puzzleCon_.
void PintuViewController::getpuzzlephoto() {
    kit::ImagePtr picture;
    std::shared_ptr<kit::View> display;
    switch (whichPuzzle_) {
        case kShakeMode: picture = renderShakeCollage(); break;
        case kFreeMode: picture = puzzleCon_ ? puzzleCon_->makeImagePuzzle() : nullptr; break;
        case kSpliceMode: {
            SpliceRender r = renderSpliceCollage();
            picture = r.picture;
            display = r.display;
            break;
        }
        default: break;
    }
    getpuzzleView(display);
    if (!picture || (whichPuzzle_ == kSpliceMode && !display)) {
        // Nothing to edit: the user stays with the collage.
        kit::Log::warning("collage: the collage could not be rendered");
        return;
    }
    showEditor(picture, display);
}

// Dismisses the progress overlay shown by finishPuzzle.
void PintuViewController::getpuzzleView(const std::shared_ptr<kit::View>&) {
    dealImagePart::dismissProgressionAlter(alertLoad);
}

// The editor is pushed with animation and then fed. Splice gets the display view with the collage
// entry and the splice mode; the other modes get the flat picture.
void PintuViewController::showEditor(const kit::ImagePtr& picture, const std::shared_ptr<kit::View>& display) {
    auto editor = BeautyMainViewController::create();
    if (auto* nav = navigationController()) {
        nav->setNavigationBarHidden(true, false);
        nav->pushViewController(editor, true);
    }
    if (whichPuzzle_ == kSpliceMode) {
        editor->fromPintu(display, BeautyMainViewController::kCollageEntry, kSpliceMode);
    } else {
        editor->fromBili(picture);
    }
}

// --- own background

void PintuViewController::getImageBack() {
    // Presents the photo library without editing. This controller is both the picker delegate and
    // the navigation delegate, so every picker screen gets the custom bar items. imagePicker_ is a
    // weak reference.
    auto picker = std::make_shared<kit::ImagePickerController>();
    imagePicker_ = picker;
    picker->setAllowsEditing(false);
    picker->setPickerDelegate(weakAs<kit::ImagePickerControllerDelegate>());
    picker->setDelegate(weakAs<kit::NavigationControllerDelegate>());
    picker->setModalTransitionStyle(kit::ModalTransitionStyle::CoverVertical);
    picker->setSourceType(kit::ImagePickerSourceType::PhotoLibrary);
    presentViewController(picker, false);
}

void PintuViewController::navigationControllerWillShowViewController(kit::NavigationController* nav,
                                                                     kit::ViewController* vc, bool) {
    // Acts only for navigation inside the image picker.
    if (!nav || !vc || !dynamic_cast<kit::ImagePickerController*>(nav)) return;
    kit::Application::shared().setStatusBarHidden(true);
    vc->navigationItem().setRightBarButtonItem(
        MyBarButtonItem::navRightBarButtonItemWithTitle(std::string("取消"), guarded(&PintuViewController::cancelImagePicker)));
    // The picker's first screen gets no back button. Deeper screens get one that pops back a
    // level.
    if (nav->viewControllers().size() <= 1) {
        vc->navigationItem().setLeftBarButtonItem(nullptr);
    } else {
        vc->navigationItem().setLeftBarButtonItem(
            MyBarButtonItem::navLeftBarButtonItemWithTarget(guarded(&PintuViewController::backImagePicker)));
    }
    vc->navigationItem().setTitleView(MyBarButtonItem::titleView(vc->title()));
}

// The reference is cleared before the cancel is forwarded to the picker's own delegate.
void PintuViewController::cancelImagePicker() {
    auto picker = imagePicker_.lock();
    imagePicker_.reset();
    if (!picker) return;
    if (auto d = picker->pickerDelegate()) d->imagePickerControllerDidCancel(picker.get());
}

void PintuViewController::backImagePicker() {
    if (auto picker = imagePicker_.lock()) picker->popViewController(true);
}

void PintuViewController::imagePickerControllerDidFinishPickingMediaWithInfo(kit::ImagePickerController*,
                                                                             const kit::PickedMediaInfo& info) {
    // A picked image is cut through fillImageTo34 into the puzzle view. The picker is dismissed
    // whether or not anything was set.
    if (info.originalImage && puzzleCon_ && puzzleCon_->puzzle()) {
        if (auto cut = dealImagePart::fillImageTo34(info.originalImage)) puzzleCon_->puzzle()->setImage(cut);
    }
    dismissViewController(false);
    imagePicker_.reset();
}

void PintuViewController::imagePickerControllerDidCancel(kit::ImagePickerController*) { dismissViewController(false); }
