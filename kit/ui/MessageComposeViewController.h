#pragma once
// The text-message composer: a navigation stack whose first page shows the body and the
// recipients. Nothing is sent from here: the person (or a test) finishes it as sent, failed
// or cancelled, and the delegate hears the result. Composers being shown are recorded so a
// driver can find and finish them. Whether the device sends texts at all comes from the
// setting "canSendText" ("1" unless set otherwise).
#include <memory>
#include <string>
#include <vector>

#include "kit/ui/NavigationController.h"

namespace kit {

class MessageComposeViewController;

enum class MessageComposeResult { Cancelled, Sent, Failed };

class MessageComposeViewControllerDelegate {
public:
    virtual ~MessageComposeViewControllerDelegate() = default;
    // The composer does not dismiss itself: the delegate does.
    virtual void messageComposeViewControllerDidFinishWithResult(MessageComposeViewController*,
                                                                 MessageComposeResult result) = 0;
};

class MessageComposeViewController : public NavigationController {
public:
    static constexpr const char* kCanSendTextSetting = "canSendText";
    static constexpr const char* kTitle = "新信息";

    // Made through create(): the stack needs the shared composer.
    MessageComposeViewController();
    ~MessageComposeViewController() override;
    static std::shared_ptr<MessageComposeViewController> create();

    static bool canSendText();

    const std::string& body() const { return body_; }
    void setBody(std::string body);
    const std::vector<std::string>& recipients() const { return recipients_; }
    void setRecipients(std::vector<std::string> recipients);

    void setMessageComposeDelegate(std::weak_ptr<MessageComposeViewControllerDelegate> d) {
        composeDelegate_ = std::move(d);
    }
    std::shared_ptr<MessageComposeViewControllerDelegate> messageComposeDelegate() const {
        return composeDelegate_.lock();
    }

    // The person ends the message; the delegate hears it once, later calls do nothing.
    void finish(MessageComposeResult result);
    bool isFinished() const { return finished_; }

    // The first page shows: the navigation delegate hears that it will.
    void loadView() override;

    // The composers on screen now, oldest first.
    static std::vector<std::shared_ptr<MessageComposeViewController>> visibleComposers();

private:
    void refreshPage();

    std::string body_;
    std::vector<std::string> recipients_;
    std::weak_ptr<MessageComposeViewControllerDelegate> composeDelegate_;
    std::shared_ptr<ViewController> page_;
    bool finished_ = false;
};

}  // namespace kit
