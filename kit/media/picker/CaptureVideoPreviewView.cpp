#include "kit/media/picker/CaptureVideoPreviewView.h"

#include <algorithm>
#include <cmath>

#include "kit/graphics/BitmapContext.h"
#include "kit/media/CameraScene.h"

namespace kit {

CaptureVideoPreviewView::CaptureVideoPreviewView(CaptureSessionPtr session, const Rect& frame)
    : View(frame), session_(std::move(session)) {
    setBackgroundColor(Color::black());
    setClipsToBounds(true);
    setUserInteractionEnabled(false);
}

void CaptureVideoPreviewView::setVideoGravity(VideoGravity g) {
    gravity_ = g;
    setNeedsDisplay();
}

bool CaptureVideoPreviewView::isMirrored() const {
    if (!session_) return false;
    for (const auto& input : session_->inputs())
        if (input->device()->position() == CaptureDevicePosition::Front) return true;
    return false;
}

Rect CaptureVideoPreviewView::frameRectInBounds() const {
    const Rect b = bounds();
    Size landscape = session_ ? session_->frameSize() : Size{640, 480};
    const Size frame = portrait_ ? Size{landscape.height, landscape.width} : landscape;
    if (gravity_ == VideoGravity::Resize || frame.width <= 0 || frame.height <= 0) return b;
    const double sx = b.width() / frame.width, sy = b.height() / frame.height;
    const double k = gravity_ == VideoGravity::ResizeAspect ? std::min(sx, sy) : std::max(sx, sy);
    const double w = frame.width * k, h = frame.height * k;
    return {b.x() + (b.width() - w) / 2, b.y() + (b.height() - h) / 2, w, h};
}

void CaptureVideoPreviewView::draw(BitmapContext& ctx, const Rect& rect) {
    (void)rect;
    if (!session_ || !session_->isRunning()) return;
    const Rect target = frameRectInBounds();
    const Size landscape = session_->frameSize();
    const double ratio = portrait_ ? landscape.height / landscape.width : landscape.width / landscape.height;
    if (!(ratio > 0) || target.width() <= 0 || target.height() <= 0) return;
    // The frame's content at the drawn size (twice the points, for the screen's scale).
    auto scene = CameraScene::current();
    const int fw = std::max(1, int(std::lround(target.width() * 2)));
    const int fh = std::max(1, int(std::lround(target.width() * 2 / ratio)));
    if (scene != scene_ || Size{double(fw), double(fh)} != framedSize_) {
        scene_ = scene;
        framed_ = CameraScene::filled(scene, fw, fh);
        framedSize_ = {double(fw), double(fh)};
    }
    if (!framed_) return;
    ctx.saveGState();
    ctx.clipToRect(bounds());
    if (isMirrored()) {
        ctx.translateCTM(bounds().width(), 0);
        ctx.scaleCTM(-1, 1);
    }
    ctx.drawImageOriented(target, framed_);
    ctx.restoreGState();
}

}  // namespace kit
