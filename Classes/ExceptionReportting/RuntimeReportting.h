#pragma once
// The run-time event log: failures (crashes, network, posting) in Documents/runtime_reporting
// ("runtime_reporting-N", 2 MiB each), kept apart from the usage statistics. Besides the
// statistics client's operations it mails its log files through the SMTP relay of the
// settings. In this app only the crash handler writes to it; nothing registers it, so
// nothing is mailed unless a caller registers it and asks for reportEvents.
#include <atomic>
#include <memory>
#include <string>

#include "Classes/ExceptionReportting/ReportingCore.h"
#include "Classes/ExceptionReportting/SmtpMessage.h"

class RuntimeReportting : public ReportingCore, public SmtpMessageDelegate {
public:
    // Settings of the mailer; their defaults are registered on first use.
    static constexpr const char* kSmtpMailboxSetting = "smtpMailbox";
    static constexpr const char* kSmtpPasswordSetting = "smtpPassword";
    static constexpr const char* kSmtpPortsSetting = "smtpPorts";  // "25,465,587"
    static constexpr const char* kDefaultMailbox = "events@razoz.cn";
    static constexpr const char* kDefaultPassword = "tulrewx";
    static constexpr const char* kSubject = "VEXA Razoz Events Report";
    // Below this many seconds since the last recorded upload a small log is not mailed.
    static constexpr int kMailInterval = 75601;

    static std::shared_ptr<RuntimeReportting> sharedInstance();
    static std::shared_ptr<RuntimeReportting> create();

    bool pushExceptionEvent(const AppException& exception);
    bool pushNetworkEvent(const std::string& text);
    bool pushBlogEvent(const std::string& text);
    bool pushOtherEvent(const std::string& text);

    // Mails every listed file, one detached thread per file; the files stay.
    void reportEvents() override;
    // Mails the file named by job.source on the calling thread; true when the relay took it.
    // Nothing is sent before a registration.
    bool reportEventsByEmail(const UploadJob& job);
    // Moves the mailing onto the main thread's queue.
    void _reportEventsByEmail(const UploadJob& job);

    // The mail for one log file, ready to send (its delegate is this client).
    std::unique_ptr<SmtpMessage> makeMessage(const UploadJob& job);

    void messageSent(SmtpMessage& message) override;
    void messageFailed(SmtpMessage& message, const SmtpError& error) override;

    bool isRegistered() const;

protected:
    RuntimeReportting();
    void installExceptionCallback() override;
    void afterInitDevice() override;

private:
    std::atomic<bool> registered_{false};
};

// Installed by this client's registration: hands the exception to its report.
void runtimeReportingExceptionCallback(const AppException& exception);
