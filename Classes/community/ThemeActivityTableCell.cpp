/*
 * Builds a topic row's three subviews once in the constructor and places them at fixed coordinates
 * on each layout pass. The picture sits at the left of the content view, and the bold title and
 * the multi-line description share a 200-point-wide column 95 points in.
 */
#include "Classes/community/ThemeActivityTableCell.h"

using namespace kit;

ThemeActivityTableCell::ThemeActivityTableCell(std::string reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    icon = std::make_shared<ImageView>();
    title = std::make_shared<Label>();
    title->setFont(Font::boldSystemFont(16));
    title->setTextAlignment(TextAlignment::Left);
    title->setHighlightedTextColor(Color::white());
    title->setBackgroundColor(Color::clear());
    content = std::make_shared<Label>();
    content->setFont(Font::systemFont(14));
    content->setHighlightedTextColor(Color::white());
    content->setTextAlignment(TextAlignment::Left);
    content->setBackgroundColor(Color::clear());
    content->setOpaque(true);
    content->setLineBreakMode(LineBreakMode::TailTruncation);
    // Zero lines lets the description wrap into as many lines as its 60-point-high frame can hold;
    // text beyond that is cut at the tail.
    content->setNumberOfLines(0);
    contentView().addSubview(icon);
    contentView().addSubview(title);
    contentView().addSubview(content);
}

void ThemeActivityTableCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    if (isEditing()) return;
    const double x0 = contentView().frame().x();
    // The picture keeps its image's own size; with no image it collapses to zero size at (x0 + 10,
    // 5).
    const Size picture = icon->image() ? icon->image()->size() : Size(0, 0);
    icon->setFrame(Rect(x0 + 10, 5, picture.width, picture.height));
    title->setFrame(Rect(x0 + 95, 5, 200, 25));
    content->setFrame(Rect(x0 + 95, 30, 200, 60));
}
