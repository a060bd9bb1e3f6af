/*
 * Builds two form-table cells from shared label helpers. TitleAndContentTableCell stacks a bold
 * title over wrapping content whose frame is its measured text size. PickerTableCell puts a title
 * and red content on one vertically centred row, with a custom close button at the right edge
 * whose tap goes to a weakly held delegate. Both let callers swap their labels, and both skip
 * their own layout while editing.
 */
#include "Classes/widgets/TitleAndContentTableCell.h"

#include <cmath>

#include "kit/ui/TextMeasure.h"

using namespace kit;

namespace {

// Gives a left-aligned label on a clear background whose text turns white when highlighted.
std::shared_ptr<Label> formLabel(const Font& font) {
    auto l = std::make_shared<Label>();
    l->setFont(font);
    l->setTextAlignment(TextAlignment::Left);
    l->setHighlightedTextColor(Color::white());
    l->setBackgroundColor(Color::clear());
    l->setOpaque(true);
    return l;
}

// Lets the label wrap over any number of lines and resize with its parent.
void makeWrapping(Label& l) {
    l.setLineBreakMode(LineBreakMode::WordWrap);
    l.setNumberOfLines(0);
    l.setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
}

// Passing the label already in the slot does nothing; otherwise the old label leaves the view, and
// a null label leaves the slot empty.
void replaceIn(View& parent, std::shared_ptr<Label>& slot, std::shared_ptr<Label> l) {
    if (slot == l) return;
    if (slot) slot->removeFromSuperview();
    slot = std::move(l);
    if (slot) parent.addSubview(slot);
}

}  // namespace

// --- TitleAndContentTableCell

TitleAndContentTableCell::TitleAndContentTableCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    title_ = formLabel(Font::boldSystemFont(16));
    content_ = formLabel(Font::systemFont(14));
    makeWrapping(*content_);
    contentView().addSubview(title_);
    contentView().addSubview(content_);
}

void TitleAndContentTableCell::setTitle(std::shared_ptr<Label> l) { replaceIn(contentView(), title_, std::move(l)); }
void TitleAndContentTableCell::setContent(std::shared_ptr<Label> l) {
    replaceIn(contentView(), content_, std::move(l));
}

Size TitleAndContentTableCell::getContentTextSize() const {
    // Absent or empty content measures as zero, so its frame collapses to a point at (x0 + 20,
    // 35).
    if (!content_ || content_->text().empty()) return {0, 0};
    return measureText(content_->text(), content_->font(), Size{280, 20000}, text::LineBreak::WordWrap);
}

void TitleAndContentTableCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    if (isEditing()) return;
    double x0 = contentView().bounds().x();
    if (title_) title_->setFrame(Rect(x0 + 20, 5, 280, 30));
    // Content starts below the 30-point title at y 35; a text measuring 280 x 60 ends at y 95.
    if (content_) content_->setFrame(Rect(Point{x0 + 20, 35}, getContentTextSize()));
}

// --- PickerTableCell

PickerTableCell::PickerTableCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    title_ = formLabel(Font::boldSystemFont(18));
    content_ = formLabel(Font::systemFont(16));
    content_->setTextColor(Color::red());
    makeWrapping(*content_);
    contentView().addSubview(title_);
    contentView().addSubview(content_);
    auto b = Button::withType(ButtonType::Custom);
    b->setTag(kCloseButtonTag);
    setCloseBtn(std::move(b));
}

void PickerTableCell::setTitle(std::shared_ptr<Label> l) { replaceIn(contentView(), title_, std::move(l)); }
void PickerTableCell::setContent(std::shared_ptr<Label> l) { replaceIn(contentView(), content_, std::move(l)); }

void PickerTableCell::setCloseBtn(std::shared_ptr<Button> b) {
    if (closeBtn_ == b) return;
    if (closeBtn_) closeBtn_->removeFromSuperview();
    closeBtn_ = std::move(b);
    if (!closeBtn_) return;
    // The button sits in the content view, whose parent is this cell.
    closeBtn_->addTarget(
        [](Control& sender, ControlEvents) {
            // The button lives in the content view, so the cell is two parents up; a sender placed
            // anywhere else finds no cell and does nothing.
            View* cv = sender.parent();
            if (auto* cell = dynamic_cast<PickerTableCell*>(cv ? cv->parent() : nullptr)) cell->doAction();
        },
        ControlEvent::TouchUpInside);
    contentView().addSubview(closeBtn_);
}

void PickerTableCell::doAction() {
    if (auto d = delegate_.lock()) d->didClickedCloseButton(tag());
}

void PickerTableCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    if (isEditing()) return;
    Rect b = contentView().bounds();
    double x0 = b.x(), w = b.width(), h = b.height();
    // Centres a 30-point row: a content view 44 points high gives y = trunc(14 / 2) = 7, and one
    // shorter than 30 points clamps to 0.
    double y = std::trunc((h - 30) / 2);
    if (y < 0) y = 0;
    if (title_) title_->setFrame(Rect(x0 + 10, y, 80, 30));
    if (content_) content_->setFrame(Rect(x0 + 90, y, 280, 30));
    if (closeBtn_) {
        // The close button gets a frame only once it has a normal-state image, sized to that image
        // and 10 points from the right edge.
        if (ImagePtr img = closeBtn_->imageForState(ControlStates::Normal)) {
            Size s = img->size();
            closeBtn_->setFrame(Rect(x0 + w - 10 - s.width, std::trunc((h - s.height) / 2), s.width, s.height));
        }
    }
}
