#pragma once
// Shows a picture by its content mode; can cycle through frames.
#include <memory>
#include <vector>

#include "kit/foundation/RunLoop.h"
#include "kit/graphics/Image.h"
#include "kit/ui/View.h"

namespace kit {

class ImageView : public View {
public:
    explicit ImageView(const Rect& frame = {});
    // Frame = the picture's size in points at (0, 0).
    explicit ImageView(ImagePtr image);
    ImageView(ImagePtr image, ImagePtr highlighted);
    ~ImageView() override;

    const ImagePtr& image() const { return image_; }
    void setImage(ImagePtr i) { image_ = std::move(i); setNeedsDisplay(); }
    const ImagePtr& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(ImagePtr i) { highlightedImage_ = std::move(i); setNeedsDisplay(); }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool h) { highlighted_ = h; setNeedsDisplay(); }

    // Frame animation: the frames shown in turn over the duration, repeated (0 = forever).
    const std::vector<ImagePtr>& animationImages() const { return animationImages_; }
    void setAnimationImages(std::vector<ImagePtr> images) { animationImages_ = std::move(images); }
    double animationDuration() const { return animationDuration_; }
    void setAnimationDuration(double d) { animationDuration_ = d; }
    int animationRepeatCount() const { return repeatCount_; }
    void setAnimationRepeatCount(int n) { repeatCount_ = n; }
    // Seconds each frame stays, one per frame (a GIF's delays); when set for every frame it
    // takes the place of the even split of the duration.
    const std::vector<double>& animationFrameDurations() const { return frameDurations_; }
    void setAnimationFrameDurations(std::vector<double> d) { frameDurations_ = std::move(d); }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return timer_ != nullptr; }
    // Index of the frame shown while animating.
    size_t currentFrameIndex() const { return frameIndex_; }

    // The picture drawn now (animation frame, highlighted or plain).
    ImagePtr displayedImage() const;
    Size sizeThatFits(Size s) const override;
    void draw(BitmapContext& ctx, const Rect& rect) override;

private:
    void advance();
    void scheduleFrame();
    ImagePtr image_, highlightedImage_;
    bool highlighted_ = false;
    std::vector<ImagePtr> animationImages_;
    std::vector<double> frameDurations_;
    double animationDuration_ = 0;
    int repeatCount_ = 0;
    std::shared_ptr<Timer> timer_;
    size_t frameIndex_ = 0;
    int cyclesDone_ = 0;
};

// Where a picture of `content` size lands inside `bounds` for a content mode.
Rect contentRect(ContentMode mode, const Rect& bounds, Size content);

}  // namespace kit
