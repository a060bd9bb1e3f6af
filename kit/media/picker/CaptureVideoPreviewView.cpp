/*
 * Draws a capture session's live picture: a worker scales the current camera scene to the pixel
 * size the view needs, and draw paints the last result into the rectangle the gravity gives,
 * flipped horizontally while a front camera feeds the session. Window entry, bounds, gravity and
 * orientation changes, the session-start and scene-change notifications, and draw itself all call
 * refresh. refresh computes the wanted framing and starts a worker only when that framing is
 * neither shown nor already requested. A worker reply that no longer matches the latest request is
 * dropped, so only the newest framing reaches the screen.
 */
#include "kit/media/picker/CaptureVideoPreviewView.h"

#include <algorithm>
#include <cmath>

#include "kit/foundation/WorkerPool.h"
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
    refresh();
}

void CaptureVideoPreviewView::setPortrait(bool portrait) {
    portrait_ = portrait;
    refresh();
}

void CaptureVideoPreviewView::didMoveToWindow() {
    // Leaving the window ends both observations, so a detached view gets no more refreshes.
    if (!window()) {
        started_.reset();
        sceneChanged_.reset();
        return;
    }
    // The observers hold the view weakly, so the notification center never keeps a removed view
    // alive.
    std::weak_ptr<Responder> weak = weak_from_this();
    const auto again = [weak](const Notification&) {
        if (auto self = std::dynamic_pointer_cast<CaptureVideoPreviewView>(weak.lock())) self->refresh();
    };
    auto& center = NotificationCenter::defaultCenter();
    started_ = center.addObserver(CaptureSession::kDidStartRunningNotification, again);
    sceneChanged_ = center.addObserver(CameraScene::kDidChangeNotification, again);
    refresh();
}

void CaptureVideoPreviewView::boundsSizeChanged(Size oldSize) {
    View::boundsSizeChanged(oldSize);
    refresh();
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
    // Resize stretches to the bounds; a zero frame size also falls back to the bounds, which
    // avoids dividing by zero below.
    if (gravity_ == VideoGravity::Resize || frame.width <= 0 || frame.height <= 0) return b;
    const double sx = b.width() / frame.width, sy = b.height() / frame.height;
    // With bounds 320×480 and an upright frame 480×640, sx is 0.667 and sy is 0.75. ResizeAspect
    // takes 0.667, giving 320×427 with about 26.7 points above and below. ResizeAspectFill takes
    // 0.75, giving 360×480 placed 20 points left of the bounds, and the clipping cuts off the
    // overflow.
    const double k = gravity_ == VideoGravity::ResizeAspect ? std::min(sx, sy) : std::max(sx, sy);
    const double w = frame.width * k, h = frame.height * k;
    return {b.x() + (b.width() - w) / 2, b.y() + (b.height() - h) / 2, w, h};
}

std::optional<CaptureVideoPreviewView::Framing> CaptureVideoPreviewView::wanted() const {
    if (!session_ || !session_->isRunning()) return std::nullopt;
    const Rect target = frameRectInBounds();
    const Size landscape = session_->frameSize();
    const double ratio = portrait_ ? landscape.height / landscape.width : landscape.width / landscape.height;
    // The ratio is the upright frame's width over height; the negated test also rejects a zero or
    // NaN ratio.
    if (!(ratio > 0) || target.width() <= 0 || target.height() <= 0) return std::nullopt;
    // The frame's content at the drawn size (twice the points, for the screen's scale).
    const int fw = std::max(1, int(std::lround(target.width() * 2)));
    // The pixel height comes from the width and the ratio, not from the target's height. For
    // example, a 360-point-wide target with ratio 0.75 asks for 720×960.
    const int fh = std::max(1, int(std::lround(target.width() * 2 / ratio)));
    return Framing{CameraScene::currentName(), fw, fh};
}

void CaptureVideoPreviewView::refresh() {
    const auto want = wanted();
    // Skipped when nothing should show, when this framing is already drawn, or when a worker is
    // already making it.
    if (want && *want != framing_ && want != asked_) frame(*want);
}

void CaptureVideoPreviewView::draw(BitmapContext& ctx, const Rect& rect) {
    (void)rect;
    if (!session_ || !session_->isRunning()) return;
    // Refreshing here catches size or scene changes that did not come through a notification.
    refresh();
    // Until it comes, the frame before it (or the black background).
    if (!framed_) return;
    const Rect target = frameRectInBounds();
    ctx.saveGState();
    ctx.clipToRect(bounds());
    // Translating by the width and then scaling x by -1 maps x to width - x, so the whole picture
    // flips inside the bounds.
    if (isMirrored()) {
        ctx.translateCTM(bounds().width(), 0);
        ctx.scaleCTM(-1, 1);
    }
    ctx.drawImageOriented(target, framed_);
    ctx.restoreGState();
}

void CaptureVideoPreviewView::frame(const Framing& want) {
    // Reading a photo and scaling it is work for a worker: on the main thread it would hold the
    // camera's first frame, and the one after every shot.
    auto self = std::dynamic_pointer_cast<CaptureVideoPreviewView>(weak_from_this().lock());
    if (!self) return;
    // Recorded before posting, so the reply can tell whether it is still the latest request.
    asked_ = want;
    WorkerPool::shared().postTaskAndReply(
        self, [want] { return CameraScene::filled(CameraScene::current(), want.width, want.height); },
        [want](CaptureVideoPreviewView& view, ImagePtr framed) {
            if (view.asked_ != want) return;  // a later framing is on its way
            // Clearing the request lets refresh ask again once this framing falls out of date.
            view.asked_.reset();
            view.framed_ = std::move(framed);
            view.framing_ = want;
            view.setNeedsDisplay();
        });
}

}  // namespace kit
