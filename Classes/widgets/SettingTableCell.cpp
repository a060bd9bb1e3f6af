/*
 * Builds a table cell that puts a small right-arrow image, tagged kArrowTag, in its content view
 * at x 305.
 */
#include "Classes/widgets/SettingTableCell.h"

SettingTableCell::SettingTableCell(kit::TableViewCellStyle style, std::string reuseIdentifier)
    : kit::TableViewCell(style, std::move(reuseIdentifier)) {
    imgView = kit::View::make<kit::ImageView>(kit::Rect{305, 17, 5, 8});
    imgView->setImage(kit::Image::named("cellRightArrow.png"));
    imgView->setTag(kArrowTag);
    contentView().addSubview(imgView);
}
