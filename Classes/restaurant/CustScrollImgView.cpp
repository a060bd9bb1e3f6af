/*
 * Builds the picture card row: a 250 x 250 custom button, a centred one-line grey caption on a
 * light fill, and a cover view added last so it lies above both.
 */
#include "Classes/restaurant/CustScrollImgView.h"

using namespace kit;

CustScrollImgView::CustScrollImgView(std::string reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    but_ = std::make_shared<Button>(Rect(0, 0, 250, 250), ButtonType::Custom);
    contentView().addSubview(but_);
    // Caption and cover start with a default Rect frame; users set their frames.
    label_ = std::make_shared<Label>(Rect());
    label_->setTextAlignment(TextAlignment::Center);
    label_->setNumberOfLines(1);
    label_->setFont(Font::systemFont(16));
    label_->setTextColor(Color::fromWords(102, 102, 102));
    label_->setBackgroundColor(Color::fromWords(249, 239, 213));
    contentView().addSubview(label_);
    coverView_ = std::make_shared<ImageView>(Rect());
    // The cover lies over the picture; taps go to the button under it.
    coverView_->setUserInteractionEnabled(false);
    contentView().addSubview(coverView_);
}
