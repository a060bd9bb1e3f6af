/*
 * A table cell that shows a grey title over a wrapping 14-point text, with a hidden join badge, a
 * hidden arrow and a separator image below. The owner fills the labels. layoutSubviews then
 * measures the text 290 wide and places every view from that height. textHeight gives the table
 * the same measure from a plain string before any cell exists.
 */
#include "Classes/restaurant/FoodStoreDetailCell.h"

#include "kit/graphics/Text.h"

using namespace kit;

FoodStoreDetailCell::FoodStoreDetailCell(std::string reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    auto selected = View::make(Rect(0, 0, 320, 44));
    selected->setBackgroundColor(Color::fromWords(246, 243, 233));
    setSelectedBackgroundView(selected);
    titleLab = std::make_shared<Label>(Rect());
    titleLab->setFont(Font::systemFont(15));
    titleLab->setTextColor(Color::gray(0.4));
    titleLab->setBackgroundColor(Color::clear());
    textLab = std::make_shared<Label>(Rect());
    textLab->setFont(Font::systemFont(14));
    textLab->setTextColor(Color::gray(0.4));
    textLab->setBackgroundColor(Color::clear());
    textLab->setLineBreakMode(LineBreakMode::WordWrap);
    textLab->setNumberOfLines(0);
    vexaIcon = std::make_shared<ImageView>(Rect());
    vexaIcon->setImage(Image::named("join.png"));
    vexaIcon->setBackgroundColor(Color::clear());
    vexaIcon->setHidden(true);
    rightImg = std::make_shared<ImageView>(Rect());
    rightImg->setImage(Image::named("cellRight.png"));
    rightImg->setTag(120);
    rightImg->setHidden(true);
    _line = std::make_shared<ImageView>(Rect());
    _line->setImage(Image::named("member_line99.png"));
    for (const ViewPtr& v : std::initializer_list<ViewPtr>{titleLab, textLab, vexaIcon, rightImg, _line})
        contentView().addSubview(v);
}

double FoodStoreDetailCell::textHeight(const std::string& text) {
    return measureText(text, Font::systemFont(14), Size(290, 2000), text::LineBreak::WordWrap).height;
}

double FoodStoreDetailCell::getTextHeight() const {
    // An empty text counts as 15 rather than being measured.
    if (textLab->text().empty()) return 15;
    return measureText(textLab->text(), textLab->font(), Size(290, 2000), text::LineBreak::WordWrap).height;
}

void FoodStoreDetailCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double t = getTextHeight();
    // t2 is 50 only when the measured height is 0. For example, t of 40 puts the arrow at y 40 and
    // the line at y 89.
    const double t2 = t == 0 ? 50 : t;
    titleLab->setFrame(Rect(15, 10, 100, 20));
    textLab->setFrame(Rect(15, 45, 290, t));
    rightImg->setFrame(Rect(300, (t2 + t) / 2, 13, 13));
    vexaIcon->setFrame(Rect(115, 10, 40, 17));
    // The line takes its image's width, or 320 when the image is missing.
    const double lineWidth = _line->image() ? _line->image()->size().width : 320;
    _line->setFrame(Rect(0, t2 + 49, lineWidth, 1));
}
