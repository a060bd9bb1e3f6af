/*
 * Composes a private message. The factory stores the nickname, sender and receiver and adds send
 * and back bar items that report to the controller. loadView builds the text area, the receiver
 * line and a counter of characters left. Each edit updates the counter and enables sending only
 * for 1 to 140 characters. Sending shows a strip at the bottom of the screen and starts a fresh
 * engine, whose SendMailOK or SendMailFail removes the strip again; the strip's cancel button
 * removes it as well and cancels the engine.
 */
#include "Classes/accounts/SendMailViewController.h"

#include "Classes/accounts/AccountBarItem.h"
#include "Classes/accounts/model/AccountText.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Button.h"
#include "kit/ui/Controls.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextInput.h"

using namespace kit;

// The constructor is private, so this is the only way to build the controller. The bar items use
// button types 1 for send and 0 for back, and navigationBarBtnAction tells them apart by that
// type.
std::shared_ptr<SendMailViewController> SendMailViewController::initWithNickName(std::string nickName,
                                                                                std::string sender,
                                                                                std::string receiver) {
    std::shared_ptr<SendMailViewController> vc(new SendMailViewController());
    vc->nickName_ = std::move(nickName);
    vc->sender_ = std::move(sender);
    vc->receiver_ = std::move(receiver);
    vc->setTitle("发私信");
    vc->setHidesBottomBarWhenPushed(true);
    std::weak_ptr<NavigationBarDelegate> self = vc;
    vc->sendItem_ = accountBarItem("otherImage.png", "发送", 1, self);
    vc->backItem_ = accountBarItem("goBackImg.png", "返回", 0, self);
    vc->navigationItem().setRightBarButtonItem(vc->sendItem_);
    vc->navigationItem().setLeftBarButtonItem(vc->backItem_);
    return vc;
}

// Detaches the engine's delegate and closes the strip, so no engine callback or open alert
// outlives the controller.
SendMailViewController::~SendMailViewController() {
    if (engine) engine->setDelegate({});
    if (baseAlert) baseAlert->dismissWithClickedButtonIndex(0, false);
}

void SendMailViewController::loadView() {
    auto self = sharedAs<SendMailViewController>();
    std::weak_ptr<SendMailViewController> weak = self;
    const Rect app = Screen::mainScreen().applicationFrame();
    auto root = View::make(Rect(0, 0, app.size.width, app.size.height - 44));
    root->setBackgroundColor(Color::fromWords(254, 253, 248));
    setView(root);

    // The text area starts 160 points tall; keyboardDidShow resizes it once the keyboard appears.
    textView_ = std::make_shared<TextView>(Rect(0, 0, app.size.width, 160));
    textView_->setBackgroundColor(Color::fromWords(195, 210, 218));
    textView_->setTextColor(Color::fromWords(90, 90, 90));
    textView_->setFont(Font::named("Arial", 18));
    textView_->setScrollEnabled(true);
    textView_->setDelegate(std::weak_ptr<TextViewDelegate>(self));
    root->addSubview(textView_);

    // The receiver line keeps the 10-point margin the other screens' texts keep.
    sendToLabel_ = std::make_shared<Label>(Rect(kSideMargin, 170, 150, 25));
    sendToLabel_->setText("发私信给:" + nickName_);
    sendToLabel_->setFont(Font::systemFont(15));
    sendToLabel_->setTextColor(Color::fromWords(0, 135, 184));
    sendToLabel_->setBackgroundColor(Color::clear());
    root->addSubview(sendToLabel_);

    // The counter sits at the right edge and starts at kMaxLength, because the text is empty at
    // first.
    textNumLabel_ = std::make_shared<Label>(Rect(root->bounds().size.width - 40, 170, 40, 30));
    textNumLabel_->setFont(Font::systemFont(15));
    textNumLabel_->setTextColor(Color::white());
    textNumLabel_->setTextAlignment(TextAlignment::Right);
    textNumLabel_->setBackgroundColor(Color::clear());
    textNumLabel_->setTag(1000);
    textNumLabel_->setText(std::to_string(kMaxLength));
    root->addSubview(textNumLabel_);

    // A notification without a keyboard frame passes a height of 0.
    keyboardShown_ = NotificationCenter::defaultCenter().addObserver(
        kKeyboardDidShowNotification, [weak](const Notification& n) {
            auto s = weak.lock();
            if (!s) return;
            auto it = n.userInfo.find(kKeyboardFrameEndUserInfoKey);
            const Rect* r = it == n.userInfo.end() ? nullptr : std::any_cast<Rect>(&it->second);
            s->keyboardDidShow(r ? r->size.height : 0);
        });
}

// Taking focus on appear brings up the keyboard, which in turn triggers keyboardDidShow.
void SendMailViewController::viewDidAppear(bool) {
    if (textView_) textView_->becomeFirstResponder();
}

// The text area height is 376 minus the keyboard height, with the counter 10 points below it. For
// example, a 216-point keyboard gives a 160-point area and a counter at y 170, matching the
// initial layout.
void SendMailViewController::keyboardDidShow(double keyboardHeight) {
    const Rect app = Screen::mainScreen().applicationFrame();
    textView_->setFrame(Rect(0, 0, app.size.width, 376 - keyboardHeight));
    Rect f = textNumLabel_->frame();
    f.origin.y = 376 - keyboardHeight + 10;
    textNumLabel_->setFrame(f);
}

// The count is in UTF-16 units, and the remainder can go negative: 150 units show -10 and disable
// sending. Only lengths from 1 to 140 enable the send button.
void SendMailViewController::textViewDidChange(TextView* tv) {
    const int length = account_text::utf16Units(tv->text());
    textNumLabel_->setText(std::to_string(kMaxLength - length));
    if (auto* b = accountBarButton(*sendItem_)) b->setEnabled(length > 0 && length <= kMaxLength);
}

// Returns false when the send item has no button.
bool SendMailViewController::sendEnabled() const {
    auto* b = accountBarButton(*sendItem_);
    return b && b->isEnabled();
}

// Type 0 pops back; any other type sends the message.
void SendMailViewController::navigationBarBtnAction(MyBarButtonItem* item) {
    if (!item) return;
    if (item->buttonType() == 0) {
        if (auto nav = navigationController()) nav->popViewController(true);
        return;
    }
    send();
}

// Loads the view if needed and removes any previous strip, so only one sending strip is shown at a
// time.
void SendMailViewController::send() {
    if (!isViewLoaded()) view();
    removeStrip();
    std::weak_ptr<SendMailViewController> weak = sharedAs<SendMailViewController>();
    baseAlert = AlertView::create("", "");
    baseAlert->setBackgroundColor(Color::clear());
    const double width = view()->bounds().size.width;
    auto strip = View::make(Rect(0, 0, 320, 50));
    strip->setBackgroundColor(Color::withPattern(Image::named("loading_bg2.png")));
    baseAlert->addSubview(strip);
    auto label = std::make_shared<Label>(Rect(0, 0, width, 50));
    label->setTag(1);
    label->setText("正在发送..");
    label->setTextAlignment(TextAlignment::Center);
    label->setFont(Font::systemFont(16));
    label->setTextColor(Color::white());
    label->setBackgroundColor(Color::clear());
    baseAlert->addSubview(label);
    auto spinner = std::make_shared<ActivityIndicatorView>(Rect(100, 15, 20, 20), ActivityIndicatorStyle::White);
    spinner->startAnimating();
    baseAlert->addSubview(spinner);
    auto cancel = std::make_shared<Button>(Rect(200, 5, 66, 40), ButtonType::Custom);
    cancel->setBackgroundImage(Image::named("cancel_send.png"));
    cancel->addAction([weak] {
        if (auto s = weak.lock()) s->cancelSending();
    }, ControlEvent::TouchUpInside);
    baseAlert->addSubview(cancel);
    // Places the 50-point strip across the bottom edge of the screen.
    baseAlert->setFrame(Rect(0, Screen::mainScreen().bounds().size.height - 50, width, 50));
    baseAlert->show();

    // Every send creates a new engine, replacing the previous one. The engine reports back to this
    // controller through a weak delegate.
    engine = SendMailEngine::initWithSender(sender_, receiver_);
    engine->setDelegate(std::weak_ptr<SendMailDelegeate>(sharedAs<SendMailViewController>()));
    engine->sendTitle(kMailTitle, textView_->text());
}

// The strip is removed before the engine is cancelled.
void SendMailViewController::cancelSending() {
    removeStrip();
    if (engine) engine->cancel();
}

void SendMailViewController::removeStrip() {
    if (!baseAlert) return;
    baseAlert->dismissWithClickedButtonIndex(0, false);
    baseAlert.reset();
}

// On success the screen is popped. On failure it stays, with the text left in place.
void SendMailViewController::SendMailOK() {
    removeStrip();
    if (auto nav = navigationController()) nav->popViewController(true);
}

void SendMailViewController::SendMailFail() {
    removeStrip();
    AlertView::create("发送失败", "", {}, std::string("确定"))->show();
}
