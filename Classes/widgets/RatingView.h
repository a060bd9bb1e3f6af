#pragma once
// Five stars side by side; a touch or drag sets a rating of 1 to 5, each star showing an
// empty, half or full picture, and every change goes to the delegate.
#include <memory>
#include <optional>
#include <string>

#include "kit/graphics/Image.h"
#include "kit/ui/ImageView.h"

class RatingView;

class RatingViewDelegate {
public:
    virtual ~RatingViewDelegate() = default;
    virtual void ratingViewChanged(RatingView* view, float rating) = 0;
};

class RatingView : public kit::View {
public:
    static constexpr int kStars = 5;

    explicit RatingView(const kit::Rect& frame = {});

    // Bundle picture names without their ".png"; no half picture uses the empty one.
    void setImagesDeselected(const std::string& deselectedName, const std::optional<std::string>& partlySelectedName,
                             const std::string& fullSelectedName, std::weak_ptr<RatingViewDelegate> delegate);
    void displayRating(float rating);
    float rating() const { return starRating_; }

    void touchesBegan(const kit::Touches& touches, const kit::Event& event) override;
    void touchesMoved(const kit::Touches& touches, const kit::Event& event) override;
    void touchesEnded(const kit::Touches& touches, const kit::Event& event) override;

    // Stars 1 to 5 (s1 .. s5); nullptr before set-up or out of range.
    kit::ImageView* star(int number) const;
    const std::shared_ptr<kit::ImageView>& s1() const { return stars_[0]; }
    const std::shared_ptr<kit::ImageView>& s2() const { return stars_[1]; }
    const std::shared_ptr<kit::ImageView>& s3() const { return stars_[2]; }
    const std::shared_ptr<kit::ImageView>& s4() const { return stars_[3]; }
    const std::shared_ptr<kit::ImageView>& s5() const { return stars_[4]; }
    const kit::ImagePtr& unselectedImage() const { return unselectedImage_; }
    void setUnselectedImage(kit::ImagePtr i) { unselectedImage_ = std::move(i); }
    const kit::ImagePtr& partlySelectedImage() const { return partlySelectedImage_; }
    void setPartlySelectedImage(kit::ImagePtr i) { partlySelectedImage_ = std::move(i); }
    const kit::ImagePtr& fullySelectedImage() const { return fullySelectedImage_; }
    void setFullySelectedImage(kit::ImagePtr i) { fullySelectedImage_ = std::move(i); }
    std::shared_ptr<RatingViewDelegate> viewDelegate() const { return viewDelegate_.lock(); }
    void setViewDelegate(std::weak_ptr<RatingViewDelegate> d) { viewDelegate_ = std::move(d); }
    float starWidth() const { return width_; }
    float starHeight() const { return height_; }

private:
    void touchAt(const kit::Touches& touches);

    std::shared_ptr<kit::ImageView> stars_[kStars];
    kit::ImagePtr unselectedImage_, partlySelectedImage_, fullySelectedImage_;
    float starRating_ = 0;
    float lastRating_ = 0;
    float width_ = 0;
    float height_ = 0;
    std::weak_ptr<RatingViewDelegate> viewDelegate_;
};
