#pragma once
// The live preview of a capture session: the picture the camera looks at (kit::CameraScene),
// framed as the session's preset frame seen upright, placed in the view by its gravity, and
// mirrored while the session's camera is the front one. It lives beside the picker because
// it is a view; the session and devices need none.
#include <memory>
#include <optional>
#include <string>

#include "kit/foundation/NotificationCenter.h"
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
    void setPortrait(bool portrait);

    // Where the frame lies in the bounds for its gravity (frame size = the preset's, upright).
    Rect frameRectInBounds() const;

    void draw(BitmapContext& ctx, const Rect& rect) override;
    void didMoveToWindow() override;
    void boundsSizeChanged(Size oldSize) override;

private:
    // Which scene, at which size in pixels.
    struct Framing {
        std::string scene;
        int width = 0, height = 0;
        bool operator==(const Framing&) const = default;
    };
    // What the view shows now, when it shows anything.
    std::optional<Framing> wanted() const;
    // Asks a worker for the wanted framing unless it is made or on its way.
    void refresh();
    void frame(const Framing& want);

    CaptureSessionPtr session_;
    VideoGravity gravity_ = VideoGravity::ResizeAspect;
    bool portrait_ = true;
    // The framed scene last made, and the one on its way from a worker.
    ImagePtr framed_;
    Framing framing_;
    std::optional<Framing> asked_;
    // While in a window: a session starting and a shot moving on change what it shows.
    Observation started_, sceneChanged_;
};

}  // namespace kit
