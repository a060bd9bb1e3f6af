// Pictures placed in a view's size, and container views flattened into one picture.
#include "Classes/widgets/ImageUtilView.h"

#include <cmath>

#include "VexaImage/face/ImageUtil.h"
#include "kit/graphics/BitmapContext.h"
#include "kit/graphics/ImageContext.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Screen.h"
#include "kit/ui/View.h"

namespace {

// A null view yields a 0 by 0 size, which the three size-based calls below pass on to the picture
// library unchanged.
kit::Size frameSizeOf(const std::shared_ptr<kit::View>& view) {
    return view ? view->frame().size : kit::Size{0, 0};
}

// Both origin and size are multiplied, so a frame (10, 20, 100, 50) with f 0.5 becomes (5, 10, 50,
// 25); for a whole-number container width f is 1 and frames pass unchanged.
kit::Rect scaled(const kit::Rect& r, double f) { return kit::Rect(r.x() * f, r.y() * f, r.width() * f, r.height() * f); }

// Opaque black of the size; draw(ctx, f) adds the subviews. f is trunc(w) / w of the
// container; a container without width has nothing to scale by and adds nothing.
template <typename Draw>
kit::ImagePtr flatten(const std::shared_ptr<kit::View>& view, kit::Size size, Draw draw) {
    kit::ImageContextScope scope(size);
    kit::BitmapContext* ctx = scope.context();
    // Without a bitmap context nothing is drawn and the caller gets null.
    if (ctx == nullptr) return nullptr;
    ctx->setFillColor(kit::Color::black());
    ctx->fillRect(kit::Rect(0, 0, size.width, size.height));
    // A null view reads as width 0, so draw is never called for it; the lambdas below can
    // dereference view because of this.
    const double width = view ? view->frame().width() : 0;
    // For a container 320.5 wide f is 320 / 320.5, about 0.9984; a NaN or infinite width skips
    // drawing just as zero does.
    if (width != 0 && std::isfinite(width)) draw(*ctx, std::trunc(width) / width);
    return scope.image();
}

}  // namespace

kit::ImagePtr ImageUtilView::fitInView(const kit::ImagePtr& image, const std::shared_ptr<kit::View>& view) {
    return ImageUtil::fitInSize(image, frameSizeOf(view));
}

kit::ImagePtr ImageUtilView::centerInView(const kit::ImagePtr& image, const std::shared_ptr<kit::View>& view) {
    return ImageUtil::centerInSize(image, frameSizeOf(view));
}

kit::ImagePtr ImageUtilView::fillView(const kit::ImagePtr& image, const std::shared_ptr<kit::View>& view) {
    kit::Size size = frameSizeOf(view);
    // A high-density 320-point screen renders at twice the points.
    if (kit::Screen::mainScreen().currentModeSize().width == 640) size = {size.width * 2, size.height * 2};
    return ImageUtil::fillSize(image, size);
}

kit::ImagePtr ImageUtilView::ViewToImage(const std::shared_ptr<kit::View>& view, kit::Size size) {
    return flatten(view, size, [&](kit::BitmapContext&, double f) {
        for (const kit::ViewPtr& sub : view->subviews()) {
            // Only direct subviews that are image views are drawn, in subview order, so later ones
            // cover earlier ones.
            const auto* imageView = dynamic_cast<const kit::ImageView*>(sub.get());
            if (imageView != nullptr) kit::ImageContext::drawImage(imageView->image(), scaled(sub->frame(), f));
        }
    });
}

kit::ImagePtr ImageUtilView::ViewToImage2(const std::shared_ptr<kit::View>& view, kit::Size size) {
    return flatten(view, size, [&](kit::BitmapContext&, double f) {
        for (const kit::ViewPtr& sub : view->subviews()) {
            // Skipping childless subviews keeps front() from being called on an empty list.
            if (sub->subviews().empty()) continue;
            const auto* imageView = dynamic_cast<const kit::ImageView*>(sub->subviews().front().get());
            if (imageView != nullptr) kit::ImageContext::drawImage(imageView->image(), scaled(sub->frame(), f));
        }
    });
}

kit::ImagePtr ImageUtilView::ViewToImage3(const std::shared_ptr<kit::View>& view, kit::Size size) {
    return flatten(view, size, [&](kit::BitmapContext& ctx, double f) {
        for (const kit::ViewPtr& sub : view->subviews()) {
            const auto* imageView = dynamic_cast<const kit::ImageView*>(sub.get());
            if (imageView == nullptr) continue;
            // The transform is concatenated even when the image view has no picture, so an empty
            // image view still shifts every later one.
            ctx.concatCTM(sub->transform());
            if (imageView->image()) ctx.drawImage(scaled(sub->frame(), f), imageView->image());
        }
    });
}
