/*
 * Builds a strip of five views directly on a window and removes them in the destructor, so the
 * strip is on screen for exactly as long as the object lives. Photo cells live in the scroll view.
 * Each cell is tagged kCellTag, sits at x = position × kCellStep, and holds a picker_imageClass
 * thumbnail tagged kThumbTag plus a delete badge. Callers add one cell per photo, shift later
 * cells left with closeGapAfter when a photo goes, and refresh the label and content width with
 * setCount. thumbnails finds the thumbnails again through those two tags.
 */
#include "Classes/beauty_view/PickStrip.h"

#include "Classes/widgets/ImageUtilView.h"
#include "kit/graphics/Text.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/Window.h"

PickStrip::PickStrip(kit::Window& window, double top, const std::string& buttonTitle, std::function<void()> action) {
    // The background band covers the whole 135-point strip from top. The tips picture and the
    // scroll view share its lower 95 points, starting at top + 40.
    back_ = kit::View::make(kit::Rect(0, top, 320, 135));
    back_->setBackgroundColor(kit::Color::fromWords(248, 239, 212));
    back_->setUserInteractionEnabled(true);
    tipsBackground_ = kit::View::make<kit::ImageView>(kit::Rect(0, top + 40, 320, 95));
    tipsBackground_->setImage(kit::Image::named("select_tips_bg.png"));
    // Same rectangle as the tips picture and added after it, so the clear scroll view lies over
    // the tips image and takes the touches.
    scroll_ = kit::View::make<kit::ScrollView>(kit::Rect(0, top + 40, 320, 95));
    scroll_->setBackgroundColor(kit::Color::clear());
    button_ = kit::Button::withType(kit::ButtonType::Custom, kit::Rect(240, top + 5, 70, 30));
    button_->setBackgroundImage(kit::Image::named("kspt.png"));
    button_->setTitle(buttonTitle);
    button_->setTitleColor(kit::Color::white());
    button_->setFont(kit::Font::systemFont(14));
    button_->addAction(std::move(action), kit::ControlEvent::TouchUpInside);
    label_ = kit::View::make<kit::Label>(kit::Rect(10, top + 5, 160, 30));
    label_->setBackgroundColor(kit::Color::clear());
    label_->setFont(kit::Font::systemFont(14));
    label_->setTextColor(kit::Color::rgba(0.6, 0.6, 0.6));
    label_->setTextAlignment(kit::TextAlignment::Left);
    // Order of adding sets the stacking: background at the bottom, then tips, scroll view, button,
    // and the label on top.
    for (const kit::ViewPtr& v : std::vector<kit::ViewPtr>{back_, tipsBackground_, scroll_, button_, label_})
        window.addSubview(v);
}

PickStrip::~PickStrip() {
    // The shared pointers held here keep the views alive until this point, so each one can still
    // be taken off the window.
    for (const kit::ViewPtr& v : std::vector<kit::ViewPtr>{button_, back_, scroll_, tipsBackground_, label_})
        v->removeFromSuperview();
}

void PickStrip::addCell(size_t position, const kit::ImagePtr& photo, std::weak_ptr<PickedPhotoList> photos,
                        std::weak_ptr<picker_imageClassDelegate> delegate) {
    // A cell's x is its position times the step, e.g. position 2 gives x = 160. With 70-wide
    // cells, that leaves 10 points between neighbours.
    auto cell = kit::View::make(kit::Rect(double(position) * kCellStep, 0, 70, 70));
    cell->setTag(kCellTag);
    // The thumbnail receives the photo list, the photo, its own cell and the delegate, so a touch
    // can be reported as the photo's place in the list.
    auto thumb = kit::View::make<picker_imageClass>(kit::Rect(10, 10, kThumbSide, kThumbSide), std::move(photos), photo,
                                                    cell, std::move(delegate));
    thumb->setTag(kThumbTag);
    thumb->setImage(ImageUtilView::fillView(photo, thumb));
    cell->addSubview(thumb);
    auto badge = kit::View::make<kit::ImageView>(kit::Rect(3, 3, 18, 18));
    badge->setImage(kit::Image::named("puzzledel.png"));
    cell->addSubview(badge);
    scroll_->addSubview(cell);
    // Sets the content width to reach the end of this cell, e.g. position 2 gives 240. setCount
    // recomputes the width from the count later.
    scroll_->setContentSize(kit::Size(double(position + 1) * kCellStep, 95));
}

void PickStrip::closeGapAfter(int index) {
    const double from = double(index) * kCellStep;
    for (const auto& cell : scroll_->subviews()) {
        // Cells at or left of index × step stay where they are; each cell further right moves back
        // one step. With index 1, from = 80: cells at 160 and 240 move to 80 and 160, while those
        // at 0 and 80 stay.
        if (cell->tag() != kCellTag || cell->frame().x() <= from) continue;
        kit::Rect f = cell->frame();
        cell->setFrame(kit::Rect(f.x() - kCellStep, f.y(), f.width(), f.height()));
    }
}

void PickStrip::setCount(size_t count) {
    // The eight-photo limit appears only in the text; nothing here enforces it.
    label_->setText("当前选中" + std::to_string(count) + "张(最多8张)");
    // Width is count × step, so the strip shrinks after a removal: three photos give 240.
    scroll_->setContentSize(kit::Size(double(count) * kCellStep, 95));
}

void PickStrip::setShown(bool shown) {
    // The label is left out, so it stays visible when the rest is hidden.
    for (const kit::ViewPtr& v : std::vector<kit::ViewPtr>{back_, tipsBackground_, scroll_, button_}) v->setHidden(!shown);
}

std::vector<picker_imageClass*> PickStrip::thumbnails() const {
    std::vector<picker_imageClass*> out;
    // Only subviews tagged kCellTag count, and only when their kThumbTag child really is a
    // picker_imageClass. The order is the scroll view's subview order.
    for (const auto& cell : scroll_->subviews())
        if (cell->tag() == kCellTag)
            if (auto* t = dynamic_cast<picker_imageClass*>(cell->viewWithTag(kThumbTag))) out.push_back(t);
    return out;
}
