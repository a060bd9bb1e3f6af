#include "kit/media/picker/ImagePickerController.h"

#include "kit/foundation/Log.h"
#include "kit/foundation/Settings.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/Screen.h"

namespace kit {
namespace {

constexpr int kCameraRollRowTag = 1;
constexpr int kFirstPhotoTag = 1000;

// Screens hold their picker weakly: the picker owns them through its stack.
std::shared_ptr<ImagePickerController> pickerOf(const std::weak_ptr<ViewController>& weak) {
    return std::dynamic_pointer_cast<ImagePickerController>(weak.lock());
}

class AlbumListScreen : public ViewController {
public:
    AlbumListScreen(std::weak_ptr<ViewController> picker, size_t count) : picker_(std::move(picker)), count_(count) {
        setTitle(ImagePickerController::kAlbumListTitle);
    }
    void viewDidLoad() override {
        view()->setBackgroundColor(Color::white());
        double width = Screen::mainScreen().bounds().width();
        auto row = Button::withType(ButtonType::Custom, Rect(0, 0, width, 57));
        row->setTag(kCameraRollRowTag);
        row->setTitle(std::string(ImagePickerController::kCameraRollTitle) + " (" + std::to_string(count_) + ")");
        row->setTitleColor(Color::black());
        row->setFont(Font::boldSystemFont(17));
        std::weak_ptr<ViewController> picker = picker_;
        row->addAction([picker] {
            if (auto p = pickerOf(picker)) p->openCameraRoll(true);
        }, ControlEvent::TouchUpInside);
        view()->addSubview(row);
    }

private:
    std::weak_ptr<ViewController> picker_;
    size_t count_;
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
            tile->addAction([picker, i] {
                if (auto p = pickerOf(picker)) p->pickPhotoAtIndex(i);
            }, ControlEvent::TouchUpInside);
            grid->addSubview(tile);
        }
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
    screen.navigationItem().setRightBarButtonItem(
        BarButtonItem::withSystemItem(BarButtonSystemItem::Cancel, [picker](BarButtonItem&) {
            if (auto p = pickerOf(picker)) p->cancel();
        }));
}

}  // namespace

ImagePickerController::ImagePickerController(PhotoAlbum* album) : album_(album) {}

PhotoAlbum& ImagePickerController::album() const { return album_ ? *album_ : PhotoAlbum::shared(); }

bool ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType type) {
    if (type == ImagePickerSourceType::Camera) return false;
    return Settings::shared().getBool(kPhotoLibrarySetting, true);
}

void ImagePickerController::loadView() {
    if (viewControllers().empty()) {
        auto list = std::make_shared<AlbumListScreen>(selfController(), album().assets().size());
        addCancelItem(*list, selfController());
        // Made here, not at construction, so that the navigation delegate set in between hears
        // the first screen as it hears every later one.
        setViewControllers({list}, false);
    }
    NavigationController::loadView();
}

bool ImagePickerController::openCameraRoll(bool animated) {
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
    ImagePtr editedImage = allowsEditing_ ? (edited ? std::move(edited) : image) : nullptr;
    PickedMediaInfo info{kMediaTypeImage, std::move(image), assets[index].url, std::move(editedImage)};
    // The delegate may dismiss and release us: keep ourselves alive through the call.
    auto self = selfController();
    if (auto d = pickerDelegate()) d->imagePickerControllerDidFinishPickingMediaWithInfo(this, info);
    return true;
}

void ImagePickerController::cancel() {
    auto self = selfController();
    if (auto d = pickerDelegate()) d->imagePickerControllerDidCancel(this);
}

}  // namespace kit
