/*
 * Builds and paints one framed input row. The constructor makes the caption and the field with
 * fixed frames, and one of the two setup calls then styles them and adds them as subviews. Neither
 * is in the view tree before a setup call, so a row that is never set up paints only its box.
 * setupLabelAndTextfield leaves the field at x 7, over the caption. setupTypeBtnWithTitle moves
 * the field to x 120 and puts a type button and a triangle mark in place of the caption.
 */
#include "Classes/accounts/LoginInputRectView.h"

#include "Classes/accounts/LoginTypeButton.h"
#include "kit/graphics/BitmapContext.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"

using namespace kit;

// Frames are fixed whatever the row's own size: the caption is 65 by 38, and the field is 265 by
// 38 starting at x 7.
LoginInputRectView::LoginInputRectView(const Rect& frame) : View(frame) {
    label_ = std::make_shared<Label>(Rect(0, 0, 65, 38));
    textfield_ = std::make_shared<TextField>(Rect(7, 0, 265, 38));
}

void LoginInputRectView::setupLabelAndTextfield(const std::string& labelText, const std::string& placeholder,
                                                int textfieldTag) {
    label_->setText(labelText);
    label_->setBackgroundColor(Color::clear());
    label_->setTextColor(Color::lightGray());
    label_->setTextAlignment(TextAlignment::Right);
    label_->setFont(Font::systemFont(14));
    addSubview(label_);

    auto& f = *textfield_;
    f.setContentVerticalAlignment(Control::VerticalAlignment::Center);
    f.setEnabled(true);
    f.setBorderStyle(TextBorderStyle::None);
    f.setTextColor(Color::black());
    f.setFont(Font::systemFont(14));
    f.setBackgroundColor(Color::clear());
    f.setAutocorrectionType(TextAutocorrectionType::No);
    f.setAutocapitalizationType(TextAutocapitalizationType::None);
    f.setClearButtonMode(TextFieldViewMode::WhileEditing);
    f.setKeyboardType(KeyboardType::EmailAddress);
    // Only tag 5 gets the Done key; every other tag gets Next. For example, tag 1 shows Next.
    f.setReturnKeyType(textfieldTag == 5 ? ReturnKeyType::Done : ReturnKeyType::Next);
    f.setTag(textfieldTag);
    f.setPlaceholder(placeholder);
    addSubview(textfield_);
}

void LoginInputRectView::setupTypeBtnWithTitle(const std::string& title, std::function<void()> action,
                                               const std::string& placeholder, int textfieldTag) {
    (void)placeholder;
    // The button spans x 0 to 110 and the narrowed field spans 120 to 300, leaving a 10-point gap.
    // The mark at x 93 sits inside the button's width.
    typeBtn_ = std::make_shared<LoginTypeButton>(Rect(0, 0, 110, 38), std::move(action));
    textfield_->setFrame(Rect(120, 0, 180, 38));
    addSubview(typeBtn_);
    addSubview(textfield_);
    auto mark = std::make_shared<ImageView>(Image::named("sanjiao.png"));
    mark->setFrame(Rect(93, 18, 10, 6));
    addSubview(mark);
    // setTitle writes into the button's inner label, which it finds by tag.
    typeBtn_->setTitle(title);

    // No keyboard type is set here, unlike in setupLabelAndTextfield, so this field keeps the
    // default keyboard.
    auto& f = *textfield_;
    f.setEnabled(true);
    f.setBorderStyle(TextBorderStyle::None);
    f.setTextColor(Color::black());
    f.setFont(Font::systemFont(15));
    f.setBackgroundColor(Color::clear());
    f.setAutocapitalizationType(TextAutocapitalizationType::None);
    f.setAutocorrectionType(TextAutocorrectionType::No);
    f.setClearButtonMode(TextFieldViewMode::WhileEditing);
    f.setReturnKeyType(ReturnKeyType::Next);
    f.setContentVerticalAlignment(Control::VerticalAlignment::Center);
    f.setTag(textfieldTag);
}

void LoginInputRectView::draw(BitmapContext& ctx, const Rect& rect) {
    (void)rect;
    // Fills the whole bounds white, then strokes a 1-point grey frame inset by half a point so the
    // line falls on whole pixels. For a 300 by 38 row the frame starts at (0.5, 0.5) with size 299
    // by 37.
    const Rect b = bounds();
    ctx.setFillColor(Color::white());
    ctx.fillRect(b);
    ctx.setStrokeColor(Color::fromWords(200, 200, 200));
    ctx.setLineWidth(1);
    ctx.strokeRect(Rect(b.origin.x + 0.5, b.origin.y + 0.5, b.size.width - 1, b.size.height - 1));
}
