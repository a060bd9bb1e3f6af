#pragma once
// The mail composer screen: subject, recipients, body and attachments, filled by the caller
// and presented modally. Sending is the user's act: the driver (a test, or the host) ends it
// sent, saved, cancelled or failed, and the delegate hears the result. Whether the phone can
// send mail at all comes from the "mailAccount" setting, or from a test.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/ui/ViewController.h"

namespace kit {

class MailComposeViewController;

enum class MailComposeResult { Cancelled, Saved, Sent, Failed };

class MailComposeDelegate {
public:
    virtual ~MailComposeDelegate() = default;
    virtual void mailComposeControllerDidFinish(MailComposeViewController* controller, MailComposeResult result,
                                                const std::string& error) = 0;
};

struct MailAttachment {
    std::string data;
    std::string mimeType;
    std::string fileName;
};

class MailComposeViewController : public ViewController {
public:
    static constexpr const char* kMailAccountSetting = "mailAccount";  // "true" / "false"
    static constexpr const char* kTitle = "新邮件";

    // The setting unless a test decided (nullopt goes back to the setting).
    static bool canSendMail();
    static void setCanSendMailOverride(std::optional<bool> answer);

    void setSubject(std::string s) { subject_ = std::move(s); }
    const std::string& subject() const { return subject_; }
    void setToRecipients(std::vector<std::string> r) { to_ = std::move(r); }
    const std::vector<std::string>& toRecipients() const { return to_; }
    void setMessageBody(std::string body, bool isHTML) {
        body_ = std::move(body);
        bodyIsHTML_ = isHTML;
    }
    const std::string& messageBody() const { return body_; }
    bool isBodyHTML() const { return bodyIsHTML_; }
    void addAttachmentData(std::string data, std::string mimeType, std::string fileName);
    const std::vector<MailAttachment>& attachments() const { return attachments_; }

    void setMailComposeDelegate(std::weak_ptr<MailComposeDelegate> d) { delegate_ = std::move(d); }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // The driver: ends the composition; the delegate decides what goes away. Once only.
    void finishWithResult(MailComposeResult result, const std::string& error = {});
    bool isFinished() const { return finished_; }

private:
    std::string subject_;
    std::vector<std::string> to_;
    std::string body_;
    bool bodyIsHTML_ = false;
    std::vector<MailAttachment> attachments_;
    std::weak_ptr<MailComposeDelegate> delegate_;
    bool recorded_ = false;
    bool finished_ = false;
};

}  // namespace kit
