#pragma once
// The still camera behind the camera screen: builds and runs a capture session, shows the
// live preview, switches cameras, drives flash and torch, follows how the phone is held and
// hands every shot to its delegate as a decoded picture on the main thread. Touch focus and
// exposure with their two indicator frames live here too (the Focus source file). The
// delegate is held weakly; the session is stopped on a worker when the controller closes.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/graphics/Image.h"
#include "kit/media/Accelerometer.h"
#include "kit/media/CaptureOutput.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/ViewController.h"

namespace kit {
class AudioRecorder;
class Button;
class CaptureVideoPreviewView;
class ImagePickerController;
class ImageView;
class Label;
}  // namespace kit

class UIImagePickerAndAVCaptureController;

// Every operation is optional.
class UIImagePickerAndAVCaptureControllerDelegate {
public:
    virtual ~UIImagePickerAndAVCaptureControllerDelegate() = default;
    // A shot (the picker is null), or an album photo from the screen's own picker.
    virtual void UIImagePickerDidFinish(const kit::ImagePtr& image, kit::ImagePickerController* picker) {
        (void)image, (void)picker;
    }
    // A shot asked for that brought no picture (the capture or its decoding failed).
    virtual void UIImagePickerShotFailed() {}
    virtual void openCameraDidFinish() {}
    virtual void imagePickerAndAVCaptureClose() {}
    virtual void captureManagerDidFailWithError(UIImagePickerAndAVCaptureController*, const std::string& error) {
        (void)error;
    }
};

class UIImagePickerAndAVCaptureController : public kit::ViewController,
                                            public kit::AccelerometerDelegate,
                                            public kit::GestureRecognizerDelegate {
public:
    static constexpr const char* kChangeOrientationNotification = "AVCaptureController_ChangeOrientation";
    // Posted by nobody in the system; observed so that a focus-reporting camera can drive the frames.
    static constexpr const char* kDidStartFocusNotification = "Recorder_DidStartFocusOperation";
    static constexpr const char* kDidCompleteFocusNotification = "Recorder_DidCompleteFocusOperation";
    static constexpr const char* kFocusImage = "camera_fouce.png";
    static constexpr const char* kFocusReachedImage = "camera_focus_lightgreen.png";
    static constexpr const char* kExposureImage = "exposure.png";

    UIImagePickerAndAVCaptureController();
    ~UIImagePickerAndAVCaptureController() override;

    // Set-up: views, session, preset from the quality, still or video-frame output, preview.
    // False for a second set-up, a missing camera or input, or an unknown source type.
    bool init(int sourceType, int quality, const kit::Rect& localViewFrame, bool usingDefaultUI);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Flash and torch of the back camera.
    void openFlash();
    void openFlashAuto();
    void closeFlash();
    void useTorch();
    void shutDownTorch();
    void swapFrontAndBackCameras();
    // Position 1 back, 2 front.
    kit::CaptureDevicePtr cameraWithPosition(int position) const;
    kit::CaptureDevicePtr getBackCamera() const;
    kit::CaptureDevicePtr getFrontCamera() const;
    kit::CaptureDevicePtr backFacingCamera() const { return cameraWithPosition(1); }
    kit::CaptureDevicePtr frontFacingCamera() const { return cameraWithPosition(2); }

    void setLocalViewTransform(const kit::AffineTransform& t);
    void topViewAddSubView(const kit::ViewPtr& v);
    // Stops and lets go of a recorder first. False when no capture started (no still output
    // or connection). The shots asked reach the delegate in the order asked, each once,
    // however long each capture takes.
    bool takePhoto();
    // Shots asked and not yet handed to the delegate.
    int shotsInFlight() const { return int(nextShot_ - nextDelivery_); }
    // Stops the recorder when it records, and lets go of it.
    void stopToRecorder();
    static std::shared_ptr<kit::CaptureConnection> connectionWithMediaType(
        const std::string& mediaType, const std::vector<std::shared_ptr<kit::CaptureConnection>>& connections);

    void accelerometerDidAccelerate(kit::Accelerometer*, const kit::Acceleration& acceleration) override;
    // The orientation from an angle in radians, first matching row first (-0.75 gives 1).
    static int orientationForAngle(float angle);
    // Device orientations 1 to 4 map to video orientations 1 to 4; others change nothing.
    void deviceOrientationDidChange(int deviceOrientation);

    void openCamera();
    void onStartView();
    void onVideoError();
    void dismiss(bool clearDelegate);
    void dismiss() { dismiss(true); }
    void closeMe();
    void closeCamera();
    // Shows the error as an alert with the single button "OK".
    void captureManagerDidFailWithError(const std::string& error);
    // "图片方向：" and the orientation's name, logged; the name is returned.
    static std::string judgeImageOrientation(int orientation);

    // --- focus and exposure (the Focus source file)
    void tapToFocusAndExposure(kit::Point tapPoint);
    void moveToExposure(kit::GestureState state, kit::Point location);
    bool gestureRecognizerShouldReceiveTouch(kit::GestureRecognizer*, const kit::Touch& touch) override;
    void focusAndExposure2Center();
    kit::Point convertToPointOfInterestFromViewCoordinates(kit::Point viewCoordinates);
    void exposureAtPoint(kit::Point point);
    void continuousFocusAtPoint(kit::Point point);
    void autoFocusAndExposureAtPoint(kit::Point point);
    void UIImageView2Center(kit::Point point);
    void startFouce();
    void endFouce();
    void fountFouce();
    void fountFouce2();
    void exposureEvent();

    static kit::Rect centreZone() { return {100, 140, 105, 105}; }
    static kit::Rect activeArea() { return {0, 0, 320, 420}; }

    // --- accessors
    void setDelegate(std::weak_ptr<UIImagePickerAndAVCaptureControllerDelegate> d) { delegate = std::move(d); }
    std::shared_ptr<UIImagePickerAndAVCaptureControllerDelegate> getDelegate() const { return delegate.lock(); }
    void setTopView(kit::ViewPtr v) { topView = std::move(v); }
    const kit::ViewPtr& getTopView() const { return topView; }
    void setFocusFrame(std::shared_ptr<kit::ImageView> v) { focusFrame = std::move(v); }
    void setExposureFrame(std::shared_ptr<kit::ImageView> v) { exposureFrame = std::move(v); }
    const std::shared_ptr<kit::ImageView>& getFocusFrame() const { return focusFrame; }
    const std::shared_ptr<kit::ImageView>& getExposureFrame() const { return exposureFrame; }
    int getCameraPosition() const { return cameraPosition; }
    void setCameraPosition(int p) { cameraPosition = p; }
    int getSourceType() const { return sourceType; }
    void setSourceType(int t) { sourceType = t; }
    int getQuality() const { return quality; }
    void setQuality(int q) { quality = q; }
    int getMax() const { return max; }
    void setMax(int m) { max = m; }
    int getOrientation() const { return orientation; }
    // A sound recorder a client may hand over; it ends before every shot.
    void setRecorder(std::shared_ptr<kit::AudioRecorder> r) { recorder = std::move(r); }
    const std::shared_ptr<kit::AudioRecorder>& getRecorder() const { return recorder; }
    int getFlashCount() const { return flashCount; }
    bool getShowPhotoView() const { return showPhotoView; }
    const kit::CaptureDevicePtr& getAvCaptureDevice() const { return avCaptureDevice; }
    const kit::CaptureSessionPtr& getAvCaptureSession() const { return avCaptureSession; }
    const std::shared_ptr<kit::CaptureStillImageOutput>& getStillImageOutput() const { return stillImageOutput; }
    const kit::ViewPtr& getLocalView() const { return localView; }
    const kit::ViewPtr& getFocusAndExposureView() const { return focusAndExposureView; }
    const std::shared_ptr<kit::CaptureVideoPreviewView>& previewLayer() const { return previewLayer_; }
    bool hasBlinkTimers() const { return smallerAlpha || normalAlpha; }
    bool isClosed() const { return closed_; }

private:
    enum class FlashStep { On, Auto, Off, Torch, TorchOff };
    void applyFlashStep(FlashStep step);
    void buildDefaultInterface();
    void addGestures();
    void hideFramesWithoutPointsOfInterest();
    // Main thread: a capture ended (a null picture when it failed); hands over, in order, every
    // shot whose earlier shots were handed over.
    void shotArrived(uint64_t shot, kit::ImagePtr image);
    void invalidateBlinkTimers();
    // Runs a step of this controller later on the main loop (while the controller lives).
    void after(double seconds, void (UIImagePickerAndAVCaptureController::*step)());
    bool lockDevice(const char* what);
    bool eitherCentred() const;
    bool bothCentred() const;
    bool isCentred(const kit::ImageView* frame) const;
    void setFramesScale(double scale);
    void setFramesAlpha(double alpha);

    // Animation steps.
    void setNormalUIImageView();
    void biggerUIImageView();
    void setUIImageViewAlphaNormal();
    void smallerUIImageViewAlpha();
    void setLostUIImageView();
    void setLostUIImageViewnew();
    void setFocusAlpha();
    void setFrameLost();
    void setBlueFrameAlphaSmaller();
    void setBlueFrameAlphaNormal();
    void setExposeFrameAlphaSmaller();
    void setExposeFrameAlphaNormal();

    std::shared_ptr<kit::Button> conbutton;
    kit::CaptureDevicePtr avCaptureDevice;
    kit::CaptureSessionPtr avCaptureSession;
    std::shared_ptr<kit::CaptureStillImageOutput> stillImageOutput;
    kit::ViewPtr localView;
    int sourceType = 0;
    int quality = 0;
    std::weak_ptr<UIImagePickerAndAVCaptureControllerDelegate> delegate;
    bool getImg = false;
    int piece = 0;
    std::shared_ptr<kit::Label> p;
    int max = 0;
    bool usedefaultUI = false;
    kit::ViewPtr topView;
    kit::ViewPtr focusAndExposureView;
    std::shared_ptr<kit::ImageView> focusFrame;
    std::shared_ptr<kit::ImageView> exposureFrame;
    int cameraPosition = 0;
    kit::CaptureDeviceInputPtr videoInput;
    std::shared_ptr<kit::Timer> smallerAlpha, normalAlpha;
    int flashCount = 0;
    bool showPhotoView = false;
    // The camera lock: starting and stopping the session, shared with the closing worker.
    std::shared_ptr<std::mutex> g_CamLock;
    std::shared_ptr<kit::AudioRecorder> recorder;
    int orientation = 1;

    std::shared_ptr<kit::CaptureVideoPreviewView> previewLayer_;
    kit::Observation didStartObservation_, runtimeErrorObservation_, focusStartObservation_, focusEndObservation_;
    bool closed_ = false;
    // Shots by the order asked (main thread only): the next to ask, the next to hand over,
    // and captures that ended before an earlier one.
    uint64_t nextShot_ = 0;
    uint64_t nextDelivery_ = 0;
    std::map<uint64_t, kit::ImagePtr> arrivedEarly_;
};
