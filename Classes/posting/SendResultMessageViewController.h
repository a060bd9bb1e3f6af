#pragma once
// "发送成功!": the panel laid over the window when every chosen service accepted a post. Its
// confirm hands control back to the composer, which removes it.
#include <functional>
#include <memory>
#include <string>

#include "kit/ui/ViewController.h"

class SendResultMessageDelegate {
public:
    virtual ~SendResultMessageDelegate() = default;
    virtual void sendResultMessageClose(int type) = 0;
    virtual void sendResultMessageRecomment(int type) = 0;
};

class SendResultMessageViewController : public kit::ViewController {
public:
    // Type 1: the post was started on the home page or the restaurant home; 0 otherwise.
    static std::shared_ptr<SendResultMessageViewController> initWithSendResultMessageType(int type);

    void loadView() override;
    void back();
    void recomment();

    int mType() const { return mType_; }
    void setDelegate(std::weak_ptr<SendResultMessageDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<SendResultMessageDelegate> delegate() const { return delegate_.lock(); }

    static constexpr int kCardTag = 1;

private:
    SendResultMessageViewController() = default;
    int mType_ = 0;
    std::weak_ptr<SendResultMessageDelegate> delegate_;
};

namespace posting_panel {
// The 180 x 120 card of the result and sending panels, 10 points above the screen's centre, on
// a full-screen view dimmed to black 0.5: a bold 18-point line and one red button.
std::shared_ptr<kit::View> build(const std::string& text, const std::string& buttonTitle, double buttonRadius,
                                 std::function<void()> action);
}  // namespace posting_panel
