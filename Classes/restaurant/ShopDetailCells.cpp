/*
 * Builds and places the restaurant page's row elements. Every label comes from shopPageLabel; the
 * titled-text and address cells add word wrapping and size their content with measureText, while
 * the review, coupon and post cells use fixed frames. Each layoutSubviews runs the base layout
 * first, returns early while the cell is editing, and otherwise places elements from the content
 * view's left edge plus 15 points.
 */
#include "Classes/restaurant/ShopDetailCells.h"

#include "kit/graphics/Text.h"

using namespace kit;

namespace {
const Color kBlue = Color::fromWords(0, 58, 134);

// Zero lines lets the label take as many lines as its text needs, so the frame set in layout
// decides how much shows.
void wrapping(Label& label) {
    label.setLineBreakMode(LineBreakMode::WordWrap);
    label.setNumberOfLines(0);
}

// Measures at the given width with a 20000-point height limit, so the height follows the text and
// the width stays within the one asked; empty text gives a zero size without measuring.
Size textSize(const Label& label, double width) {
    if (label.text().empty()) return Size(0, 0);
    return measureText(label.text(), label.font(), Size(width, 20000), text::LineBreak::WordWrap);
}

// An empty picture with a clear background, for the owner to set later.
std::shared_ptr<ImageView> clearImage() {
    auto v = std::make_shared<ImageView>(Rect());
    v->setBackgroundColor(Color::clear());
    return v;
}
}  // namespace

// The label is marked opaque while its background is clear; a missing colour leaves the label's
// own default text colour.
std::shared_ptr<Label> shopPageLabel(const Font& font, std::optional<Color> colour) {
    auto label = std::make_shared<Label>();
    label->setFont(font);
    label->setTextAlignment(TextAlignment::Left);
    label->setBackgroundColor(Color::clear());
    label->setOpaque(true);
    label->setHighlightedTextColor(Color::white());
    if (colour) label->setTextColor(*colour);
    return label;
}

// --- titled text

ShopDetailTableCell::ShopDetailTableCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    title_ = shopPageLabel(Font::boldSystemFont(16));
    content_ = shopPageLabel(Font::systemFont(14), kBlue);
    wrapping(*content_);
    // The flexible mask lets the content resize with the cell, though layoutSubviews sets its
    // frame from the measured text on each pass.
    content_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    contentView().addSubview(title_);
    contentView().addSubview(content_);
}

// 266 points is the content's width in layout, so the measured height matches what is drawn.
Size ShopDetailTableCell::getContentTextSize() const { return textSize(*content_, 266); }

void ShopDetailTableCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    // While editing, the frames from the last layout stay as they are.
    if (isEditing()) return;
    const double x = contentView().bounds().origin.x + 15;
    title_->setFrame(Rect(x, 5, 300, 30));
    const Size s = getContentTextSize();
    // The content starts just under the 30-point title; with no text its frame is zero-sized at
    // (x, 35).
    content_->setFrame(Rect(x, 35, s.width, s.height));
}

// --- review

ShopDetailCommentTableCell::ShopDetailCommentTableCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    const Color grey = Color::gray(0.3);
    titleText_ = shopPageLabel(Font::systemFont(12), grey);
    serviceText_ = shopPageLabel(Font::systemFont(12), grey);
    average_ = shopPageLabel(Font::systemFont(12), grey);
    title_ = clearImage();
    service_ = clearImage();
    time_ = clearImage();
    name_ = shopPageLabel(Font::boldSystemFont(14), Color::fromWords(0, 179, 236));
    level_ = shopPageLabel(Font::systemFont(14), Color::fromWords(48, 48, 48));
    content_ = shopPageLabel(Font::systemFont(13), Color::fromWords(0, 72, 139));
    // At most three lines, the rest cut at the tail, so a long review stays within the height
    // layout gives it.
    content_->setNumberOfLines(3);
    content_->setLineBreakMode(LineBreakMode::TailTruncation);
    dish_ = shopPageLabel(Font::systemFont(14));
    type_ = shopPageLabel(Font::systemFont(14));
    // Later elements draw above earlier ones where frames overlap, as the score pictures do over
    // their text labels.
    for (const ViewPtr& v : std::initializer_list<ViewPtr>{titleText_, serviceText_, title_, service_, time_, name_,
                                                           content_, level_, average_})
        contentView().addSubview(v);
}

void ShopDetailCommentTableCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    if (isEditing()) return;
    const Rect b = contentView().bounds();
    const double x = b.origin.x + 15;
    // The name's measured width decides where the level starts: a name measuring 60 points puts
    // the level at x + 70, an empty name at x + 10.
    const double n = name_->text().empty()
                         ? 0
                         : measureText(name_->text(), Font::systemFont(14), Size(280, 20000), text::LineBreak::WordWrap)
                               .width;
    name_->setFrame(Rect(x, 5, 280, 24));
    level_->setFrame(Rect(x + n + 10, 5, 280, 24));
    // The score row at y 29: two 106-point text columns 2 points apart, their pictures 30 and 28
    // points inside them, then the average and the time picture at the right.
    titleText_->setFrame(Rect(x, 29, 106, 24));
    serviceText_->setFrame(Rect(x + 108, 29, 106, 24));
    title_->setFrame(Rect(x + 30, 33, 75, 14));
    service_->setFrame(Rect(x + 136, 33, 75, 14));
    average_->setFrame(Rect(x + 212, 29, 70, 24));
    time_->setFrame(Rect(x + 265, 33, 15, 15));
    // The content runs from y 50 to 8 points above the bottom, so a 120-point cell gives it 62
    // points.
    content_->setFrame(Rect(x, 50, 280, b.height() - 58));
}

// --- coupon

ShopDetailDiscountTableCell::ShopDetailDiscountTableCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    title_ = shopPageLabel(Font::boldSystemFont(16), Color::fromWords(159, 22, 27));
    title_->setTextAlignment(TextAlignment::Center);
    content_ = shopPageLabel(Font::systemFont(14));
    wrapping(*content_);
    contentView().addSubview(title_);
    contentView().addSubview(content_);
}

void ShopDetailDiscountTableCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    if (isEditing()) return;
    const double x = contentView().bounds().origin.x + 15;
    title_->setFrame(Rect(x, 5, 280, 30));
    // The content keeps a fixed 266 by 60 frame whatever its length; wrapping happens only inside
    // it.
    content_->setFrame(Rect(x, 35, 266, 60));
}

// --- address

ShopDetailAddressTableCell::ShopDetailAddressTableCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    title_ = shopPageLabel(Font::boldSystemFont(16));
    content_ = shopPageLabel(Font::systemFont(14), kBlue);
    wrapping(*content_);
    contentView().addSubview(title_);
    contentView().addSubview(content_);
}

// 216 points is the column to the right of the 50-point title.
Size ShopDetailAddressTableCell::getContentTextSize() const { return textSize(*content_, 216); }

// The 10 points add room to the wrapped text: a text measuring 34 tall gives 44.
double ShopDetailAddressTableCell::getContentHeight() const { return getContentTextSize().height + 10; }

void ShopDetailAddressTableCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    if (isEditing()) return;
    const double x = contentView().bounds().origin.x + 15;
    title_->setFrame(Rect(x, 0, 50, 30));
    // Title and content share the top edge; the content column starts at x + 50, so both together
    // span 266 points.
    content_->setFrame(Rect(x + 50, 0, 216, getContentHeight()));
}

// --- post

ShopDetailBlogTableCell::ShopDetailBlogTableCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    top_ = shopPageLabel(Font::boldSystemFont(16));
    icon_ = std::make_shared<ImageView>(Rect());
    name_ = shopPageLabel(Font::systemFont(14));
    title_ = shopPageLabel(Font::systemFont(14));
    for (const ViewPtr& v : std::initializer_list<ViewPtr>{top_, icon_, title_, name_}) contentView().addSubview(v);
}

void ShopDetailBlogTableCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    if (isEditing()) return;
    const double x = contentView().bounds().origin.x + 15;
    top_->setFrame(Rect(x, 5, 280, 30));
    // The icon takes its picture's size, or zero without one; title and name sit 85 points right
    // of x whatever the icon's width.
    const Size s = icon_->image() ? icon_->image()->size() : Size(0, 0);
    icon_->setFrame(Rect(x, 35, s.width, s.height));
    title_->setFrame(Rect(x + 85, 35, 195, 30));
    name_->setFrame(Rect(x + 85, 65, 195, 30));
}
