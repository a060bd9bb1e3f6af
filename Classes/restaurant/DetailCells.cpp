/*
 * Lays out the two shared detail rows in code. The SMS row stacks a bold orange heading, a send
 * button below it and an orange hint to the button's right, each placed from the heading's
 * measured height. The photo row builds two identical halves with one helper, each a button
 * holding a photo, a caption at its foot and, when the image loads, the cover picture.
 */
#include "Classes/restaurant/DetailCells.h"

#include "kit/graphics/Text.h"

using namespace kit;

namespace {
const Color kOrange = Color::fromWords(255, 138, 0);

// The height the text needs when word-wrapped to 300 points wide.
double heightWithin300(const std::string& text, const Font& font) {
    return measureText(text, font, Size{300, 0}, text::LineBreak::WordWrap).height;
}
}  // namespace

SmsDiscountCell::SmsDiscountCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    const std::string mainText = "凭手机短信";
    // h1 places the button at h1 + 5 and the hint at h1 + 15; a 17-point heading puts the button
    // at y 22 and the hint at y 32.
    const double h1 = heightWithin300(mainText, Font::boldSystemFont(14));
    mainLabel_ = std::make_shared<Label>(Rect(10, 0, 75, h1));
    mainLabel_->setText(mainText);
    mainLabel_->setFont(Font::boldSystemFont(14));
    mainLabel_->setTextColor(kOrange);
    mainLabel_->setBackgroundColor(Color::clear());
    contentView().addSubview(mainLabel_);

    smsButton_ = Button::withType(ButtonType::Custom, Rect(10, h1 + 5, 100, 30));
    smsButton_->setTitle(std::string("发送短信"));
    smsButton_->setBackgroundImage(Image::named("otherImage.png"));
    contentView().addSubview(smsButton_);

    const std::string hint = "出示优惠短信,可享用本条优惠";
    // Measured in the bold face, drawn in Helvetica, as the row always was.
    detailLabel_ = std::make_shared<Label>(Rect(120, h1 + 15, 170, heightWithin300(hint, Font::boldSystemFont(12))));
    detailLabel_->setText(hint);
    detailLabel_->setFont(Font::named("Helvetica", 12));
    detailLabel_->setTextColor(kOrange);
    detailLabel_->setBackgroundColor(Color::clear());
    contentView().addSubview(detailLabel_);
}

FoodImgTableViewCell::FoodImgTableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    // Fills one half in place through the references at the given x; halves at x 8 and 163, each
    // 150 wide, leave a 5-point gap.
    auto half = [this](double x, std::shared_ptr<Button>& button, std::shared_ptr<ImageView>& photo,
                       std::shared_ptr<Label>& caption) {
        button = Button::withType(ButtonType::Custom, Rect(x, 8, 150, 150));
        photo = std::make_shared<ImageView>(Rect(Point(0, 0), kPhotoSize));
        button->addSubview(photo);
        // The caption spans y 113 to 150 inside the button, just under the 113-high photo.
        caption = std::make_shared<Label>(Rect(0, 113, 150, 37));
        caption->setBackgroundColor(Color::white());
        caption->setFont(Font::systemFont(14));
        caption->setTextColor(Color::black());
        caption->setTextAlignment(TextAlignment::Left);
        caption->setNumberOfLines(1);
        button->addSubview(caption);
        if (auto cover = Image::named("detail_cell_cover.png")) {
            // The cover is drawn at half its pixel size from (-1, -2): a scale-3 image of 100 x
            // 100 points is 300 x 300 pixels and shows at 150 x 150.
            const Size px{cover->size().width * cover->scale(), cover->size().height * cover->scale()};
            auto coverView = std::make_shared<ImageView>(Rect(-1, -2, px.width / 2, px.height / 2));
            coverView->setImage(cover);
            // The cover takes no touches, so taps reach the button beneath.
            coverView->setUserInteractionEnabled(false);
            button->addSubview(coverView);
        }
        contentView().addSubview(button);
    };
    half(8, but1_, imgView1_, lab1_);
    half(163, but2_, imgView2_, lab2_);
}
