#pragma once
// The live preview of a capture session: the picture the camera looks at (kit::CameraScene),
// framed as the session's preset frame seen upright, placed in the view by its gravity, and
// mirrored while the session's camera is the front one. It lives beside the picker because
// it is a view; the session and devices need none.
#include <memory>

#include "kit/graphics/Image.h"
#include "kit/media/CaptureSession.h"
#include "kit/ui/View.h"

namespace kit {

enum class VideoGravity { Resize, ResizeAspect, ResizeAspectFill };

class CaptureVideoPreviewView : public View {
public:
    CaptureVideoPreviewView(CaptureSessionPtr session, const Rect& frame);

    const CaptureSessionPtr& session() const { return session_; }
    VideoGravity videoGravity() const { return gravity_; }
    void setVideoGravity(VideoGravity g);
    // True while the session's camera is the front one.
    bool isMirrored() const;
    bool isOrientationSupported() const { return true; }
    bool isPortrait() const { return portrait_; }
    void setPortrait(bool portrait) { portrait_ = portrait; }

    // Where the frame lies in the bounds for its gravity (frame size = the preset's, upright).
    Rect frameRectInBounds() const;

    void draw(BitmapContext& ctx, const Rect& rect) override;

private:
    CaptureSessionPtr session_;
    VideoGravity gravity_ = VideoGravity::ResizeAspect;
    bool portrait_ = true;
    // The framed scene at the size last drawn.
    ImagePtr scene_;
    ImagePtr framed_;
    Size framedSize_;
};

}  // namespace kit
