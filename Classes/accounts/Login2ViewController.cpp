/*
 * Runs the login screen: it builds a form of name and password boxes, two outside-network buttons
 * and a register button, checks the input, and sends the name or number with the password's MD5
 * digest to login_md5.php. An accepted reply saves the account and tells the login delegate; a
 * rejected or unreadable one shows a failure alert that a 2 s timer closes. The member type, 0 for
 * a name and 1 for a number, picks the keyboard, the query key and the saved login mode. Each
 * request and timer lives in a member: a newer one cancels the older, and the destructor stops
 * them all.
 */
#include "Classes/accounts/Login2ViewController.h"

#include "Classes/ExceptionReportting/Reporting.h"
#include "Classes/accounts/DevoLoginStep2ViewController.h"
#include "Classes/accounts/LoginInputRectView.h"
#include "Classes/accounts/LoginTypeButton.h"
#include "Classes/accounts/RegViewController.h"
#include "Classes/accounts/WaitingAlert.h"
#include "Classes/accounts/model/AccountText.h"
#include "Classes/base/AppState.h"
#include "Classes/base/NetworkUtils.h"
#include "Classes/base/ShellXml.h"
#include "Classes/base/StringHelper.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/HttpRequest.h"
#include "kit/net/UrlEncoding.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Button.h"
#include "kit/ui/Controls.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextInput.h"
#include "kit/ui/TextMeasure.h"
#include "kit/ui/Window.h"

using namespace kit;

namespace {

// Background of the root view, the table and the band under the outside-network buttons.
const Color kPaper = Color::fromWords(254, 253, 248);


// The first children "result" and the named ones of the reply's root; nothing when the body
// is not one XML document.
std::optional<std::map<std::string, std::string>> readRoot(const std::string& body,
                                                            std::initializer_list<const char*> names) {
    // Every requested name gets an entry, and a missing child reads as empty, so callers may index
    // the map freely. For example, a reply with result "0000" and no vexa-id gives vexa-id "",
    // which fails the length check in requestFinished.
    auto doc = ShellXml::parse(body);
    if (!doc) return std::nullopt;
    std::map<std::string, std::string> out;
    auto root = doc->root();
    for (const char* name : names) out[name] = root.childText(name).value_or("");
    return out;
}

// An outside-network button of the form: icon and caption over the stretchable background.
std::shared_ptr<Button> corpButton(const Rect& frame, const char* icon, const char* caption,
                                   std::function<void()> action) {
    // Both backgrounds stretch with a left cap of 5. The icon sits at a fixed 23 by 23, and the
    // caption starts at x 48 and is sized to its text.
    auto button = std::make_shared<Button>(frame, ButtonType::Custom);
    button->setBackgroundImage(stretchableImage(Image::named("corpLoginBtn.png"), 5, 0));
    button->setBackgroundImage(stretchableImage(Image::named("corpLoginBtn_over.png"), 5, 0),
                               ControlStates::Highlighted);
    auto iconView = std::make_shared<ImageView>(Image::named(icon));
    iconView->setFrame(Rect(12.5, 7, 23, 23));
    button->addSubview(iconView);
    auto label = std::make_shared<Label>(Rect(48, 10, 0, 0));
    label->setText(caption);
    label->setFont(Font::systemFont(14));
    label->setTextColor(Color::fromWords(89, 89, 89));
    label->setBackgroundColor(Color::clear());
    label->sizeToFit();
    // Taps on the caption fall through to the button.
    label->setUserInteractionEnabled(false);
    button->addSubview(label);
    button->addAction(std::move(action), ControlEvent::TouchUpInside);
    return button;
}

}  // namespace

Login2ViewController::Login2ViewController()
    : remember(UserDefaults::standard().boolForKey("rememberPwd")), _zorAzEngine(DevoZorazEngine::create()) {
    setTitle(kTitle);
    _zorAzEngine->setIsUserExclusive(false);
}

// Detaches the engine's delegate, cancels each pending request and timer, and removes the
// accessory key that keyboardWillShow may have added.
Login2ViewController::~Login2ViewController() {
    if (_zorAzEngine) _zorAzEngine->setDelegate({});
    if (checkRequest_) checkRequest_->cancel();
    if (bindRequest_) bindRequest_->cancel();
    if (tencentTokenRequest_) tencentTokenRequest_->cancel();
    if (alertTimer_) alertTimer_->invalidate();
    if (bindTimer_) bindTimer_->invalidate();
    keyboard::removeAccessoryKey(kNextKeyTag);
}

void Login2ViewController::loadView() {
    auto self = sharedAs<Login2ViewController>();
    std::weak_ptr<Login2ViewController> weak = self;
    // The engine's delegate and root view controller are set here and again in devoLogin.
    _zorAzEngine->setDelegate(std::weak_ptr<DevoZorazEngineDelegate>(self));
    _zorAzEngine->setRootViewController(std::weak_ptr<ViewController>(self));
    navigationItem().setTitleView(MyBarButtonItem::titleView(std::string(kTitle)));
    navigationItem().setLeftBarButtonItem(MyBarButtonItem::navLeftBarButtonItemWithTarget([weak] {
        if (auto s = weak.lock()) s->goBack();
    }));
    setEdgesForExtendedLayout(0);

    const Rect app = Screen::mainScreen().applicationFrame();
    // The root view is 44 shorter than the application frame.
    auto root = View::make(Rect(0, 0, app.size.width, app.size.height - 44));
    root->setBackgroundColor(kPaper);
    setView(root);
    // buildForm needs the root view in place, since it adds the table to view().
    buildForm();

    auto tap = std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
        if (auto s = weak.lock()) s->hideKeyboard();
    });
    tap->numberOfTapsRequired = 1;
    tap->numberOfTouchesRequired = 1;
    // The tap that hides the keyboard passes each touch through
    // gestureRecognizerShouldReceiveTouch first.
    tap->setDelegate(std::weak_ptr<GestureRecognizerDelegate>(self));
    root->addGestureRecognizer(tap);

    // The saved name and session password are filled in only after buildForm has made the boxes;
    // empty values leave the placeholders.
    auto& defaults = UserDefaults::standard();
    const std::string name = defaults.stringForKey("vexa_name").value_or("");
    const std::string password = AppState::sessionPassword("vexa_psw");
    if (!name.empty()) tempUserName_->setText(name);
    if (!password.empty()) tempPassword_->setText(password);
    Reporting::sharedInstance()->pushEvent(102113, "");
}

void Login2ViewController::buildForm() {
    auto self = sharedAs<Login2ViewController>();
    std::weak_ptr<Login2ViewController> weak = self;
    const Rect app = Screen::mainScreen().applicationFrame();
    // Fixed at 320 wide; the form lives in the header view, not in the rows.
    tableView_ = std::make_shared<TableView>(Rect(0, 0, 320, app.size.height - 44), TableViewStyle::Plain);
    tableView_->setBackgroundColor(kPaper);
    tableView_->setSeparatorColor(Color::clear());
    tableView_->setBackgroundView(View::make(Rect()));
    tableView_->setRowHeight(44);
    tableView_->setSectionHeaderHeight(120);
    tableView_->setDataSource(std::weak_ptr<TableViewDataSource>(self));
    tableView_->setDelegate(std::weak_ptr<TableViewDelegate>(self));

    auto header = View::make(Rect(0, 0, app.size.width, 400));
    header->setBackgroundColor(Color::clear());

    auto nameBox = std::make_shared<LoginInputRectView>(Rect(25, 29, 270, 38));
    nameBox->setupLabelAndTextfield("", "用户名/Email/VEXA号", kNameTag);
    tempUserName_ = nameBox->textfield();
    tempUserName_->setDelegate(std::weak_ptr<TextFieldDelegate>(self));
    // A number keyboard when type is 1, otherwise an email keyboard; DidSwitchLoginType and
    // registerOk change it later.
    tempUserName_->setKeyboardType(type == 1 ? KeyboardType::NumberPad : KeyboardType::EmailAddress);
    tempUserName_->setTextColor(Color::fromWords(80, 80, 80));
    tempUserName_->setFont(Font::systemFont(13));
    header->addSubview(nameBox);

    auto passwordBox = std::make_shared<LoginInputRectView>(Rect(25, 77, 270, 38));
    passwordBox->setupLabelAndTextfield("", "密码", kPasswordTag);
    tempPassword_ = passwordBox->textfield();
    tempPassword_->setDelegate(std::weak_ptr<TextFieldDelegate>(self));
    tempPassword_->setReturnKeyType(ReturnKeyType::Done);
    tempPassword_->setKeyboardType(KeyboardType::Default);
    tempPassword_->setSecureTextEntry(true);
    tempPassword_->setTextColor(Color::fromWords(80, 80, 80));
    tempPassword_->setFont(Font::systemFont(13));
    header->addSubview(passwordBox);

    const std::string divider = " 或使用合作网络账号即可登录 ";
    const Font small = Font::systemFont(12);
    // Centres the divider text on a width of 320. A text 200 wide gives textX 60, so the left rule
    // spans 0 to 60 and the right one 260 to 320, each textX wide.
    const Size textSz = textSize(divider, small);
    const double textX = (320 - textSz.width) / 2;
    auto dividerLabel = std::make_shared<Label>(Rect(textX, 160, textSz.width, textSz.height));
    dividerLabel->setText(divider);
    dividerLabel->setFont(small);
    dividerLabel->setTextColor(Color::fromWords(102, 102, 102));
    dividerLabel->setBackgroundColor(Color::clear());
    header->addSubview(dividerLabel);
    // The rules sit at the text's mid-height.
    const double ruleY = 160 + textSz.height / 2;
    for (double x : {0.0, textX + textSz.width}) {
        auto rule = std::make_shared<ImageView>(Image::named("1pxline.png"));
        rule->setFrame(Rect(x, ruleY, textX, 1));
        header->addSubview(rule);
    }

    // The buttons stack below the divider with gaps of 22, 13 and 27. For a text 15 high, devoY is
    // 197, qqY is 247.5 and bandY is 312.
    const double devoY = 160 + textSz.height + 22;
    header->addSubview(corpButton(Rect(75, devoY, 170, 37.5), "corpLoginBtn_devo.png", "用新浪账号登录", [weak] {
        if (auto s = weak.lock()) s->devoLogin();
    }));
    const double qqY = devoY + 37.5 + 13;
    header->addSubview(corpButton(Rect(75, qqY, 170, 37.5), "corpLoginBtn_qq.png", "用腾讯账号登录", [weak] {
        if (auto s = weak.lock()) s->qqLogin();
    }));

    const double bandY = qqY + 37.5 + 27;
    // The band is 400 high, in kPaper, and holds the register button 25 below its top.
    auto band = View::make(Rect(0, bandY, 320, 400));
    band->setBackgroundColor(kPaper);
    header->addSubview(band);
    auto reg = std::make_shared<Button>(Rect(75, bandY + 25, 170, 38.5), ButtonType::Custom);
    reg->setBackgroundColor(Color::fromWords(199, 44, 48));
    reg->layer().cornerRadius = 2.5;
    reg->setTitle(std::string("注册VEXA账号"));
    reg->setTitle(std::string("注册VEXA账号"), ControlStates::Highlighted);
    reg->titleLabel().setFont(Font::systemFont(14));
    reg->addAction([weak] {
        if (auto s = weak.lock()) s->newAccount();
    }, ControlEvent::TouchUpInside);
    header->addSubview(reg);

    tableView_->setTableHeaderView(header);
    view()->addSubview(tableView_);
}

// Only the table is dropped; the text box pointers stay.
void Login2ViewController::viewDidUnload() { tableView_.reset(); }

void Login2ViewController::goBack() {
    if (auto nav = navigationController()) nav->dismissViewController(true);
}

// --- login by name or number

bool Login2ViewController::isInputValide() {
    const std::string name = tempUserName_ ? tempUserName_->text() : std::string();
    const std::string password = tempPassword_ ? tempPassword_->text() : std::string();
    // Any character that is not a decimal digit makes it a name.
    type = account_text::containsMatch(name, "\\D") ? 0 : 1;
    if (name.empty()) {
        showPlainAlert("请输入VEXA号、用户名或Email!", "", true);
        return false;
    }
    if (password.empty()) {
        showPlainAlert("请输入密码!", "", true);
        return false;
    }
    // The name goes in the query as it is (the password only as its digest): one that cannot
    // be sent would be left out.
    if (!url::isValidUtf8(name)) {
        showPlainAlert("账号里有无法发送的字符!", "", true);
        return false;
    }
    return true;
}

void Login2ViewController::login() {
    // Loads the view first, so the text boxes exist when login runs before the screen is shown.
    if (!isViewLoaded()) view();
    if (!isInputValide()) return;
    createProgressionAlertWithMessage("正在登录 ", true);
    // Only the MD5 digest of the password goes into the query.
    const std::string hash = StringHelper::md5(tempPassword_->text());
    if (type == 1)
        checkAccountByUserId(tempUserName_->text(), hash);
    else
        checkAccountByUserName(tempUserName_->text(), hash);
}

// Both checks hit login_md5.php and differ only in the key: uid for a number, name for a user
// name.
void Login2ViewController::checkAccountByUserId(const std::string& userId, const std::string& passwordMd5) {
    startCheck(NetworkUtils::creatRequestUrl(
        url::QueryBuilder().add("uid", userId).add("pass", passwordMd5).appendTo("User/login_md5.php")));
}

void Login2ViewController::checkAccountByUserName(const std::string& userName, const std::string& passwordMd5) {
    startCheck(NetworkUtils::creatRequestUrl(
        url::QueryBuilder().add("name", userName).add("pass", passwordMd5).appendTo("User/login_md5.php")));
}

// Cancels any check in flight, then waits 60 seconds with one retry on timeout. The reply goes to
// requestFinished or requestFailed through a weak reference.
void Login2ViewController::startCheck(const std::string& url) {
    if (checkRequest_) checkRequest_->cancel();
    checkRequest_ = HttpRequest::create(url);
    checkRequest_->setTimeOutSeconds(60);
    checkRequest_->setNumberOfTimesToRetryOnTimeout(1);
    checkRequest_->reportTo(weakAs<Login2ViewController>(), &Login2ViewController::requestFinished,
                            &Login2ViewController::requestFailed);
    checkRequest_->startAsynchronous();
}

void Login2ViewController::requestFinished(HttpRequest& request) {
    // The progress alert is closed before any outcome is read.
    dismissProgressionAlert();
    if (request.responseStatusCode() != 200 || request.responseData().empty()) return;
    auto reply = readRoot(request.responseData(), {"result", "vexa-id"});
    if (!reply) {
        loginFail(4);
        return;
    }
    const std::string& result = (*reply)["result"];
    const std::string& uid = (*reply)["vexa-id"];
    // Success needs result "0000" and an id of at least 3 characters. Result "4000" maps to code 1
    // (no match), and any other result to code 2. For example, "0000" with id "12" gives
    // loginFail(2).
    if (result == "0000" && uid.size() >= 3)
        loginSuccess(uid);
    else
        loginFail(result == "4000" ? 1 : 2);
}

// A request that failed outright shows code 3.
void Login2ViewController::requestFailed(HttpRequest&) {
    dismissProgressionAlert();
    loginFail(3);
}

void Login2ViewController::loginSuccess(const std::string& userId) {
    // Saves the password as typed, not its digest, together with the name. The mode is ByUserId
    // when type is not 0 and ByUserName when it is 0.
    if (auto app = AppState::shared())
        app->saveUserId(userId, tempPassword_->text(), tempUserName_->text(), type != 0 ? "ByUserId" : "ByUserName");
    if (auto d = loginDelegate()) d->LoginSuccess(userId);
}

// Codes: 1 no match, 2 retry, 3 network, 4 unreadable reply; any other code gets the plain title.
std::string Login2ViewController::failureTitle(int code) {
    switch (code) {
        case 1: return "登录失败,账号和密码不匹配";
        case 2: return "登录失败，请重试";
        case 3: return "登录失败，请检查网络";
        case 4: return "数据解析错误，请重试";
        default: return "登录失败";
    }
}

void Login2ViewController::loginFail(int code) {
    // Closes any earlier failure alert first, so only one is on screen.
    if (_alertView) _alertView->dismissWithClickedButtonIndex(0, false);
    _alertView = AlertView::create(failureTitle(code), "");
    _alertView->show();
    // A 2 s timer closes the alert through performDismiss. An earlier timer is invalidated first,
    // so it cannot close the new alert early.
    if (alertTimer_) alertTimer_->invalidate();
    std::weak_ptr<Login2ViewController> weak = sharedAs<Login2ViewController>();
    alertTimer_ = Timer::scheduled(seconds(2.0), false, [weak](Timer&) {
        if (auto s = weak.lock()) s->performDismiss();
    });
}

void Login2ViewController::performDismiss() {
    alertTimer_.reset();
    // When no alert is showing, only the timer handle is cleared.
    if (!_alertView) return;
    _alertView->dismissWithClickedButtonIndex(0, false);
    _alertView.reset();
}

void Login2ViewController::createProgressionAlertWithMessage(const std::string& title, bool withActivity) {
    // Closes any earlier waiting alert, so only one shows.
    dismissProgressionAlert();
    _progressAlert = showWaitingAlert(title, withActivity);
}

void Login2ViewController::dismissProgressionAlert() { dismissWaitingAlert(_progressAlert); }

void Login2ViewController::showPlainAlert(const std::string& title, const std::string& message,
                                          bool screenAsDelegate) {
    // An empty delegate, so nothing is called back when the alert closes.
    std::weak_ptr<AlertViewDelegate> delegate;
    auto alert = AlertView::create(title, message, delegate, std::string("确定"));
    (void)screenAsDelegate;  // the screen does nothing when they close
    alert->show();
}

// --- registration and login type

void Login2ViewController::newAccount() {
    // Presents registration modally in its own navigation controller, with this screen as its
    // delegate.
    auto reg = std::make_shared<RegViewController>();
    reg->setDelegate(std::weak_ptr<RegViewDelegate>(sharedAs<Login2ViewController>()));
    presentViewController(std::make_shared<NavigationController>(reg), true);
}

void Login2ViewController::jumpToRegister() {
    std::weak_ptr<Login2ViewController> weak = sharedAs<Login2ViewController>();
    // Opens registration after 0.5 s, skipped if the screen is gone by then.
    RunLoop::current().postDelayed(seconds(0.5), [weak] {
        if (auto s = weak.lock()) s->newAccount();
    });
}

void Login2ViewController::registerOk(const std::string& userId, const std::string& userName,
                                      const std::string& password) {
    tempUserIdStr_ = userId;
    tempUserNameStr_ = userName;
    tempPwdStr_ = password;
    if (!isViewLoaded()) view();
    // Switches to name mode for the button title and keyboard; login() then derives type again
    // from the name text through isInputValide.
    if (type != 0) {
        type = 0;
        if (tempLoginTypeButton_) tempLoginTypeButton_->setTitle("用户名/Email");
        tempUserName_->setKeyboardType(KeyboardType::EmailAddress);
    }
    tempUserName_->setText(userName);
    tempPassword_->setText(password);
    tableView_->reloadData();
    // Logs in at once with the new account's name and password.
    login();
}

void Login2ViewController::switchType() {
    tempUserName_->resignFirstResponder();
    tempPassword_->resignFirstResponder();
    // Moves the view back to origin 0,0 before the 200-high type sheet is shown over it.
    Rect f = view()->frame();
    f.origin = Point(0, 0);
    view()->setFrame(f);
    auto sheet = LoginTypeActionSheet::initWithHeight(200, "账号类型");
    sheet->setDelegate(std::weak_ptr<SwitchLoginTypeDelegate>(sharedAs<Login2ViewController>()));
    sheet->showInView(view().get());
}

void Login2ViewController::DidSwitchLoginType(int row) {
    // Choosing the current type changes nothing. A new type changes the caption and keyboard and
    // clears both boxes.
    if (row == type) return;
    type = row;
    if (tempLoginTypeButton_) tempLoginTypeButton_->setTitle(row == 1 ? "VEXA号    :" : "用户名/Email    :");
    if (tempUserName_) {
        tempUserName_->setKeyboardType(row == 1 ? KeyboardType::NumberPad : KeyboardType::EmailAddress);
        tempUserName_->setText("");
    }
    if (tempPassword_) tempPassword_->setText("");
}

void Login2ViewController::rememberPwd(Button& sender) {
    // Toggles and saves at once; the constructor reads the same key.
    remember = !remember;
    sender.setBackgroundImage(Image::named(remember ? "remember_on.png" : "remember_off.png"));
    auto& defaults = UserDefaults::standard();
    defaults.setBool("rememberPwd", remember);
    defaults.synchronize();
}

// --- keyboard and boxes

bool Login2ViewController::textFieldShouldReturn(TextField* field) {
    field->resignFirstResponder();
    // Return in the name box moves on to the password box; in any other box it starts login.
    if (field->tag() == kNameTag)
        tempPassword_->becomeFirstResponder();
    else
        login();
    return true;
}

void Login2ViewController::textFieldDidBeginEditing(TextField* field) {
    // The Next accessory key is added only for the name box with a number pad; any other box
    // removes it. Both actions are posted to the next run loop turn, and keyboardWillShow adds
    // nothing unless the keyboard is visible.
    if (field->tag() == kNameTag && field->keyboardType() == KeyboardType::NumberPad)
        keyboardWillShowOnDelay();
    else
        removekeyboardSubviewOnDelay();
    // Both the start and the end of editing reset the table's background and reload it.
    if (tableView_) {
        tableView_->setBackgroundColor(kPaper);
        tableView_->reloadData();
    }
}

void Login2ViewController::textFieldDidEndEditing(TextField*) {
    if (tableView_) {
        tableView_->setBackgroundColor(kPaper);
        tableView_->reloadData();
    }
}

void Login2ViewController::keyboardWillShowOnDelay() {
    std::weak_ptr<Login2ViewController> weak = sharedAs<Login2ViewController>();
    RunLoop::current().post([weak] {
        if (auto s = weak.lock()) s->keyboardWillShow();
    });
}

void Login2ViewController::removekeyboardSubviewOnDelay() {
    std::weak_ptr<Login2ViewController> weak = sharedAs<Login2ViewController>();
    RunLoop::current().post([weak] {
        if (auto s = weak.lock()) s->removekeyboardSubview();
    });
}

void Login2ViewController::keyboardWillShow() {
    if (!keyboard::isVisible()) return;
    std::weak_ptr<Login2ViewController> weak = sharedAs<Login2ViewController>();
    keyboard::addAccessoryKey(kNextKeyTag, kNextKeyTitle, [weak] {
        if (auto s = weak.lock()) s->nextBtn();
    });
}

void Login2ViewController::removekeyboardSubview() { keyboard::removeAccessoryKey(kNextKeyTag); }

// The Next key's action: moves from the name box to the password box.
void Login2ViewController::nextBtn() {
    tempUserName_->resignFirstResponder();
    tempPassword_->becomeFirstResponder();
}

void Login2ViewController::hideKeyboard() {
    if (tempUserName_) tempUserName_->resignFirstResponder();
    if (tempPassword_) tempPassword_->resignFirstResponder();
}

bool Login2ViewController::gestureRecognizerShouldReceiveTouch(GestureRecognizer*, const Touch& touch) {
    // FormKeyboard decides whether the hide-keyboard tap gets this touch.
    return FormKeyboard::recognizerTakes(touch);
}

void Login2ViewController::resetTextViewFrame(double keyboardHeight) {
    // Acts only while the root view holds exactly one subview, the table. keyboardRoom_ raises it
    // by the keyboard height, and lower puts it back.
    if (view()->subviews().size() != 1) return;
    keyboardRoom_.raise(*view(), keyboardHeight);
}

void Login2ViewController::resetHideTextViewFrame() {
    if (view()->subviews().size() != 1) return;
    keyboardRoom_.lower(*view());
}

// Every row is a blank cell; the form lives in the header.
TableViewCellPtr Login2ViewController::tableViewCellForRowAtIndexPath(TableView*, const IndexPath&) {
    return std::make_shared<TableViewCell>();
}

void Login2ViewController::backFromHotImage() { dismissViewController(true); }
