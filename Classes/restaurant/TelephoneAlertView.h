#pragma once
// An alert with its own number field for a mobile number; shown 50 points lower so the
// keyboard leaves it in view.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/ui/AlertView.h"
#include "kit/ui/TextField.h"

class TelephoneAlertView : public kit::AlertView {
public:
    TelephoneAlertView(std::string title, std::string message, std::weak_ptr<kit::AlertViewDelegate> delegate,
                       std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles);

    // The coupon screens' prompt for a mobile number, with "取消" and "确定", shown.
    static std::shared_ptr<TelephoneAlertView> askForMobileNumber(std::weak_ptr<kit::AlertViewDelegate> delegate);

    const std::shared_ptr<kit::TextField>& textField() const { return textField_; }
    // The field takes the keyboard, then the alert shows.
    void show();
    void dismissWithClickedButtonIndex(int index, bool animated);
    std::string enteredText() const { return textField_->text(); }
    // The number typed, the keyboard put away: eleven characters of any kind, as typed (the
    // keyboard offers digits only). Otherwise nothing, after the alert "请输入11位的手机号码".
    std::optional<std::string> takeMobileNumber();

private:
    std::shared_ptr<kit::TextField> textField_;
};
