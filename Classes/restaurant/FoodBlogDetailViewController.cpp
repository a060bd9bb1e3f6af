/*
 * Shows the page at pageUrl in a web view that fills the screen less 44 points, with a large
 * spinner centred over it. loadView builds the views. viewDidLoad wires the back button, makes the
 * controller the web view's delegate and only then loads, so the start, finish and fail callbacks
 * can drive the spinner. The bar button and navigationBarBtnAction both pop back.
 */
#include "Classes/restaurant/FoodBlogDetailViewController.h"

#include "kit/ui/Controls.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

using namespace kit;

FoodBlogDetailViewController::FoodBlogDetailViewController() { setTitle(""); }

void FoodBlogDetailViewController::loadView() {
    const Rect app = Screen::mainScreen().applicationFrame();
    auto root = View::make(Rect(0, 0, app.size.width, app.size.height - 44));
    root->setBackgroundColor(Color::fromWords(254, 253, 248));
    webView_ = std::make_shared<WebView>(Rect(0, 0, app.size.width, app.size.height - 44));
    webView_->setBackgroundColor(Color::fromWords(246, 243, 233));
    webView_->setOpaque(true);
    root->addSubview(webView_);
    spinner_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::WhiteLarge);
    spinner_->setHidesWhenStopped(true);
    spinner_->setCenter(webView_->center());
    root->addSubview(spinner_);
    setView(root);
}

void FoodBlogDetailViewController::viewDidLoad() {
    // The back closure holds only a weak reference, so the button does not keep the controller
    // alive; once the controller is gone a tap does nothing.
    std::weak_ptr<FoodBlogDetailViewController> weak = sharedAs<FoodBlogDetailViewController>();
    navigationItem().setLeftBarButtonItem(MyBarButtonItem::navLeftBarButtonItemWithTarget([weak] {
        if (auto s = weak.lock()) s->back();
    }));
    // The delegate is set before loadRequest so the callbacks of this first load reach the
    // spinner.
    webView_->setDelegate(std::static_pointer_cast<WebViewDelegate>(sharedAs<FoodBlogDetailViewController>()));
    if (!pageUrl.empty()) webView_->loadRequest(pageUrl);
}

void FoodBlogDetailViewController::back() {
    if (auto* nav = navigationController()) nav->popViewController(true);
}

void FoodBlogDetailViewController::webViewDidStartLoad(WebView*) { spinner_->startAnimating(); }
void FoodBlogDetailViewController::webViewDidFinishLoad(WebView*) { spinner_->stopAnimating(); }
// A failed load stops the spinner as well; the error text is not used.
void FoodBlogDetailViewController::webViewDidFailLoadWithError(WebView*, const std::string&) { spinner_->stopAnimating(); }

void FoodBlogDetailViewController::navigationBarBtnAction(MyBarButtonItem* item) {
    // Only button type 0 leads back; a null item or any other type is ignored.
    if (item && item->buttonType() == 0) back();
}
