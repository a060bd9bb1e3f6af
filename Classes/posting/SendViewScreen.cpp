// The composer's screen: the text and its counter, the hot-topic strip, the restaurant label,
// the position, taste, dish and @-friend tools, clearing, back and discard, and the five
// service switches that bind, toggle and unbind the accounts.
#include <algorithm>
#include <cstdio>

#include "Classes/ExceptionReportting/Reporting.h"
#include "Classes/base/AppState.h"
#include "Classes/base/ImageScale.h"
#include "Classes/base/NetworkUnit.h"
#include "Classes/base/NetworkUtils.h"
#include "Classes/base/ScreenOpener.h"
#include "Classes/base/UserDatabase.h"
#include "Classes/base/VexaUtils.h"
#include "Classes/posting/SendStartScreen.h"
#include "Classes/posting/SendViewController.h"
#include "Classes/posting/model/PostText.h"
#include "Classes/posting/model/ZorazSendRelateRestaurantLib.h"
#include "Classes/posting/model/ZorazShared.h"
#include "Classes/restaurant/model/Restaurant.h"
#include "Classes/widgets/AppUtils.h"
#include "Classes/widgets/Banner.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "Classes/widgets/QueltActionSheet.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/HttpRequest.h"
#include "kit/ui/Application.h"
#include "kit/ui/BadgeView.h"
#include "kit/ui/Button.h"
#include "kit/ui/Controls.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TextMeasure.h"
#include "kit/ui/Window.h"

namespace {

const kit::Color kPageColor = kit::Color::fromWords(254, 253, 248);
const kit::Color kGreyText = kit::Color::fromWords(153, 153, 153);
const kit::Color kTagText = kit::Color::fromWords(102, 102, 102);
const kit::Color kCream = kit::Color::fromWords(246, 243, 233);
const kit::Color kTagBorder = kit::Color::fromWords(232, 225, 202);
const kit::Color kSendRed = kit::Color::fromWords(199, 44, 48);
const kit::Font kTagFont = kit::Font::systemFont(12);

constexpr double kStripGap = 7;
constexpr double kRowStep = 31;

struct SwitchPlace {
    PostService service;
    const char* stem;
    kit::Rect frame;
};
const SwitchPlace kSwitches[] = {{PostService::Vexa, "vexa", {15, 4, 77, 31}},
                                {PostService::Devo, "devo", {115, 4, 77, 31}},
                                {PostService::Tencent, "tencent", {215, 4, 77, 31}},
                                {PostService::Renren, "renren", {335, 13, 77, 31}},
                                {PostService::QZone, "qzone", {430, 13, 77, 31}}};

// The switch pictures by service and state, as literals.
const char* switchPicture(PostService s, int state) {
    // Rows are indexed by the integer value of the PostService and columns by state: 0 means not
    // bound, 1 means bound and sharing, 2 means bound but not sharing, as switchImageName computes
    // it.
    static const char* const kNames[5][3] = {{"tencent_b.png", "tencent_yb.png", "tencent_close.png"},
                                             {"devo_b.png", "devo_yb.png", "devo_close.png"},
                                             {"vexa_b.png", "vexa_yb.png", "vexa_close.png"},
                                             {"renren_b.png", "renren_yb.png", "renren_close.png"},
                                             {"qzone_b.png", "qzone_yb.png", "qzone_close.png"}};
    // Nothing checks the bounds here, so the caller must pass a service whose value is 0–4 and a
    // state of 0–2.
    return kNames[static_cast<int>(s)][state];
}

// Maps a posting service to the account binder's network. Vexa has no outside network because
// tapSwitch sends it to the app's own login screen instead. Callers that dereference the result
// (tapSwitch, unbindConfirmed) do so only on their non-Vexa branches.
std::optional<OutsideNetwork> outsideOf(PostService s) {
    switch (s) {
        case PostService::Devo: return OutsideNetwork::Devo;
        case PostService::Tencent: return OutsideNetwork::Tencent;
        case PostService::Renren: return OutsideNetwork::Renren;
        case PostService::QZone: return OutsideNetwork::QZone;
        case PostService::Vexa: return std::nullopt;
    }
    // Reached only when s holds a value that matches none of the listed enumerators.
    return std::nullopt;
}

// Inverse of outsideOf for the four outside networks. Any other value falls back to Vexa.
PostService serviceOf(OutsideNetwork n) {
    switch (n) {
        case OutsideNetwork::Devo: return PostService::Devo;
        case OutsideNetwork::Tencent: return PostService::Tencent;
        case OutsideNetwork::Renren: return PostService::Renren;
        case OutsideNetwork::QZone: return PostService::QZone;
    }
    return PostService::Vexa;
}

// An empty id stands for "not logged in". Every check on whether the Vexa account is bound on this
// screen is an emptiness test on this value.
std::string loginId() { return VexaUtils::loginId().value_or(""); }

// One-button alert with no delegate, so the tap that dismisses it is never reported back. Every
// validation message on this screen goes through it.
void simpleAlert(const std::string& title) { kit::AlertView::create(title, "", {}, std::string("确定"))->show(); }

// Tool buttons are 48 points wide and callers place them every 52 points (x = 4, 56, 108, …),
// leaving 4-point gaps. The caller keeps the returned pointer to attach the action and, later,
// check marks or a badge.
std::shared_ptr<kit::Button> toolButton(kit::View& parent, double x, const std::string& title) {
    auto b = kit::Button::withType(kit::ButtonType::Custom, kit::Rect(x, 2, 48, 31));
    b->setTitle(title);
    b->setFont(kit::Font::systemFont(13));
    b->setTitleColor(kTagText);
    parent.addSubview(b);
    return b;
}

}  // namespace

// ---- building

void SendViewController::buildScreen() {
    // Every control action captures only a weak reference, so views owned by the controller never
    // keep it alive. `on` wraps a member call so that it runs only while the controller still
    // exists.
    std::weak_ptr<kit::ViewController> weak = selfController();
    auto self = [weak] { return std::static_pointer_cast<SendViewController>(weak.lock()); };
    auto on = [self](auto fn) {
        return [self, fn] {
            if (auto s = self()) fn(*s);
        };
    };
    view()->setBackgroundColor(kPageColor);
    navigationItem().setTitleView(MyBarButtonItem::titleView(title()));
    navigationItem().setLeftBarButtonItem(
        MyBarButtonItem::navLeftBarButtonItemWithTarget(on([](SendViewController& s) { s.goBackBeauty(); })));
    navigationItem().setRightBarButtonItem(MyBarButtonItem::navRightBarButtonItemWithTarget(
        on([](SendViewController& s) { s.cancel(); }), kit::Image::named("share_close.png"),
        kit::Image::named("share_close_over.png")));
    const double W = view()->bounds().width();

    // Clear layer over the top 107 points (thumbnail and text area), which ends exactly where the
    // tool bar starts.
    auto clearView = std::make_shared<kit::View>(kit::Rect(0, 0, W, 107));
    clearView->setTag(kClearBackgroundTag);
    clearView->setBackgroundColor(kit::Color::clear());
    view()->addSubview(clearView);

    leftImageView = std::make_shared<kit::ImageView>(kit::Rect(10, 10, 63, 63));
    leftImageView->setTag(kThumbnailTag);
    // The picture is center-cropped to fill the 63-point square thumbnail.
    if (tempImage_) leftImageView->setImage(ImageScale::cropCenterOfImage(tempImage_));
    view()->addSubview(leftImageView);
    // Invisible button with the thumbnail's own frame, so tapping the picture opens the retake
    // sheet.
    retakePhotoBtn = kit::Button::withType(kit::ButtonType::Custom, leftImageView->frame());
    retakePhotoBtn->addAction(on([](SendViewController& s) { s.retakePhotoAction(); }), kit::ControlEvent::TouchUpInside);
    view()->addSubview(retakePhotoBtn);

    textView_ = std::make_shared<kit::TextView>(kit::Rect(80, 8, 230, 85));
    textView_->setFont(kit::Font::systemFont(15));
    textView_->setBackgroundColor(kit::Color::clear());
    // Registering as delegate routes the return-key, change and begin/end-editing callbacks below
    // to this controller.
    textView_->setDelegate(std::static_pointer_cast<kit::TextViewDelegate>(sharedAs<SendViewController>()));
    view()->addSubview(textView_);

    // Counter at the right edge (W − 48). Interaction is off so it only displays. setTipLabel
    // swaps its background image between the within-limit and over-limit looks.
    textNumBgBtn = kit::Button::withType(kit::ButtonType::Custom, kit::Rect(W - 48, 80, 40, 20));
    textNumBgBtn->setUserInteractionEnabled(false);
    auto counter = std::make_shared<kit::Label>(kit::Rect(0, 0, 40, 20));
    counter->setTag(kCounterTag);
    counter->setFont(kit::Font::systemFont(12));
    counter->setTextColor(kGreyText);
    counter->setTextAlignment(kit::TextAlignment::Center);
    counter->setBackgroundColor(kit::Color::clear());
    textNumBgBtn->addSubview(counter);
    view()->addSubview(textNumBgBtn);

    auto bar = std::make_shared<kit::View>(kit::Rect(0, 107, W, 35));
    bar->setBackgroundColor(kit::Color::withPattern(kit::Image::named("textbar_bg.png")));
    view()->addSubview(bar);
    selectTopicBtn = toolButton(*bar, 4, "#话题");
    // The topic tool button skips the strip and opens the full topic chooser directly by passing
    // kMoreTag.
    selectTopicBtn->addAction(on([](SendViewController& s) {
        Reporting::sharedInstance()->pushEvent(102085, std::string());
        s.addThemeTopic(kMoreTag);
    }), kit::ControlEvent::TouchUpInside);
    setGpsBtn = toolButton(*bar, 56, "位置");
    setGpsBtn->addAction(on([](SendViewController& s) { s.selectLocation(); }), kit::ControlEvent::TouchUpInside);
    atBtn = toolButton(*bar, 108, "@好友");
    atBtn->addAction(on([](SendViewController& s) { s.atFriendAction(); }), kit::ControlEvent::TouchUpInside);
    faceExpressionBtn = toolButton(*bar, 160, "口味");
    faceExpressionBtn->addAction(on([](SendViewController& s) { s.faceExpressionAction(); }), kit::ControlEvent::TouchUpInside);
    dishBtn = toolButton(*bar, 212, "菜价");
    dishBtn->addAction(on([](SendViewController& s) { s.dishAction(); }), kit::ControlEvent::TouchUpInside);
    clearBtn = toolButton(*bar, 264, "清空");
    clearBtn->addAction(on([](SendViewController& s) { s.clearAllTextAction(); }), kit::ControlEvent::TouchUpInside);

    // Text: the post context's, else the topic's keyword, else the default text in light grey.
    auto& shared = ZorazShared::sharedData();
    // Order of precedence: pending text, then non-empty shared content, then the topic keyword
    // wrapped in #. For example, with no pending text, empty shared content and keyword "x", the
    // text starts as "#x#".
    std::string initial = pendingText_;
    if (initial.empty() && shared.content && !shared.content->empty()) initial = *shared.content;
    if (initial.empty() && !topicKeyword_.empty()) initial = "#" + topicKeyword_ + "#";
    // Text counts as dark only when real text was chosen. The placeholder is shown in light grey
    // and is later recognised by exact equality with kDefaultText.
    setTextDark(!initial.empty());
    textView_->setText(initial.empty() ? std::string(kDefaultText) : initial);
    updateCounter();
    // The topic check mark goes at (16, 7) on the topic button, and only when both the topic id
    // and its title are known.
    if (!topicId_.empty() && !topicTitle_.empty()) setCheck(selectTopicBtn.get(), true, {16, 7});
    // The friend list for the app's own account is fetched only when someone is logged in.
    if (const std::string uid = loginId(); !uid.empty()) getFriends("VEXA", uid);

    // The send button sits at a fixed y of 330, below the switch strip (266 + 48) and the page
    // image (314 + 6).
    sendBtn = kit::Button::withType(kit::ButtonType::Custom, kit::Rect(10, 330, W - 20, 40));
    sendBtn->setTag(kSendButtonTag);
    sendBtn->setTitle(std::string("发送"));
    sendBtn->setTitleColor(kit::Color::white());
    sendBtn->setBackgroundColor(kSendRed);
    sendBtn->layer().cornerRadius = 2.5;
    sendBtn->addAction(on([](SendViewController& s) { s.sendBtnAction(); }), kit::ControlEvent::TouchUpInside);
    view()->addSubview(sendBtn);

    shareLabel = std::make_shared<kit::Label>(kit::Rect(10, 248, 100, 18));
    shareLabel->setText("同步分享到:");
    shareLabel->setFont(kit::Font::systemFont(12));
    shareLabel->setTextColor(kGreyText);
    shareLabel->setBackgroundColor(kit::Color::clear());
    view()->addSubview(shareLabel);
    shareScrollView = std::make_shared<kit::ScrollView>(kit::Rect(0, 266, W, 48));
    view()->addSubview(shareScrollView);
    sharePageControl = std::make_shared<kit::ImageView>(kit::Rect((W - 20) / 2, 314, 20, 6));
    sharePageControl->setImage(kit::Image::named("page-control-0.png"));
    view()->addSubview(sharePageControl);
    // The binder reports binding changes through shareAccountChanged. Its callback captures the
    // same weak reference as the controls.
    binder_ = ShareAccountBinder::create(weak, [self](OutsideNetwork n) {
        if (auto s = self()) s->shareAccountChanged(n);
    });
    binder_->setHandsOverTencentToken(true);
    layoutShareItems();
    setEditViewFrame();
    if (kit::UserDefaults::standard().boolForKey("ShowRelateRestaurantGuideLayer")) {
        // The related-restaurant guide layer shows nothing.
    }
    // Restores the @-friend badge from the shared selection, so the count survives leaving and
    // re-entering the composer.
    if (!shared.atfriends.empty()) setAtFriendsCount(shared.atfriends.size());
    setupLocateRestaurantView();
    // The label is first built with no restaurant. When shared data holds one, it is rebuilt
    // through searNearFoodStoreWithRestaurant, which also records it in the related-restaurant
    // list.
    if (shared.restaurant) setNearFoodStorRestaurant(shared.restaurant);
    get_topic_list();
    Banner::currentBanner().showInViewcontroller(selfController(), "2440");
}

void SendViewController::viewWillAppear(bool) {
    // Runs each time the screen appears: the status bar is hidden, the navigation bar shown, and
    // the app-wide topicInfo dropped.
    kit::Application::shared().setStatusBarHidden(true);
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false);
    if (auto app = AppState::shared()) app->topicInfo.reset();
}

void SendViewController::setEditViewFrame() {
    // Laid out again when the picture changes: the frame behind the thumbnail is made once.
    while (auto* old = view()->viewWithTag(kTextBackgroundTag)) old->removeFromSuperview();
    // The 65-point frame at 9.5 overhangs the 63-point thumbnail at 10 by half a point on each
    // side, giving it a border.
    auto bg = std::make_shared<kit::ImageView>(kit::Rect(9.5, 9.5, 65, 65));
    bg->setTag(kTextBackgroundTag);
    bg->setImage(kit::Image::named("txtimagebg.png"));
    // Index 0 places the frame behind every other subview, including the thumbnail it borders.
    view()->insertSubview(bg, 0);
    const bool thumb = tempImage_ != nullptr;
    kit::Rect f = textView_->frame();
    // Without a picture the text view moves from x 80 (width 230) to x 10 (width 287), keeping its
    // current y. The thumbnail and its frame are hidden.
    textView_->setFrame(thumb ? kit::Rect(80, f.y(), 230, 85) : kit::Rect(10, f.y(), 287, 85));
    leftImageView->setHidden(!thumb);
    bg->setHidden(!thumb);
}

// ---- text

void SendViewController::setTextDark(bool dark) {
    dark_ = dark;
    if (textView_) textView_->setTextColor(dark ? kit::Color::darkGray() : kit::Color::lightGray());
}

void SendViewController::setTipLabel(const std::string& number) {
    // atoi reads the leading integer, and anything below 1 gets the over-limit background. For
    // example, "5" gives the within-limit image, while "0" or "-3" give the over-limit one; text
    // that isn't a number reads as 0.
    if (auto* label = dynamic_cast<kit::Label*>(view()->viewWithTag(kCounterTag))) label->setText(number);
    const int n = std::atoi(number.c_str());
    textNumBgBtn->setBackgroundImage(kit::Image::named(n < 1 ? "toomuchtextbg.png" : "fitintextbg.png"));
}

void SendViewController::updateCounter() {
    // Subtracting as signed long lets text over the limit show a negative count instead of
    // wrapping. For example, with a limit of N and N + 10 UTF-16 units, the counter reads "-10".
    const long left = long(post_text::kMaxLength) - long(post_text::utf16Length(text()));
    setTipLabel(std::to_string(left));
}

bool SendViewController::textViewShouldChangeTextInRange(kit::TextView* tv, kit::Range, const std::string& r) {
    // Only a replacement that is exactly "\n" is treated as the return key. It ends editing and is
    // not inserted. Pasted text that contains newlines still goes through.
    if (r == "\n") {
        tv->resignFirstResponder();
        return false;
    }
    return true;
}

void SendViewController::textViewDidChange(kit::TextView*) {
    // Length is measured in UTF-16 units, so a character outside the basic plane counts twice.
    // After the alert, the text is trimmed to the limit with cutToUtf16.
    if (post_text::utf16Length(text()) > post_text::kMaxLength) {
        simpleAlert("发送文字不能多于140字!");
        textView_->setText(post_text::cutToUtf16(text(), post_text::kMaxLength));
    }
    updateCounter();
}

void SendViewController::textViewDidBeginEditing(kit::TextView*) {
    // Focusing on the placeholder clears it. This works by exact string equality, so typed text
    // identical to the placeholder is cleared as well.
    if (text() == kDefaultText) {
        textView_->setText("");
        setTextDark(true);
    }
}

void SendViewController::textViewDidEndEditing(kit::TextView*) {
    // When editing ends, non-empty text is saved to shared content so it survives the screen.
    // Empty text restores the light-grey placeholder and stores an empty string, not nullopt, in
    // shared content.
    setBarButtonsEnabled(true);
    auto& shared = ZorazShared::sharedData();
    if (!text().empty()) {
        shared.content = text();
        return;
    }
    textView_->setText(kDefaultText);
    setTextDark(false);
    updateCounter();
    shared.content = std::string();
}

void SendViewController::appendToText(const std::string& addition, bool keyboard) {
    setTextDark(true);
    std::string t = text();
    // The placeholder counts as empty, so the addition replaces it rather than being appended to
    // it.
    if (t == kDefaultText) t.clear();
    textView_->setText(t + addition);
    // With keyboard true, the text view becomes first responder so the user can keep typing after
    // the inserted words.
    if (keyboard) textView_->becomeFirstResponder();
    textView_->setSelectedRange({text().size(), 0});
    updateCounter();
}

// ---- hot topics

void SendViewController::get_topic_list() {
    const std::string cache = AppUtils::topicListPath();
    // The cache file wins whenever it exists, with or without network. With no cache and no
    // network, the list is emptied, and setupHotTagView then fills it with the built-in topics.
    const bool network = !NetworkUnit::sharedInstance()->isNetworkDisable();
    if (HotTopics::exists(cache)) {
        // An unreadable cache yields an empty list, which also falls back to the built-in topics.
        hotThemeArray_ = HotTopics::read(cache).value_or(std::vector<HotTopic>{});
        setupHotTagView();
        return;
    }
    if (!network) {
        hotThemeArray_.clear();
        setupHotTagView();
        return;
    }
    // 90-second timeout. _request holds the request until one of the callbacks releases it.
    auto request = kit::HttpRequest::create(NetworkUtils::creatOtherRequestUrl(AppUtils::kTopicListPath));
    request->setTimeOutSeconds(90);
    std::weak_ptr<kit::ViewController> weak = selfController();
    // The completion checks the cache again before parsing and, if the file exists by then, uses
    // it instead of the reply. A parsed reply is written to the cache so later visits skip the
    // network. An unreadable or refused reply, or an empty list, leaves the strip untouched.
    request->setCompletionCallback([weak](kit::HttpRequest& r) {
        auto self = std::static_pointer_cast<SendViewController>(weak.lock());
        if (!self) return;
        self->_request.reset();
        const std::string cache = AppUtils::topicListPath();
        std::vector<HotTopic> topics;
        if (HotTopics::exists(cache)) {
            topics = HotTopics::read(cache).value_or(std::vector<HotTopic>{});
        } else {
            auto reply = HotTopics::parse(r.responseData());
            if (reply.kind == HotTopics::Reply::Unreadable) return;
            if (reply.kind == HotTopics::Reply::Refused) return;
            topics = std::move(reply.topics);
            HotTopics::write(cache, topics);
        }
        if (topics.empty()) return;
        self->hotThemeArray_ = std::move(topics);
        self->setupHotTagView();
    });
    // On failure the request is only released. This path never calls setupHotTagView, so no strip
    // is built in that case.
    request->setFailedCallback([weak](kit::HttpRequest&) {
        if (auto self = std::static_pointer_cast<SendViewController>(weak.lock())) self->_request.reset();
    });
    _request = request;
    request->startAsynchronous();
}

void SendViewController::setupHotTagView() {
    // The strip is rebuilt from scratch on every call, replacing the previous one. It is 70 points
    // high, enough for two rows: the first at y 7 and the second 31 points lower.
    if (_selectResView) _selectResView->removeFromSuperview();
    const double W = kit::Screen::mainScreen().applicationFrame().width() - 20;
    _selectResView = std::make_shared<kit::View>(kit::Rect(10, 170, W, 70));
    _selectResView->setBackgroundColor(kit::Color::clear());
    // Once this has run, hotThemeArray_ is never empty, and the buttons' tags index whichever list
    // is shown, fetched or built in.
    if (hotThemeArray_.empty()) hotThemeArray_ = HotTopics::builtIn();
    for (auto& b : layoutHotTagButtons()) _selectResView->addSubview(b);
    view()->addSubview(_selectResView);
}

// Lays the topics out left to right, wrapping onto at most two rows, then places the "more"
// button. Each topic button's tag is its index in hotThemeArray_, which addThemeTopic uses to find
// the keyword.
std::vector<std::shared_ptr<kit::Button>> SendViewController::layoutHotTagButtons() {
    const double W = _selectResView->bounds().width();
    std::weak_ptr<kit::ViewController> weak = selfController();
    auto makeButton = [&](const std::string& title, int tag, double w, bool more) {
        auto b = kit::Button::withType(kit::ButtonType::Custom, kit::Rect(0, 0, w, kStripRowHeight));
        b->setTitle(title);
        b->setFont(kTagFont);
        b->setTitleColor(more ? kGreyText : kTagText);
        b->setBackgroundColor(more ? kCream : kit::Color::white());
        b->layer().cornerRadius = 2.5;
        b->layer().borderWidth = 0.5;
        b->layer().borderColor = kTagBorder;
        b->setTag(tag);
        b->addAction(
            [weak, tag] {
                if (auto s = weak.lock()) static_cast<SendViewController&>(*s).addThemeTopic(tag);
            },
            kit::ControlEvent::TouchUpInside);
        return b;
    };
    std::vector<std::shared_ptr<kit::Button>> buttons;
    double x = 0, y = kStripGap;
    int row = 1;
    for (size_t i = 0; i < hotThemeArray_.size(); ++i) {
        const std::string title = "#" + hotThemeArray_[i].keyword + "#";
        // Button width is the measured title width plus 10 points of padding. The first button
        // starts at (0, kStripGap).
        const double w = kit::textSize(title, kTagFont, W).width + 10;
        if (!buttons.empty()) {
            const kit::Rect last = buttons.back()->frame();
            // A button stays on the current row if its right edge plus a gap still fits. For
            // example, with W = 300, the last button ending at 250 and w = 40: 250 + 7 + 40 = 297
            // ≤ 300, so it goes at x = 257.
            if (last.maxX() + kStripGap + w <= W) {
                x = last.maxX() + kStripGap;
            } else {
                // A third row never opens.
                if (row == 2) break;
                // Wrapping to the second row moves y down by kRowStep and resets x to 0.
                ++row;
                x = 0;
                y += kRowStep;
            }
        }
        auto b = makeButton(title, int(i), w, false);
        b->setFrame(kit::Rect(x, y, w, kStripRowHeight));
        buttons.push_back(b);
    }
    // The "more" button gets 20 points of padding rather than the 10 used for topics.
    const double mw = kit::textSize("更多", kTagFont).width + 20;
    auto more = makeButton("更多", kMoreTag, mw, true);
    if (buttons.empty()) {
        more->setFrame(kit::Rect(0, kStripGap, mw, kStripRowHeight));
    } else {
        const kit::Rect last = buttons.back()->frame();
        // "More" stays on the last row only if it fits with a trailing gap as well. Otherwise, on
        // the second row, it takes the last topic's origin and that topic is dropped; on the first
        // row, it opens the second row at x 0. For example, with the last button ending at 280 on
        // row 2, W = 300 and mw = 44, it replaces that button.
        if (last.maxX() + kStripGap + mw + kStripGap <= W) {
            more->setFrame(kit::Rect(last.maxX() + kStripGap, last.y(), mw, kStripRowHeight));
        } else if (row == 2) {
            more->setFrame(kit::Rect(last.x(), last.y(), mw, kStripRowHeight));
            buttons.pop_back();
        } else {
            more->setFrame(kit::Rect(0, last.y() + kRowStep, mw, kStripRowHeight));
        }
    }
    buttons.push_back(more);
    return buttons;
}

void SendViewController::addThemeTopic(int tag) {
    // kMoreTag opens the full chooser inside its own navigation controller, with this controller
    // as ThemeDelegate. Any other tag is a strip index, and indices outside the list are ignored.
    if (tag == kMoreTag) {
        auto chooser = std::make_shared<ThemeChooserViewController2>();
        chooser->setThemeDelegate(std::static_pointer_cast<ThemeDelegate>(sharedAs<SendViewController>()));
        presentViewController(kit::NavigationController::create(chooser), true);
        Reporting::sharedInstance()->pushEvent(109055, std::string());
        return;
    }
    if (tag >= 0 && size_t(tag) < hotThemeArray_.size()) addTheme(hotThemeArray_[size_t(tag)].keyword);
}

void SendViewController::addTheme(const std::string& keyword) {
    setTextDark(true);
    std::string t = text();
    const std::string topic = "#" + keyword + "#";
    // The "#keyword#" text replaces empty text or the placeholder; otherwise it is appended. The
    // trim below can cut into the appended topic itself when the text was already near the limit.
    textView_->setText(t.empty() || t == kDefaultText ? topic : t + topic);
    textView_->setSelectedRange({text().size(), 0});
    if (post_text::utf16Length(text()) > post_text::kMaxLength) {
        simpleAlert("发送文字不能多于140字!");
        textView_->setText(post_text::cutToUtf16(text(), post_text::kMaxLength));
    }
    updateCounter();
}

void SendViewController::cancelTopic() {
    std::string t = text();
    const std::string topic = "#" + topicKeyword_ + "#";
    // Removes every occurrence of the topic text. The empty-keyword guard stops the loop from
    // deleting "##" pairs the user typed.
    for (size_t at; !topicKeyword_.empty() && (at = t.find(topic)) != std::string::npos;) t.erase(at, topic.size());
    // The placeholder comes back only when not editing. While editing, textViewDidEndEditing
    // restores it later if the text is still empty.
    if (t.empty() && !textView_->isEditing()) {
        textView_->setText(kDefaultText);
        setTextDark(false);
    } else {
        textView_->setText(t);
    }
    updateCounter();
    topicId_.clear();
    topicTitle_.clear();
    eventId_.clear();
    eventTitle_.clear();
    setCheck(selectTopicBtn.get(), false, {});
}

void SendViewController::setCheck(kit::Button* button, bool on, kit::Point at) {
    if (!button) return;
    while (auto* old = button->viewWithTag(kCheckTag)) old->removeFromSuperview();
    if (!on) return;
    // The 8×8 mark is placed at `at` in the button's own coordinates.
    auto mark = std::make_shared<kit::ImageView>(kit::Rect(at.x, at.y, 8, 8));
    mark->setImage(kit::Image::named("selected.png"));
    mark->setTag(kCheckTag);
    button->addSubview(mark);
}

// ---- restaurant

void SendViewController::setupLocateRestaurantView() {
    if (_locateResView) _locateResView->removeFromSuperview();
    _locateResView = std::make_shared<kit::View>(kit::Rect(12, 85, 100, 15));
    _locateResView->setBackgroundColor(kit::Color::clear());
    const std::string name = restaurant_ ? restaurant_->title.value_or("") : "";
    const kit::Font font = kit::Font::systemFont(11);
    // The name width is capped at 220, then 40 points are added for the icon and padding. For
    // example, a name measuring 250 gives a width of 260. Without a restaurant the width is a
    // fixed 100.
    const double w = restaurant_ ? std::min(220.0, kit::textSize(name, font).width) + 40 : 100;
    auto button = kit::Button::withType(kit::ButtonType::Custom, kit::Rect(0, 0, w, 15));
    button->setBackgroundColor(kCream);
    button->layer().cornerRadius = 7.5;
    auto icon = std::make_shared<kit::ImageView>(kit::Rect(7, 4, 5, 7));
    icon->setImage(kit::Image::named("locate_icon.png"));
    button->addSubview(icon);
    // The label starts at x 14, just right of the icon at 7–12, and truncates long names at the
    // tail.
    auto label = std::make_shared<kit::Label>(kit::Rect(14, 0, w - 14, 15));
    label->setTag(kRestaurantLabelTag);
    label->setFont(font);
    label->setTextColor(kGreyText);
    label->setBackgroundColor(kit::Color::clear());
    label->setLineBreakMode(kit::LineBreakMode::TailTruncation);
    label->setText(restaurant_ ? "我在 " + name : "我在...");
    button->addSubview(label);
    // When foodSendSourceType is 1, the label is shown but the button is disabled, so the
    // restaurant can't be changed from here.
    if (ZorazShared::sharedData().foodSendSourceType == 1) {
        button->setEnabled(false);
    } else {
        std::weak_ptr<kit::ViewController> weak = selfController();
        button->addAction([weak] { if (auto s = weak.lock()) static_cast<SendViewController&>(*s).selectRes(); },
                          kit::ControlEvent::TouchUpInside);
    }
    _locateResView->addSubview(button);
    view()->addSubview(_locateResView);
}

void SendViewController::selectRes() {
    Reporting::sharedInstance()->pushEvent(109052, std::string());
    // The picker gets this controller as its RestaurantPickDelegate and is presented inside its
    // own navigation controller.
    presentViewController(kit::NavigationController::create(ScreenOpener::restaurantPicker(
                              std::static_pointer_cast<RestaurantPickDelegate>(sharedAs<SendViewController>()))),
                          true);
}

void SendViewController::searNearFoodStoreWithRestaurant(const std::shared_ptr<Restaurant>& restaurant) {
    // A null restaurant is ignored. Otherwise it is stored both on the controller and in shared
    // data, the label is rebuilt, and the restaurant is added to the related-restaurant list with
    // the current time in seconds.
    if (!restaurant) return;
    restaurant_ = restaurant;
    ZorazShared::sharedData().restaurant = restaurant;
    setupLocateRestaurantView();
    ZorazSendRelateRestaurantLib::addRestaurant(restaurant, kit::Clock::nowSeconds());
}

void SendViewController::setNearFoodStorRestaurant(const std::shared_ptr<Restaurant>& restaurant) {
    searNearFoodStoreWithRestaurant(restaurant);
}

// ---- position

void SendViewController::selectLocation() {
    Reporting::sharedInstance()->pushEvent(102086, std::string());
    auto sheet = std::make_shared<ExActionSheet>("", std::static_pointer_cast<kit::ActionSheetDelegate>(
                                                         sharedAs<SendViewController>()),
                                                 std::string("取消"), std::nullopt,
                                                 std::vector<std::string>{gps_.empty() ? "分享当前位置" : "取消分享位置"});
    sheet->setInfo({{"identify", std::string(gps_.empty() ? "selectGps" : "selectGps2")}});
    sheet->showInView(view().get());
}

void SendViewController::getGps() {
    // A new manager is created on every request. With location services off, only an alert
    // appears. Otherwise the overlay is shown before asking, so the delegate callbacks find its
    // views by tag.
    locationManager_ = ::LocationManager::create(std::static_pointer_cast<::LocationManagerDelegate>(sharedAs<SendViewController>()));
    if (!locationManager_->locationServicesEnabled()) {
        simpleAlert("请先打开定位服务");
        return;
    }
    showProgressAlert();
    locationManager_->getCurrentLocation();
}

void SendViewController::showProgressAlert() {
    // Any earlier overlay is removed first, so repeated requests never stack dims. The dim is a
    // fixed 320×416, and the tips image is centered in the view.
    dismissProgressionAlert();
    auto dim = std::make_shared<kit::View>(kit::Rect(0, 0, 320, 416));
    dim->setBackgroundColor(kit::Color::rgba(0, 0, 0, 0.7));
    dim->setTag(kDimTag);
    view()->addSubview(dim);
    auto tips = std::make_shared<kit::ImageView>(kit::Rect(0, 0, 160, 50));
    tips->setImage(kit::Image::named("tipsbg.png"));
    tips->setCenter({view()->bounds().width() / 2, view()->bounds().height() / 2});
    tips->setTag(kTipsTag);
    auto label = std::make_shared<kit::Label>(kit::Rect(30, 15, 100, 20));
    label->setText("正在定位...");
    label->setTextColor(kit::Color::white());
    label->setBackgroundColor(kit::Color::clear());
    label->setTag(kTipsLabelTag);
    tips->addSubview(label);
    auto spinner = std::make_shared<kit::ActivityIndicatorView>(kit::ActivityIndicatorStyle::White);
    // The spinner sits at the right end of the 160-wide tips image, beside the label that spans x
    // 30–130.
    spinner->setCenter({130, 25});
    spinner->setTag(kTipsSpinnerTag);
    spinner->startAnimating();
    tips->addSubview(spinner);
    view()->addSubview(tips);
}

void SendViewController::dismissProgressionAlert() {
    // For each tag, views are removed until none is left. If the view found is a Label, the loop
    // stops for that tag, because it is never removed and viewWithTag would keep returning it.
    for (int tag : {kDimTag, kTipsTag})
        while (auto* v = view()->viewWithTag(tag))
            if (dynamic_cast<kit::Label*>(v)) break;
            else v->removeFromSuperview();
}

void SendViewController::locationManagerDidReceiveLocation(::LocationManager*, const kit::Location& l) {
    char lat[64], lon[64];
    // %lf prints six decimals, so the stored position looks like "31.200000,121.500000" (latitude
    // first). The 64-byte buffers hold any valid coordinate.
    std::snprintf(lat, sizeof lat, "%lf", l.latitude);
    std::snprintf(lon, sizeof lon, "%lf", l.longitude);
    gps_ = std::string(lat) + "," + lon;
    if (auto* tips = view()->viewWithTag(kTipsTag)) {
        if (auto* s = tips->viewWithTag(kTipsSpinnerTag)) s->removeFromSuperview();
        if (auto* label = dynamic_cast<kit::Label*>(tips->viewWithTag(kTipsLabelTag))) {
            label->setText("定位成功!");
            label->setFrame(kit::Rect(0, 15, tips->bounds().width(), 20));
            label->setTextAlignment(kit::TextAlignment::Center);
        }
    }
    // The overlay is removed right after its label is updated, and the position button then gets a
    // check mark at (14, 2).
    dismissProgressionAlert();
    setCheck(setGpsBtn.get(), true, {14, 2});
}

void SendViewController::locationManagerDidFail(::LocationManager*) {
    if (auto* tips = view()->viewWithTag(kTipsTag)) {
        if (auto* s = tips->viewWithTag(kTipsSpinnerTag)) s->removeFromSuperview();
        if (auto* label = dynamic_cast<kit::Label*>(tips->viewWithTag(kTipsLabelTag))) {
            label->setText("定位失败，请重试");
            label->setFrame(kit::Rect(0, 15, tips->bounds().width(), 20));
            label->setTextAlignment(kit::TextAlignment::Center);
        }
    }
    std::weak_ptr<kit::ViewController> weak = selfController();
    // The failure message stays up for 1.5 seconds, then a one-shot timer held in tipsTimer_
    // removes the overlay. gps_ is left as it was.
    tipsTimer_ = kit::Timer::scheduled(kit::seconds(1.5), false, [weak](kit::Timer&) {
        if (auto s = weak.lock()) static_cast<SendViewController&>(*s).dismissProgressionAlert();
    });
}

void SendViewController::cancelGps() {
    // With gps_ empty, the next selectLocation offers sharing the position again instead of
    // cancelling it.
    gps_.clear();
    setCheck(setGpsBtn.get(), false, {});
}

// ---- taste and dish

void SendViewController::faceExpressionAction() {
    // The keyboard is dismissed and the guide's view is added to the key window, so it covers the
    // whole screen including the navigation bar. guide_ keeps its controller alive while the view
    // is shown.
    textView_->resignFirstResponder();
    guide_ = AlbumGuideViewController::initWithGuideType(AlbumGuideViewController::kFace,
                                                         std::static_pointer_cast<AlbumGuideDelegate>(sharedAs<SendViewController>()));
    if (auto w = kit::Application::shared().keyWindow()) w->addSubview(guide_->view());
}

void SendViewController::dishAction() {
    textView_->resignFirstResponder();
    Reporting::sharedInstance()->pushEvent(109101, std::string());
    guide_ = AlbumGuideViewController::initWithGuideType(AlbumGuideViewController::kDish,
                                                         std::static_pointer_cast<AlbumGuideDelegate>(sharedAs<SendViewController>()));
    if (auto w = kit::Application::shared().keyWindow()) w->addSubview(guide_->view());
}

void SendViewController::closeGuide() {
    // isViewLoaded avoids loading the guide's view only to remove it.
    if (guide_ && guide_->isViewLoaded()) guide_->view()->removeFromSuperview();
    guide_.reset();
}

void SendViewController::removeGuideLayerFaceType(AlbumGuideViewController*, int faceType) {
    // Face types 0–3 index kFaceTexts. Any other value adds nothing, but the guide is still closed
    // and the event still reported.
    if (faceType >= 0 && faceType < 4) appendToText(std::string(AlbumGuideViewController::kFaceTexts[faceType]) + ",", true);
    closeGuide();
    Reporting::sharedInstance()->pushEvent(109102, std::string());
}

void SendViewController::removeGuideLayerDish(AlbumGuideViewController*, const std::string& dish, const std::string& price) {
    std::string add;
    // For example, dish "A" with price "12" appends "A,¥12元,". When both are empty, nothing is
    // added, but appendToText still clears the placeholder and darkens the text.
    if (!dish.empty() && !price.empty())
        add = dish + ",¥" + price + "元,";
    else if (!dish.empty())
        add = dish + ",";
    else if (!price.empty())
        add = "¥" + price + "元,";
    appendToText(add, true);
    closeGuide();
}

void SendViewController::removeGuideLayer(AlbumGuideViewController*) {
    // Closing the guide without a choice also turns off the ShowRelateRestaurantGuideLayer default
    // and writes it to storage.
    closeGuide();
    auto& d = kit::UserDefaults::standard();
    d.setBool("ShowRelateRestaurantGuideLayer", false);
    d.synchronize();
}

// ---- @-friends

void SendViewController::getFriends(const std::string& network, const std::string& uid) {
    // Loads one network's friend list into friendPicker_. The network name is looked up in
    // idx_partner_name, and the index also picks the uid setter: 0 Vexa, 1 Devo, 2 QQ, 3 Renren. A
    // name that isn't found, or index 4 or higher, does nothing.
    auto& picker = *friendPicker_;
    // Static reference, bound once on the first call.
    static const std::vector<std::string>& names = ZorazFriendViewCtl::idx_partner_name();
    const int index = int(std::find(names.begin(), names.end(), network) - names.begin());
    if (index >= 4) return;
    if (picker.hasTitles(network)) {
        picker.getFriendDone()[network] = true;
        return;
    }
    // Titles already present, or stored data that tbl_data_init finds, mark the network done
    // without fetching. Otherwise Tencent tokens are passed in when needed, the network is marked
    // not done, and startSource fetches it.
    const bool stored = picker.tbl_data_init(network, uid);
    switch (index) {
        case 0: picker.setVexaUid(uid); break;
        case 1: picker.setDevoUid(uid); break;
        case 2: picker.setQqUid(uid); break;
        case 3: picker.setRenrenUid(uid); break;
    }
    if (stored) {
        picker.getFriendDone()[network] = true;
        return;
    }
    if (index == 2) {
        picker.setQTokenKey(shareInfoFor(PostService::Tencent).token);
        picker.setQTokenSecret(shareInfoFor(PostService::Tencent).tokenSec);
    }
    picker.getFriendDone()[network] = false;
    picker.startSource(index);
}

void SendViewController::atFriendAction() {
    // The picker opens only if at least one account is bound and one is sharing; Vexa counts as
    // bound when logged in. Devo's uid and Tencent's tokens are passed only when their data is
    // complete. setAtEnable gets each index's sharing and bound flags.
    const bool a = !loginId().empty();
    const ShareInfo& devo = shareInfoFor(PostService::Devo);
    const ShareInfo& qq = shareInfoFor(PostService::Tencent);
    const ShareInfo& renren = shareInfoFor(PostService::Renren);
    const bool vexaSharing = a && shareInfoFor(PostService::Vexa).sharing;
    if (!a && !devo.on && !qq.on && !renren.on) return simpleAlert("还未绑定微博账号");
    if (!vexaSharing && !devo.sharing && !qq.sharing && !renren.sharing) return simpleAlert("还未打开微博账号");
    auto& picker = *friendPicker_;
    if (devo.sharing && devo.on && !devo.uid.empty() && !devo.token.empty()) picker.setDevoUid(devo.uid);
    if (qq.sharing && qq.on && !qq.token.empty() && !qq.tokenSec.empty()) {
        picker.setQqUid(qq.uid);
        picker.setQTokenKey(qq.token);
        picker.setQTokenSecret(qq.tokenSec);
    }
    picker.setAtEnable(0, vexaSharing, a);
    picker.setAtEnable(1, devo.sharing, devo.on);
    picker.setAtEnable(2, qq.sharing, qq.on);
    picker.setAtEnable(3, renren.sharing, renren.on);
    picker.setDelegate(std::static_pointer_cast<ZorazFriend>(sharedAs<SendViewController>()));
    presentViewController(kit::NavigationController::create(friendPicker_), true);
    Reporting::sharedInstance()->pushEvent(109054, std::string());
}

void SendViewController::returnFriends(const std::vector<FriendDict>& friends) {
    while (auto* badge = atBtn->viewWithTag(kBadgeTag)) badge->removeFromSuperview();
    vexaFriends_.clear();
    devoFriends_.clear();
    qqFriends_.clear();
    renrenFriends_.clear();
    if (friends.empty()) return;
    ZorazShared::sharedData().atfriends = friendPicker_->allSelectFriends();
    setAtFriendsCount(friends.size());
    for (const auto& f : friends) {
        // Missing keys read as empty strings. A partner name other than the four known ones is
        // skipped.
        auto get = [&](const char* k) { return f.count(k) ? f.at(k) : std::string(); };
        const std::string partner = get("partner_name");
        if (partner == "VEXA") vexaFriends_.push_back(FriendWrapper(get("uid"), get("name"), "", false));
        else if (partner == "devo") devoFriends_.push_back(get("name"));
        else if (partner == "qq") qqFriends_.push_back(get("name"));
        else if (partner == "renren") renrenFriends_.push_back(get("name"));
    }
}

void SendViewController::setAtFriendsCount(size_t count) {
    while (auto* old = atBtn->viewWithTag(kBadgeTag)) old->removeFromSuperview();
    auto badge = std::make_shared<kit::BadgeView>(std::to_string(count));
    badge->setTextColor(kit::Color::white());
    badge->setFillColor(kit::Color::fromWords(155, 55, 56, 0.8));
    badge->setFrameColor(kit::Color::white());
    badge->setScale(0.8);
    badge->setShining(false);
    badge->setUserInteractionEnabled(false);
    badge->setTag(kBadgeTag);
    // Three points above the button as designed, but beside its drawn title rather than over
    // it: the button draws "@好友" in text, wider than the 13 points the badge was placed at.
    const kit::Rect title = atBtn->titleRectForContentRect(atBtn->contentRectForBounds(atBtn->bounds()));
    // The badge goes at x 13 at minimum, otherwise one point left of the title's right end. For
    // example, a title spanning x 6–42 puts the badge at 41.
    const double x = std::max(13.0, title.x() + title.width() - 1);
    badge->setFrame(kit::Rect(x, -3, badge->fittingSize().width, badge->fittingSize().height));
    atBtn->addSubview(badge);
}

// ---- sheets, back and discard

void SendViewController::clearAllTextAction() {
    // With only the placeholder or no text, there is nothing to clear and no sheet appears.
    if (text() == kDefaultText || text().empty()) return;
    auto sheet = std::make_shared<ExActionSheet>("", std::static_pointer_cast<kit::ActionSheetDelegate>(
                                                         sharedAs<SendViewController>()),
                                                 std::string("取消"), std::nullopt, std::vector<std::string>{"删除所有文字"});
    sheet->setInfo({{"identify", std::string("clearAllText")}});
    sheet->showInView(view().get());
}

void SendViewController::retakePhotoAction() {
    // Any setting value other than "0", including an absent one, counts as a camera. The two
    // identify values tell the two-choice sheet from the one-choice sheet.
    const bool camera = kit::Settings::shared().get("cameraAvailable") != "0";
    auto sheet = std::make_shared<ExActionSheet>(
        "", std::static_pointer_cast<kit::ActionSheetDelegate>(sharedAs<SendViewController>()), std::string("取消"),
        std::nullopt, camera ? std::vector<std::string>{"拍照", "用户相册"} : std::vector<std::string>{"用户相册"});
    sheet->setInfo({{"identify", std::string(camera ? "selectImage" : "selectImage2")}});
    sheet->showInView(view().get());
    Reporting::sharedInstance()->pushEvent(109053, std::string());
}

void SendViewController::actionSheetClickedButtonAtIndex(kit::ActionSheet* sheet, int index) {
    auto* ex = dynamic_cast<ExActionSheet*>(sheet);
    // Only ExActionSheets are handled, and cancel taps are ignored. The identify value is read
    // only if it is stored as a std::string; otherwise it is treated as empty.
    if (!ex || index == sheet->cancelButtonIndex()) return;
    auto it = ex->info().find("identify");
    const std::string* idText = it == ex->info().end() ? nullptr : std::any_cast<std::string>(&it->second);
    const std::string id = idText ? *idText : "";
    const std::string title = sheet->buttonTitleAtIndex(index);
    // Each action needs both the identify value and the exact button title, so changing a title in
    // the sheet silences its handler.
    if (id == "selectGps" && title == "分享当前位置") getGps();
    if (id == "selectGps2" && title == "取消分享位置") cancelGps();
    if (id == "clearAllText" && title == "删除所有文字") {
        textView_->setText("");
        ZorazShared::sharedData().content = std::string();
        updateCounter();
        // The placeholder returns at once only when not editing. While editing, the field stays
        // empty until textViewDidEndEditing restores it.
        if (!textView_->isEditing()) {
            textView_->setText(kDefaultText);
            setTextDark(false);
            updateCounter();
        }
    }
    // The retake choices lead nowhere.
}

void SendViewController::goBackBeauty() { goBack(); }

void SendViewController::cancel() {
    // pendingAlert_ is shared with the unbind alert. kDiscardTag is what tells a discard
    // confirmation apart from an unbind confirmation.
    pendingAlert_ = kit::AlertView::create("是否撤销编辑?", "", std::static_pointer_cast<kit::AlertViewDelegate>(
                                                                 sharedAs<SendViewController>()),
                                           std::string("取消"), {"确定"});
    pendingAlert_->setTag(kDiscardTag);
    pendingAlert_->show();
}

void SendViewController::alertViewClickedButtonAtIndex(kit::AlertView* alert, int index) {
    if (themeAlert_ && alert == themeAlert_.get()) {
        // The theme alert is checked first. `keep` holds this controller alive for the rest of the
        // call while the stored alert is released.
        auto keep = selfController();
        themeAlert_.reset();
        if (index != alert->cancelButtonIndex()) themeChosen(alert->buttonTitleAtIndex(index));
        return;
    }
    if (alert != pendingAlert_.get()) return;
    auto keep = selfController();
    pendingAlert_.reset();
    // Only the first other button, the confirm button, acts. Cancel or other buttons just drop the
    // alert.
    if (index != alert->firstOtherButtonIndex()) return;
    if (alert->tag() == kDiscardTag) {
        // Discarding clears the text and all shared composer data, then pops without animation to
        // the topmost SendStartScreen whose kind isn't Reviews. If none is on the stack, the
        // screen stays.
        textView_->setText("");
        ZorazShared::sharedData().clear();
        auto* nav = navigationController();
        if (!nav) return;
        auto stack = nav->viewControllers();
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
            kit::ViewController* vc = it->get();
            // Every start but the review feed.
            auto* start = dynamic_cast<SendStartScreen*>(vc);
            if (start && start->sendStartKind() != SendStartScreen::Kind::Reviews) {
                nav->popToViewController(vc, false);
                return;
            }
        }
        return;
    }
    // Any other pending alert is the untagged unbind confirmation created by longPressSwitch.
    unbindConfirmed(pendingUnbind_);
}

// ---- switches

kit::Button* SendViewController::switchButton(PostService service) const {
    // Returns null for a service whose switch has not been laid out yet.
    auto it = switches_.find(service);
    return it == switches_.end() ? nullptr : it->second.get();
}

std::string SendViewController::switchImageName(PostService s) const {
    // The const_cast is needed only because shareInfoFor is non-const. For Vexa, bound means
    // logged in; for the others, it is the stored on flag.
    const ShareInfo& info = const_cast<SendViewController*>(this)->shareInfoFor(s);
    const bool bound = s == PostService::Vexa ? !loginId().empty() : info.on;
    return switchPicture(s, !bound ? 0 : info.sharing ? 1 : 2);
}

void SendViewController::setSwitchImage(PostService s) {
    if (auto* b = switchButton(s)) b->setImage(kit::Image::named(switchImageName(s)));
}

void SendViewController::addLongPress(PostService s) {
    auto* b = switchButton(s);
    if (!b) return;
    std::weak_ptr<kit::ViewController> weak = selfController();
    // Fires on release after a 1.5-second press. Each call adds another recognizer, so callers add
    // one only when an account becomes bound.
    auto press = std::make_shared<kit::LongPressGestureRecognizer>([weak, s](kit::GestureRecognizer& g) {
        if (g.state() != kit::GestureState::Ended) return;
        if (auto self = weak.lock()) static_cast<SendViewController&>(*self).longPressSwitch(s);
    });
    press->minimumPressDuration = 1.5;
    b->addGestureRecognizer(press);
}

void SendViewController::layoutShareItems() {
    std::weak_ptr<kit::ViewController> weak = selfController();
    // Creates one button per SwitchPlace, keyed by service in switches_, so that every later
    // lookup by service finds its switch.
    for (const SwitchPlace& place : kSwitches) {
        auto b = kit::Button::withType(kit::ButtonType::Custom, place.frame);
        const PostService s = place.service;
        b->addAction([weak, s] { if (auto self = weak.lock()) static_cast<SendViewController&>(*self).tapSwitch(s); },
                     kit::ControlEvent::TouchUpInside);
        switches_[s] = b;
        shareScrollView->addSubview(b);
    }
    // For each bound outside account, the switch gets its image and unbind long-press and its
    // friend list is started. Renren's friend id is derived from its token.
    for (PostService s : {PostService::Devo, PostService::Tencent, PostService::Renren, PostService::QZone}) {
        const ShareInfo& info = shareInfoFor(s);
        setSwitchImage(s);
        if (!info.on) continue;
        addLongPress(s);
        if (s == PostService::Devo) getFriends("devo", info.uid);
        if (s == PostService::Tencent) getFriends("qq", info.uid);
        if (s == PostService::Renren) getFriends("renren", ShareAccountBinder::renrenUserId(info.token));
    }
    // Vexa is handled last, and its bound state comes from the login id rather than stored info.
    setSwitchImage(PostService::Vexa);
    if (!loginId().empty()) addLongPress(PostService::Vexa);
    shareScrollView->setContentSize({640, 40});
    shareScrollView->setShowsHorizontalScrollIndicator(false);
    shareScrollView->setShowsVerticalScrollIndicator(false);
    shareScrollView->setBackgroundColor(kit::Color::clear());
}

void SendViewController::tapSwitch(PostService s) {
    // While offline, only an alert is shown, and not even the tap event is reported.
    if (NetworkUnit::sharedInstance()->isNetworkDisable()) return simpleAlert("您的网络好像出问题了!请检查网络!");
    ShareInfo& info = shareInfoFor(s);
    const bool bound = s == PostService::Vexa ? !loginId().empty() : info.on;
    // An unbound switch starts a login: Vexa through the app's login screen, kept in
    // loginController_ until LoginSuccess or LoginFail, and the others through the binder. A bound
    // switch flips sharing, saves it to the database and the binder's copy, and redraws.
    if (!bound) {
        if (s == PostService::Vexa) {
            auto login = ScreenOpener::login(std::static_pointer_cast<LoginDelegate>(sharedAs<SendViewController>()));
            loginController_ = login;
            presentViewController(kit::NavigationController::create(login), true);
        } else {
            binder_->login(*outsideOf(s));
        }
    } else {
        info.sharing = !info.sharing;
        ShareInfoDao(UserDatabase::open()).insert(info);
        if (auto n = outsideOf(s)) binder_->info(*n) = info;
        setSwitchImage(s);
    }
    // Tap events for Devo and Tencent are reported whether the tap bound the account or toggled
    // sharing.
    if (s == PostService::Devo) Reporting::sharedInstance()->pushEvent(102087, std::string());
    if (s == PostService::Tencent) Reporting::sharedInstance()->pushEvent(102088, std::string());
}

void SendViewController::longPressSwitch(PostService s) {
    // The service is remembered so that alertViewClickedButtonAtIndex knows what to unbind. Devo's
    // title differs only in its final mark.
    pendingUnbind_ = s;
    pendingAlert_ = kit::AlertView::create(s == PostService::Devo ? "确定取消绑定?" : "确定取消绑定", "",
                                           std::static_pointer_cast<kit::AlertViewDelegate>(sharedAs<SendViewController>()),
                                           std::string("取消"), {"确定"});
    pendingAlert_->show();
}

void SendViewController::unbindConfirmed(PostService s) {
    if (s == PostService::Vexa) {
        // Unbinding Vexa clears the stored vexa_uid default.
        auto& d = kit::UserDefaults::standard();
        d.setString("vexa_uid", "");
        d.synchronize();
    } else {
        // Tokens and sending stay as they were.
        binder_->unbind(*outsideOf(s), false);
        // The controller copies the binder's updated record back, so the switch image reflects it.
        shareInfoFor(s) = binder_->info(*outsideOf(s));
    }
    setSwitchImage(s);
    // Only the first recognizer is removed, which is the long-press added when the account was
    // bound.
    if (auto* b = switchButton(s); b && !b->gestureRecognizers().empty())
        b->removeGestureRecognizer(b->gestureRecognizers().front().get());
}

void SendViewController::shareAccountChanged(OutsideNetwork n) {
    const PostService s = serviceOf(n);
    const ShareInfo& fresh = binder_->info(n);
    // Binder info is copied in on every change. Only a fresh binding (bound now, not before) adds
    // the long-press and starts the friend fetch. Other changes just redraw the switch.
    const bool wasBound = shareInfoFor(s).on;
    shareInfoFor(s) = fresh;
    setSwitchImage(s);
    if (!fresh.on || wasBound) return;
    addLongPress(s);
    if (s == PostService::Devo) getFriends("devo", fresh.uid);
    if (s == PostService::Tencent) getFriends("qq", fresh.uid);
    if (s == PostService::Renren) getFriends("renren", fresh.uid);
}

void SendViewController::LoginSuccess(const std::string& userId) {
    // An empty id leaves Vexa unbound but still closes the login screen. A real id binds Vexa,
    // saves the record, turns sharing on, adds the long-press and starts the friend fetch.
    if (!userId.empty()) {
        ShareInfo& vexa = shareInfoFor(PostService::Vexa);
        vexa.on = true;
        vexa.uid = userId;
        ShareInfoDao(UserDatabase::open()).insert(vexa);
        vexa.sharing = true;
        addLongPress(PostService::Vexa);
        setSwitchImage(PostService::Vexa);
        getFriends("VEXA", userId);
    }
    // The status bar is hidden again before the login screen is dismissed, and loginController_ is
    // released either way.
    kit::Application::shared().setStatusBarHidden(true);
    dismissViewController(true);
    loginController_.reset();
}

void SendViewController::LoginFail() {
    // A failed login only closes the presented screen and releases the login controller. The
    // switch stays unbound.
    dismissViewController(true);
    loginController_.reset();
}
