// The crop step's photo placement: pan, pinch, the direct touch handler, the quarter turn,
// the re-fit after a turn and the cover snap that ends them.
#include <cmath>

#include "Classes/CameraNew/PickerImageController.h"
#include "Classes/CameraNew/model/CropGeometry.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/ImageView.h"

namespace {

// Where the current one-finger pan began, in the photo view; shared by both crop steps.
kit::Point g_panAnchor;

// Rejects rects that have any NaN or infinite component, so a degenerate snap result is never
// applied.
bool finite(const kit::Rect& r) {
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

// Straight-line distance between two points.
double distance(kit::Point a, kit::Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

// The geometry comes from crop_geometry::coverSnap using the photo and box frames. A non-finite
// result leaves the photo where it is.
void PickerImageController::coverSnap() {
    const kit::Rect snapped = crop_geometry::coverSnap(imageView->frame(), rateImageView->frame());
    if (finite(snapped)) imageView->setFrame(snapped);
}

// Pan moves the photo through its transform. Locations are taken in the photo view's own
// coordinates, and the anchor is set only on Began. Ending the pan snaps the photo to cover the
// box.
void PickerImageController::movieImageFun(kit::GestureRecognizer& pan) {
    switch (pan.state()) {
    case kit::GestureState::Began:
        g_panAnchor = pan.locationInView(imageView.get());
        break;
    case kit::GestureState::Changed: {
        const kit::Point at = pan.locationInView(imageView.get());
        const double dx = at.x - g_panAnchor.x, dy = at.y - g_panAnchor.y;
        // A non-finite offset is skipped, so one bad event cannot corrupt the transform.
        if (std::isfinite(dx) && std::isfinite(dy)) imageView->setTransform(imageView->transform().translated(dx, dy));
        break;
    }
    case kit::GestureState::Ended:
        coverSnap();
        break;
    default:
        break;
    }
}

// The recognizer's scale counts from the start of the gesture. Dividing by the previous scale
// turns it into a per-event step, e.g. 1.0 → 1.2 → 1.5 gives steps 1.2 and 1.25. When the gesture
// ends, the photo is grown to at least the box and then snapped.
void PickerImageController::scaleToPiece(kit::GestureRecognizer& recognizer) {
    auto* pinch = dynamic_cast<kit::PinchGestureRecognizer*>(&recognizer);
    if (!pinch) return;
    const kit::GestureState state = pinch->state();
    if (state == kit::GestureState::Began || state == kit::GestureState::Changed) {
        // Resetting to 1 on Began makes the first step equal to the recognizer's own scale.
        if (state == kit::GestureState::Began) pinchScale_ = 1;
        const double step = pinchScale_ > 0 ? pinch->scale / pinchScale_ : 1;
        pinchScale_ = pinch->scale;
        const kit::Rect f = imageView->frame();
        const kit::Size own = imageView->image() ? imageView->image()->size() : f.size;
        double factor = step;
        // Beyond the photo's own size: shrink a tenth per event until it fits again.
        if (f.width() > own.width || f.height() > own.height) factor = 0.9;
        // A zero, negative or NaN factor would collapse or corrupt the transform, so it is
        // skipped.
        if (std::isfinite(factor) && factor > 0) imageView->setTransform(imageView->transform().scaled(factor, factor));
        return;
    }
    // Cancelled or failed pinches leave the photo where the pinch left it.
    if (state != kit::GestureState::Ended) return;
    const kit::Rect box = rateImageView->frame();
    kit::Rect f = imageView->frame();
    // Too narrow: widen to the box, keeping the aspect ratio. Box 300×400 and photo 200×150 give
    // 300×225. The height check then reads the new frame: 400/225 × 300 ≈ 533×400.
    if (f.width() < box.width() && f.width() > 0)
        imageView->setFrame({f.x(), f.y(), box.width(), box.width() / f.width() * f.height()});
    f = imageView->frame();
    if (f.height() < box.height() && f.height() > 0)
        imageView->setFrame({f.x(), f.y(), box.height() / f.height() * f.width(), box.height()});
    coverSnap();
}

// Handles direct touches. One finger on the photo drags it, but only while it still covers the
// box. Two fingers resize it about its centre, between the box size and the max size. Both can
// happen on one event.
void PickerImageController::touchesMoved(const kit::Touches& touches, const kit::Event& event) {
    if (touches.empty()) return;
    bool onPhoto = false;
    // Any touch in the event that lies on the photo enables dragging. The movement itself is read
    // from the first changed touch.
    for (const auto& t : event.allTouches)
        if (t && t->view.lock().get() == imageView.get()) onPhoto = true;
    if (onPhoto) {
        const kit::Touch& t = *touches.front();
        const kit::Point now = t.locationInView(imageView.get()), before = t.previousLocationInView(imageView.get());
        const double dx = now.x - before.x, dy = now.y - before.y;
        const kit::Rect f = imageView->frame(), b = rateImageView->frame();
        if (!std::isfinite(dx) || !std::isfinite(dy)) return;
        // Exact equality picks the axis: equal heights allow only horizontal moves, equal widths
        // only vertical, and larger on both sides allows both. Box x 10 width 300 with photo x 0
        // width 400: dx +15 rejects (15 > 10), while dx -50 accepts (right edge 350 ≥ 310).
        if (b.height() == f.height()) {
            const double x = f.x() + dx;
            if (x > b.x() || b.x() + b.width() > x + f.width()) return;
            imageView->setFrame({x, f.y(), f.width(), f.height()});
        } else if (b.width() == f.width()) {
            const double y = f.y() + dy;
            if (y > b.y() || b.y() + b.height() > y + f.height()) return;
            imageView->setFrame({f.x(), y, f.width(), f.height()});
        } else if (b.width() < f.width() && b.height() < f.height()) {
            const double x = f.x() + dx, y = f.y() + dy;
            if (x > b.x() || b.x() + b.width() > x + f.width() || y > b.y() || b.y() + b.height() > y + f.height())
                return;
            imageView->setFrame({x, y, f.width(), f.height()});
        } else {
            // No case fits, so the frame is set back to itself unchanged.
            imageView->setFrame(f);
        }
    }
    if (touches.size() < 2) return;
    const double before = distance(touches[0]->previousWindowLocation, touches[1]->previousWindowLocation);
    const double now = distance(touches[0]->windowLocation, touches[1]->windowLocation);
    // Two fingers at one point give no ratio: nothing changes.
    if (!(before > 0) || !(now > 0)) return;
    // k is the old spread over the new one. Fingers going from 100 to 125 apart give k = 0.8, so a
    // width of 400 becomes 500.
    const double k = before / now;
    const kit::Rect f = imageView->frame(), b = rateImageView->frame();
    const double w = f.width() / k, h = f.height() / k;
    if (!std::isfinite(w) || !std::isfinite(h)) return;
    // An out-of-range size rejects the whole step. There is no clamping, so the photo stays at its
    // last size.
    if (w < b.width() || h < b.height() || w > maxImageViewWidth || h > maxImageViewHeight) return;
    // The centre is saved before the frame is replaced, so the resize happens around the photo's
    // centre.
    const kit::Point centre = imageView->center();
    imageView->setFrame({0, 0, w, h});
    imageView->setCenter(centre);
}

// Rotates by a quarter turn in radians, one way for kTurnTag and the other way otherwise. The
// angle is kept in degrees and reset to 0 at ±360 (e.g. 270 + 90 → 0). The photo and boxes are
// then re-fitted, the box is recentred, and the photo snapped. The cover image is taken last so it
// matches the final placement.
void PickerImageController::turnpicchange(int tag) {
    const double quarter = tag == kTurnTag ? 1.5707964 : -1.5707964;
    imageView->setTransform(imageView->transform().rotated(quarter));
    int angle = turnAngle() + (tag == kTurnTag ? 90 : -90);
    if (std::abs(angle) >= 360) angle = 0;
    setTurnAngle(angle);
    fitToBound();
    rateImageView->setCenter(cp);
    coverSnap();
    coverView->setImage(getCoverImage(*rateImageView));
}

// Packs the three box sizes for refitAfterTurn, which returns a new photo size and new box sizes.
// All three sizes are written back, so a later ratio switch uses the refitted ones. Only the
// active ratio's box is placed, and with no ratio flag set none is.
void PickerImageController::fitToBound() {
    crop_geometry::Boxes before;
    before.side = zhengWidth;
    before.box43 = {width, height};
    before.box169 = {width_169, height_169};
    const crop_geometry::TurnFit fit = crop_geometry::refitAfterTurn(imageView->frame().size, before);
    imageView->setFrame({0, 0, fit.photoView.width, fit.photoView.height});
    imageView->setCenter(cp);
    zhengWidth = fit.boxes.side;
    width = fit.boxes.box43.width;
    height = fit.boxes.box43.height;
    width_169 = fit.boxes.box169.width;
    height_169 = fit.boxes.box169.height;
    if (is11) placeBox(zhengWidth, zhengWidth);
    else if (is43) placeBox(width, height);
    else if (is169) placeBox(width_169, height_169);
    rateImageView->setCenter(cp);
}
