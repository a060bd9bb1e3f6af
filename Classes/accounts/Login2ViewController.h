/*
 * Declares one controller that is at once the delegate of its text fields, its form table, a tap
 * recogniser, the registration screen, the login-type sheet, the second Devo step, the Devo engine
 * and the Tencent verify view, so every answer from those pieces comes back to this object. The
 * boxes, the type button, the table, the alerts, the timers, the Devo engine and three HTTP
 * requests are held by shared pointers and so live as long as the controller does. Only the login
 * delegate is held weakly. The three temp strings and the held views are readable from outside
 * only through const accessors.
 */
#pragma once
// The own-community login screen: by user name, e-mail or number (the password travels as its
// MD5), or through Devo Zoraz or Tencent Zoraz followed by the service's bind of an own account.
// It writes the login session and tells its delegate; closing it is the delegate's business.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Classes/accounts/DevoLoginStep2ViewDelegate.h"
#include "Classes/accounts/FormKeyboard.h"
#include "Classes/accounts/LoginTypeActionSheet.h"
#include "Classes/accounts/RegViewDelegate.h"
#include "Classes/base/LoginDelegate.h"
#include "Classes/posting/TencentZoraz.h"
#include "Classes/posting/model/DevoZorazEngine.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/ViewController.h"

namespace kit {
class AlertView;
class HttpRequest;
class Timer;
}  // namespace kit
class LoginTypeButton;
class DevoLoginStep2ViewController;

// A one-method interface, so code that sees only this base can send the user on to registration.
// Login2ViewController implements it itself.
class JumpToRegisterDelegate {
public:
    virtual ~JumpToRegisterDelegate() = default;
    virtual void jumpToRegister() = 0;
};

class Login2ViewController : public kit::ViewController,
                             public kit::TextFieldDelegate,
                             public kit::TableViewDataSource,
                             public kit::TableViewDelegate,
                             public kit::GestureRecognizerDelegate,
                             public RegViewDelegate,
                             public JumpToRegisterDelegate,
                             public SwitchLoginTypeDelegate,
                             public DevoLoginStep2ViewDelegate,
                             public DevoZorazEngineDelegate,
                             public TencentVerifyWebViewDelegate {
public:
    // Constants shared with the implementation: the screen title, the view tags of the name box
    // (1000), the password box (1001) and the next key (333), and the next key's caption.
    static constexpr const char* kTitle = "登录";
    static constexpr int kNameTag = 1000;
    static constexpr int kPasswordTag = 1001;
    static constexpr int kNextKeyTag = 333;
    static constexpr const char* kNextKeyTitle = "下一项";

    Login2ViewController();
    ~Login2ViewController() override;

    // Held without ownership; told of the outcome.
    void setLoginDelegate(const std::weak_ptr<LoginDelegate>& d) { loginDelegate_ = d; }
    // Locks the weak pointer on each call, so the result is empty once the delegate is gone and
    // must be checked before use.
    std::shared_ptr<LoginDelegate> loginDelegate() const { return loginDelegate_.lock(); }
    // Remember-password flag, read from the user default "rememberPwd".
    bool remember = false;
    // 0 by user name or e-mail, 1 by user number; decided anew by every login.
    int type = 0;
    // Returns items_ by reference, so a caller must not keep it past the controller's life.
    const std::vector<std::string>& items() const { return items_; }

    void loadView() override;
    void viewDidUnload() override;
    void goBack();

    // Login by name or number.
    void login();
    bool isInputValide();
    void checkAccountByUserId(const std::string& userId, const std::string& passwordMd5);
    void checkAccountByUserName(const std::string& userName, const std::string& passwordMd5);
    // Request handlers take the request by reference and read its reply without owning it.
    void requestFinished(kit::HttpRequest& request);
    void requestFailed(kit::HttpRequest& request);
    void loginSuccess(const std::string& userId);
    void loginFail(int code);
    // The alert title of a failure code.
    static std::string failureTitle(int code);
    void createProgressionAlertWithMessage(const std::string& title, bool withActivity);
    void dismissProgressionAlert();
    void performDismiss();

    // Registration and login type.
    void newAccount();
    // An inline alias, so a tap on regist follows the same path as newAccount.
    void regist() { newAccount(); }
    void jumpToRegister() override;
    void registerOk(const std::string& userId, const std::string& userName, const std::string& password) override;
    void switchType();
    void DidSwitchLoginType(int row) override;
    void rememberPwd(kit::Button& sender);

    // Keyboard and boxes.
    bool textFieldShouldReturn(kit::TextField* field) override;
    void textFieldDidBeginEditing(kit::TextField* field) override;
    void textFieldDidEndEditing(kit::TextField* field) override;
    void keyboardWillShowOnDelay();
    void removekeyboardSubviewOnDelay();
    void keyboardWillShow();
    void removekeyboardSubview();
    void nextBtn();
    void hideKeyboard();
    bool gestureRecognizerShouldReceiveTouch(kit::GestureRecognizer*, const kit::Touch& touch) override;
    void resetTextViewFrame(double keyboardHeight);
    void resetHideTextViewFrame();

    // The form's table: no sections, no rows.
    int numberOfSectionsInTableView(kit::TableView*) override { return 0; }
    int tableViewNumberOfRowsInSection(kit::TableView*, int) override { return 0; }
    kit::TableViewCellPtr tableViewCellForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    // A fixed 44-point row height. With zero sections no row is ever laid out, so it goes unused
    // in practice.
    double tableViewHeightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override { return 44; }
    // Empty handlers, so a control wired to onSbkk or onHotImage does nothing.
    void onSbkk() {}
    void onHotImage() {}
    void backFromHotImage();

    // Outside networks and the bind of an own account.
    void devoLogin();
    void qqLogin();
    void engineDidLogIn(DevoZorazEngine* engine) override;
    void engineDidFailToLogInWithError(DevoZorazEngine* engine, const std::string& error) override;
    void TencentVerifySuccesss(const std::map<std::string, std::string>& authInfo) override;
    void TencentVerifyFail() override;
    // Takes the outside login's sid, key and secret, together with a user name, a password and the
    // ctype, partner and atype strings, all by const reference.
    void createBindAccount(const std::string& sid, const std::string& key, const std::string& secret,
                           const std::string& username, const std::string& password, const std::string& ctype,
                           const std::string& partner, const std::string& atype);
    void createBindAccountDidFinish(kit::HttpRequest& request);
    void createBindAccountDidFail(kit::HttpRequest& request);
    void bindVexaAccountTimer(const std::string& userId);
    // Both step-two answers receive the same Info, and the private stepDone takes that type too,
    // so both answers can end in one place.
    void DevoLoginStep2OK(const Info& info) override;
    void DevoLoginStep2Ignore(const Info& info) override;

    kit::TextField* tempUserName() const { return tempUserName_.get(); }
    kit::TextField* tempPassword() const { return tempPassword_.get(); }
    kit::TableView* tableView() const { return tableView_.get(); }
    const std::shared_ptr<DevoZorazEngine>& zorAzEngine() const { return _zorAzEngine; }
    const std::string& tempUserIdStr() const { return tempUserIdStr_; }
    const std::string& tempUserNameStr() const { return tempUserNameStr_; }
    const std::string& tempPwdStr() const { return tempPwdStr_; }
    const std::shared_ptr<kit::AlertView>& progressAlert() const { return _progressAlert; }

private:
    void buildForm();
    void startCheck(const std::string& url);
    // The last flag decides whether the screen becomes the alert's delegate.
    void showPlainAlert(const std::string& title, const std::string& message, bool screenAsDelegate);
    void stepDone(const Info& info);

    // _alertView and _progressAlert are separate slots, so a plain alert and a progress alert can
    // exist at once. Only the progress one is exposed.
    std::shared_ptr<kit::TableView> tableView_;
    std::shared_ptr<kit::AlertView> _alertView;
    std::shared_ptr<kit::AlertView> _progressAlert;
    std::shared_ptr<kit::Timer> alertTimer_;
    // Two fixed captions, served by items(). They are not rows of tableView_, which reports no
    // sections.
    std::vector<std::string> items_{"随便看看", "主题活动"};
    std::shared_ptr<kit::TextField> tempUserName_;
    std::shared_ptr<kit::TextField> tempPassword_;
    std::shared_ptr<LoginTypeButton> tempLoginTypeButton_;
    // Weak, so this screen never keeps its delegate alive.
    std::weak_ptr<LoginDelegate> loginDelegate_;
    std::shared_ptr<DevoLoginStep2ViewController> _devoLoginStep2View;
    std::string tempUserIdStr_, tempUserNameStr_, tempPwdStr_;
    std::shared_ptr<DevoZorazEngine> _zorAzEngine;
    // One request slot per kind. A new check, bind or Tencent token request replaces only its own
    // slot, so one of each can be pending at the same time.
    std::shared_ptr<kit::HttpRequest> checkRequest_;
    std::shared_ptr<kit::HttpRequest> bindRequest_;
    std::shared_ptr<kit::HttpRequest> tencentTokenRequest_;
    std::shared_ptr<kit::Timer> bindTimer_;
    FormKeyboard keyboardRoom_{216};
};
