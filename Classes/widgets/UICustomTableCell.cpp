/*
 * Gives a table cell a fixed background colour and a selected-background view sized to the cell's
 * frame when it is built.
 */
#include "Classes/widgets/UICustomTableCell.h"

using namespace kit;

UICustomTableCell::UICustomTableCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    auto selected = View::make(frame());
    selected->setBackgroundColor(Color::fromWords(246, 243, 233));
    setSelectedBackgroundView(selected);
    setBackgroundColor(Color::fromWords(255, 253, 231));
}
