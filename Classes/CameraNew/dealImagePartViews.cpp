// The progress overlays and the view captures of the pipeline (main thread).
#include <cmath>

#include "Classes/CameraNew/model/dealImagePart.h"
#include "Classes/CameraNew/model/dealImagePartInternal.h"
#include "Classes/widgets/ImageUtilView.h"
#include "kit/graphics/Text.h"
#include "kit/ui/Application.h"
#include "kit/ui/Controls.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Snapshot.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

namespace {

// Invisible, screen-sized and touch-taking: nothing under it can be pressed.
std::shared_ptr<kit::View> coveringView() {
    // The overlay takes the application frame's size but sits at 0,0, so it covers its parent from
    // the top-left corner whatever the frame's own origin is.
    const kit::Rect app = kit::Screen::mainScreen().applicationFrame();
    auto overlay = std::make_shared<kit::View>(kit::Rect(0, 0, app.size.width, app.size.height));
    // Grey with alpha 0 draws nothing, so the overlay cannot be seen.
    overlay->setBackgroundColor(kit::Color::gray(0, 0));
    return overlay;
}

std::shared_ptr<kit::ImageView> loadingBox(const kit::Rect& frame) {
    // The box gets only the background picture here; each caller sets the frame, tag and contents.
    auto box = std::make_shared<kit::ImageView>(kit::Image::named(dealImagePart::kProgressBackground));
    box->setFrame(frame);
    return box;
}

void addSpinner(kit::View& box, const kit::Rect& frame) {
    auto spinner = std::make_shared<kit::ActivityIndicatorView>(frame, kit::ActivityIndicatorStyle::White);
    spinner->startAnimating();
    box.addSubview(spinner);
}

void addLabel(kit::View& box, const kit::Rect& frame, const std::string& text) {
    auto label = std::make_shared<kit::Label>(frame);
    label->setText(text);
    label->setTextColor(kit::Color::white());
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setFont(kit::Font::systemFont(14));
    label->setBackgroundColor(kit::Color::clear());
    box.addSubview(label);
}

void putOnKeyWindow(const std::shared_ptr<kit::View>& overlay) {
    // With no key window the overlay is left unattached, but it is still returned, so dismissing
    // it stays harmless.
    if (auto window = kit::Application::shared().keyWindow()) window->addSubview(overlay);
}

// The view drawn into a canvas of the pixel size with the drawing scaled by c.
kit::ImagePtr render(kit::View* view, int width, int height, double c) {
    if (!view || width <= 0 || height <= 0) return nullptr;
    auto ctx = kit::BitmapContext::create(width, height);
    if (!ctx) return nullptr;
    // Moving the origin down by the canvas height and then scaling y by -c flips the view's
    // top-down points into the bitmap. With height 480 and c 2, y 0 lands at 480 and y 240 at 0.
    ctx->translateCTM(0, height);
    ctx->scaleCTM(c, -c);
    // The flipped, scaled matrix becomes the base, so the view's own transforms are applied on top
    // of it.
    ctx->setBaseCTM(ctx->getCTM());
    kit::renderView(*ctx, view, 1.0, true);
    return ctx->makeImage();
}

}  // namespace

std::shared_ptr<kit::View> dealImagePart::showProgressView() {
    // The index is reset before the overlay is built; showProgressViewWithText and
    // showProgressViewFromView do the same.
    initIndex();
    auto overlay = coveringView();
    // A 100-point box at x 110 is centred on a 320-point width (110 + 50 = 160).
    auto box = loadingBox({110, 150, 100, 100});
    box->setTag(kProgressBoxTag);
    addSpinner(*box, {30, 25, 40, 40});
    addLabel(*box, {0, 70, 100, 20}, kProgressText);
    overlay->addSubview(box);
    putOnKeyWindow(overlay);
    return overlay;
}

std::shared_ptr<kit::View> dealImagePart::showProgressViewWithText(const std::string& text) {
    initIndex();
    // Empty text picks the smaller 87-point box and 37-point spinner. With text, side 100 gives
    // box x (320 - 100) / 2 = 110 and spinner (30, 27.5), with the label at y 70. An empty label
    // is still added.
    const double side = text.empty() ? 87 : 100, spinner = text.empty() ? 37 : 40;
    auto overlay = coveringView();
    auto box = loadingBox({(320 - side) / 2, 150, side, side});
    box->setTag(kProgressBoxTag);
    addSpinner(*box, {(side - spinner) / 2, (side - 45) / 2, spinner, spinner});
    addLabel(*box, {0, side - 30, side, 20}, text);
    overlay->addSubview(box);
    putOnKeyWindow(overlay);
    return overlay;
}

std::shared_ptr<kit::View> dealImagePart::showProgressViewFromView(kit::View* view) {
    initIndex();
    auto overlay = coveringView();
    // 116.5 is (320 - 87) / 2. This box has no tag and no label, and it goes on the given view
    // instead of the key window.
    auto box = loadingBox({116.5, 161.5, 87, 87});
    addSpinner(*box, {25, 24.5, 37, 37});
    overlay->addSubview(box);
    if (view) view->addSubview(overlay);
    return overlay;
}

// The pointer is taken by reference so the caller's copy is cleared too; a second call does
// nothing.
void dealImagePart::dismissProgressionAlter(std::shared_ptr<kit::View>& overlay) {
    if (!overlay) return;
    overlay->removeFromSuperview();
    overlay.reset();
}

kit::ImagePtr dealImagePart::getImageFromView(kit::View* view) {
    if (!view) return nullptr;
    const kit::Size size = view->frame().size;
    // Sizes are rounded up so a fractional frame is not clipped: 100.2 points becomes 101 pixels.
    return render(view, int(std::ceil(size.width)), int(std::ceil(size.height)), 1.0);
}

kit::ImagePtr dealImagePart::getImageFromView_640(kit::View* view) {
    if (!view) return nullptr;
    // The clear background is set on the view itself and stays after the capture.
    view->setBackgroundColor(kit::Color::clear());
    const kit::Size size = view->frame().size;
    const double longer = std::max(size.width, size.height);
    if (!(longer > 0)) return nullptr;
    // A 320 x 240 frame gives c = 2 and a 640 x 480 canvas; adding 0.5 rounds each side to the
    // nearest pixel.
    const double c = 640 / longer;
    return render(view, int(size.width * c + 0.5), int(size.height * c + 0.5), c);
}

kit::ImagePtr dealImagePart::getSourceView(kit::View* view) {
    if (!view) return nullptr;
    // k turns a 310-point side into 640 (310 x 64 / 31 = 640).
    constexpr double k = 64.0 / 31.0;
    const kit::Size size = view->frame().size;
    auto big = std::make_shared<kit::View>(kit::Rect(0, 0, size.width * k, size.height * k));
    // Only direct subviews are copied. Each becomes an image view at its frame times k, and
    // subviews that are not image views stay empty.
    for (const auto& sub : view->subviews()) {
        const kit::Rect f = sub->frame();
        auto copy = std::make_shared<kit::ImageView>(kit::Rect(f.x() * k, f.y() * k, f.width() * k, f.height() * k));
        if (auto* iv = dynamic_cast<kit::ImageView*>(sub.get())) copy->setImage(iv->image());
        big->addSubview(copy);
    }
    return ImageUtilView::ViewToImage(big, big->frame().size);
}

void dealImagePart::drawLine(const float* start, const float* end, kit::ImageView* view) {
    if (!start || !end || !view) return;
    view->setBackgroundColor(kit::Color::clear());
    const kit::Rect frame = view->frame();
    auto ctx = deal_image_part::viewCanvas(frame.size);
    if (!ctx) return;
    // The picture goes into the frame rectangle, as the drawing always did.
    if (view->image()) ctx->drawImageOriented(frame, view->image());
    // Only the first float behind start and behind end is read. They are x positions along the top
    // edge.
    const double a = *start, b = *end, w = frame.width(), h = frame.height();
    ctx->setStrokeColor(kit::Color::rgba(0.6509804, 0.6509804, 0.6509804, 1));
    ctx->setLineCap(kit::LineCap::Round);
    ctx->setShouldAntialias(true);
    auto line = [&](double width, std::initializer_list<kit::Point> points) {
        ctx->setLineWidth(width);
        ctx->beginPath();
        bool first = true;
        for (kit::Point p : points) {
            if (first) ctx->moveTo(p.x, p.y);
            else ctx->lineTo(p.x, p.y);
            first = false;
        }
        ctx->strokePath();
    };
    // The strokes run along y 0 from 0 to a, then a thinner V dips to the bottom at the midpoint
    // and comes back up at b, then the line continues from b to w. With a 100 and b 200, the V's
    // point is at (150, h).
    line(1, {{0, 0}, {a, 0}});
    line(0.4, {{a, 0}, {(a + b) / 2, h}, {b, 0}});
    line(1, {{b, 0}, {w, 0}});
    view->setImage(ctx->makeImage());
}
