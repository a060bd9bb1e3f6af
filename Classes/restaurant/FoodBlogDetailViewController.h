#pragma once
// One web page full screen under the navigation bar, a spinner while it loads.
#include <memory>
#include <string>

#include "Classes/widgets/MyBarButtonItem.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/WebView.h"

namespace kit {
class ActivityIndicatorView;
}

class FoodBlogDetailViewController : public kit::ViewController,
                                     public kit::WebViewDelegate,
                                     public NavigationBarDelegate {
public:
    FoodBlogDetailViewController();

    // Set before the view loads; empty leaves the page blank.
    std::string pageUrl;
    void setPageUrl(std::string url) { pageUrl = std::move(url); }

    void loadView() override;
    void viewDidLoad() override;
    void webViewDidStartLoad(kit::WebView*) override;
    void webViewDidFinishLoad(kit::WebView*) override;
    void webViewDidFailLoadWithError(kit::WebView*, const std::string& error) override;
    void navigationBarBtnAction(MyBarButtonItem* item) override;

    const std::shared_ptr<kit::WebView>& webView() const { return webView_; }
    const std::shared_ptr<kit::ActivityIndicatorView>& spinner() const { return spinner_; }

private:
    void back();
    std::shared_ptr<kit::WebView> webView_;
    std::shared_ptr<kit::ActivityIndicatorView> spinner_;
};
