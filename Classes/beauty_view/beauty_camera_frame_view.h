#pragma once
// The frame tool (tool view 2017): a frame picked in the frame strip is laid over the photo,
// the photo is moved, pinched and turned inside it, and sure writes the frame key into
// effect slot 2 with the frame picture and the layer positions; cancel puts back the key of
// the entry (or no frame in special mode). On a spliced collage the frame is drawn into the
// picture by a processing job instead. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "Classes/CameraNew/model/MaterialPictures.h"
#include "Classes/beauty_view/scroll_base_view_change_delegate.h"
#include "Classes/beauty_view/vexa_camera_beauaty_base_view.h"
#include "kit/ui/GestureRecognizer.h"

class scroll_view_base;
namespace kit {
class PictureAsks;
}

class beauty_camera_frame_view : public vexa_camera_beauaty_base_view,
                                 public scroll_base_view_change_delegate,
                                 public frame_scroll_view_effect,
                                 public kit::GestureRecognizerDelegate {
public:
    static constexpr const char* kNoFrame = "beauty_SourcePicture.jpg";
    static constexpr const char* kCardNoFrame = "beauty_Source_heka_Picture.jpg";
    // The pinch never shrinks the photo by more than this in one step (no flip, no
    // singular transform).
    static constexpr double kLeastPinchStep = 0.05;

    // init_with_frame:
    explicit beauty_camera_frame_view(const kit::Rect& frame);
    ~beauty_camera_frame_view() override;

    // After the base: the photo takes touches except on a spliced collage.
    void init_UI() override;
    void init_with_scroll(kit::ViewPtr strip, const std::string& key);

    void frame_scroll_view_effect_change(const std::string& key) override;
    void set_current_key(const std::string& key);
    void save_frame_image();
    void pressedsure(kit::Button* sender) override;
    void pressedno(kit::Button* sender) override;
    void panPiece(kit::PanGestureRecognizer& gesture);
    void scale(kit::PinchGestureRecognizer& gesture);
    void rotatePiece(kit::RotationGestureRecognizer& gesture);
    void touchesBegan(const kit::Touches& touches, const kit::Event& event) override;
    void touchesEnded(const kit::Touches& touches, const kit::Event& event) override;
    void finished_pinjie(const kit::ImagePtr& image) override;
    void finished_view(const kit::ImagePtr& image) override;

    // Facilities nothing calls.
    void set_special_mode_true() { _is_special_mode = true; }
    void pressedscrollButton(kit::Button* sender) override;
    void scrollviewUp();
    void scrollviewDown();
    void initLeftRight();

    // The frame box of a frame picture of this aspect (width over height).
    static kit::Size frameBox(double ratio, double rate);

    double rate() { return view()->bounds().width() / 640; }
    const std::string& currentKey() const { return _current_key; }
    // A picked frame still being made or decoded.
    bool framePending() const;
    const std::string& lastKey() const { return _last_key; }
    bool specialMode() const { return _is_special_mode; }
    double lastPinchScale() const { return lastScale; }
    const std::shared_ptr<scroll_view_base>& strip() const { return scroll_base; }
    const std::shared_ptr<kit::PanGestureRecognizer>& panRecognizer() const { return panGesture; }
    const std::shared_ptr<kit::PinchGestureRecognizer>& pinchRecognizer() const { return pinchRecognizer_; }
    const std::shared_ptr<kit::RotationGestureRecognizer>& rotationRecognizer() const { return rotationGesture; }

private:
    void barsHidden(bool hidden, bool withStripBackground);
    void showFrame(const std::string& key, const kit::ImagePtr& picture, bool severalAspects);
    // The picked frame's picture from the places, through the door's slot.
    void askFrame(const std::string& key, material_pictures::Places places, bool several);

    double lastScale = 1;
    std::string _current_key;
    std::string _last_key;
    std::shared_ptr<scroll_view_base> scroll_base;
    std::shared_ptr<kit::PanGestureRecognizer> panGesture;
    std::shared_ptr<kit::PinchGestureRecognizer> pinchRecognizer_;
    std::shared_ptr<kit::RotationGestureRecognizer> rotationGesture;
    bool _is_special_mode = false;
    // The picked frame's picture: one slot, so a quick run of picks ends with the last one. A
    // pick made on a worker lands only while it is the last (picks_ counts them); drawingPick_
    // is that pick until it has landed, else 0.
    std::unique_ptr<kit::PictureAsks> pictures_;
    uint64_t picks_ = 0;
    uint64_t drawingPick_ = 0;
};
