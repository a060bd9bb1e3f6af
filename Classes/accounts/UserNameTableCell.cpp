/*
 * Builds account input cells: a base cell that draws a background image and a right-aligned title,
 * with one text field that a subclass adds through addField. layoutSubviews lines up the title,
 * the field and the background in a row centred in the content view. One subclass asks for an
 * e-mail keyboard; the other hides its text and uses a bundle picture as its background.
 */
#include "Classes/accounts/UserNameTableCell.h"

#include "kit/foundation/Bundle.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"

using namespace kit;

namespace {

// Returns null when the bundle has no resource with that name and type.
ImagePtr bundlePicture(const char* name, const char* type) {
    auto path = Bundle::main().pathForResource(name, type);
    return path ? Image::fromFile(*path) : nullptr;
}

}  // namespace

AccountInputTableCell::AccountInputTableCell(std::string reuseIdentifier, ImagePtr background)
    : TableViewCell(TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::black().withAlpha(0.5));
    bkgImageView_ = std::make_shared<ImageView>(std::move(background));
    contentView().addSubview(bkgImageView_);
    title_ = std::make_shared<Label>();
    title_->setBackgroundColor(Color::clear());
    title_->setFont(Font::systemFont(14));
    title_->setTextAlignment(TextAlignment::Right);
    title_->setTextColor(Color::black());
    contentView().addSubview(title_);
}

// Replaces any earlier field_, and marks the cell for layout so the new field gets a frame.
std::shared_ptr<TextField> AccountInputTableCell::addField() {
    field_ = std::make_shared<TextField>();
    field_->setEnabled(true);
    field_->setBorderStyle(TextBorderStyle::None);
    field_->setTextColor(Color::black());
    field_->setFont(Font::systemFont(14));
    field_->setBackgroundColor(Color::clear());
    field_->setTextAlignment(TextAlignment::Left);
    field_->setAutocorrectionType(TextAutocorrectionType::No);
    field_->setClearButtonMode(TextFieldViewMode::WhileEditing);
    field_->setReturnKeyType(ReturnKeyType::Default);
    contentView().addSubview(field_);
    setNeedsLayout();
    return field_;
}

// Nothing is placed while the cell is editing. For a content height of 44, y0 is (44 - 25) / 2 + 5
// = 14.5; the title sits at x 20, the field at x 95 with width w - 110, and the background at x 25
// with width w - 30.
void AccountInputTableCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    if (isEditing()) return;
    const double w = contentView().bounds().width();
    const double h = contentView().bounds().height();
    const double y0 = (h - 25) / 2 + 5;
    title_->setFrame(Rect(20, y0, 70, 25));
    if (field_) field_->setFrame(Rect(95, y0 + 4, w - 110, 25));
    bkgImageView_->setFrame(Rect(25, y0 + 2, w - 30, 25));
}

UserNameTableCell::UserNameTableCell(std::string reuseIdentifier)
    : AccountInputTableCell(std::move(reuseIdentifier), Image::named("shareinputbg.png")) {
    userName_ = addField();
    userName_->setKeyboardType(KeyboardType::EmailAddress);
}

PasswordTableCell::PasswordTableCell(std::string reuseIdentifier)
    : AccountInputTableCell(std::move(reuseIdentifier), bundlePicture("shareinputbg", "png")) {
    password_ = addField();
    password_->setPlaceholder("请输入密码");
    password_->setKeyboardType(KeyboardType::Default);
    password_->setSecureTextEntry(true);
}
