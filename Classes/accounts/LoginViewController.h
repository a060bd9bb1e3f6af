#pragma once
// The earlier own-community login screen: a name or number and the password against the
// service's plain login, the number kept in the user defaults and the password in the keychain.
// Nothing opens it; the login screen in use is Login2ViewController.
#include <memory>
#include <string>

#include "Classes/widgets/MyBarButtonItem.h"
#include "Classes/widgets/QueltActionSheet.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/ViewController.h"

namespace kit {
class ActivityIndicatorView;
class Button;
class HttpRequest;
class Label;
class ScrollView;
}  // namespace kit

class LoginViewController : public kit::ViewController,
                            public NavigationBarDelegate,
                            public kit::TextFieldDelegate,
                            public queltActionSheetDelegate,
                            public kit::PickerViewDataSource,
                            public kit::PickerViewDelegate {
public:
    LoginViewController();
    ~LoginViewController() override;

    // The decimal reading of a text as a 32-bit number: leading blanks and a sign, then digits up
    // to the first other character; 0 when none; out of range is clamped.
    static int integerReading(const std::string& text);

    void loadView() override;
    void loginAction();
    bool isInputValide();
    void resRequestDidFinish(kit::HttpRequest& request);
    void resRequestDidFail(kit::HttpRequest& request);
    void saveSetting();
    void registerAction();
    void queltActionSheet();
    void queltActionSheetDismiss() override;
    void navigationBarBtnAction(MyBarButtonItem* item) override;
    bool textFieldShouldBeginEditing(kit::TextField*) override;
    bool textFieldShouldReturn(kit::TextField* field) override;

    int numberOfComponentsInPickerView(kit::PickerView*) override { return 1; }
    int pickerViewNumberOfRowsInComponent(kit::PickerView*, int) override { return 2; }
    std::optional<std::string> pickerViewTitleForRow(kit::PickerView*, int row, int) override;
    void pickerViewDidSelectRow(kit::PickerView*, int row, int) override { _userType = row; }

    kit::TextField* userName() const { return userName_.get(); }
    kit::TextField* passWord() const { return passWord_.get(); }
    kit::Label* userNameLab() const { return userNameLab_.get(); }
    kit::ScrollView* bgScroll() const { return bgScroll_.get(); }
    int userType() const { return _userType; }
    int vexaUid() const { return _vexaUid; }

private:
    void moveForm(double y);

    std::shared_ptr<kit::ScrollView> bgScroll_;
    std::shared_ptr<kit::Button> userNameBut_, blogBut_, savePwdBut_;
    std::shared_ptr<kit::Label> userNameLab_, savePwdLab_;
    std::shared_ptr<kit::TextField> userName_, passWord_;
    std::shared_ptr<kit::PickerView> _pickerView;
    std::shared_ptr<kit::ActivityIndicatorView> _activityView;
    std::shared_ptr<kit::HttpRequest> request_;
    int _userType = 0;
    int _vexaUid = 0;
};
