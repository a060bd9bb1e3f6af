#pragma once
// The in-app browser: a pushed screen with a web view, the page title as the screen's title,
// and a toolbar of back, forward, reload-or-stop (item 5) and an action item whose sheet opens
// the page in the system browser. Only http(s) addresses load. The page is loaded when the
// screen appears with animation.
#include <memory>
#include <string>

#include "kit/ui/AlertView.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/WebView.h"

namespace kit {
class BarButtonItem;
class Label;
class Toolbar;
}  // namespace kit

class WebViewController : public kit::ViewController, public kit::WebViewDelegate, public kit::ActionSheetDelegate {
public:
    static constexpr int kReloadStopIndex = 5;
    static constexpr const char* kOpenInBrowser = "Open with Safari";
    static constexpr const char* kEmailLink = "Email This Link";

    explicit WebViewController(std::string nibName = "WebView");

    void setUrl(const std::string& url) { url_ = url; }
    const std::string& url() const { return url_; }
    const std::string& currentURL() const { return currentURL_; }
    void setCurrentURL(std::string u) { currentURL_ = std::move(u); }
    const std::string& openingURL() const { return openingURL_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // Pages read on their side too; the navigation bar gives way there.
    bool shouldAutorotateToInterfaceOrientation(kit::InterfaceOrientation) override { return true; }
    void didRotateFromInterfaceOrientation(kit::InterfaceOrientation from) override;

    void back();
    void reload();
    void stop();
    void goBack();
    void goForward();
    void updateToolbar(bool loading);
    void onAction();

    bool webViewShouldStartLoadWithRequest(kit::WebView*, const std::string& url, kit::WebViewNavigationType) override;
    void webViewDidStartLoad(kit::WebView*) override;
    void webViewDidFinishLoad(kit::WebView*) override;
    void webViewDidFailLoadWithError(kit::WebView*, const std::string& error) override;
    void actionSheetClickedButtonAtIndex(kit::ActionSheet*, int index) override;

    std::shared_ptr<kit::WebView> webView;
    std::shared_ptr<kit::Label> titleLabel;
    std::shared_ptr<kit::Toolbar> toolbar;
    std::shared_ptr<kit::BarButtonItem> backButton;
    std::shared_ptr<kit::BarButtonItem> forwardButton;

private:
    std::weak_ptr<WebViewController> weakSelf();
    void showTitle(const std::string& title);
    std::string nibName_;
    std::string url_;
    std::string openingURL_;
    std::string currentURL_;
};
