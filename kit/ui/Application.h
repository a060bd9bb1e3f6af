#pragma once
// The application object: delegate, windows, badge, opened URLs, status bar, remote
// notification registration, interaction ignoring, and the alerts and sheets on screen
// (recorded so tests list them and press their buttons).
#include <memory>
#include <string>
#include <vector>

#include "kit/foundation/NotificationCenter.h"
#include "kit/graphics/Geometry.h"

namespace kit {

class Application;
class AlertView;
class ActionSheet;
class ProgressHUD;
class Window;
class Pasteboard;
class MailComposeViewController;
enum class InterfaceOrientation;

using LaunchOptions = UserInfo;

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool applicationDidFinishLaunchingWithOptions(Application*, const LaunchOptions&) { return true; }
    virtual void applicationDidBecomeActive(Application*) {}
    virtual void applicationWillResignActive(Application*) {}
    virtual void applicationDidEnterBackground(Application*) {}
    virtual void applicationWillEnterForeground(Application*) {}
    virtual void applicationWillTerminate(Application*) {}
    virtual void applicationDidReceiveMemoryWarning(Application*) {}
    virtual void applicationDidRegisterForRemoteNotificationsWithDeviceToken(Application*, const std::string& token) {
        (void)token;
    }
    virtual void applicationDidFailToRegisterForRemoteNotificationsWithError(Application*, const std::string& error) {
        (void)error;
    }
    virtual void applicationDidReceiveRemoteNotification(Application*, const UserInfo& info) { (void)info; }
    virtual bool applicationHandleOpenURL(Application*, const std::string& url) {
        (void)url;
        return false;
    }
    // The window the delegate keeps (the host shows the key window).
    virtual std::shared_ptr<Window> window() const { return nullptr; }
};

enum class StatusBarStyle { Default, BlackTranslucent, BlackOpaque, LightContent };
enum class StatusBarAnimation { None, Fade, Slide };
enum class ApplicationState { Active, Inactive, Background };

namespace RemoteNotificationType {
enum : unsigned { None = 0, Badge = 1 << 0, Sound = 1 << 1, Alert = 1 << 2, NewsstandContentAvailability = 1 << 3 };
}

// Notification names the application posts.
inline constexpr const char* kApplicationDidReceiveMemoryWarningNotification = "ApplicationDidReceiveMemoryWarningNotification";
inline constexpr const char* kApplicationDidBecomeActiveNotification = "ApplicationDidBecomeActiveNotification";
inline constexpr const char* kApplicationWillResignActiveNotification = "ApplicationWillResignActiveNotification";
inline constexpr const char* kApplicationDidEnterBackgroundNotification = "ApplicationDidEnterBackgroundNotification";
inline constexpr const char* kApplicationWillEnterForegroundNotification = "ApplicationWillEnterForegroundNotification";

class Application {
public:
    static Application& shared();

    void setDelegate(std::shared_ptr<ApplicationDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_; }

    // Life cycle (the host drives it).
    bool launch(const LaunchOptions& options = {});
    void becomeActive();
    void resignActive();
    void enterBackground();
    void enterForeground();
    void terminate();
    ApplicationState applicationState() const { return state_; }
    // Memory warning: the delegate, the notification, then every window's controllers.
    void simulateMemoryWarning();

    // Windows.
    std::vector<std::shared_ptr<Window>> windows() const;
    std::shared_ptr<Window> keyWindow() const { return keyWindow_.lock(); }
    void setKeyWindow(const std::shared_ptr<Window>& w);

    int applicationIconBadgeNumber() const { return badge_; }
    void setApplicationIconBadgeNumber(int n) { badge_ = n; }

    // URLs: recorded in order; the answer says whether something would open them.
    bool openURL(const std::string& url);
    bool canOpenURL(const std::string& url) const;
    const std::vector<std::string>& openedURLs() const { return openedURLs_; }

    StatusBarStyle statusBarStyle() const { return statusStyle_; }
    void setStatusBarStyle(StatusBarStyle s, bool animated = false) { statusStyle_ = s; (void)animated; }
    bool isStatusBarHidden() const { return statusHidden_; }
    // Windows lay their root and presented views out again for the new application frame.
    void setStatusBarHidden(bool h, StatusBarAnimation a = StatusBarAnimation::None);
    StatusBarAnimation lastStatusBarAnimation() const { return statusAnimation_; }
    Rect statusBarFrame() const;

    // The status bar's orientation (portrait at start). Setting another one tells the top
    // screen of every window that accepts it: will-rotate, will-animate, did-rotate. The host's
    // window itself stays portrait.
    InterfaceOrientation statusBarOrientation() const;
    void setStatusBarOrientation(InterfaceOrientation o, bool animated = false);
    static constexpr double kRotationDuration = 0.3;

    // The general pasteboard (emptied by reset()).
    Pasteboard& generalPasteboard();
    // Mail composers that appeared, oldest first (tests finish them).
    const std::vector<std::shared_ptr<MailComposeViewController>>& mailComposerHistory() const { return mailComposers_; }
    std::shared_ptr<MailComposeViewController> lastMailComposer() const {
        return mailComposers_.empty() ? nullptr : mailComposers_.back();
    }
    void recordMailComposer(const std::shared_ptr<MailComposeViewController>& c) { mailComposers_.push_back(c); }

    void registerForRemoteNotificationTypes(unsigned types);
    unsigned enabledRemoteNotificationTypes() const { return remoteTypes_; }
    int remoteRegistrationCount() const { return remoteRegistrations_; }
    void unregisterForRemoteNotifications() { remoteTypes_ = 0; }
    // Tests and the host: the platform's answers to a registration.
    void deliverDeviceToken(const std::string& token);
    void failRemoteRegistration(const std::string& error);
    void receiveRemoteNotification(const UserInfo& info);

    void beginIgnoringInteractionEvents() { ++ignoring_; }
    void endIgnoringInteractionEvents() {
        if (ignoring_ > 0) --ignoring_;
    }
    bool isIgnoringInteractionEvents() const { return ignoring_ > 0; }
    bool isNetworkActivityIndicatorVisible() const { return networkActivity_; }
    void setNetworkActivityIndicatorVisible(bool v) { networkActivity_ = v; }
    bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
    void setIdleTimerDisabled(bool d) { idleTimerDisabled_ = d; }

    // Alerts and sheets on screen, oldest first.
    const std::vector<std::shared_ptr<AlertView>>& visibleAlerts() const { return alerts_; }
    const std::vector<std::shared_ptr<ActionSheet>>& visibleActionSheets() const { return sheets_; }
    std::shared_ptr<AlertView> topAlert() const { return alerts_.empty() ? nullptr : alerts_.back(); }
    std::shared_ptr<ActionSheet> topActionSheet() const { return sheets_.empty() ? nullptr : sheets_.back(); }
    // Every alert ever shown (tests read titles of alerts already gone).
    const std::vector<std::shared_ptr<AlertView>>& alertHistory() const { return alertHistory_; }

    // Heads-up panels showing now, oldest first, and every one ever shown.
    const std::vector<std::shared_ptr<ProgressHUD>>& visibleHUDs() const { return huds_; }
    const std::vector<std::shared_ptr<ProgressHUD>>& hudHistory() const { return hudHistory_; }

    // A fresh application for the next test: no windows, alerts, delegate, records or bar
    // appearance defaults.
    void reset();

private:
    friend class AlertView;
    friend class ActionSheet;
    friend class ProgressHUD;
    friend class Window;
    Application() = default;
    void addAlert(const std::shared_ptr<AlertView>& a);
    void removeAlert(const AlertView* a);
    void addSheet(const std::shared_ptr<ActionSheet>& s);
    void removeSheet(const ActionSheet* s);
    void addHUD(const std::shared_ptr<ProgressHUD>& h);
    void removeHUD(const ProgressHUD* h);

    std::shared_ptr<ApplicationDelegate> delegate_;
    std::vector<std::weak_ptr<Window>> windows_;
    std::weak_ptr<Window> keyWindow_;
    ApplicationState state_ = ApplicationState::Inactive;
    int badge_ = 0;
    std::vector<std::string> openedURLs_;
    StatusBarStyle statusStyle_ = StatusBarStyle::Default;
    bool statusHidden_ = false;
    StatusBarAnimation statusAnimation_ = StatusBarAnimation::None;
    unsigned remoteTypes_ = 0;
    int remoteRegistrations_ = 0;
    int ignoring_ = 0;
    bool networkActivity_ = false;
    bool idleTimerDisabled_ = false;
    std::vector<std::shared_ptr<AlertView>> alerts_;
    std::vector<std::shared_ptr<ActionSheet>> sheets_;
    std::vector<std::shared_ptr<AlertView>> alertHistory_;
    std::vector<std::shared_ptr<ProgressHUD>> huds_;
    std::vector<std::shared_ptr<ProgressHUD>> hudHistory_;
    int orientation_ = 1;  // InterfaceOrientation::Portrait
    std::shared_ptr<Pasteboard> pasteboard_;
    std::vector<std::shared_ptr<MailComposeViewController>> mailComposers_;
};

}  // namespace kit
