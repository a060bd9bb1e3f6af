/*
 * Runs the second sign-in step. loadView lays a half-transparent black root over the application
 * frame and shows the welcome panel, or the bind form when showLogin is set. Both panels share one
 * centred 300x250 box and a profile row above it. Buttons reach the controller through weak
 * captures. bind checks the two fields, builds an escaped query and sends it. The XML reply, when
 * it carries result "0000" and an id, goes to the delegate along with the stored Info. The profile
 * picture is fetched and shaped separately.
 */
#include "Classes/accounts/DevoLoginStep2ViewController.h"

#include "Classes/accounts/LoginTypeButton.h"
#include "Classes/accounts/WaitingAlert.h"
#include "Classes/base/ImageScale.h"
#include "Classes/base/NetworkUtils.h"
#include "Classes/base/ShellXml.h"
#include "Classes/posting/model/LogText.h"
#include "kit/foundation/Log.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/net/HttpRequest.h"
#include "kit/net/UrlEncoding.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Button.h"
#include "kit/ui/Controls.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextMeasure.h"

using namespace kit;

namespace {

// Builds a rounded, coloured button with a 15-point title that runs action on touch-up inside.
// Both panels use it for their two bottom rows.
std::shared_ptr<Button> panelButton(const Rect& frame, const char* title, const Color& colour,
                                    std::function<void()> action) {
    auto b = std::make_shared<Button>(frame, ButtonType::Custom);
    b->setBackgroundColor(colour);
    b->layer().cornerRadius = 3;
    b->setTitle(std::string(title));
    b->titleLabel().setFont(Font::systemFont(15));
    b->addAction(std::move(action), ControlEvent::TouchUpInside);
    return b;
}

// An absent key reads as an empty string, so a missing partner text is sent or reported as "".
std::string valueOf(const DevoLoginStep2ViewController::Info& info, const char* key) {
    auto it = info.find(key);
    return it == info.end() ? std::string() : it->second;
}

}  // namespace

// Both requests are cancelled so nothing stays running for a controller that is going away.
DevoLoginStep2ViewController::~DevoLoginStep2ViewController() {
    if (_request) _request->cancel();
    if (iconRequest_) iconRequest_->cancel();
}

void DevoLoginStep2ViewController::loadView() {
    const Rect app = Screen::mainScreen().applicationFrame();
    auto root = View::make(Rect(0, 0, app.size.width, app.size.height));
    root->setBackgroundColor(Color::black().withAlpha(0.5));
    setView(root);
    if (showLogin)
        showLoginView();
    else
        showWelcomeView();
}

std::shared_ptr<View> DevoLoginStep2ViewController::panel(const std::string& title) {
    const Rect b = view()->bounds();
    // The box is centred horizontally and sits 50 points above the vertical centre. With 320x480
    // bounds it lands at (10, 65).
    auto p = View::make(Rect((b.size.width - 300) / 2, (b.size.height - 250) / 2 - 50, 300, 250));
    p->setBackgroundColor(Color::fromWords(254, 253, 248));
    p->layer().cornerRadius = 5;
    p->layer().borderWidth = 2;
    p->layer().borderColor = Color::fromWords(230, 227, 218);
    auto label = std::make_shared<Label>(Rect(10, 40, 280, 24));
    label->setText(title);
    label->setFont(Font::boldSystemFont(16));
    label->setTextAlignment(TextAlignment::Center);
    label->setBackgroundColor(Color::clear());
    p->addSubview(label);
    // The panel is already on the root when returned, so callers only fill it.
    view()->addSubview(p);
    return p;
}

void DevoLoginStep2ViewController::addProfileViews() {
    const Rect b = view()->bounds();
    // Uses the same top as panel(). The 50-point picture is centred on the panel's upper edge (top
    // - 25), and the nickname's 20-point row starts 5 points above that edge.
    const double top = (b.size.height - 250) / 2 - 50;
    // A bundled image stands in until a downloaded picture has arrived.
    auto icon = std::make_shared<ImageView>(_userIcon ? _userIcon : Image::named("vexa.png"));
    icon->setFrame(Rect((b.size.width - 300) / 2 + 10, top - 25, 50, 50));
    icon->setTag(kIconTag);
    icon->layer().cornerRadius = 5;
    icon->layer().borderWidth = 2;
    icon->setClipsToBounds(true);
    view()->addSubview(icon);
    // Width starts at zero; sizeToFit sets the real width, and the sex mark is then placed 10
    // points after the name's end.
    auto nick = std::make_shared<Label>(Rect((b.size.width - 300) / 2 + 70, top - 5, 0, 20));
    nick->setTag(kNickTag);
    nick->setText(_nickName);
    nick->setTextColor(Color::white());
    nick->setBackgroundColor(Color::clear());
    nick->sizeToFit();
    view()->addSubview(nick);
    // Any value other than "f", including an empty one, shows the second image.
    auto sexMark = std::make_shared<ImageView>(Image::named(_sex == "f" ? "nv.png" : "na.png"));
    sexMark->setTag(kSexTag);
    sexMark->setFrame(Rect(nick->frame().origin.x + nick->frame().size.width + 10, top - 5, 20, 20));
    view()->addSubview(sexMark);
}

void DevoLoginStep2ViewController::showWelcomeView() {
    std::weak_ptr<DevoLoginStep2ViewController> weak = sharedAs<DevoLoginStep2ViewController>();
    auto p = panel("欢迎您,登录VEXA成功!");
    auto text = std::make_shared<Label>(Rect(15, 70, 270, 80));
    text->setText("       您是用新浪账号直接登录，若您之前已有VEXA账号，可以把现在新的这个账号绑定到之前的VEXA上面去.");
    text->setNumberOfLines(0);
    text->setFont(Font::systemFont(13));
    text->setBackgroundColor(Color::clear());
    p->addSubview(text);
    auto devo = std::make_shared<ImageView>(Image::named("devo.png"));
    devo->setFrame(Rect(15, 74, 16, 16));
    p->addSubview(devo);
    p->addSubview(panelButton(Rect(20, 160, 260, 36), "绑定已有VEXA账号", Color::fromWords(199, 44, 48), [weak] {
        if (auto s = weak.lock()) s->vexaLogin();
    }));
    p->addSubview(panelButton(Rect(20, 204, 260, 36), "忽  略", Color::fromWords(240, 180, 40), [weak] {
        if (auto s = weak.lock()) s->ignore();
    }));
    // Added after the panel, so the picture that overlaps the panel's top edge draws above it.
    addProfileViews();
}

void DevoLoginStep2ViewController::showLoginView() {
    // The strong reference is needed only to hand out the text field delegates; the closures keep
    // the weak one.
    auto self = sharedAs<DevoLoginStep2ViewController>();
    std::weak_ptr<DevoLoginStep2ViewController> weak = self;
    auto p = panel("欢迎你登录VEXA成功");
    auto nameBox = View::make(Rect(15, 70, 270, 38));
    nameBox->setBackgroundColor(Color::white());
    nameBox->layer().cornerRadius = 4;
    // Tapping the kind button opens the account-kind sheet through switchType.
    tempLoginTypeButton_ = std::make_shared<LoginTypeButton>(Rect(0, 0, 90, 38), [weak] {
        if (auto s = weak.lock()) s->switchType();
    });
    tempLoginTypeButton_->setTitle("用户名/Email");
    nameBox->addSubview(tempLoginTypeButton_);
    auto mark = std::make_shared<ImageView>(Image::named("sanjiao.png"));
    mark->setFrame(Rect(93, 18, 10, 6));
    nameBox->addSubview(mark);
    tempUserName_ = std::make_shared<TextField>(Rect(110, 0, 155, 38));
    tempUserName_->setKeyboardType(KeyboardType::EmailAddress);
    tempUserName_->setAutocorrectionType(TextAutocorrectionType::No);
    // Tag 1000 lets textFieldShouldReturn move the focus from the name box to the password box.
    tempUserName_->setTag(1000);
    tempUserName_->setDelegate(std::weak_ptr<TextFieldDelegate>(self));
    nameBox->addSubview(tempUserName_);
    p->addSubview(nameBox);

    auto passwordBox = View::make(Rect(15, 114, 270, 38));
    passwordBox->setBackgroundColor(Color::white());
    passwordBox->layer().cornerRadius = 4;
    auto caption = std::make_shared<Label>(Rect(0, 0, 90, 38));
    caption->setText("密        码");
    caption->setTextAlignment(TextAlignment::Right);
    caption->setFont(Font::systemFont(14));
    caption->setTextColor(Color::lightGray());
    passwordBox->addSubview(caption);
    tempPassword_ = std::make_shared<TextField>(Rect(110, 0, 155, 38));
    tempPassword_->setSecureTextEntry(true);
    tempPassword_->setTag(1001);
    tempPassword_->setDelegate(std::weak_ptr<TextFieldDelegate>(self));
    passwordBox->addSubview(tempPassword_);
    p->addSubview(passwordBox);

    p->addSubview(panelButton(Rect(20, 160, 260, 36), "绑定已有VEXA账号", Color::fromWords(199, 44, 48), [weak] {
        if (auto s = weak.lock()) s->bind();
    }));
    p->addSubview(panelButton(Rect(20, 204, 260, 36), "取  消", Color::fromWords(240, 180, 40), [weak] {
        if (auto s = weak.lock()) s->ignore();
    }));
    addProfileViews();
}

void DevoLoginStep2ViewController::vexaLogin() {
    if (showLogin) return;
    // The subview list is copied first because removing views changes the list being walked. This
    // also removes the profile row, which showLoginView adds back.
    for (auto& sub : std::vector<ViewPtr>(view()->subviews())) sub->removeFromSuperview();
    showLoginView();
    // Because of the early return above, a second tap cannot stack another form.
    showLogin = true;
}

void DevoLoginStep2ViewController::switchType() {
    auto sheet = LoginTypeActionSheet::initWithHeight(200, "账号类型");
    // The sheet reports the picked row back through DidSwitchLoginType.
    sheet->setDelegate(std::weak_ptr<SwitchLoginTypeDelegate>(sharedAs<DevoLoginStep2ViewController>()));
    sheet->showInView(view().get());
}

void DevoLoginStep2ViewController::DidSwitchLoginType(int row) {
    // Picking the kind already shown changes nothing and keeps the typed name.
    if (row == type) return;
    type = row;
    if (tempLoginTypeButton_) tempLoginTypeButton_->setTitle(row == 1 ? " VEXA号" : "用户名/Email");
    if (tempUserName_) {
        tempUserName_->setKeyboardType(row == 1 ? KeyboardType::NumberPad : KeyboardType::NamePhonePad);
        // The name is cleared because text typed for one kind would otherwise be sent under the
        // other kind's key ("uid" or "name").
        tempUserName_->setText("");
    }
}

bool DevoLoginStep2ViewController::textFieldShouldReturn(TextField* field) {
    field->resignFirstResponder();
    // Return in the name box moves the focus to the password box. Return in the password box only
    // closes the keyboard.
    if (field->tag() == 1000 && tempPassword_) tempPassword_->becomeFirstResponder();
    return true;
}

void DevoLoginStep2ViewController::bind() {
    const std::string name = tempUserName_ ? tempUserName_->text() : std::string();
    const std::string password = tempPassword_ ? tempPassword_->text() : std::string();
    // Fields are checked in order, so an empty name is reported before an empty password.
    if (name.empty()) {
        AlertView::create(type == 1 ? "请输入VEXA号" : "请输入用户名或Email", "", {}, std::string("确定"))->show();
        return;
    }
    if (password.empty()) {
        AlertView::create("请输入密码", "", {}, std::string("确定"))->show();
        return;
    }
    // Each value escaped on its own; the password is masked in the logged address.
    const auto query = url::QueryBuilder()
                           .add("sid", valueOf(info_, "devo_id"))
                           .add(type == 1 ? "uid" : "name", name)
                           .add("pass", password)
                           .add("partner", "devo")
                           .add("ctype", "tam_sel_iphone");
    // A value that cannot be sent would be left out of the query: nothing goes.
    if (!query.ok()) {
        AlertView::create("用户名或密码里有无法发送的字符", "", {}, std::string("确定"))->show();
        return;
    }
    // The progress alert goes up only after every check has passed, so the early returns above
    // leave nothing to dismiss.
    showProgressAlert();
    const std::string url = NetworkUtils::creatRequestUrl(query.appendTo("User/change_bind_account.php"));
    Log::info("Devo second step: " + log_text::withoutSecrets(url));
    // A new tap replaces the request still running instead of sending two binds at once.
    if (_request) _request->cancel();
    std::weak_ptr<DevoLoginStep2ViewController> weak = sharedAs<DevoLoginStep2ViewController>();
    _request = HttpRequest::create(url);
    // Waits 60 seconds and retries once after a timeout.
    _request->setTimeOutSeconds(60);
    _request->setNumberOfTimesToRetryOnTimeout(1);
    _request->setCompletionCallback([weak](HttpRequest& r) {
        if (auto s = weak.lock()) s->bindDevoDidFinish(r);
    });
    _request->setFailedCallback([weak](HttpRequest& r) {
        if (auto s = weak.lock()) s->bindDevoDidFail(r);
    });
    _request->startAsynchronous();
}

void DevoLoginStep2ViewController::bindDevoDidFinish(HttpRequest& request) {
    // Dismissed first so every way out, including the early return for an error, a status other
    // than 200 or an empty body, removes the progress alert.
    dismissProgressionAlert();
    if (request.error() || request.responseStatusCode() != 200 || request.responseData().empty()) return;
    Log::info("Devo second step reply: " + log_text::withoutSecrets(request.responseData()));
    auto doc = ShellXml::parse(request.responseData());
    std::string result, uid, pass;
    // A body that does not parse leaves all three texts empty, which leads to the failure alert.
    if (doc) {
        auto root = doc->root();
        result = root.childText("result").value_or("");
        uid = root.childText("vexa-id").value_or("");
        pass = root.childText("pass").value_or("");
    }
    // Success needs both the code "0000" and a non-empty id. The three stored partner texts go to
    // the delegate together with the reply's id and password, and no alert is shown.
    if (result == "0000" && !uid.empty()) {
        if (auto d = delegate())
            d->DevoLoginStep2OK({{"devo_access_token", valueOf(info_, "devo_access_token")},
                                 {"devo_access_token_secret", valueOf(info_, "devo_access_token_secret")},
                                 {"devo_id", valueOf(info_, "devo_id")},
                                 {"vexa_id", uid},
                                 {"vexa_password", pass}});
        return;
    }
    AlertView::create("登录失败", "", {}, std::string("确定"))->show();
}

void DevoLoginStep2ViewController::bindDevoDidFail(HttpRequest& request) {
    // The failure is logged by its kind and the progress alert removed, without a message to the
    // user.
    Log::warning(std::string("Devo second step: bind request failed: ") + toString(request.error().kind));
    dismissProgressionAlert();
}

void DevoLoginStep2ViewController::ignore() {
    // The stored Info goes back as it is, without the "vexa_id" and "vexa_password" keys.
    if (auto d = delegate()) d->DevoLoginStep2Ignore(info_);
}

void DevoLoginStep2ViewController::didLoadUserInfo(const std::map<std::string, std::string>& userInfo) {
    auto value = [&](const char* key) {
        auto it = userInfo.find(key);
        return it == userInfo.end() ? std::string() : it->second;
    };
    _nickName = value("nickName");
    _sex = value("sex");
    // Before the view exists only the fields are set; addProfileViews reads them when it builds
    // the row.
    if (isViewLoaded()) {
        if (auto nick = dynamic_cast<Label*>(view()->viewWithTag(kNickTag))) {
            nick->setText(_nickName);
            nick->sizeToFit();
            if (auto mark = dynamic_cast<ImageView*>(view()->viewWithTag(kSexTag))) {
                mark->setImage(Image::named(_sex == "f" ? "nv.png" : "na.png"));
                const Rect n = nick->frame();
                // The mark follows the name's new width, staying 10 points after its end on the
                // same line.
                mark->setFrame(Rect(n.origin.x + n.size.width + 10, n.origin.y, 20, 20));
            }
        }
    }
    const std::string icon = value("userIcon");
    // Without a picture address the bundled or earlier picture stays.
    if (icon.empty()) return;
    // A newer address replaces a download still in flight.
    if (iconRequest_) iconRequest_->cancel();
    std::weak_ptr<DevoLoginStep2ViewController> weak = sharedAs<DevoLoginStep2ViewController>();
    iconRequest_ = HttpRequest::create(icon);
    iconRequest_->setTimeOutSeconds(60);
    iconRequest_->setNumberOfTimesToRetryOnTimeout(1);
    iconRequest_->setCompletionCallback([weak](HttpRequest& r) {
        if (auto s = weak.lock()) s->downloadImageFinish(r);
    });
    iconRequest_->setFailedCallback([weak](HttpRequest& r) {
        if (auto s = weak.lock()) s->downloadImageFail(r);
    });
    iconRequest_->startAsynchronous();
}

void DevoLoginStep2ViewController::downloadImageFinish(HttpRequest& request) {
    if (request.error() || request.responseStatusCode() != 200 || request.responseData().empty()) return;
    // Decoded and cut off the main thread; shown here.
    PictureWish wish;
    wish.maxPixels = kOutsideIconPixels;
    // The picture is centre-cropped to the 50x50 size of the profile image view.
    wish.shape = [](const ImagePtr& image) { return ImageScale::cropCenterAndScaleImageToSize(image, Size(50, 50)); };
    wish.shapeName = "50";
    icon_.ask(
        PictureSource::fromBytes(request.responseData(), request.url()), wish,
        [this](const ImagePtr& icon) {
            // A picture that fails to decode leaves the current one in place.
            if (!icon) return;
            _userIcon = icon;
            // If the view is not loaded yet, _userIcon alone is set, and addProfileViews uses it
            // later.
            if (isViewLoaded())
                if (auto iv = dynamic_cast<ImageView*>(view()->viewWithTag(kIconTag))) iv->setImage(icon);
        },
        "icon");
}

void DevoLoginStep2ViewController::showProgressAlert() {
    // Any earlier alert is removed first, so a repeated call replaces it instead of stacking a
    // second one.
    dismissProgressionAlert();
    baseAlert = showWaitingAlert("正在登录");
}

void DevoLoginStep2ViewController::dismissProgressionAlert() { dismissWaitingAlert(baseAlert); }
