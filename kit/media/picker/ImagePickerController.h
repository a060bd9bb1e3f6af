#pragma once
// The photo-library picker: presented modally, it runs its own navigation (the album list
// titled "相册", then one album's photos) and tells its delegate which photo was picked or that
// the user cancelled. Its navigation delegate hears every screen it is about to show. It lives
// beside the album (kit_media_picker) because it needs views, which the album does not.
#include <memory>
#include <string>

#include "kit/graphics/Image.h"
#include "kit/media/PhotoAlbum.h"
#include "kit/ui/NavigationController.h"

namespace kit {

class ImagePickerController;

enum class ImagePickerSourceType { PhotoLibrary, Camera, SavedPhotosAlbum };
// The platform's numbering.
enum class ImagePickerCameraDevice { Rear = 0, Front = 1 };
enum class ImagePickerCameraFlashMode { Off = -1, Auto = 0, On = 1 };

// What a pick carries: the media type ("public.image"), the picture as stored and its asset URL;
// with editing allowed also the edited picture (null otherwise).
struct PickedMediaInfo {
    std::string mediaType;
    ImagePtr originalImage;
    std::string referenceURL;
    ImagePtr editedImage;
};

class ImagePickerControllerDelegate {
public:
    virtual ~ImagePickerControllerDelegate() = default;
    virtual void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController*, const PickedMediaInfo&) {}
    virtual void imagePickerControllerDidCancel(ImagePickerController*) {}
};

class ImagePickerController : public NavigationController {
public:
    static constexpr const char* kMediaTypeImage = "public.image";
    static constexpr const char* kAlbumListTitle = "相册";
    static constexpr const char* kCameraRollTitle = "相机胶卷";
    // Setting that turns the photo library off ("false"); on by default.
    static constexpr const char* kPhotoLibrarySetting = "photoLibraryAvailable";
    // Photos per row of an album and the side of a photo tile, in points.
    static constexpr int kColumns = 4;
    static constexpr double kTileSide = 75;
    static constexpr double kTileGap = 4;

    // Picks from `album`, or from the device's album when none is given (it must outlive us).
    explicit ImagePickerController(PhotoAlbum* album = nullptr);

    // The camera is there when the settings give the phone a camera (kit::CaptureDevice).
    static bool isSourceTypeAvailable(ImagePickerSourceType type);
    static bool isCameraDeviceAvailable(ImagePickerCameraDevice device);
    static bool isFlashAvailableForCameraDevice(ImagePickerCameraDevice device);

    ImagePickerSourceType sourceType() const { return sourceType_; }
    void setSourceType(ImagePickerSourceType t) { sourceType_ = t; }
    bool allowsEditing() const { return allowsEditing_; }
    void setAllowsEditing(bool e) { allowsEditing_ = e; }

    // The camera source: its own controls (a bar with the shutter and cancel) shown or not,
    // a view laid over the preview, the preview's transform, the camera and its flash.
    bool showsCameraControls() const { return showsCameraControls_; }
    void setShowsCameraControls(bool shows);
    const std::shared_ptr<View>& cameraOverlayView() const { return cameraOverlayView_; }
    void setCameraOverlayView(std::shared_ptr<View> overlay);
    const AffineTransform& cameraViewTransform() const { return cameraViewTransform_; }
    void setCameraViewTransform(const AffineTransform& t);
    ImagePickerCameraDevice cameraDevice() const { return cameraDevice_; }
    void setCameraDevice(ImagePickerCameraDevice device);
    ImagePickerCameraFlashMode cameraFlashMode() const { return cameraFlashMode_; }
    void setCameraFlashMode(ImagePickerCameraFlashMode mode) { cameraFlashMode_ = mode; }
    // The camera screen's bar of controls and its preview (null before the camera shows).
    View* cameraBarView() const;
    View* cameraPreviewView() const;
    // Takes a still of what the camera sees; the delegate gets it as a pick on the main loop
    // (nothing while another still is on its way or when the source is not the camera).
    bool takePicture();

    void setPickerDelegate(std::weak_ptr<ImagePickerControllerDelegate> d) { pickerDelegate_ = std::move(d); }
    std::shared_ptr<ImagePickerControllerDelegate> pickerDelegate() const { return pickerDelegate_.lock(); }

    // The driver's side (tests, the host's taps end here too).
    // Opens the camera roll from the album list; false when it is open already.
    bool openCameraRoll(bool animated = false);
    // Picks photo `index` of the album (oldest first); false when there is no such photo or
    // it does not decode (logged, nothing reaches the delegate). With editing allowed the
    // pick carries `edited` as its edited picture, or the photo itself when none is given.
    bool pickPhotoAtIndex(size_t index, ImagePtr edited = nullptr);
    // As the picker's own cancel does.
    void cancel();

    void loadView() override;

private:
    PhotoAlbum& album() const;

    struct CameraState;
    class CameraScreen;
    friend class CameraScreen;
    std::shared_ptr<View> cameraScreenView() const;

    PhotoAlbum* album_;
    ImagePickerSourceType sourceType_ = ImagePickerSourceType::PhotoLibrary;
    bool showsCameraControls_ = true;
    std::shared_ptr<View> cameraOverlayView_;
    AffineTransform cameraViewTransform_;
    ImagePickerCameraDevice cameraDevice_ = ImagePickerCameraDevice::Rear;
    ImagePickerCameraFlashMode cameraFlashMode_ = ImagePickerCameraFlashMode::Auto;
    std::shared_ptr<CameraState> camera_;
    bool allowsEditing_ = false;
    std::weak_ptr<ImagePickerControllerDelegate> pickerDelegate_;
};

}  // namespace kit
