/*
 * Declares the registration controller, which acts as its own text field, table, gesture and
 * navigation bar delegate. The four fields carry tags 2 to 5; field() and the Return chain use
 * those tags to find and order the fields. The table reports no rows, and the form sits in its
 * header view. There is one request member, so only one post is in flight at a time. Keyboard
 * movement is handled by a FormKeyboard member built with 226.
 */
#pragma once
// The registration screen: e-mail, nickname and a password typed twice, checked on the device,
// posted with a request token; success tells the delegate the new number, e-mail and password.
#include <memory>
#include <optional>
#include <string>

#include "Classes/accounts/FormKeyboard.h"
#include "Classes/accounts/RegViewDelegate.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/graphics/Image.h"
#include "kit/net/OutsidePictures.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/ViewController.h"

namespace kit {
class AlertView;
class HttpRequest;
class Timer;
}  // namespace kit

class RegViewController : public kit::ViewController,
                          public NavigationBarDelegate,
                          public kit::TextFieldDelegate,
                          public kit::TableViewDataSource,
                          public kit::TableViewDelegate,
                          public kit::GestureRecognizerDelegate {
public:
    // Used both as the controller's title and as the navigation bar's title view.
    static constexpr const char* kTitle = "注册账号";
    // Each value is set as a field's tag, so a text field callback can tell the fields apart.
    enum Tag { kEmailTag = 2, kNickTag = 3, kPasswordTag = 4, kConfirmTag = 5 };

    RegViewController();
    ~RegViewController() override;

    void setDelegate(std::weak_ptr<RegViewDelegate> d) { delegate_ = std::move(d); }
    // Locks the weak pointer, giving null once the delegate has been destroyed.
    std::shared_ptr<RegViewDelegate> delegate() const { return delegate_.lock(); }

    void loadView() override;
    void goBack();
    void navigationBarBtnAction(MyBarButtonItem* item) override;

    void submit();
    bool isInputValide();
    // The first failing check's alert title, or nothing when the form passes.
    static std::optional<std::string> firstFailure(const std::string& email, const std::string& nick,
                                                   const std::string& password, const std::string& confirm);
    // The checks and firstFailure are static, so they can run without a controller or any loaded
    // view.
    static bool checkEmail(const std::string& text);
    static bool checkUserName(const std::string& text);
    static bool checkPwd(const std::string& text);
    static std::string tokenOfRegister(const std::string& email, const std::string& password);
    void newAccount(const std::string& email, const std::string& password, const std::string& nickname);
    void newAccountWithVerify(const std::string& email, const std::string& password, const std::string& verifyId,
                              const std::string& verifyCode);
    void requestFinished(kit::HttpRequest& request);
    void requestFailed(kit::HttpRequest& request);
    void createProgressionAlertWithMessage(const std::string& title, bool withActivity);
    void dismissProgressionAlert();

    // The captcha requests (no control of the form starts them).
    void onClickLabel();
    void didGetCodeImage();
    const std::string& codeId() const { return _codeId; }
    const kit::ImagePtr& codeImage() const { return _codeImage; }

    bool textFieldShouldReturn(kit::TextField* field) override;
    void hideKeyboard();
    bool gestureRecognizerShouldReceiveTouch(kit::GestureRecognizer*, const kit::Touch& touch) override;
    void resetTextViewFrame(double keyboardHeight);
    void resetHideTextViewFrame();

    // Zero rows in every section, so the form consists only of the table's header view.
    int tableViewNumberOfRowsInSection(kit::TableView*, int) override { return 0; }
    kit::TableViewCellPtr tableViewCellForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    double tableViewHeightForRowAtIndexPath(kit::TableView*, const kit::IndexPath& ip) override {
        // Row 3 is 90 points tall, and every other row is 40.
        return ip.row == 3 ? 90 : 40;
    }

    kit::TextField* field(int tag) const;
    kit::TableView* table() const { return table_.get(); }

private:
    void startForm(const std::string& path, std::vector<std::pair<std::string, std::string>> fields);
    void showFailureAlert();

    std::shared_ptr<kit::TableView> table_;
    std::shared_ptr<kit::TextField> _email, _passWord, _passWord2, _nickName, _code;
    std::shared_ptr<kit::AlertView> _progressAlert;
    std::shared_ptr<kit::AlertView> failAlert_;
    std::shared_ptr<kit::Timer> failTimer_;
    // Filled in by submit and read by requestFinished to give the delegate the e-mail and
    // password.
    std::string tempEmail, tempPwd;
    std::weak_ptr<RegViewDelegate> delegate_;
    // Written only by a non-empty id returned from the captcha fetch.
    std::string _codeId;
    kit::ImagePtr _codeImage;
    std::shared_ptr<kit::HttpRequest> request_;
    // Filled in by loadView; the observer closures hold only a weak pointer to the controller.
    kit::Observation keyboardShown_, keyboardHidden_;
    // Moves the view for the keyboard in resetTextViewFrame and moves it back in
    // resetHideTextViewFrame.
    FormKeyboard keyboardRoom_{226};
    // Carries the captcha picture decode that onClickLabel starts.
    kit::PictureAsks codePicture_;
};
