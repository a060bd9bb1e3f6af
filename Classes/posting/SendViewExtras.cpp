// The composer's operations that no control of the current screen reaches: the result
// notification, the call-back to the screen that asked, the local picture copy, the day text,
// the Devo Zoraz status report and its log, the older sending panel and loading overlay, the
// picture setters and the topic dialog.
#include <cctype>
#include <fstream>
#include <optional>

#include "Classes/ExceptionReportting/Reporting.h"
#include "Classes/base/ImageScale.h"
#include "Classes/posting/SendViewController.h"
#include "Classes/posting/model/LogText.h"
#include "Classes/posting/model/PostText.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Paths.h"
#include "kit/net/HttpRequest.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Controls.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextField.h"

namespace {

// An alert laid out as a bar: it keeps the frame its delegate gives it.
class SendingBarAlert : public kit::AlertView {
public:
    using kit::AlertView::AlertView;
    // Empty, so the base alert's own layout does not run and the bar keeps the frame that
    // placeOlderSendingPanel sets.
    void layoutSubviews() override {}
};

// Two digits without their leading zero; nothing for anything else.
std::optional<std::string> number(const std::string& two) {
    // Exactly two ASCII digits, or nothing. "07" gives "7", "12" stays "12", "00" gives "0", and
    // "7" or "0a" give nothing.
    if (two.size() != 2 || !std::isdigit(static_cast<unsigned char>(two[0])) ||
        !std::isdigit(static_cast<unsigned char>(two[1])))
        return std::nullopt;
    return two[0] == '0' ? two.substr(1) : two;
}

// Renders one reply field for the log. It gives "(null)" when the key is absent or null, a string
// as it is, and anything else as its JSON text.
std::string describe(const kit::ValueDict& dict, const char* key) {
    auto it = dict.find(key);
    if (it == dict.end() || it->second.isNull()) return "(null)";
    if (auto* text = it->second.asString()) return *text;
    return it->second.toJson();
}

}  // namespace

// ---- result notification and call-back

void SendViewController::zorazSendResult(const kit::Notification& notification) {
    // The pointer form of any_cast yields null for any other object type, so such notifications
    // are ignored.
    if (auto* result = std::any_cast<SendResult>(&notification.object)) sendResultMessage(*result);
}

void SendViewController::callBackFunc() {
    if (callBackObjSet_) {
        if (auto obj = callBackObj_.lock()) obj->blogSendCallBackFunc();
        return;
    }
    // The cast is null when the application delegate does not implement BlogSendCallBack, and then
    // nobody is told.
    if (auto* app = dynamic_cast<BlogSendCallBack*>(kit::Application::shared().delegate().get()))
        app->blogSendCallBackFunc();
}

// ---- local copies

std::string SendViewController::_saveImage(const kit::ImagePtr& picture) {
    if (!picture) return "";
    const std::string folder = kit::files::join(kit::Paths::documents(), "image");
    // Each failure, whether from the folder, the encoding or the write, yields "" rather than a
    // partial name.
    if (!kit::files::makeDirectories(folder)) return "";
    auto jpeg = picture->jpegData(1.0);
    if (!jpeg) return "";
    // The file is named by the bare UUID, with no extension, and that UUID is what the caller gets
    // back.
    const std::string name = _createUUID();
    if (!kit::files::writeAtomic(kit::files::join(folder, name), *jpeg)) return "";
    return name;
}

std::string SendViewController::_dayString(const std::string& date) {
    // Only the two dashes and the two-digit fields are checked, not the year. "abcd-07-05" still
    // gives "7月5日", while "abcd/07/05" gives "".
    if (date.size() < 10 || date[4] != '-' || date[7] != '-') return "";
    auto month = number(date.substr(5, 2));
    auto day = number(date.substr(8, 2));
    if (!month || !day) return "";
    return *month + "月" + *day + "日";
}

// ---- Devo Zoraz status report

void SendViewController::ptLoging(const std::string& text) {
    const std::string folder = kit::Paths::documents();
    const std::string path = kit::files::join(folder, kDevoLogName);
    // When the folder or the private file cannot be prepared, the line is dropped without notice.
    if (!kit::files::makeDirectories(folder) || !kit::files::ensurePrivateFile(path)) return;
    std::ofstream out(path, std::ios::app | std::ios::binary);
    // Secrets are masked before the text reaches disk; each call appends exactly one line.
    out << log_text::withoutSecrets(text) << "\n";
}

void SendViewController::devoStatusDidSend(DevoZorazEngine*, const kit::Value& reply) {
    bool sent = false;
    // A reply that is not a dictionary logs nothing and counts as a failure.
    if (const kit::ValueDict* dict = reply.asDict()) {
        ptLoging("devoStatusDidSend/error_code, error: " + describe(*dict, "error_code") + ", " +
                 describe(*dict, "error"));
        // Success means only that the reply has an "id" key; the error fields are logged but do
        // not change the outcome.
        sent = dict->count("id") > 0;
    }
    Reporting::sharedInstance()->pushEvent(sent ? 109112 : 109113, std::string());
    report(generation_, PostService::Devo, sent);
}

// ---- the picture

void SendViewController::setSendImage(kit::ImagePtr picture) {
    image_ = picture;
    tempImage_ = std::move(picture);
    // Clearing pic_ makes the send compose the picture again.
    pic_.reset();
    if (!isViewLoaded()) return;
    // The thumbnail shows a centre crop of the picture, and it is cleared when the picture is
    // null.
    leftImageView->setImage(tempImage_ ? ImageScale::cropCenterOfImage(tempImage_) : nullptr);
    setEditViewFrame();
}

void SendViewController::setUpEditedImage(kit::ImagePtr picture) {
    image_ = picture;
    tempImage_ = picture;
    pic_ = std::move(picture);
    if (isViewLoaded()) leftImageView->setImage(tempImage_ ? ImageScale::cropCenterOfImage(tempImage_) : nullptr);
}

// ---- older sending panel and the loading overlay

void SendViewController::showProcess_des() {
    // A second call while sendingAlert_ is set does nothing.
    if (sendingAlert_) return;
    auto alert = std::make_shared<SendingBarAlert>("", "", std::static_pointer_cast<kit::AlertViewDelegate>(
                                                               sharedAs<SendViewController>()));
    alert->setTag(kOlderSendingTag);
    auto bar = std::make_shared<kit::View>(kit::Rect(0, 0, 320, 50));
    if (auto path = kit::Bundle::main().pathForResource("loading_bg2", "png"))
        bar->setBackgroundColor(kit::Color::withPattern(kit::Image::fromFile(*path)));
    auto label = std::make_shared<kit::Label>(kit::Rect(0, 0, 320, 50));
    label->setText("正在发送..");
    label->setFont(kit::Font::systemFont(16));
    label->setTextColor(kit::Color::white());
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setBackgroundColor(kit::Color::clear());
    bar->addSubview(label);
    auto cancelButton = kit::Button::withType(kit::ButtonType::Custom, kit::Rect(200, 5, 66, 40));
    cancelButton->setImage(kit::Image::named("cancel_send.png"));
    // The cancel button holds the controller weakly, so the shown alert does not keep it alive,
    // and a tap after the controller is gone does nothing.
    std::weak_ptr<kit::ViewController> weak = selfController();
    cancelButton->addAction(
        [weak] {
            if (auto s = weak.lock()) static_cast<SendViewController&>(*s).cancelSend();
        },
        kit::ControlEvent::TouchUpInside);
    bar->addSubview(cancelButton);
    auto spinner = std::make_shared<kit::ActivityIndicatorView>(kit::ActivityIndicatorStyle::White);
    spinner->setFrame(kit::Rect(100, 15, 20, 20));
    spinner->startAnimating();
    bar->addSubview(spinner);
    alert->addSubview(bar);
    sendingAlert_ = alert;
    alert->show();
}

void SendViewController::placeOlderSendingPanel(kit::AlertView* alert) {
    if (!alert || alert->tag() != kOlderSendingTag) return;
    // The width follows the controller's view once it is loaded, and the screen otherwise. The bar
    // sits at the screen's bottom, so on a 480-point-high screen its top is at 430.
    const double width = isViewLoaded() ? view()->bounds().width() : kit::Screen::mainScreen().bounds().width();
    alert->setFrame(kit::Rect(0, kit::Screen::mainScreen().bounds().height() - 50, width, 50));
}

void SendViewController::willPresentAlertView(kit::AlertView* alert) { placeOlderSendingPanel(alert); }

// The alert is centred between the two calls; the bar goes back to the bottom.
void SendViewController::didPresentAlertView(kit::AlertView* alert) { placeOlderSendingPanel(alert); }

void SendViewController::showLoading() {
    auto* nav = navigationController();
    if (!nav) return;
    auto host = nav->view();
    // If an overlay is already on the navigation view, the call ends here, so repeated calls add
    // nothing.
    for (const auto& sub : host->subviews())
        if (sub->tag() == kLoadingTag) return;
    // The cover has a fixed 320 by 460 frame, not the host view's bounds.
    auto cover = std::make_shared<kit::View>(kit::Rect(0, 0, 320, 460));
    cover->setBackgroundColor(kit::Color::clear());
    cover->setTag(kLoadingTag);
    host->addSubview(cover);
    kit::ProgressHUD::showHUDAddedTo(cover, true);
}

void SendViewController::dismissLoading() {
    auto* nav = navigationController();
    if (!nav) return;
    // Iterates over a copy of the subview list, because removeFromSuperview changes the list being
    // walked.
    for (const auto& sub : std::vector<kit::ViewPtr>(nav->view()->subviews()))
        if (sub->tag() == kLoadingTag) sub->removeFromSuperview();
}

// ---- the topic dialog

void SendViewController::requestThemeFinished(kit::HttpRequest& request) {
    std::vector<std::string> topics;
    // A non-200 status or an error leaves topics empty, and the dialog still opens with only the
    // custom-input button.
    if (request.responseStatusCode() == 200 && !request.error()) {
        // Topics are separated by the four characters backslash, r, backslash, n.
        const std::string& text = request.responseData();
        const std::string separator = "\\r\\n";
        // The literal response text a\r\n\r\nb yields a and b. The empty piece between the two
        // separators is dropped, and any text after the last separator is kept.
        for (size_t from = 0;;) {
            const size_t at = text.find(separator, from);
            std::string part = text.substr(from, at == std::string::npos ? std::string::npos : at - from);
            if (!part.empty()) topics.push_back(std::move(part));
            if (at == std::string::npos) break;
            from = at + separator.size();
        }
    }
    showThemeDialog(topics);
}

void SendViewController::requestThemeFailed(kit::HttpRequest&) { showThemeDialog({}); }

void SendViewController::showThemeDialog(const std::vector<std::string>& topics) {
    // The custom-input button comes before the reply's topics, so its button index comes before
    // theirs.
    std::vector<std::string> others{"自定义输入"};
    others.insert(others.end(), topics.begin(), topics.end());
    // An earlier dialog is dismissed without animation, through its cancel index, before the new
    // one replaces it.
    if (themeAlert_) themeAlert_->dismissWithClickedButtonIndex(themeAlert_->cancelButtonIndex(), false);
    themeAlert_ = kit::AlertView::create("#插入话题", "",
                                         std::static_pointer_cast<kit::AlertViewDelegate>(sharedAs<SendViewController>()),
                                         std::string("取消"), std::move(others));
    themeAlert_->setTag(kThemeDialogTag);
    themeAlert_->show();
}

void SendViewController::themeChosen(const std::string& title) {
    // Nothing happens before the view loads, since textView_ is needed for focus and selection.
    if (!isViewLoaded()) return;
    const bool own = title == "自定义输入";
    std::string t = text();
    // Text equal to kDefaultText counts as empty. With text "hi" and topic "美食" the result is
    // "hi#美食#"; with the default text it is "#美食#".
    if (t.empty() || t == kDefaultText) t.clear();
    // The custom choice inserts an empty pair "##" for the user to fill.
    setText(t + "#" + (own ? std::string() : title) + "#");
    setTextDark(true);
    textView_->becomeFirstResponder();
    // The own topic is typed between its two marks.
    const size_t end = post_text::utf16Length(text());
    // For the custom text "hi##", end is 4 and the cursor lands at 3; a named topic leaves the
    // cursor at the end. The length is counted in UTF-16 units to match the selection range.
    textView_->setSelectedRange({own ? end - 1 : end, 0});
    updateCounter();
}
