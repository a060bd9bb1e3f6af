#pragma once
// Writes a private message of at most 140 characters to another member: a text area, the
// receiver line and the count of characters left; the send item hands the text to the engine.
#include <memory>
#include <string>

#include "Classes/accounts/model/SendMailEngine.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/TextField.h"
#include "kit/ui/ViewController.h"

namespace kit {
class AlertView;
class Label;
}  // namespace kit

class SendMailViewController : public kit::ViewController,
                               public kit::TextViewDelegate,
                               public SendMailDelegeate,
                               public NavigationBarDelegate {
public:
    static constexpr int kMaxLength = 140;
    static constexpr double kSideMargin = 10;
    static constexpr const char* kMailTitle = "给你的私信";

    static std::shared_ptr<SendMailViewController> initWithNickName(std::string nickName, std::string sender,
                                                                    std::string receiver);
    ~SendMailViewController() override;

    void loadView() override;
    void viewDidAppear(bool animated) override;
    void navigationBarBtnAction(MyBarButtonItem* item) override;
    void textViewDidChange(kit::TextView* textView) override;
    void SendMailOK() override;
    void SendMailFail() override;
    void keyboardDidShow(double keyboardHeight);

    kit::TextView* textView() const { return textView_.get(); }
    kit::Label* textNumLabel() const { return textNumLabel_.get(); }
    kit::Label* sendToLabel() const { return sendToLabel_.get(); }
    const std::shared_ptr<MyBarButtonItem>& sendItem() const { return sendItem_; }
    bool sendEnabled() const;
    const std::shared_ptr<kit::AlertView>& sendingStrip() const { return baseAlert; }
    // The strip's cancel button: takes the strip away and cancels the request.
    void cancelSending();

private:
    SendMailViewController() = default;
    void send();
    void removeStrip();

    std::string nickName_, sender_, receiver_;
    std::shared_ptr<kit::TextView> textView_;
    std::shared_ptr<kit::Label> sendToLabel_, textNumLabel_;
    std::shared_ptr<SendMailEngine> engine;
    std::shared_ptr<kit::AlertView> baseAlert;
    std::shared_ptr<MyBarButtonItem> sendItem_, backItem_;
    kit::Observation keyboardShown_;
};
