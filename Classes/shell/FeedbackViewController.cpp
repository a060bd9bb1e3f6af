/*
 * Shows the feedback web form in a web view under a navigation bar with a back button. The form's
 * address carries the bundle version, the escaped device model, the system version and a memory
 * figure. That figure is total minus user memory from the settings, in whole MiB. A spinner runs
 * from the start of the load until the web view reports its finish or failure.
 */
#include "Classes/shell/FeedbackViewController.h"

#include "Classes/widgets/MyBarButtonItem.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Settings.h"
#include "kit/graphics/Color.h"
#include "kit/net/UrlEncoding.h"
#include "kit/ui/Controls.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

namespace {

constexpr unsigned kEdgesLeftBottomRight = 14;
constexpr std::int64_t kMiB = 1048576;

// A 512 MiB phone of which 400 MiB are left to apps.
void registerMemoryDefaults() {
    auto& s = kit::Settings::shared();
    s.registerDefault(FeedbackViewController::kTotalMemorySetting, std::to_string(512 * kMiB));
    s.registerDefault(FeedbackViewController::kUserMemorySetting, std::to_string(400 * kMiB));
}

}  // namespace

FeedbackViewController::FeedbackViewController(std::string nibName) : nibName_(std::move(nibName)) {}

std::string FeedbackViewController::feedbackAddress(std::int64_t totalMemory, std::int64_t userMemory) {
    const std::string origin =
        kit::Settings::shared().origin(kit::Settings::kFeedbackScheme, kit::Settings::kFeedbackHost);
    // Integer division truncates: with the registered defaults, (536870912 − 419430400) / 1048576
    // = 112.
    const long long memory = static_cast<long long>((totalMemory - userMemory) / kMiB);
    // Only the model is escaped; the version strings go in as they are.
    return origin + "/app/feedback/?appname=tam_sel_iphone&clicnet_ver=" + kit::Bundle::main().version() +
           "&phone_type=" + kit::url::escapeValue(kit::Device::model()) +
           "&os_ver=" + kit::Device::systemVersion() + "&memory=" + std::to_string(memory);
}

std::string FeedbackViewController::feedbackAddress() {
    // Registered before every read, so the settings hold both keys when getInt runs.
    registerMemoryDefaults();
    const auto& s = kit::Settings::shared();
    return feedbackAddress(s.getInt(kTotalMemorySetting), s.getInt(kUserMemorySetting));
}

void FeedbackViewController::loadView() {
    const kit::Rect bounds = kit::Screen::mainScreen().bounds();
    auto v = kit::View::make(bounds);
    // The web view leaves 64 points at the bottom; the spinner is centred on the same shorter
    // area.
    webView = kit::View::make<kit::WebView>(kit::Rect{0, 0, bounds.width(), bounds.height() - 64});
    webView->setScalesPageToFit(true);
    v->addSubview(webView);
    loading = kit::View::make<kit::ActivityIndicatorView>(kit::ActivityIndicatorStyle::Gray);
    loading->setCenter({bounds.width() / 2, (bounds.height() - 64) / 2});
    v->addSubview(loading);
    setView(v);
}

void FeedbackViewController::viewDidLoad() {
    // The layout settings are applied only on system version 7 or later.
    if (kit::Device::systemVersionNumber() >= 7) {
        setExtendedLayoutIncludesOpaqueBars(false);
        setEdgesForExtendedLayout(kEdgesLeftBottomRight);
    }
    navigationItem().setTitleView(MyBarButtonItem::titleView("问题反馈"));
    view()->setBackgroundColor(kit::Color::fromWords(254, 253, 248));
    std::weak_ptr<FeedbackViewController> weak = sharedAs<FeedbackViewController>();
    navigationItem().setLeftBarButtonItem(MyBarButtonItem::navLeftBarButtonItemWithTarget([weak] {
        if (auto self = weak.lock()) self->goBack();
    }));

    const std::string address = feedbackAddress();
    kit::Log::info("问题反馈:" + address);
    // A weak delegate, so the web view does not keep the page alive.
    webView->setDelegate(std::weak_ptr<kit::WebViewDelegate>(sharedAs<FeedbackViewController>()));
    webView->loadRequest(address);
    loading->startAnimating();
}

// Finishing and failing both stop the spinner; a failure shows no message.
void FeedbackViewController::webViewDidFinishLoad(kit::WebView*) { loading->stopAnimating(); }

// The error text is not shown; the page just stops the spinner.
void FeedbackViewController::webViewDidFailLoadWithError(kit::WebView*, const std::string&) {
    loading->stopAnimating();
}

void FeedbackViewController::goBack() {
    if (auto nav = navigationController()) nav->popViewController(true);
}
