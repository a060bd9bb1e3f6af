#include "Classes/beauty_view/VirualOpertator.h"

#include "kit/ui/ImageView.h"

void VirualOpertator::virualImageView(kit::ImagePtr photo) {
    photo_ = std::move(photo);
    if (!photoView_) {
        const auto& b = view()->bounds();
        photoView_ = kit::View::make<kit::ImageView>(kit::Rect(0, 90, b.width(), std::max(0.0, b.height() - 90)));
        photoView_->setContentMode(kit::ContentMode::ScaleAspectFit);
        photoView_->setTag(kPhotoTag);
        view()->insertSubview(photoView_, 0);
    }
    photoView_->setImage(photo_);
}
