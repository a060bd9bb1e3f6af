/*
 * Five image views in a row, each showing an empty, half or full picture of the rating.
 * setImagesDeselected must run first: it loads the pictures, takes the star size from them and
 * builds the stars. displayRating repaints them and notifies the delegate. Every touch phase maps
 * the finger's x to a whole-star rating and calls displayRating only when that rating changes.
 */
#include "Classes/widgets/RatingView.h"

#include <algorithm>
#include <cmath>

using namespace kit;

RatingView::RatingView(const Rect& frame) : View(frame) {}

void RatingView::setImagesDeselected(const std::string& deselectedName,
                                     const std::optional<std::string>& partlySelectedName,
                                     const std::string& fullSelectedName, std::weak_ptr<RatingViewDelegate> delegate) {
    unselectedImage_ = Image::named(deselectedName + ".png");
    partlySelectedImage_ = partlySelectedName ? Image::named(*partlySelectedName + ".png") : unselectedImage_;
    fullySelectedImage_ = Image::named(fullSelectedName + ".png");
    viewDelegate_ = std::move(delegate);

    height_ = 0;
    width_ = 0;
    // The star cell is as large as the largest picture that loaded. Pictures that failed to load
    // are skipped.
    for (const ImagePtr& img : {fullySelectedImage_, partlySelectedImage_, unselectedImage_}) {
        if (!img) continue;
        height_ = std::max(height_, float(img->size().height));
        width_ = std::max(width_, float(img->size().width));
    }
    // The rating resets without a delegate call.
    starRating_ = 0;
    lastRating_ = 0;

    // Stars from an earlier set-up are taken out before five new ones replace them.
    for (auto& s : stars_) {
        if (s) s->removeFromSuperview();
    }
    for (int k = 0; k < kStars; ++k) {
        stars_[k] = std::make_shared<ImageView>(Rect(k * width_, 0, width_, height_));
        stars_[k]->setImage(unselectedImage_);
        stars_[k]->setUserInteractionEnabled(false);
        addSubview(stars_[k]);
    }
    Rect f = frame();
    // The origin is kept and the size fits the row. For example, 20×19 pictures give 100×19.
    setFrame(Rect(f.origin, Size{kStars * double(width_), double(height_)}));
}

void RatingView::displayRating(float rating) {
    // Every star is cleared first, so a lower rating leaves no stale full stars.
    for (auto& s : stars_) {
        if (s) s->setImage(unselectedImage_);
    }
    for (int n = 1; n <= kStars; ++n) {
        ImageView* s = stars_[n - 1].get();
        if (!s) continue;
        // Example: with rating 3.5, stars 1 to 3 pass both tests and end full, star 4 passes only
        // n − 0.5 and gets the half picture, and star 5 stays empty.
        if (rating >= n - 0.5f) s->setImage(partlySelectedImage_);
        if (rating >= n) s->setImage(fullySelectedImage_);
    }
    starRating_ = rating;
    lastRating_ = rating;
    // The delegate hears every call, even when the rating did not change.
    if (auto d = viewDelegate_.lock()) d->ratingViewChanged(this, rating);
}

void RatingView::touchAt(const Touches& touches) {
    // Without star pictures there is no star width to divide by.
    if (touches.empty() || !(width_ > 0)) return;
    float x = float(touches.front()->locationInView(this).x);
    // The truncated cell index picks the star. With 20-point stars, x 47 gives 2, so rating 3.
    float q = std::trunc(x / width_);
    // Touches beyond the fifth star are ignored.
    if (!(q >= 0 && q + 1 <= kStars)) return;
    int k = int(q);
    // A drag inside one star repeats its rating. This check stops those repeats from redrawing and
    // notifying again.
    if (float(k + 1) != lastRating_) displayRating(float(k + 1));
}

void RatingView::touchesBegan(const Touches& touches, const Event&) { touchAt(touches); }
void RatingView::touchesMoved(const Touches& touches, const Event&) { touchAt(touches); }
void RatingView::touchesEnded(const Touches& touches, const Event&) { touchAt(touches); }

// Star numbers are 1-based.
ImageView* RatingView::star(int number) const {
    if (number < 1 || number > kStars) return nullptr;
    return stars_[number - 1].get();
}
