/*
 * Builds an alert that carries its own number field, hands the field the keyboard when the alert
 * shows, and takes the keyboard back before any dismissal. askForMobileNumber makes and shows the
 * coupon prompt in one call, and the alert's delegate gets the button taps. takeMobileNumber reads
 * the field and checks the number's length.
 */
#include "Classes/restaurant/TelephoneAlertView.h"

#include "Classes/posting/model/PostText.h"

using namespace kit;

TelephoneAlertView::TelephoneAlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
                                       std::optional<std::string> cancelButtonTitle,
                                       std::vector<std::string> otherButtonTitles)
    : AlertView(std::move(title), std::move(message), std::move(delegate), std::move(cancelButtonTitle),
                std::move(otherButtonTitles)) {
    textField_ = std::make_shared<TextField>(Rect(12, 45, 260, 25));
    textField_->setBackgroundColor(Color::white());
    textField_->setClearButtonMode(TextFieldViewMode::WhileEditing);
    textField_->setKeyboardType(KeyboardType::NumberPad);
    textField_->setAutocapitalizationType(TextAutocapitalizationType::None);
    textField_->setAutocorrectionType(TextAutocorrectionType::No);
    addSubview(textField_);
    // The whole alert is moved 50 points down from where the base class puts it.
    setTransform(AffineTransform::translation(0, 50));
}

void TelephoneAlertView::show() {
    AlertView::show();
    // The alert is shown first; only then does the field ask for the keyboard.
    textField_->becomeFirstResponder();
}

void TelephoneAlertView::dismissWithClickedButtonIndex(int index, bool animated) {
    // The keyboard is put away before the base dismissal, so it does not outlive the alert.
    textField_->resignFirstResponder();
    AlertView::dismissWithClickedButtonIndex(index, animated);
}

std::shared_ptr<TelephoneAlertView> TelephoneAlertView::askForMobileNumber(std::weak_ptr<AlertViewDelegate> delegate) {
    auto prompt = std::make_shared<TelephoneAlertView>("请输入手机号码", "\n", std::move(delegate), std::string("取消"),
                                                       std::vector<std::string>{"确定"});
    prompt->show();
    return prompt;
}

std::optional<std::string> TelephoneAlertView::takeMobileNumber() {
    std::string number = enteredText();
    textField_->resignFirstResponder();
    // The length is counted in UTF-16 units. An entry "13800138000" gives 11 and is returned as
    // typed; ten digits give 10 and bring up the alert.
    if (post_text::utf16Length(number) != 11) {
        // A second alert reports the error, and the caller gets nothing back; this prompt itself
        // is not dismissed here.
        AlertView::create("请输入11位的手机号码", "", {}, std::string("确定"))->show();
        return std::nullopt;
    }
    return number;
}
