/*
 * Builds the picker's screens and links them back to it. For the library source, loadView shows an
 * album list with one camera-roll row; the row pushes a grid of the album's photos, and a tile tap
 * picks that photo. For the camera source, loadView first creates the session, still output and
 * preview in camera_, and CameraScreen lays out the preview, a control bar and the client's
 * overlay. Every screen, button action and capture callback reaches the picker through a weak
 * pointer resolved by pickerOf, and picks and cancels end in the picker delegate. The camera
 * setters store their value and also update the live views when camera_ has built them.
 */
#include "kit/media/picker/ImagePickerController.h"

#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/media/CaptureOutput.h"
#include "kit/media/picker/CaptureVideoPreviewView.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/Screen.h"

namespace kit {
namespace {

constexpr int kCameraRollRowTag = 1;
constexpr int kPosterTag = 2;
// Grid tile i is tagged kFirstPhotoTag + i.
constexpr int kFirstPhotoTag = 1000;

// Screens hold their picker weakly: the picker owns them through its stack.
std::shared_ptr<ImagePickerController> pickerOf(const std::weak_ptr<ViewController>& weak) {
    return std::dynamic_pointer_cast<ImagePickerController>(weak.lock());
}

class AlbumListScreen : public ViewController {
public:
    static constexpr double kRowHeight = 57;

    // `poster`: the picture file of the album's newest photo ("" when it has none).
    AlbumListScreen(std::weak_ptr<ViewController> picker, size_t count, std::string poster)
        : picker_(std::move(picker)), count_(count), poster_(std::move(poster)) {
        setTitle(ImagePickerController::kAlbumListTitle);
    }
    void viewDidLoad() override {
        view()->setBackgroundColor(Color::white());
        double width = Screen::mainScreen().bounds().width();
        // A table-like row: the newest photo as the album's poster, its name and count, an
        // arrow, and a rule under it.
        auto row = Button::withType(ButtonType::Custom, Rect(0, 0, width, kRowHeight));
        row->setTag(kCameraRollRowTag);
        // For example, an album of 12 photos reads "相机胶卷 (12)".
        row->setTitle(std::string(ImagePickerController::kCameraRollTitle) + " (" + std::to_string(count_) + ")");
        row->setTitleColor(Color::black());
        row->setFont(Font::boldSystemFont(17));
        row->setContentHorizontalAlignment(Control::HorizontalAlignment::Left);
        // The left inset, the row height plus 10, starts the title right of the square poster; the
        // right inset of 30 keeps it clear of the arrow.
        row->setTitleEdgeInsets({0, kRowHeight + 10, 0, 30});
        auto poster = std::make_shared<ImageView>(Rect(0, 0, kRowHeight, kRowHeight));
        poster->setTag(kPosterTag);
        poster->setBackgroundColor(Color::gray(0.9));
        // Without a poster path the square stays light gray.
        if (!poster_.empty()) poster->setImage(Image::fromFile(poster_));
        poster->setContentMode(ContentMode::ScaleAspectFill);
        poster->setClipsToBounds(true);
        poster->setUserInteractionEnabled(false);
        row->addSubview(poster);
        auto arrow = std::make_shared<Label>(Rect(width - 24, 0, 14, kRowHeight));
        arrow->setText("›");
        arrow->setFont(Font::boldSystemFont(22));
        arrow->setTextColor(Color::gray(0.6));
        arrow->setBackgroundColor(Color::clear());
        arrow->setUserInteractionEnabled(false);
        row->addSubview(arrow);
        auto rule = std::make_shared<View>(Rect(0, kRowHeight - 1, width, 1));
        rule->setBackgroundColor(Color::gray(0.85));
        rule->setUserInteractionEnabled(false);
        row->addSubview(rule);
        std::weak_ptr<ViewController> picker = picker_;
        // openCameraRoll refuses when the grid is already pushed, so repeated taps push it only
        // once.
        row->addAction([picker] {
            if (auto p = pickerOf(picker)) p->openCameraRoll(true);
        }, ControlEvent::TouchUpInside);
        view()->addSubview(row);
    }

private:
    std::weak_ptr<ViewController> picker_;
    size_t count_;
    std::string poster_;
};

class PhotoGridScreen : public ViewController {
public:
    PhotoGridScreen(std::weak_ptr<ViewController> picker, std::vector<AlbumAsset> assets)
        : picker_(std::move(picker)), assets_(std::move(assets)) {
        setTitle(ImagePickerController::kCameraRollTitle);
    }
    void viewDidLoad() override {
        view()->setBackgroundColor(Color::white());
        Rect b = view()->bounds();
        auto grid = std::make_shared<ScrollView>(Rect(0, 0, b.width(), b.height()));
        grid->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
        constexpr double step = ImagePickerController::kTileSide + ImagePickerController::kTileGap;
        std::weak_ptr<ViewController> picker = picker_;
        for (size_t i = 0; i < assets_.size(); ++i) {
            // With 4 columns, 75-point tiles and 4-point gaps the step is 79, so tile 5 (column 1,
            // row 1) sits at (83, 83).
            Rect frame(ImagePickerController::kTileGap + double(i % ImagePickerController::kColumns) * step,
                       ImagePickerController::kTileGap + double(i / ImagePickerController::kColumns) * step,
                       ImagePickerController::kTileSide, ImagePickerController::kTileSide);
            auto tile = Button::withType(ButtonType::Custom, frame);
            tile->setTag(kFirstPhotoTag + int(i));
            auto thumb = std::make_shared<ImageView>(Rect(0, 0, frame.width(), frame.height()));
            thumb->setImage(Image::fromFile(assets_[i].path));
            thumb->setContentMode(ContentMode::ScaleAspectFill);
            thumb->setClipsToBounds(true);
            thumb->setUserInteractionEnabled(false);
            tile->addSubview(thumb);
            // Only the index travels; pickPhotoAtIndex reads the album again and looks the photo
            // up there.
            tile->addAction([picker, i] {
                if (auto p = pickerOf(picker)) p->pickPhotoAtIndex(i);
            }, ControlEvent::TouchUpInside);
            grid->addSubview(tile);
        }
        // Rows round up: 5 photos make 2 rows and a content height of 4 + 158 = 162; an empty
        // album gives 0 rows and a height of 4.
        size_t rows = (assets_.size() + ImagePickerController::kColumns - 1) / ImagePickerController::kColumns;
        grid->setContentSize(Size(b.width(), ImagePickerController::kTileGap + double(rows) * step));
        view()->addSubview(grid);
    }

private:
    std::weak_ptr<ViewController> picker_;
    std::vector<AlbumAsset> assets_;
};

// The picker's own cancel item on each of its screens (a delegate may replace it).
void addCancelItem(ViewController& screen, std::weak_ptr<ViewController> picker) {
    // This replaces whatever right item the screen had.
    screen.navigationItem().setRightBarButtonItem(
        BarButtonItem::withSystemItem(BarButtonSystemItem::Cancel, [picker](BarButtonItem&) {
            if (auto p = pickerOf(picker)) p->cancel();
        }));
}

}  // namespace

// The camera source's screen: the preview under the camera's own bar (shutter and cancel),
// the client's overlay above both.
class ImagePickerController::CameraScreen : public ViewController {
public:
    explicit CameraScreen(std::weak_ptr<ViewController> picker) : picker_(std::move(picker)) {}
    void viewDidLoad() override;

private:
    std::weak_ptr<ViewController> picker_;
};

// Created only by loadView for the camera source; capturing stays true from the shutter until the
// still's reply reaches the main loop.
struct ImagePickerController::CameraState {
    CaptureSessionPtr session;
    std::shared_ptr<CaptureStillImageOutput> still;
    std::shared_ptr<CaptureVideoPreviewView> preview;
    std::shared_ptr<View> bar;
    bool capturing = false;
};

namespace {
constexpr double kCameraBarHeight = 53;
constexpr int kShutterTag = 2;
constexpr int kCameraCancelTag = 3;

CaptureDevicePosition positionOf(ImagePickerCameraDevice device) {
    return device == ImagePickerCameraDevice::Front ? CaptureDevicePosition::Front : CaptureDevicePosition::Back;
}

// Returns the first video device at the wanted position, or null when there is none.
CaptureDevicePtr cameraAt(ImagePickerCameraDevice device) {
    for (const auto& d : CaptureDevice::devicesWithMediaType(CaptureDevice::kMediaTypeVideo))
        if (d->position() == positionOf(device)) return d;
    return nullptr;
}
}  // namespace

void ImagePickerController::CameraScreen::viewDidLoad() {
    auto picker = pickerOf(picker_);
    // With the picker gone the screen stays empty.
    if (!picker) return;
    view()->setBackgroundColor(Color::black());
    const Rect b = view()->bounds();
    const bool controls = picker->showsCameraControls();
    // With the controls hidden, the preview takes the full height under the bar.
    const double previewHeight = controls ? b.height() - kCameraBarHeight : b.height();
    if (auto preview = std::dynamic_pointer_cast<View>(picker->cameraScreenView())) {
        preview->setFrame({0, 0, b.width(), previewHeight});
        preview->setTransform(picker->cameraViewTransform());
        view()->addSubview(preview);
    }
    auto bar = std::make_shared<View>(Rect(0, b.height() - kCameraBarHeight, b.width(), kCameraBarHeight));
    bar->setBackgroundColor(Color::fromWords(40, 40, 40));
    // The bar is always built and only hidden, so setShowsCameraControls can show it later.
    bar->setHidden(!controls);
    auto shutter = Button::withType(ButtonType::Custom, Rect(b.width() / 2 - 40, 6, 80, 41));
    shutter->setTag(kShutterTag);
    shutter->setTitle("拍照");
    shutter->setTitleColor(Color::white());
    std::weak_ptr<ViewController> weak = picker_;
    shutter->addAction([weak] {
        if (auto p = pickerOf(weak)) p->takePicture();
    }, ControlEvent::TouchUpInside);
    bar->addSubview(shutter);
    auto cancel = Button::withType(ButtonType::Custom, Rect(b.width() - 70, 6, 60, 41));
    cancel->setTag(kCameraCancelTag);
    cancel->setTitle("取消");
    cancel->setTitleColor(Color::white());
    cancel->addAction([weak] {
        if (auto p = pickerOf(weak)) p->cancel();
    }, ControlEvent::TouchUpInside);
    bar->addSubview(cancel);
    view()->addSubview(bar);
    // Kept so setShowsCameraControls can reach the bar, and setCameraOverlayView can reach the
    // screen through the bar's superview.
    picker->camera_->bar = bar;
    // Added last so the overlay lies above both the preview and the bar.
    if (auto overlay = picker->cameraOverlayView()) view()->addSubview(overlay);
}

ImagePickerController::ImagePickerController(PhotoAlbum* album) : album_(album) {}

bool ImagePickerController::isCameraDeviceAvailable(ImagePickerCameraDevice device) {
    return cameraAt(device) != nullptr;
}

bool ImagePickerController::isFlashAvailableForCameraDevice(ImagePickerCameraDevice device) {
    auto d = cameraAt(device);
    return d && d->hasFlash();
}

void ImagePickerController::setShowsCameraControls(bool shows) {
    showsCameraControls_ = shows;
    if (camera_ && camera_->bar) camera_->bar->setHidden(!shows);
}

void ImagePickerController::setCameraOverlayView(std::shared_ptr<View> overlay) {
    // An overlay being set again is left in place; a different old one leaves the screen.
    if (cameraOverlayView_ && cameraOverlayView_ != overlay) cameraOverlayView_->removeFromSuperview();
    cameraOverlayView_ = std::move(overlay);
    // Before the camera screen is built the overlay is only stored, and CameraScreen::viewDidLoad
    // adds it.
    if (camera_ && camera_->bar && cameraOverlayView_) {
        if (auto screen = camera_->bar->superview()) screen->addSubview(cameraOverlayView_);
    }
}

void ImagePickerController::setCameraViewTransform(const AffineTransform& t) {
    cameraViewTransform_ = t;
    if (camera_ && camera_->preview) camera_->preview->setTransform(t);
}

void ImagePickerController::setCameraDevice(ImagePickerCameraDevice device) {
    // An unavailable camera is ignored and the current one kept; before loadView the choice is
    // only remembered for it.
    if (!isCameraDeviceAvailable(device)) return;
    cameraDevice_ = device;
    if (!camera_ || !camera_->session) return;
    auto input = CaptureDeviceInput::deviceInputWithDevice(cameraAt(device));
    if (!input) return;
    camera_->session->beginConfiguration();
    // Walks a copy, so removing inputs cannot disturb the list being walked.
    for (auto old : std::vector<CaptureDeviceInputPtr>(camera_->session->inputs())) camera_->session->removeInput(old);
    camera_->session->addInput(input);
    camera_->session->commitConfiguration();
    if (camera_->preview) camera_->preview->setNeedsDisplay();
}

std::shared_ptr<View> ImagePickerController::cameraScreenView() const {
    return camera_ ? camera_->preview : nullptr;
}

View* ImagePickerController::cameraBarView() const { return camera_ ? camera_->bar.get() : nullptr; }

View* ImagePickerController::cameraPreviewView() const { return camera_ ? camera_->preview.get() : nullptr; }

bool ImagePickerController::takePicture() {
    // Fails for a non-camera source, before the camera is built, without a still output, or while
    // a still is already on its way.
    if (sourceType_ != ImagePickerSourceType::Camera || !camera_ || !camera_->still || camera_->capturing) return false;
    auto connections = camera_->still->connections();
    if (connections.empty()) return false;
    // Set before the asynchronous call so a second shutter tap returns false until the reply
    // clears it.
    camera_->capturing = true;
    std::weak_ptr<ViewController> weak = selfController();
    camera_->still->captureStillImageAsynchronouslyFromConnection(
        connections.front(), [weak](std::optional<std::string> jpeg, const std::string& error) {
            // A worker: decode here, hand over on the main loop to a picker still alive.
            ImagePtr photo = jpeg ? Image::decode(*jpeg) : nullptr;
            RunLoop::main().post([weak, photo, error] {
                auto self = pickerOf(weak);
                if (!self) return;
                // Cleared on failure too, so the shutter works again after a missed picture.
                if (self->camera_) self->camera_->capturing = false;
                if (!photo) {
                    Log::warning("image picker: the camera gave no picture: " + error);
                    return;
                }
                // A camera still has no asset URL and no edited picture, whatever allowsEditing
                // says.
                PickedMediaInfo info{kMediaTypeImage, photo, "", nullptr};
                if (auto d = self->pickerDelegate()) d->imagePickerControllerDidFinishPickingMediaWithInfo(self.get(), info);
            });
        });
    return true;
}

PhotoAlbum& ImagePickerController::album() const { return album_ ? *album_ : PhotoAlbum::shared(); }

bool ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType type) {
    if (type == ImagePickerSourceType::Camera)
        return !CaptureDevice::devicesWithMediaType(CaptureDevice::kMediaTypeVideo).empty();
    // Every non-camera source depends on this one setting, which is on when unset.
    return Settings::shared().getBool(kPhotoLibrarySetting, true);
}

void ImagePickerController::loadView() {
    // Only the first load with no screens builds the camera; the session starts running before its
    // screen exists.
    if (viewControllers().empty() && sourceType_ == ImagePickerSourceType::Camera) {
        camera_ = std::make_shared<CameraState>();
        camera_->session = CaptureSession::create();
        camera_->session->setSessionPreset(CaptureSessionPreset::Photo);
        if (auto input = CaptureDeviceInput::deviceInputWithDevice(cameraAt(cameraDevice_)))
            camera_->session->addInput(input);
        camera_->still = std::make_shared<CaptureStillImageOutput>();
        camera_->session->addOutput(camera_->still);
        camera_->preview = std::make_shared<CaptureVideoPreviewView>(camera_->session, Rect{});
        camera_->preview->setVideoGravity(VideoGravity::ResizeAspectFill);
        camera_->session->startRunning();
        setNavigationBarHidden(true, false);
        setViewControllers({std::make_shared<CameraScreen>(selfController())}, false);
    }
    // Also reached by the camera source when the camera branch did not run, for instance when
    // screens were set beforehand.
    if (viewControllers().empty()) {
        const auto& assets = album().assets();
        auto list = std::make_shared<AlbumListScreen>(selfController(), assets.size(),
                                                      assets.empty() ? std::string() : assets.back().path);
        addCancelItem(*list, selfController());
        // Made here, not at construction, so that the navigation delegate set in between hears
        // the first screen as it hears every later one.
        setViewControllers({list}, false);
    }
    NavigationController::loadView();
}

bool ImagePickerController::openCameraRoll(bool animated) {
    // More than one screen means the grid, or another pushed screen, is already above the list.
    if (viewControllers().size() > 1) return false;
    auto grid = std::make_shared<PhotoGridScreen>(selfController(), album().assets());
    addCancelItem(*grid, selfController());
    pushViewController(grid, animated);
    return true;
}

bool ImagePickerController::pickPhotoAtIndex(size_t index, ImagePtr edited) {
    auto assets = album().assets();
    if (index >= assets.size()) return false;
    auto image = Image::fromFile(assets[index].path);
    if (!image) {
        Log::warning("image picker: photo " + assets[index].id + " does not decode");
        return false;
    }
    // Without editing the edited picture is null; with editing it is the given edit, or the
    // original when none is given.
    ImagePtr editedImage = allowsEditing_ ? (edited ? std::move(edited) : image) : nullptr;
    PickedMediaInfo info{kMediaTypeImage, std::move(image), assets[index].url, std::move(editedImage)};
    // The delegate may dismiss and release us: keep ourselves alive through the call.
    auto self = selfController();
    if (auto d = pickerDelegate()) d->imagePickerControllerDidFinishPickingMediaWithInfo(this, info);
    return true;
}

void ImagePickerController::cancel() {
    // Held here as in pickPhotoAtIndex, so a delegate that dismisses the picker cannot free it
    // during the call.
    auto self = selfController();
    if (auto d = pickerDelegate()) d->imagePickerControllerDidCancel(this);
}

}  // namespace kit
