#pragma once
// Pictures placed in a view's size, and container views flattened into one picture: the
// view side of the pixel library's picture utilities, kept here so that the library needs
// no views. Every operation given nil returns nil.
#include <memory>

#include "kit/graphics/Geometry.h"
#include "kit/graphics/Image.h"

namespace kit {
class View;
}

class ImageUtilView {
public:
    ImageUtilView() = delete;

    // ImageUtil::fitInSize / centerInSize / fillSize with the view's frame size; fillView
    // doubles it on a 640-pixel-wide screen mode.
    static kit::ImagePtr fitInView(const kit::ImagePtr& image, const std::shared_ptr<kit::View>& view);
    static kit::ImagePtr centerInView(const kit::ImagePtr& image, const std::shared_ptr<kit::View>& view);
    static kit::ImagePtr fillView(const kit::ImagePtr& image, const std::shared_ptr<kit::View>& view);
    // Opaque black of the size with each direct image-view subview's picture drawn into its
    // frame times trunc(width) / width of the container (nothing drawn for a zero width).
    static kit::ImagePtr ViewToImage(const std::shared_ptr<kit::View>& view, kit::Size size);
    // The same for subviews whose first subview is an image view, into the outer frame.
    static kit::ImagePtr ViewToImage2(const std::shared_ptr<kit::View>& view, kit::Size size);
    // The same with each image view's transform added to the context's (they accumulate)
    // and its bitmap drawn as stored.
    static kit::ImagePtr ViewToImage3(const std::shared_ptr<kit::View>& view, kit::Size size);
};
