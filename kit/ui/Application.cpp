/*
 * Runs the single application object through its life cycle and keeps the records that tests and
 * the host read. Each life-cycle step sets the state first, then calls the delegate if there is
 * one, then posts the matching notification, so both delegate and observers see the new state.
 * Windows are held weakly and pruned only in setKeyWindow. Alerts, sheets and heads-up panels are
 * added and removed by those classes as friends, and alerts and panels also go into history lists.
 * reset tears all of this down in an order that still lets it reach live windows and on-screen
 * panels.
 */
#include "kit/ui/Application.h"

#include <algorithm>

#include "kit/foundation/RunLoop.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/MailComposer.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Pasteboard.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/Bars.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextInput.h"
#include "kit/ui/Transition.h"
#include "kit/ui/Window.h"

namespace kit {

Application& Application::shared() {
    static Application* app = new Application();  // lives for the process; views may outlive statics
    return *app;
}

// The delegate's answer is what launch returns, and with no delegate it is true. becomeActive runs
// whatever the answer is.
bool Application::launch(const LaunchOptions& options) {
    bool ok = true;
    // Copying the shared pointer keeps the delegate alive through the callback even if the
    // callback replaces or clears the application's delegate.
    if (auto d = delegate_) ok = d->applicationDidFinishLaunchingWithOptions(this, options);
    becomeActive();
    return ok;
}

void Application::becomeActive() {
    state_ = ApplicationState::Active;
    if (auto d = delegate_) d->applicationDidBecomeActive(this);
    NotificationCenter::defaultCenter().post(kApplicationDidBecomeActiveNotification);
}

void Application::resignActive() {
    state_ = ApplicationState::Inactive;
    if (auto d = delegate_) d->applicationWillResignActive(this);
    NotificationCenter::defaultCenter().post(kApplicationWillResignActiveNotification);
}

// Goes through resignActive first, so the state passes Inactive on the way to Background and the
// delegate gets will-resign before did-enter-background.
void Application::enterBackground() {
    resignActive();
    state_ = ApplicationState::Background;
    if (auto d = delegate_) d->applicationDidEnterBackground(this);
    NotificationCenter::defaultCenter().post(kApplicationDidEnterBackgroundNotification);
}

// The mirror of enterBackground: Inactive and will-enter-foreground come first, then becomeActive
// sets Active and posts its own notification.
void Application::enterForeground() {
    state_ = ApplicationState::Inactive;
    if (auto d = delegate_) d->applicationWillEnterForeground(this);
    NotificationCenter::defaultCenter().post(kApplicationWillEnterForegroundNotification);
    becomeActive();
}

// Only the delegate hears of it. The state is left as it is and nothing is posted.
void Application::terminate() {
    if (auto d = delegate_) d->applicationWillTerminate(this);
}

void Application::simulateMemoryWarning() {
    if (auto d = delegate_) d->applicationDidReceiveMemoryWarning(this);
    NotificationCenter::defaultCenter().post(kApplicationDidReceiveMemoryWarningNotification);
    // Only live windows are reached, and only through their root controllers. A window without a
    // root controller is skipped.
    for (auto& w : windows())
        if (auto root = w->rootViewController()) root->sendMemoryWarning();
}

// Expired entries are skipped here but stay in windows_ until the next setKeyWindow.
std::vector<std::shared_ptr<Window>> Application::windows() const {
    std::vector<std::shared_ptr<Window>> out;
    for (auto& w : windows_)
        if (auto s = w.lock()) out.push_back(s);
    return out;
}

void Application::setKeyWindow(const std::shared_ptr<Window>& w) {
    // Pruning first means the identity check below never compares against a dead window, and each
    // live window stays listed once.
    windows_.erase(std::remove_if(windows_.begin(), windows_.end(), [](auto& x) { return x.expired(); }), windows_.end());
    bool known = std::any_of(windows_.begin(), windows_.end(), [&](auto& x) { return x.lock() == w; });
    // A null window is never listed, but it still clears the key window.
    if (w && !known) windows_.push_back(w);
    keyWindow_ = w;
}

bool Application::openURL(const std::string& url) {
    // Every URL is recorded, including ones canOpenURL turns down.
    openedURLs_.push_back(url);
    return canOpenURL(url);
}

// Only a scheme is needed: a colon that is not the first character. For example, "tel:5" has its
// colon at 3 and passes, while ":x" and "abc" fail.
bool Application::canOpenURL(const std::string& url) const {
    auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    return true;
}

void Application::setStatusBarHidden(bool h, StatusBarAnimation a) {
    // The animation is recorded even when the hidden state does not change. Windows are laid out
    // only on a real change.
    statusAnimation_ = a;
    if (statusHidden_ == h) return;
    statusHidden_ = h;
    for (auto& w : windows()) w->layoutForStatusBar();
}

Rect Application::statusBarFrame() const {
    if (statusHidden_) return Rect(0, 0, 0, 0);
    return Rect(0, 0, Screen::mainScreen().bounds().width(), Screen::kStatusBarHeight);
}

void Application::registerForRemoteNotificationTypes(unsigned types) {
    remoteTypes_ = types;
    ++remoteRegistrations_;
}

void Application::deliverDeviceToken(const std::string& token) {
    if (auto d = delegate_) d->applicationDidRegisterForRemoteNotificationsWithDeviceToken(this, token);
}

void Application::failRemoteRegistration(const std::string& error) {
    if (auto d = delegate_) d->applicationDidFailToRegisterForRemoteNotificationsWithError(this, error);
}

void Application::receiveRemoteNotification(const UserInfo& info) {
    if (auto d = delegate_) d->applicationDidReceiveRemoteNotification(this, info);
}

// Each alert goes into both lists. removeAlert touches only the visible list, so dismissed alerts
// stay in the history.
void Application::addAlert(const std::shared_ptr<AlertView>& a) {
    alerts_.push_back(a);
    alertHistory_.push_back(a);
}

void Application::removeAlert(const AlertView* a) {
    // Matches by address and drops every entry for that alert.
    alerts_.erase(std::remove_if(alerts_.begin(), alerts_.end(), [&](auto& x) { return x.get() == a; }), alerts_.end());
}

void Application::addHUD(const std::shared_ptr<ProgressHUD>& h) {
    huds_.push_back(h);
    hudHistory_.push_back(h);
}

void Application::removeHUD(const ProgressHUD* h) {
    huds_.erase(std::remove_if(huds_.begin(), huds_.end(), [&](auto& x) { return x.get() == h; }), huds_.end());
}

// Sheets keep no history, unlike alerts and panels.
void Application::addSheet(const std::shared_ptr<ActionSheet>& s) { sheets_.push_back(s); }

void Application::removeSheet(const ActionSheet* s) {
    sheets_.erase(std::remove_if(sheets_.begin(), sheets_.end(), [&](auto& x) { return x.get() == s; }), sheets_.end());
}

void Application::reset() {
    // Transitions are flushed before anything is torn down.
    transitions::flush();
    // The loops run over copies so they stay valid if dismissing or hiding removes the item from
    // the live list. Index -1 is passed, without animation.
    for (auto& a : std::vector(alerts_)) a->dismissWithClickedButtonIndex(-1, false);
    for (auto& s : std::vector(sheets_)) s->dismissWithClickedButtonIndex(-1, false);
    alerts_.clear();
    sheets_.clear();
    alertHistory_.clear();
    for (auto& h : std::vector(huds_)) h->hide(false);
    huds_.clear();
    hudHistory_.clear();
    // This must run before windows_ is cleared, because windows() reads that list. Subviews are
    // removed from a copy for the same reason as the loops above.
    for (auto& w : windows()) {
        w->setRootViewController(nullptr);
        for (auto& v : std::vector(w->subviews())) v->removeFromSuperview();
    }
    windows_.clear();
    keyWindow_.reset();
    delegate_.reset();
    state_ = ApplicationState::Inactive;
    badge_ = 0;
    openedURLs_.clear();
    statusStyle_ = StatusBarStyle::Default;
    statusHidden_ = false;
    statusAnimation_ = StatusBarAnimation::None;
    NavigationBar::setDefaultBackgroundImage(nullptr, BarMetrics::Default);
    NavigationBar::setDefaultBackgroundImage(nullptr, BarMetrics::LandscapePhone);
    remoteTypes_ = 0;
    remoteRegistrations_ = 0;
    ignoring_ = 0;
    networkActivity_ = false;
    idleTimerDisabled_ = false;
    Screen::setOverrideSize(std::nullopt);
    keyboard::reset();
    // orientation_ is kept as an int, and this puts it back to its starting value.
    orientation_ = int(InterfaceOrientation::Portrait);
    pasteboard_.reset();
    mailComposers_.clear();
}

InterfaceOrientation Application::statusBarOrientation() const { return InterfaceOrientation(orientation_); }

void Application::setStatusBarOrientation(InterfaceOrientation o, bool animated) {
    const auto from = statusBarOrientation();
    // Setting the same orientation again sends no callbacks at all.
    if (o == from) return;
    orientation_ = int(o);
    // A non-animated change passes 0; an animated one passes kRotationDuration, which is 0.3.
    const double duration = animated ? kRotationDuration : 0;
    // The screen on top of each window: the presented one, or a navigation stack's top.
    std::vector<ViewControllerPtr> screens;
    // All screens are collected first so that each callback stage reaches every screen before the
    // next stage begins. A screen that refuses the orientation gets no callbacks, but the
    // orientation changes anyway.
    for (auto& w : windows()) {
        auto top = topPresentedController(w->rootViewController());
        // A navigation controller stands for its top controller, if it has one.
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(top); nav && nav->topViewController())
            top = nav->topViewController();
        if (top && top->shouldAutorotateToInterfaceOrientation(o)) screens.push_back(top);
    }
    for (auto& s : screens) s->willRotateToInterfaceOrientation(o, duration);
    for (auto& s : screens) s->willAnimateRotationToInterfaceOrientation(o, duration);
    // did-rotate is given the old orientation, not the new one.
    for (auto& s : screens) s->didRotateFromInterfaceOrientation(from);
}

Pasteboard& Application::generalPasteboard() {
    // The pasteboard is made on first use. reset drops it, so the next call makes a new, empty
    // one.
    if (!pasteboard_) pasteboard_ = std::make_shared<Pasteboard>();
    return *pasteboard_;
}

}  // namespace kit
