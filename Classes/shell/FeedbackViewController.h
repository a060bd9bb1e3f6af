#pragma once
// The feedback page: the feedback web form, addressed with the app and device details.
#include <cstdint>
#include <memory>
#include <string>

#include "kit/ui/ViewController.h"
#include "kit/ui/WebView.h"

namespace kit {
class ActivityIndicatorView;
}  // namespace kit

class FeedbackViewController : public kit::ViewController, public kit::WebViewDelegate {
public:
    // The device's memory in bytes (settings; the phone's figures by default).
    static constexpr const char* kTotalMemorySetting = "deviceTotalMemory";
    static constexpr const char* kUserMemorySetting = "deviceUserMemory";

    explicit FeedbackViewController(std::string nibName = "FeedbackViewController");

    void loadView() override;
    void viewDidLoad() override;

    void webViewDidFinishLoad(kit::WebView*) override;
    void webViewDidFailLoadWithError(kit::WebView*, const std::string& error) override;

    void goBack();

    // The form's address for the device's memory in bytes.
    static std::string feedbackAddress(std::int64_t totalMemory, std::int64_t userMemory);
    // The same with the memory from the settings.
    static std::string feedbackAddress();

    std::shared_ptr<kit::WebView> webView;
    std::shared_ptr<kit::ActivityIndicatorView> loading;

private:
    std::string nibName_;
};
