#pragma once
// Posts one private message to the service and reports success or failure.
#include <memory>
#include <string>

namespace kit {
class HttpRequest;
}

class SendMailDelegeate {
public:
    virtual ~SendMailDelegeate() = default;
    virtual void SendMailOK() = 0;
    virtual void SendMailFail() = 0;
};

class SendMailEngine : public std::enable_shared_from_this<SendMailEngine> {
public:
    static std::shared_ptr<SendMailEngine> initWithSender(std::string sender, std::string receiver);
    // Stops its request without a report.
    ~SendMailEngine();

    void sendTitle(const std::string& title, const std::string& content);
    // A cancelled request reports as failed.
    void cancel();
    void setDelegate(std::weak_ptr<SendMailDelegeate> d) { delegate_ = std::move(d); }
    const std::string& sender() const { return sender_; }
    const std::string& receiver() const { return receiver_; }

private:
    SendMailEngine() = default;
    void ended(bool ok);

    std::string sender_, receiver_;
    std::shared_ptr<kit::HttpRequest> _request;
    std::weak_ptr<SendMailDelegeate> delegate_;
};
