/*
 * Lays out the registration form as four input boxes inside the header of a table that has no
 * rows. It checks the typed text on the device, posts it through a single HttpRequest and reads
 * the XML reply. Pressing Return moves focus from field to field, and on the last field it calls
 * submit. submit validates the form, shows a waiting alert and starts the post; requestFinished
 * and requestFailed close that alert, and a success dismisses the screen and passes the new id,
 * e-mail and password to the delegate. The captcha id and picture are fetched on a worker, and the
 * picture is decoded before the table reloads.
 */
#include "Classes/accounts/RegViewController.h"

#include "Classes/ExceptionReportting/Reporting.h"
#include "Classes/accounts/LoginInputRectView.h"
#include "Classes/accounts/WaitingAlert.h"
#include "Classes/accounts/model/AccountText.h"
#include "Classes/base/NetworkUtils.h"
#include "Classes/base/ShellXml.h"
#include "Classes/base/VexaUtils.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/net/HttpRequest.h"
#include "kit/net/UrlEncoding.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Button.h"
#include "kit/ui/Controls.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextInput.h"

using namespace kit;

namespace {

const char* kEmailPattern = "\\b([a-zA-Z0-9%_.+\\-]+)@([a-zA-Z0-9.\\-]+?\\.[a-zA-Z]{2,6})\\b";
// Allows 3 to 30 characters drawn from lowercase letters, digits, underscore and hyphen, between
// word boundaries; uppercase letters are outside the set.
const char* kNickPattern = "\\b[a-z0-9_\\-]{3,30}\\b";


// Describes one input box: its vertical offset in the header, its placeholder, its field tag,
// whether entry is hidden, and whether the e-mail keyboard is used.
struct Box {
    double y;
    const char* placeholder;
    int tag;
    bool secure;
    bool email;
};

}  // namespace

// The title is set in the constructor, so it is already present before loadView runs.
RegViewController::RegViewController() { setTitle(kTitle); }

// Cancels any pending post and stops the failure timer, so neither keeps running once the
// controller is destroyed.
RegViewController::~RegViewController() {
    if (request_) request_->cancel();
    if (failTimer_) failTimer_->invalidate();
}

void RegViewController::loadView() {
    // The strong self is used only to register as a delegate or data source; the closures capture
    // weak, so they never keep the controller alive.
    auto self = sharedAs<RegViewController>();
    std::weak_ptr<RegViewController> weak = self;
    navigationItem().setTitleView(MyBarButtonItem::titleView(std::string(kTitle)));
    navigationItem().setLeftBarButtonItem(MyBarButtonItem::navLeftBarButtonItemWithTarget([weak] {
        if (auto s = weak.lock()) s->goBack();
    }));
    setEdgesForExtendedLayout(0);

    const Rect app = Screen::mainScreen().applicationFrame();
    // The root view and the table are both the application frame's height minus 44 points.
    auto root = View::make(Rect(0, 0, app.size.width, app.size.height - 44));
    root->setBackgroundColor(Color::fromWords(254, 253, 248));
    setView(root);

    // The table has zero rows, so everything the user sees of the form lives in its header view.
    table_ = std::make_shared<TableView>(Rect(0, 0, app.size.width, app.size.height - 44), TableViewStyle::Plain);
    table_->setBackgroundColor(Color::fromWords(254, 253, 248));
    table_->setSeparatorColor(Color::clear());
    table_->setScrollEnabled(true);
    table_->setSectionHeaderHeight(0);
    table_->setDataSource(std::weak_ptr<TableViewDataSource>(self));
    table_->setDelegate(std::weak_ptr<TableViewDelegate>(self));

    // The 220-point header holds boxes at y 29, 67, 105 and 143, each 38 high, so each box starts
    // exactly where the previous one ends and the last one ends at 181.
    auto header = View::make(Rect(0, 0, app.size.width, 220));
    header->setBackgroundColor(Color::clear());
    const Box boxes[] = {
        {29, "E-mail: 输入您常用的Email", kEmailTag, false, true},
        {67, "昵  称: 3-30个字母、数字或符号", kNickTag, false, false},
        {105, "密  码: 6-32个字母、数字或符号", kPasswordTag, true, false},
        {143, "确认密码: 再次输入密码", kConfirmTag, true, false},
    };
    // For each box this sets the keyboard type, the secure entry flag and the delegate, then
    // stores the field in the member that matches its tag.
    for (const Box& b : boxes) {
        auto box = std::make_shared<LoginInputRectView>(Rect(10, b.y, 300, 38));
        box->setupLabelAndTextfield("", b.placeholder, b.tag);
        auto f = box->textfield();
        f->setKeyboardType(b.email ? KeyboardType::EmailAddress : KeyboardType::Default);
        f->setSecureTextEntry(b.secure);
        f->setDelegate(std::weak_ptr<TextFieldDelegate>(self));
        header->addSubview(box);
        switch (b.tag) {
            case kEmailTag: _email = f; break;
            case kNickTag: _nickName = f; break;
            case kPasswordTag: _passWord = f; break;
            // Any tag other than the first three lands here, which in this table means only
            // kConfirmTag.
            default: _passWord2 = f; break;
        }
    }
    table_->setTableHeaderView(header);
    root->addSubview(table_);

    // A tap on the root view closes the keyboard; gestureRecognizerShouldReceiveTouch decides
    // which touches the recognizer gets.
    auto tap = std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
        if (auto s = weak.lock()) s->hideKeyboard();
    });
    tap->setDelegate(std::weak_ptr<GestureRecognizerDelegate>(self));
    root->addGestureRecognizer(tap);

    Reporting::sharedInstance()->pushEvent(102114, "");
    // Reads the keyboard's end frame height; a missing key or a value that is not a Rect gives 0,
    // so the view is then raised by nothing.
    auto height = [](const Notification& n) {
        auto it = n.userInfo.find(kKeyboardFrameEndUserInfoKey);
        if (it == n.userInfo.end()) return 0.0;
        if (auto r = std::any_cast<Rect>(&it->second)) return r->size.height;
        return 0.0;
    };
    // Both observers lock the weak pointer first, so a notification that arrives after the
    // controller is gone does nothing.
    keyboardShown_ = NotificationCenter::defaultCenter().addObserver(
        kKeyboardDidShowNotification, [weak, height](const Notification& n) {
            if (auto s = weak.lock()) s->resetTextViewFrame(height(n));
        });
    keyboardHidden_ = NotificationCenter::defaultCenter().addObserver(kKeyboardDidHideNotification,
                                                                      [weak](const Notification&) {
                                                                          if (auto s = weak.lock())
                                                                              s->resetHideTextViewFrame();
                                                                      });
}

// Returns null for an unknown tag, and also before loadView has filled the members.
TextField* RegViewController::field(int tag) const {
    switch (tag) {
        case kEmailTag: return _email.get();
        case kNickTag: return _nickName.get();
        case kPasswordTag: return _passWord.get();
        case kConfirmTag: return _passWord2.get();
        default: return nullptr;
    }
}

void RegViewController::goBack() {
    if (auto nav = navigationController()) nav->dismissViewController(true);
}

void RegViewController::navigationBarBtnAction(MyBarButtonItem* item) {
    // Only the item of button type 0 dismisses the screen; any other item is ignored.
    if (item && item->buttonType() == 0) dismissViewController(true);
}

// Return moves focus from e-mail to nickname, then to password, then to the confirmation; on the
// confirmation, or on any other tag, it submits.
bool RegViewController::textFieldShouldReturn(TextField* f) {
    f->resignFirstResponder();
    switch (f->tag()) {
        case kEmailTag: _nickName->becomeFirstResponder(); break;
        case kNickTag: _passWord->becomeFirstResponder(); break;
        case kPasswordTag: _passWord2->becomeFirstResponder(); break;
        default: submit(); break;
    }
    return true;
}

// Null fields are skipped, so this is harmless before the view is loaded.
void RegViewController::hideKeyboard() {
    for (auto* f : {_email.get(), _nickName.get(), _passWord.get(), _passWord2.get()})
        if (f) f->resignFirstResponder();
}

bool RegViewController::gestureRecognizerShouldReceiveTouch(GestureRecognizer*, const Touch& touch) {
    return FormKeyboard::recognizerTakes(touch);
}

// Raising and lowering are both left to keyboardRoom_, which was built with 226, using the
// keyboard height that the notification reported.
void RegViewController::resetTextViewFrame(double keyboardHeight) { keyboardRoom_.raise(*view(), keyboardHeight); }

void RegViewController::resetHideTextViewFrame() { keyboardRoom_.lower(*view()); }

// The table reports zero rows, so this plain empty cell is only returned if a row is ever asked
// for.
TableViewCellPtr RegViewController::tableViewCellForRowAtIndexPath(TableView*, const IndexPath&) {
    return std::make_shared<TableViewCell>();
}

// --- checks

bool RegViewController::checkEmail(const std::string& text) { return account_text::containsMatch(text, kEmailPattern); }

bool RegViewController::checkUserName(const std::string& text) { return account_text::containsMatch(text, kNickPattern); }

// Counts UTF-16 units, so "abc" gives 3 and passes, two characters fail, and a character outside
// the Basic Multilingual Plane counts as 2.
bool RegViewController::checkPwd(const std::string& text) {
    const int n = account_text::utf16Units(text);
    return n >= 3 && n <= 32;
}

// The checks run in a fixed order: e-mail empty, e-mail format, nickname empty, password empty,
// confirmation empty, mismatch, nickname format, password length. For example, an empty nickname
// together with mismatched passwords reports the empty nickname, because that check comes first.
std::optional<std::string> RegViewController::firstFailure(const std::string& email, const std::string& nick,
                                                           const std::string& password, const std::string& confirm) {
    if (email.empty()) return "请输入Email";
    if (!checkEmail(email)) return "Email不合法";
    if (nick.empty()) return "请输入昵称";
    if (password.empty()) return "请输入密码";
    if (confirm.empty()) return "请再次输入密码";
    if (password != confirm) return "两次输入的密码不一致";
    if (!checkUserName(nick)) return "昵称不合法,长度3-32个字符(只能由小写英文字母、数字、下划线及横杠组成)";
    if (!checkPwd(password)) return "密码不合法,长度需为3-32个字符";
    return std::nullopt;
}

// A null field reads as empty text, so an unloaded form fails at the first empty-e-mail check.
bool RegViewController::isInputValide() {
    auto text = [](const std::shared_ptr<TextField>& f) { return f ? f->text() : std::string(); };
    auto failure = firstFailure(text(_email), text(_nickName), text(_passWord), text(_passWord2));
    if (!failure) return true;
    AlertView::create(*failure, "", {}, std::string("确定"))->show();
    return false;
}

std::string RegViewController::tokenOfRegister(const std::string& email, const std::string& password) {
    return VexaUtils::tokenOfRegister(email, password);
}

void RegViewController::submit() {
    // Loads the view if needed, so the fields exist even when submit is called before the screen
    // has been shown.
    if (!isViewLoaded()) view();
    const std::string email = _email ? _email->text() : std::string();
    const std::string password = _passWord ? _passWord->text() : std::string();
    const std::string nick = _nickName ? _nickName->text() : std::string();
    for (auto* f : {_email.get(), _passWord.get(), _passWord2.get()})
        if (f) f->resignFirstResponder();
    if (!isInputValide()) return;
    // The waiting alert is shown before the post starts, and requestFinished or requestFailed
    // closes it.
    createProgressionAlertWithMessage("正在注册账号", true);
    newAccount(email, password, nick);
    // The e-mail and password are kept for requestFinished, which runs only after the asynchronous
    // post has completed.
    tempEmail = email;
    tempPwd = password;
}

void RegViewController::startForm(const std::string& path, std::vector<std::pair<std::string, std::string>> fields) {
    // Only one post runs at a time: a new submit cancels the previous request before replacing it.
    if (request_) request_->cancel();
    request_ = HttpRequest::create(NetworkUtils::creatRequestUrl(path));
    for (auto& [k, v] : fields) request_->addPostValue(k, v);
    request_->setPostFormat(HttpRequest::PostFormat::UrlEncoded);
    request_->setRequestMethod("POST");
    // A 60-second timeout with one retry, so a silent server can hold the form for up to about two
    // minutes.
    request_->setTimeOutSeconds(60);
    request_->setNumberOfTimesToRetryOnTimeout(1);
    // Results are reported through a weak pointer to this controller, going to requestFinished or
    // requestFailed.
    request_->reportTo(weakAs<RegViewController>(), &RegViewController::requestFinished,
                       &RegViewController::requestFailed);
    request_->startAsynchronous();
}

void RegViewController::newAccount(const std::string& email, const std::string& password,
                                   const std::string& nickname) {
    // The token is computed from the e-mail and password by VexaUtils and sent next to them.
    startForm("User/registe_v2.php", {{"email", email},
                                      {"pass", password},
                                      {"nick", nickname},
                                      {"token", tokenOfRegister(email, password)}});
}

// Posts to a different path, sending a verify id and code in place of the nickname and token.
void RegViewController::newAccountWithVerify(const std::string& email, const std::string& password,
                                             const std::string& verifyId, const std::string& verifyCode) {
    startForm("User/registe.php",
              {{"email", email}, {"pass", password}, {"verify_id", verifyId}, {"verify_code", verifyCode}});
}

void RegViewController::requestFinished(HttpRequest& request) {
    // The waiting alert closes first. A status other than 200, or an empty body, then ends the
    // call with no message shown.
    dismissProgressionAlert();
    if (request.responseStatusCode() != 200 || request.responseData().empty()) return;
    auto doc = ShellXml::parse(request.responseData());
    if (!doc) {
        showFailureAlert();
        return;
    }
    auto root = doc->root();
    const std::string result = root.childText("result").value_or("");
    const std::string uid = root.childText("vexa-id").value_or("");
    const std::string message = root.childText("message").value_or("");
    // Success needs result "0000" and an id of at least three characters; an id such as "12" falls
    // through and shows the server's message instead.
    if (result == "0000" && uid.size() >= 3) {
        // The success alert is posted one second later, after the screen below has been dismissed.
        RunLoop::current().postDelayed(seconds(1.0), [] {
            AlertView::create("注册成功!", "", {}, std::string("确定"))->show();
        });
        // Holds a strong reference so the controller outlives its own dismissal while it calls the
        // delegate and reports the event.
        auto keep = sharedAs<RegViewController>();
        if (auto nav = navigationController())
            nav->dismissViewController(false);
        else
            dismissViewController(false);
        if (auto d = delegate()) d->registerOk(uid, tempEmail, tempPwd);
        Reporting::sharedInstance()->pushEvent(102118, "");
        return;
    }
    // For any other result the server's message text is shown as the alert title.
    AlertView::create(message, "", {}, std::string("确定"))->show();
}

void RegViewController::requestFailed(HttpRequest&) {
    dismissProgressionAlert();
    showFailureAlert();
}

// Keeps at most one failure alert: an older one is dismissed, and a fresh 2-second timer closes
// the new one unless it has already gone.
void RegViewController::showFailureAlert() {
    if (failAlert_) failAlert_->dismissWithClickedButtonIndex(0, false);
    failAlert_ = AlertView::create("请求失败，请重试", "");
    failAlert_->show();
    if (failTimer_) failTimer_->invalidate();
    std::weak_ptr<RegViewController> weak = sharedAs<RegViewController>();
    failTimer_ = Timer::scheduled(seconds(2.0), false, [weak](Timer&) {
        auto s = weak.lock();
        if (!s || !s->failAlert_) return;
        s->failAlert_->dismissWithClickedButtonIndex(0, false);
        s->failAlert_.reset();
    });
}

// Closes any previous waiting alert first, so at most one is on screen at a time.
void RegViewController::createProgressionAlertWithMessage(const std::string& title, bool withActivity) {
    dismissProgressionAlert();
    _progressAlert = showWaitingAlert(title, withActivity);
}

void RegViewController::dismissProgressionAlert() { dismissWaitingAlert(_progressAlert); }

// --- captcha

void RegViewController::onClickLabel() {
    // The result of the worker fetch: the captcha id, plus the picture bytes in a shared immutable
    // string, which stays null if that fetch failed.
    struct Fetched {
        std::string codeId;
        std::shared_ptr<const std::string> picture;
    };
    // Runs two synchronous requests, the id first and then the picture. A failed id leaves both
    // parts empty; a failed picture still returns the id.
    auto fetch = [] {
        Fetched out;
        // Yields the body only when the request starts, returns status 200 and has a non-empty
        // body; otherwise it yields nothing.
        auto load = [](const std::string& url) -> std::optional<std::string> {
            auto r = HttpRequest::create(url);
            r->setTimeOutSeconds(60);
            r->setNumberOfTimesToRetryOnTimeout(1);
            if (!r->startSynchronous() || r->responseStatusCode() != 200 || r->responseData().empty())
                return std::nullopt;
            return r->responseData();
        };
        auto id = load(NetworkUtils::creatRequestUrl("User/get_code_id.php"));
        if (!id) return out;
        out.codeId = *id;
        // An id that cannot be sent would be left out of the query: no picture is asked for.
        const auto query = url::QueryBuilder().add("verifyid", *id);
        if (!query.ok()) return out;
        auto picture = load(NetworkUtils::creatRequestUrl(query.appendTo("User/get_code_image.php")));
        if (picture) out.picture = std::make_shared<const std::string>(std::move(*picture));
        return out;
    };
    // The two fetches run on a worker; the picture decodes off the main thread once they end.
    WorkerPool::shared().postTaskAndReply(sharedAs<RegViewController>(), fetch, [](RegViewController& s, Fetched f) {
        // An empty id keeps the previous _codeId.
        if (!f.codeId.empty()) s._codeId = f.codeId;
        if (!f.picture) return;
        PictureWish wish;
        // The decoded picture is limited to kOutsideIconPixels pixels.
        wish.maxPixels = kOutsideIconPixels;
        s.codePicture_.ask(
            PictureSource::fromBytes(f.picture), wish,
            [page = &s](const ImagePtr& image) {
                // A failed decode changes nothing; a good image is stored, and the table reloads.
                if (!image) return;
                page->_codeImage = image;
                page->didGetCodeImage();
            },
            "code");
    });
}

void RegViewController::didGetCodeImage() {
    // The table is null before loadView, in which case nothing is reloaded.
    if (table_) table_->reloadData();
}
