/*
 * Builds a table row of three custom buttons tagged 1, 2 and 3, lays them out as 85-point squares,
 * and passes a touch on any of them to the cell delegate with the cell's row.
 */
#include "Classes/restaurant/PhotoGridTableCell.h"

using namespace kit;

PhotoGridTableCell::PhotoGridTableCell(std::string reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    // Tags start at 1, so the delegate receives item index 1 to 3 rather than 0 to 2.
    int tag = 1;
    for (auto* b : {&imageItemOne, &imageItemTwo, &imageItemThree}) {
        *b = std::make_shared<Button>(Rect(), ButtonType::Custom);
        (*b)->setTag(tag++);
        // The button belongs to the cell, which outlives its actions.
        Button* raw = b->get();
        (*b)->addAction([this, raw] { itemDidSelectedClick(raw->tag()); }, ControlEvent::TouchUpInside);
        contentView().addSubview(*b);
    }
}

void PhotoGridTableCell::itemDidSelectedClick(int tag) {
    // The delegate is held weakly, so a touch that comes after it is gone is dropped.
    if (auto d = cellDelegate_.lock()) d->photoGridTableCellWithCellRow(this, cellRow, tag);
}

void PhotoGridTableCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    // While editing, the buttons keep the frames they had; otherwise they sit 5 points apart at x
    // 22, 112 and 202 (22 + 85 + 5 = 112).
    if (isEditing()) return;
    imageItemOne->setFrame(Rect(22, 0, 85, 85));
    imageItemTwo->setFrame(Rect(112, 0, 85, 85));
    imageItemThree->setFrame(Rect(202, 0, 85, 85));
}
