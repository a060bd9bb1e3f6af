/*
 * Runs a one-screen login. loadView builds the form inside a scroll view. loginAction checks both
 * boxes, builds the login URL carrying either a name or a uid according to _userType, and starts
 * one request. The reply handlers parse the XML, store the number, name and password, and dismiss
 * the screen on success. The login type is chosen on a picker inside a QueltActionSheet: turning
 * the wheel sets _userType, and closing the sheet relabels the name box and saves the type.
 * Starting to edit a box slides the form up 50 points, and the return key slides it back.
 */
#include "Classes/accounts/LoginViewController.h"

#include <climits>

#include "Classes/accounts/AccountBarItem.h"
#include "Classes/accounts/RegViewController.h"
#include "Classes/base/AppState.h"
#include "Classes/base/ShellXml.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/Keychain.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/HttpRequest.h"
#include "kit/net/UrlEncoding.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Button.h"
#include "kit/ui/Controls.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"

using namespace kit;

namespace {
// The accent colour of the remember-password caption and the register link.
const Color kAccent = Color::fromWords(176, 62, 0);
// A one-button alert with no delegate: it only informs.
void alertOk(const std::string& title) { AlertView::create(title, "", {}, std::string("确定"))->show(); }
}  // namespace

LoginViewController::LoginViewController() { setTitle("登 录"); }

LoginViewController::~LoginViewController() {
    // Cancels a request still pending when the screen goes away. Its callbacks hold only a weak
    // pointer and would do nothing in any case.
    if (request_) request_->cancel();
}

// Accumulates in 64 bits and caps at INT_MAX + 1 after each digit, so a long run of digits cannot
// overflow. That cap lets "-2147483648" come out as INT_MIN while "2147483648" clamps to INT_MAX.
// For example, " -12ab" skips the blank, reads the sign, stops at 'a' and gives -12.
int LoginViewController::integerReading(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
    bool negative = false;
    // A lone sign with no digits after it still gives 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > (long long)INT_MAX + 1) value = (long long)INT_MAX + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return int(value);
}

void LoginViewController::loadView() {
    auto self = sharedAs<LoginViewController>();
    std::weak_ptr<LoginViewController> weak = self;
    navigationItem().setTitleView(MyBarButtonItem::titleView(title()));
    navigationItem().setLeftBarButtonItem(
        accountBarItem("btn-back.png", "返回", 0, std::weak_ptr<NavigationBarDelegate>(self)));

    const Rect app = Screen::mainScreen().applicationFrame();
    auto root = View::make(Rect(0, 0, app.size.width, app.size.height - 44));
    root->setBackgroundColor(Color::white());
    setView(root);
    // A fixed 320 by 416 scroll view with content 420 tall, so it can scroll by only 4 points.
    bgScroll_ = std::make_shared<ScrollView>(Rect(0, 0, 320, 416));
    bgScroll_->setBackgroundColor(Color::fromWords(255, 253, 231));
    bgScroll_->setContentSize(Size(320, 420));
    bgScroll_->setShowsVerticalScrollIndicator(false);
    bgScroll_->setShowsHorizontalScrollIndicator(false);
    root->addSubview(bgScroll_);

    userNameLab_ = std::make_shared<Label>(Rect(20, 30, 90, 36));
    userNameLab_->setText("用户名/Email");
    userNameLab_->setBackgroundColor(Color::clear());
    bgScroll_->addSubview(userNameLab_);
    // A clear button laid exactly over the caption's frame, so tapping the caption opens the type
    // picker.
    userNameBut_ = std::make_shared<Button>(Rect(20, 30, 90, 36), ButtonType::Custom);
    userNameBut_->addAction([weak] { if (auto s = weak.lock()) s->queltActionSheet(); }, ControlEvent::TouchUpInside);
    bgScroll_->addSubview(userNameBut_);
    userName_ = std::make_shared<TextField>(Rect(115, 30, 185, 36));
    userName_->setPlaceholder("请输入用户名/Email");
    userName_->setBorderStyle(TextBorderStyle::RoundedRect);
    userName_->setClearButtonMode(TextFieldViewMode::WhileEditing);
    userName_->setDelegate(std::weak_ptr<TextFieldDelegate>(self));
    bgScroll_->addSubview(userName_);
    auto pwLabel = std::make_shared<Label>(Rect(20, 76, 90, 36));
    pwLabel->setText("密码");
    pwLabel->setBackgroundColor(Color::clear());
    bgScroll_->addSubview(pwLabel);
    passWord_ = std::make_shared<TextField>(Rect(115, 76, 185, 36));
    passWord_->setSecureTextEntry(true);
    passWord_->setBorderStyle(TextBorderStyle::RoundedRect);
    passWord_->setClearButtonMode(TextFieldViewMode::UnlessEditing);
    passWord_->setDelegate(std::weak_ptr<TextFieldDelegate>(self));
    bgScroll_->addSubview(passWord_);

    savePwdBut_ = std::make_shared<Button>(Rect(20, 126, 20, 20), ButtonType::Custom);
    savePwdBut_->setBackgroundImage(Image::named("remember_off.png"));
    bgScroll_->addSubview(savePwdBut_);
    savePwdLab_ = std::make_shared<Label>(Rect(46, 126, 100, 20));
    savePwdLab_->setText("记住密码");
    savePwdLab_->setTextColor(kAccent);
    savePwdLab_->setBackgroundColor(Color::clear());
    bgScroll_->addSubview(savePwdLab_);

    auto login = std::make_shared<Button>(Rect(20, 166, 280, 40), ButtonType::Custom);
    login->setTitle(std::string("登录"));
    login->setBackgroundColor(Color::fromWords(199, 44, 48));
    login->addAction([weak] { if (auto s = weak.lock()) s->loginAction(); }, ControlEvent::TouchUpInside);
    bgScroll_->addSubview(login);
    blogBut_ = std::make_shared<Button>(Rect(20, 216, 280, 30), ButtonType::Custom);
    blogBut_->setTitle(std::string("还没有账号? 注册"));
    blogBut_->setTitleColor(kAccent);
    blogBut_->addAction([weak] { if (auto s = weak.lock()) s->registerAction(); }, ControlEvent::TouchUpInside);
    bgScroll_->addSubview(blogBut_);

    // Centred on the root's bounds but added to the scroll view, so it moves with the form when
    // moveForm shifts it.
    _activityView = std::make_shared<ActivityIndicatorView>(Rect(0, 0, 30, 30), ActivityIndicatorStyle::WhiteLarge);
    _activityView->setCenter(Point(root->bounds().size.width / 2, root->bounds().size.height / 2));
    _activityView->setAutoresizingMask(Autoresizing::FlexibleLeftMargin | Autoresizing::FlexibleRightMargin |
                                       Autoresizing::FlexibleTopMargin | Autoresizing::FlexibleBottomMargin);
    bgScroll_->addSubview(_activityView);
}

bool LoginViewController::isInputValide() {
    if (userName_->text().empty()) {
        alertOk("请输入账号!");
        return false;
    }
    if (passWord_->text().empty()) {
        alertOk("请输入密码!");
        return false;
    }
    return true;
}

void LoginViewController::loginAction() {
    // Forces the view to load, because the boxes read below exist only after loadView.
    if (!isViewLoaded()) view();
    userName_->resignFirstResponder();
    passWord_->resignFirstResponder();
    // Nothing goes out while a box is empty.
    if (!isInputValide()) return;
    const std::string typed = userName_->text();
    // The typed text goes as name or as uid according to _userType, and the other key is sent
    // empty. For example, type 1 with "12345" sends name "" and uid "12345".
    const auto query = url::QueryBuilder()
                           .add("name", _userType == 1 ? std::string() : typed)
                           .add("pass", passWord_->text())
                           .add("uid", _userType == 1 ? typed : std::string());
    // A value that cannot be sent would be left out of the query: nothing goes.
    if (!query.ok()) {
        alertOk("账号或密码里有无法发送的字符!");
        return;
    }
    _activityView->startAnimating();
    // The host comes from Settings under the cellular API key, and appendTo adds the query to the
    // login path.
    const std::string url = "http://" + Settings::shared().get(Settings::kApiHostCellular) +
                            query.appendTo("/dedide/dodoziva/MobileAPI/User/login.php");
    // One request at a time: a second tap cancels the first before replacing it.
    if (request_) request_->cancel();
    std::weak_ptr<LoginViewController> weak = sharedAs<LoginViewController>();
    request_ = HttpRequest::create(url);
    request_->setCompletionCallback([weak](HttpRequest& r) {
        if (auto s = weak.lock()) s->resRequestDidFinish(r);
    });
    request_->setFailedCallback([weak](HttpRequest& r) {
        if (auto s = weak.lock()) s->resRequestDidFail(r);
    });
    request_->startAsynchronous();
}

void LoginViewController::resRequestDidFinish(HttpRequest& request) {
    _activityView->stopAnimating();
    auto doc = ShellXml::parse(request.responseData());
    // A missing or unparsable reply leaves result empty, which fails the "0000" test. The uid is
    // read before that test, so _vexaUid changes even when the login fails, and becomes 0 when the
    // element is missing.
    const std::string result = doc ? doc->firstText("//xml/result").value_or("") : std::string();
    _vexaUid = integerReading(doc ? doc->firstText("//xml/vexa-id").value_or("") : std::string());
    if (result != "0000") {
        alertOk("验证失败:账号或密码有误,请检查后重新登录!");
        return;
    }
    // The settings are saved before dismissal, and the success alert shows over whichever screen
    // is revealed.
    saveSetting();
    alertOk("登录成功!");
    dismissViewController(true);
}

void LoginViewController::resRequestDidFail(HttpRequest&) {
    _activityView->stopAnimating();
    alertOk("网络连接失败,请检查后重新登录!");
}

void LoginViewController::saveSetting() {
    auto& d = UserDefaults::standard();
    // The number and name go to the user defaults, and synchronize writes the defaults at once.
    d.setString("vexa_uid", std::to_string(_vexaUid));
    d.setString("vexa_username", userName_->text());
    // The one keychain item of the session password, never the user defaults.
    Keychain::setPassword(passWord_->text(), AppState::kSessionKeychainService, "vexa_password");
    d.synchronize();
}

void LoginViewController::registerAction() {
    if (auto nav = navigationController()) nav->pushViewController(std::make_shared<RegViewController>(), true);
}

void LoginViewController::queltActionSheet() {
    // From system version 7 on the sheet is 342 points tall, otherwise 284. The picker takes all
    // of it but 30 points.
    const double height = Device::systemVersionNumber() >= 7 ? 342 : 284;
    auto sheet = QueltActionSheet::create(height, "");
    sheet->setQueltDelegate(std::weak_ptr<queltActionSheetDelegate>(sharedAs<LoginViewController>()));
    _pickerView = std::make_shared<PickerView>(Rect(0, 0, 320, height - 30));
    _pickerView->setShowsSelectionIndicator(true);
    _pickerView->setAutoresizingMask(Autoresizing::FlexibleWidth);
    _pickerView->setDelegate(std::weak_ptr<PickerViewDelegate>(sharedAs<LoginViewController>()));
    _pickerView->setDataSource(std::weak_ptr<PickerViewDataSource>(sharedAs<LoginViewController>()));
    // Preselects the current type, so the wheel opens on it.
    _pickerView->selectRow(_userType, 0, true);
    sheet->view()->addSubview(_pickerView);
    sheet->showInView(view().get());
}

std::optional<std::string> LoginViewController::pickerViewTitleForRow(PickerView*, int row, int) {
    // Any row other than 0 reads as the number type; the data source reports only two rows.
    return row == 0 ? "用户名/Email" : "VEXA号码";
}

void LoginViewController::queltActionSheetDismiss() {
    // The labels and the saved type come from _userType, which pickerViewDidSelectRow set as the
    // wheel turned, so the last row turned to is the one applied.
    userNameLab_->setText(_userType == 1 ? "VEXA号码  " : "用户名/Email");
    userName_->setPlaceholder(_userType == 1 ? "请输入VEXA号码  " : "请输入用户名/Email");
    auto& d = UserDefaults::standard();
    d.setInteger("user-login-type", _userType);
    d.synchronize();
}

void LoginViewController::navigationBarBtnAction(MyBarButtonItem* item) {
    // Only a bar item whose buttonType is 0 closes the screen. Any other item, or null, is
    // ignored.
    if (item && item->buttonType() == 0) dismissViewController(true);
}

void LoginViewController::moveForm(double y) {
    auto scroll = bgScroll_;
    // Moves the scroll view's frame, not its content offset. Over 0.2 s, -50 lifts the whole form
    // 50 points, and 0 puts it back.
    ViewAnimation::animate(0.2, [scroll, y] { scroll->setFrame(Rect(0, y, 320, 416)); });
}

bool LoginViewController::textFieldShouldBeginEditing(TextField*) {
    // Any box raises the form, and it comes back down only through textFieldShouldReturn.
    moveForm(-50);
    return true;
}

bool LoginViewController::textFieldShouldReturn(TextField* field) {
    field->resignFirstResponder();
    moveForm(0);
    return true;
}
