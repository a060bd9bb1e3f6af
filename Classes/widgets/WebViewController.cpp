/*
 * The in-app browser screen. loadView builds the page, a hidden title label and a bottom toolbar;
 * viewDidLoad sets the navigation items and makes the controller the web view's delegate;
 * viewDidAppear starts the load. The web view callbacks then record the current URL, set the title
 * and rebuild the toolbar through updateToolbar, which switches item 5 between reload and stop.
 * Every button action captures a weak pointer, so a tap after the controller is gone does nothing.
 */
#include "Classes/widgets/WebViewController.h"

#include "Classes/widgets/MyBarButtonItem.h"
#include "Classes/widgets/VexaUtil.h"
#include "kit/ui/Application.h"
#include "kit/ui/Bars.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

namespace {
bool isWebAddress(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }
}  // namespace

WebViewController::WebViewController(std::string nibName) : nibName_(std::move(nibName)) {}

std::weak_ptr<WebViewController> WebViewController::weakSelf() {
    return weakAs<WebViewController>();
}

void WebViewController::loadView() {
    // Sized for the space below the navigation bar; the page and the toolbar then follow
    // whatever room the navigation controller gives (status bar shown or hidden).
    const kit::Rect app = kit::Screen::mainScreen().applicationFrame();
    // The first 44 points are left for the navigation bar; the web view gets h - 44 so the
    // 44-point toolbar below it ends at h.
    const double h = app.height() - 44;
    auto v = kit::View::make(kit::Rect(0, 0, app.width(), h));
    v->setAutoresizingMask(kit::Autoresizing::FlexibleWidth | kit::Autoresizing::FlexibleHeight);
    v->setBackgroundColor(kit::Color::white());
    webView = kit::View::make<kit::WebView>(kit::Rect(0, 0, app.width(), h - 44));
    webView->setAutoresizingMask(kit::Autoresizing::FlexibleWidth | kit::Autoresizing::FlexibleHeight);
    webView->setScalesPageToFit(true);
    v->addSubview(webView);
    titleLabel = kit::View::make<kit::Label>(kit::Rect(0, 0, 200, 44));
    titleLabel->setHidden(true);  // carried for the title view; the bar shows it
    v->addSubview(titleLabel);
    toolbar = kit::View::make<kit::Toolbar>(kit::Rect(0, h - 44, app.width(), 44));
    toolbar->setAutoresizingMask(kit::Autoresizing::FlexibleWidth | kit::Autoresizing::FlexibleTopMargin);
    v->addSubview(toolbar);
    auto weak = weakSelf();
    // The back and forward items are made once here and reused by every updateToolbar, which only
    // changes whether they are enabled.
    backButton = kit::BarButtonItem::withSystemItem(kit::BarButtonSystemItem::Rewind, [weak](kit::BarButtonItem&) {
        if (auto self = weak.lock()) self->goBack();
    });
    forwardButton = kit::BarButtonItem::withSystemItem(kit::BarButtonSystemItem::FastForward, [weak](kit::BarButtonItem&) {
        if (auto self = weak.lock()) self->goForward();
    });
    setView(v);
    // Must follow the creation of webView, toolbar and both arrow items, because updateToolbar
    // reads them all.
    updateToolbar(false);
}

void WebViewController::viewDidLoad() {
    auto weak = weakSelf();
    navigationItem().setLeftBarButtonItem(MyBarButtonItem::navLeftBarButtonItemWithTarget([weak] {
        if (auto self = weak.lock()) self->back();
    }));
    navigationItem().setTitleView(MyBarButtonItem::titleView(navigationItem().title()));
    titleLabel->setFont(kit::Font::boldSystemFont(18));
    // The delegate is held weakly; sharedAs requires the controller to be owned by a shared_ptr by
    // this point.
    webView->setDelegate(std::weak_ptr<kit::WebViewDelegate>(sharedAs<WebViewController>()));
}

void WebViewController::viewWillAppear(bool animated) {
    kit::ViewController::viewWillAppear(animated);
    // A browser opened from a tinted screen does not keep that screen's tint.
    if (auto nav = navigationController()) nav->navigationBar().setTintColor(std::nullopt);
}

void WebViewController::viewDidAppear(bool animated) {
    kit::ViewController::viewDidAppear(animated);
    // Only an animated appearance loads the page; a non-animated one leaves the web view as it is.
    if (!animated) return;
    titleLabel->setText("");
    // Set before the address check, so even an address the web view will not load is what the
    // action sheet's "Open with Safari" passes on.
    currentURL_ = url_;
    if (!isWebAddress(url_)) return;  // the web view loads http(s) only
    webView->loadRequest(url_);
}

void WebViewController::viewWillDisappear(bool animated) {
    kit::ViewController::viewWillDisappear(animated);
    // A load stopped here may not report finishing, so the network indicator is cleared directly
    // as well.
    if (webView) webView->stopLoading();
    kit::Application::shared().setNetworkActivityIndicatorVisible(false);
}

void WebViewController::didRotateFromInterfaceOrientation(kit::InterfaceOrientation) {
    const auto now = kit::Application::shared().statusBarOrientation();
    const bool landscape = now == kit::InterfaceOrientation::LandscapeLeft || now == kit::InterfaceOrientation::LandscapeRight;
    // Hidden in either landscape orientation and shown again in portrait, animated.
    if (auto nav = navigationController()) nav->setNavigationBarHidden(landscape, true);
}

void WebViewController::back() {
    if (auto nav = navigationController()) nav->popViewController(true);
}

void WebViewController::reload() {
    webView->reload();
    // Passes true so item 5 becomes the stop button at once, before the web view reports the load
    // starting.
    updateToolbar(true);
}

void WebViewController::stop() {
    webView->stopLoading();
    updateToolbar(false);
}

void WebViewController::goBack() { webView->goBack(); }
void WebViewController::goForward() { webView->goForward(); }

void WebViewController::updateToolbar(bool loading) {
    auto weak = weakSelf();
    // A fresh reload-or-stop item is made on each call, and it takes position 5 of the item list
    // below.
    auto reloadOrStop = loading ? kit::BarButtonItem::withSystemItem(kit::BarButtonSystemItem::Stop,
                                                                     [weak](kit::BarButtonItem&) {
                                                                         if (auto self = weak.lock()) self->stop();
                                                                     })
                                : kit::BarButtonItem::withSystemItem(kit::BarButtonSystemItem::Refresh,
                                                                     [weak](kit::BarButtonItem&) {
                                                                         if (auto self = weak.lock()) self->reload();
                                                                     });
    auto action = kit::BarButtonItem::withSystemItem(kit::BarButtonSystemItem::Action, [weak](kit::BarButtonItem&) {
        if (auto self = weak.lock()) self->onAction();
    });
    toolbar->setItems({kit::BarButtonItem::fixedSpace(10), backButton, kit::BarButtonItem::flexibleSpace(), forwardButton,
                       kit::BarButtonItem::flexibleSpace(), reloadOrStop, kit::BarButtonItem::flexibleSpace(), action},
                      false);
    // Enabled state is read from the web view's history at this moment, so these lines must follow
    // setItems on every rebuild.
    backButton->setEnabled(webView->canGoBack());
    forwardButton->setEnabled(webView->canGoForward());
}

void WebViewController::onAction() {
    auto sheet = kit::View::make<kit::ActionSheet>(
        "", std::weak_ptr<kit::ActionSheetDelegate>(sharedAs<WebViewController>()),
        std::string("Cancel"), std::nullopt, std::vector<std::string>{kOpenInBrowser, kEmailLink});
    kit::View* host = view().get();
    // The sheet is shown in the navigation controller's view when there is one, otherwise in this
    // screen's view.
    if (auto nav = navigationController()) host = nav->view().get();
    sheet->showInView(host);
}

void WebViewController::actionSheetClickedButtonAtIndex(kit::ActionSheet* sheet, int index) {
    // Buttons are matched by title, not index, so the order of the sheet's buttons does not
    // matter.
    if (sheet && sheet->buttonTitleAtIndex(index) == kOpenInBrowser) VexaUtil::openOutsideURL(currentURL_);
    // "Email This Link" has no effect here.
}

bool WebViewController::webViewShouldStartLoadWithRequest(kit::WebView*, const std::string& url,
                                                           kit::WebViewNavigationType) {
    // Every request is accepted, and its URL becomes the current one before the load finishes.
    openingURL_ = url;
    currentURL_ = url;
    return true;
}

void WebViewController::webViewDidStartLoad(kit::WebView*) {
    kit::Application::shared().setNetworkActivityIndicatorVisible(true);
    updateToolbar(true);
}

void WebViewController::showTitle(const std::string& title) {
    titleLabel->setText(title);
    navigationItem().setTitleView(MyBarButtonItem::titleView(title));
}

void WebViewController::webViewDidFinishLoad(kit::WebView* wv) {
    kit::Application::shared().setNetworkActivityIndicatorVisible(false);
    showTitle(wv->title());
    // The URL reported by the web view after the load replaces the one recorded when the request
    // began.
    currentURL_ = wv->currentURL();
    updateToolbar(false);
}

void WebViewController::webViewDidFailLoadWithError(kit::WebView*, const std::string&) {
    kit::Application::shared().setNetworkActivityIndicatorVisible(false);
    // Without this the toolbar would keep the stop button after a failed load.
    updateToolbar(false);
}
