// The shake collage: the layout pass, the animated layout change with its sound, and the
// editing of single photos by touch and by the zoom buttons.
#include <cmath>

#include "Classes/CameraNew/PintuViewController.h"
#include "Classes/CameraNew/model/PintuShakeLayouts.h"
#include "VexaImage/face/ImageUtil.h"
#include "kit/foundation/Log.h"
#include "kit/media/AudioPlayer.h"
#include "kit/ui/Animation.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Window.h"

// Rebuilds the shake canvas: one clipping cell per photo at the initial layout, the photo fitted
// and centred in it, then the hint shown again. Both the canvas and the puzzle view must exist, or
// nothing changes.
void PintuViewController::sendShakeView() {
    if (!shakeImageView || !puzzleView_) return;
    const size_t n = imageArray ? imageArray->size() : 0;
    const pintu_shake::Layout* initial = pintu_shake::initialLayout(n);
    twopic = pintu_shake::layoutList(n);
    // All three lists are emptied first, so an unsupported count leaves them empty and later edits
    // and changes find nothing to work on.
    addManyBackView.clear();
    addManyImageView.clear();
    imagebackViewArray.clear();
    if (!initial || !twopic) {
        kit::Log::warning("collage: a shake collage needs 2 to 8 photos, not " + std::to_string(n));
    } else {
        imagebackViewArray = *initial;
        for (size_t i = 0; i < n; ++i) {
            const kit::Rect& r = (*initial)[i];
            auto cell = kit::View::make<kit::View>(r);
            cell->setClipsToBounds(true);
            cell->setUserInteractionEnabled(true);
            cell->setMultipleTouchEnabled(true);
            const kit::ImagePtr& photo = (*imageArray)[i];
            auto photoView = kit::View::make<kit::ImageView>(photo);
            // Fits the photo to the cell's size, with a null photo counting as zero size.
            const kit::Size fit = pintu_shake::buildFit(r.size, photo ? photo->size() : kit::Size());
            photoView->setFrame({0, 0, fit.width, fit.height});
            photoView->setCenter({r.width() / 2, r.height() / 2});
            photoView->setUserInteractionEnabled(true);
            photoView->setMultipleTouchEnabled(true);
            cell->addSubview(photoView);
            shakeImageView->addSubview(cell);
            addManyBackView.push_back(cell);
            addManyImageView.push_back(photoView);
        }
    }
    // The hint goes back on each rebuild and comes off after kHintSeconds or at the first change.
    if (shaketixing) puzzleView_->addSubview(shaketixing);
    // Only one hint timer is pending: the earlier one is stopped first.
    if (hintTimer_) hintTimer_->invalidate();
    std::weak_ptr<char> alive = alive_;
    // The weak alive_ token makes a timer that fires after the screen is gone do nothing.
    hintTimer_ = kit::Timer::scheduled(kit::seconds(kHintSeconds), false, [this, alive](kit::Timer&) {
        if (!alive.expired()) cleartixing();
    });
}

void PintuViewController::cleartixing() {
    if (shaketixing) shaketixing->removeFromSuperview();
}

void PintuViewController::changeshake() {
    cleartixing();
    // The sound plays on every change, even when there is no layout to apply.
    if (m_pLongMusicPlayer) m_pLongMusicPlayer->play();
    if (!twopic || twopic->empty() || addManyBackView.empty()) return;
    // With no random source layout 0 is used, and a draw outside the list also falls back to 0.
    const size_t drawn = random_ ? random_(twopic->size()) : 0;
    const pintu_shake::Layout& layout = (*twopic)[drawn < twopic->size() ? drawn : 0];
    kit::ViewAnimation::beginAnimations(kChangeAnimation);
    kit::ViewAnimation::setAnimationDuration(kChangeSeconds);
    for (size_t i = 0; i < addManyBackView.size() && i < layout.size(); ++i) {
        const kit::Rect& r = layout[i];
        addManyBackView[i]->setFrame(r);
        auto& photoView = addManyImageView[i];
        // Each photo is refitted from its current size to the new cell and centred in it, inside
        // the same animation as the cells.
        const kit::Size fit = pintu_shake::changeFit(r.size, photoView->frame().size);
        photoView->setFrame({(r.width() - fit.width) / 2, (r.height() - fit.height) / 2, fit.width, fit.height});
    }
    kit::ViewAnimation::commitAnimations();
}

void PintuViewController::motionEnded(int motion) {
    // 1 is a shake.
    if (motion == 1 && isShake) changeshake();
}

// --- editing single photos

void PintuViewController::mark(kit::View* cell) {
    if (!cell) return;
    cell->layer().borderWidth = kMarkWidth;
    cell->layer().borderColor = ImageUtil::colorFromInt(kMarkColour);
}

void PintuViewController::unmarkAll() {
    for (auto& cell : addManyBackView) {
        cell->layer().borderWidth = 0;
        cell->layer().borderColor = kit::Color::clear();
    }
}

int PintuViewController::photoIndexOf(const kit::View* v) const {
    for (size_t i = 0; i < addManyImageView.size(); ++i)
        if (addManyImageView[i].get() == v) return int(i);
    return -1;
}

void PintuViewController::touchesBegan(const kit::Touches& touches, const kit::Event& event) {
    // Every touch clears all selection marks; only a touch on a photo view marks its cell and
    // makes it the zoom target.
    unmarkAll();
    points = touches;
    if (event.allTouches.empty()) return;
    auto touched = event.allTouches.front()->view.lock();
    const int i = photoIndexOf(touched.get());
    if (i >= 0) {
        mark(addManyBackView[size_t(i)].get());
        touchNumTwo = i;
    }
    // The frame to snap back to if a drag goes too far.
    if (touched) dragStartFrame_ = touched->frame();
}

void PintuViewController::touchesMoved(const kit::Touches& touches, const kit::Event& event) {
    points = touches;
    if (event.allTouches.empty() || touches.empty()) return;
    auto v = event.allTouches.front()->view.lock();
    if (photoIndexOf(v.get()) < 0) return;
    const kit::Point now = touches.front()->locationInView(v.get());
    const kit::Point before = touches.front()->previousLocationInView(v.get());
    const kit::Rect f = v->frame();
    // New origin = old origin plus the finger's change in the photo's own coordinates.
    const double x = f.x() + (now.x - before.x), y = f.y() + (now.y - before.y);
    // Whole points toward zero: the photo keeps at least 20 points over its cell's corner.
    if (f.width() >= std::fabs(std::trunc(x)) + 20 && f.height() >= std::fabs(std::trunc(y)) + 20) {
        // Example: a photo 200 wide at x = -150.7 truncates to 150, and 150 + 20 <= 200 lets it
        // move; x = -185 gives 205 > 200, so it returns to where the touch began.
        v->setFrame({x, y, f.width(), f.height()});
    } else {
        v->setFrame(dragStartFrame_);
    }
}

void PintuViewController::touchesEnded(const kit::Touches& touches, const kit::Event& event) {
    if (event.allTouches.empty() || touches.empty() || !shakeImageView) return;
    auto touched = event.allTouches.front()->view.lock();
    if (photoIndexOf(touched.get()) < 0) return;
    // The drop point in the canvas, wherever the canvas lies on this screen.
    const kit::Point p = shakeImageView->convertPointFrom(touches.front()->windowLocation, nullptr);
    points = touches;
    // Two fingers on the screen: no drop.
    auto window = touches.front()->window.lock();
    if (touches.size() >= 2 || (window && window->activeTouchCount() >= 2)) return;
    for (size_t j = 0; j < addManyBackView.size(); ++j) {
        // The first cell that contains the drop point is the target; a drop outside every cell
        // leaves the photo wherever it was dragged.
        if (!addManyBackView[j]->frame().contains(p)) continue;
        auto& target = addManyImageView[j];
        // Dropping a photo on its own cell changes nothing.
        if (target == touched) return;
        auto& source = addManyImageView[size_t(photoIndexOf(touched.get()))];
        kit::ImagePtr a = source->image(), b = target->image();
        source->setImage(b);
        target->setImage(a);
        for (auto* v : {source.get(), target.get()}) {
            const kit::Size s = v->image() ? v->image()->size() : kit::Size();
            // After the swap each view is sized to half its new image's size and centred in its
            // cell: an 800 x 600 image gives 400 x 300.
            v->setBounds({0, 0, s.width / 2, s.height / 2});
            if (auto cell = v->superview()) v->setCenter({cell->bounds().width() / 2, cell->bounds().height() / 2});
        }
        return;
    }
}

void PintuViewController::zoomBigImageView() {
    // Needs a selected photo; 0 refers to the first photo until a touch chooses another.
    if (touchNumTwo < 0 || size_t(touchNumTwo) >= addManyImageView.size()) return;
    auto& v = addManyImageView[size_t(touchNumTwo)];
    auto& c = addManyBackView[size_t(touchNumTwo)];
    // Frames include the transform, so zooming in stops once the photo is more than four times as
    // wide as its cell; each step is 10 percent.
    if (4 * c->frame().width() < v->frame().width()) return;
    v->setTransform(v->transform().scaled(1.1, 1.1));
    mark(c.get());
}

void PintuViewController::zoomSmallImageView() {
    if (touchNumTwo < 0 || size_t(touchNumTwo) >= addManyImageView.size()) return;
    auto& v = addManyImageView[size_t(touchNumTwo)];
    auto& c = addManyBackView[size_t(touchNumTwo)];
    // Zooming out stops once the cell is more than four times as wide as the photo.
    if (c->frame().width() > 4 * v->frame().width()) return;
    v->setTransform(v->transform().scaled(0.9, 0.9));
    mark(c.get());
}
