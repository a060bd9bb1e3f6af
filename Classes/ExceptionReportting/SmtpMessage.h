#pragma once
// One mail to send through an SMTP relay, with a delegate told how it went. Each send2 is
// one session on the next port of the list; the list is not refilled, so a message object
// gives up once its ports are used.
#include <map>
#include <memory>
#include <string>
#include <vector>

class SmtpMessage;

struct SmtpError {
    std::string domain;
    int code = 0;
    std::string localizedDescription;
    std::string localizedRecoverySuggestion;
};

class SmtpMessageDelegate {
public:
    virtual ~SmtpMessageDelegate() = default;
    virtual void messageSent(SmtpMessage& message) { (void)message; }
    virtual void messageFailed(SmtpMessage& message, const SmtpError& error) {
        (void)message;
        (void)error;
    }
};

// Keys of a part, as the mailer fills them.
inline constexpr const char* kSKSMTPPartContentTypeKey = "kSKSMTPPartContentTypeKey";
inline constexpr const char* kSKSMTPPartMessageKey = "kSKSMTPPartMessageKey";
inline constexpr const char* kSKSMTPPartContentTransferEncodingKey = "kSKSMTPPartContentTransferEncodingKey";
inline constexpr const char* kSKSMTPPartContentDispositionKey = "kSKSMTPPartContentDispositionKey";

class SmtpMessage {
public:
    using PartDict = std::map<std::string, std::string>;

    static constexpr const char* kErrorDomain = "SmtpMessageError";
    enum ErrorCode {
        kSmtpConnectionFailed = -3,
        kSmtpAuthenticationFailed = -4,
        kSmtpDeliveryFailed = -5,
    };

    SmtpMessage() = default;

    std::string fromEmail;
    std::string toEmail;
    std::string relayHost;
    std::vector<int> relayPorts{25, 465, 587};
    bool requiresAuth = false;
    std::string login;
    std::string pass;  // never logged
    bool wantsSecure = false;
    std::string subject;
    std::vector<PartDict> parts;
    std::map<std::string, std::string> userInfo;
    std::weak_ptr<SmtpMessageDelegate> delegate;

    // One session on the calling thread. True only when the relay took the mail; every
    // outcome also reaches the delegate (a gone delegate is skipped).
    bool send2();

private:
    bool fail(int code, const std::string& description, const std::string& suggestion);
};
