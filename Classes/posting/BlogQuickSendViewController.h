#pragma once
// The quick share panel a restaurant page lays on the window: a ready text (with an optional
// picture and link) goes at once to the own community, Devo Zoraz or Tencent Zoraz with the
// accounts of share_info. An unbound Tencent Zoraz is bound in place on its authorize page; an
// unbound Devo Zoraz is handed back to the page for its own sign-in. The panel closes only
// through its delegate.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/posting/TencentZoraz.h"
#include "Classes/posting/model/DevoZorazEngine.h"
#include "Classes/posting/model/ShareInfo.h"
#include "kit/graphics/Image.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/WebView.h"

namespace kit {
class HttpRequest;
class ProgressHUD;
class Timer;
}  // namespace kit

class BlogQuickSendViewController;

// Both are required; each is given the panel.
class BlogQuickSendViewDelegate {
public:
    virtual ~BlogQuickSendViewDelegate() = default;
    // Finished: take the panel's view off the window and let the panel go.
    virtual void removeBlogQuickSendView(BlogQuickSendViewController* panel) = 0;
    // Devo Zoraz is not bound: let the panel go and start the page's own sign-in.
    virtual void devoOAuthSignInView(BlogQuickSendViewController* panel) = 0;
};

class BlogQuickSendViewController : public kit::ViewController,
                                    public kit::WebViewDelegate,
                                    public DevoZorazEngineDelegate,
                                    public TencentConnectionDelegate {
public:
    enum SendType { kVexa = 0, kDevo = 1, kTencent = 2 };
    static constexpr const char* kSignature = " 来自@VEXAQuimbel";
    static constexpr const char* kPicturePath = "DizeVude/zoraz_post.php";
    static constexpr const char* kTencentPictureName = "quick-send-img";
    static constexpr int kCancelTag = 3;

    static std::shared_ptr<BlogQuickSendViewController> initWithSendType(int sendType, std::string content,
                                                                         kit::ImagePtr image,
                                                                         std::weak_ptr<BlogQuickSendViewDelegate> d);
    static std::shared_ptr<BlogQuickSendViewController> initWithSendType(int sendType, std::string content,
                                                                         std::weak_ptr<BlogQuickSendViewDelegate> d) {
        return initWithSendType(sendType, std::move(content), nullptr, std::move(d));
    }
    ~BlogQuickSendViewController() override;

    // Set by the opener before the view loads.
    void setLinkString(std::string link) { linkString_ = std::move(link); }
    void setRestaurantID(std::string id) { restaurantID_ = std::move(id); }

    // The texts each service is sent (cuts in UTF-16 units, never inside a character).
    static std::string vexaText(const std::string& content, const std::string& link);
    static std::string outsideText(const std::string& content, const std::string& link);
    // The picture as sent: its longer side 500 points, the aspect kept (small ones grow too).
    static kit::Size scaledSize(kit::Size picture);

    void loadView() override;
    void viewDidLoad() override;

    void setupSendingView();
    void sendStatus(bool ok);
    void removeMe();
    void setupDevoOAuthSignInView();
    void setupQQSignInView();

    int sendType() const { return sendType_; }
    const std::vector<ShareInfo>& shareInfo() const { return shareInfo_; }
    kit::View* QQSignInView() const { return QQSignInView_.get(); }
    // A Tencent post or token call is in flight (a verifier arriving meanwhile is ignored).
    bool busy() const { return connection_ != nullptr; }
    kit::WebView* webView() const { return webView_.get(); }

    // --- callbacks
    bool webViewShouldStartLoadWithRequest(kit::WebView*, const std::string& url, kit::WebViewNavigationType) override;
    void webViewDidStartLoad(kit::WebView*) override;
    void webViewDidFinishLoad(kit::WebView*) override;
    void webViewDidFailLoadWithError(kit::WebView*, const std::string& error) override;
    void engineRequestDidSucceedWithResult(DevoZorazEngine*, const kit::Value& result) override;
    void engineRequestDidFailWithError(DevoZorazEngine*, const std::string& error) override;
    void engineNotAuthorized(DevoZorazEngine*) override;
    void engineAuthorizeExpired(DevoZorazEngine*) override;
    void connectionDidReceiveResponse(kit::HttpRequest*, int status) override;
    void connectionDidReceiveData(kit::HttpRequest*, const std::string& data) override;
    void connectionDidFinishLoading(kit::HttpRequest*) override;
    void connectionDidFailWithError(kit::HttpRequest*, const std::string& error) override;

private:
    BlogQuickSendViewController() = default;
    void initShareInfo();
    void shareToVexa(const std::string& content, const std::string& jpeg);
    void shareToDevo(const std::string& content, const std::string& jpeg);
    void shareToQQ(const std::string& content, const std::string& jpeg);
    void setupQQSignWebView();
    void verifierArrived(const std::string& verifier);
    void tokenExchanged(std::optional<std::map<std::string, std::string>> info);

    std::weak_ptr<BlogQuickSendViewDelegate> delegate_;
    int sendType_ = 0;
    std::string content_;
    std::string linkString_;
    kit::ImagePtr image_;
    std::string restaurantID_;
    std::vector<ShareInfo> shareInfo_;
    std::shared_ptr<DevoZorazEngine> zorAzEngine_;
    std::shared_ptr<kit::View> QQSignInView_;
    std::shared_ptr<kit::WebView> webView_;
    std::string tokenKey_, tokenSec_;
    std::shared_ptr<kit::HttpRequest> connection_;  // the Tencent post, or the token call in flight
    std::shared_ptr<kit::HttpRequest> vexaRequest_;
    int status_ = 0;
    std::string responseData_;
    std::shared_ptr<kit::ProgressHUD> hud_;
    std::shared_ptr<kit::Timer> timer_;
    bool ended_ = false;  // a post's outcome was shown: later outcomes are not
};
