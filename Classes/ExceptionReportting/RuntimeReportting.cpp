/*
 * Keeps a run-time event log and mails its files through an SMTP relay instead of uploading them.
 * Registration calls afterInitDevice, which sets registered_ and queues the sending of stored
 * exception reports. reportEvents reads every log file into an UploadJob and queues one
 * reportEventsByEmail per file on the worker pool. There makeMessage builds an SmtpMessage from
 * the settings, with this client as its delegate. Nothing is mailed until a registration has set
 * registered_, and mailing deletes no file.
 */
#include "Classes/ExceptionReportting/RuntimeReportting.h"

#include <sstream>

#include "kit/foundation/Digest.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WorkerPool.h"

namespace {

// Called from the constructor, so the three mailer settings have values before makeMessage reads
// them; values already set in the settings take precedence over these defaults.
void registerMailerDefaults() {
    auto& s = kit::Settings::shared();
    s.registerDefault(RuntimeReportting::kSmtpMailboxSetting, RuntimeReportting::kDefaultMailbox);
    s.registerDefault(RuntimeReportting::kSmtpPasswordSetting, RuntimeReportting::kDefaultPassword);
    s.registerDefault(RuntimeReportting::kSmtpPortsSetting, "25,465,587");
}

// Splits on commas and keeps each port in 1..65535 in its order. For example, "25,abc,70000" gives
// [25]: "abc" makes stoi throw and is logged, and 70000 is dropped without a log line. An empty
// item also throws, and "25x" parses as 25.
std::vector<int> parsePorts(const std::string& text) {
    std::vector<int> ports;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        try {
            int port = std::stoi(item);
            if (port > 0 && port < 65536) ports.push_back(port);
        } catch (...) {
            kit::Log::warning("ignoring the SMTP port \"" + item + "\"");
        }
    }
    return ports;
}

}  // namespace

RuntimeReportting::RuntimeReportting() : ReportingCore("runtime_reporting", "runtime_reporting") {
    registerMailerDefaults();
}

std::shared_ptr<RuntimeReportting> RuntimeReportting::create() {
    // Uses new because the constructor is protected, which make_shared cannot reach. A shared_ptr
    // is needed because shared_from_this is used later.
    return std::shared_ptr<RuntimeReportting>(new RuntimeReportting());
}

std::shared_ptr<RuntimeReportting> RuntimeReportting::sharedInstance() {
    static std::shared_ptr<RuntimeReportting> instance = create();  // never released
    return instance;
}

void RuntimeReportting::installExceptionCallback() { setUncaughtExceptionHandler(runtimeReportingExceptionCallback); }

void RuntimeReportting::afterInitDevice() {
    registered_ = true;
    auto self = std::static_pointer_cast<RuntimeReportting>(shared_from_this());
    // The folder is taken now, on the registering thread. The captured self keeps the client alive
    // until the queued send has run.
    kit::WorkerPool::shared().post([self, folder = exceptionFolder()] { self->sendStoredExceptionReports(folder); });
}

bool RuntimeReportting::isRegistered() const { return registered_; }

bool RuntimeReportting::pushExceptionEvent(const AppException& exception) {
    // The event ids are 0 for exceptions, 1 for network, 8 for blog and 9 for other events.
    return pushEvent(0, decodedExceptionStackTrace(exception));
}
bool RuntimeReportting::pushNetworkEvent(const std::string& text) { return pushEvent(1, text); }
bool RuntimeReportting::pushBlogEvent(const std::string& text) { return pushEvent(8, text); }
bool RuntimeReportting::pushOtherEvent(const std::string& text) { return pushEvent(9, text); }

void RuntimeReportting::reportEvents() {
    kit::Log::info("getReportingFiles " + folderPath());
    const std::vector<std::string> files = getReportingFiles();
    if (files.empty()) return;
    const long long size = getFilesizeAtItemPath(files.front());
    const int now = nowWholeSeconds();
    int last = static_cast<int>(kit::UserDefaults::standard().integerForKey(kLastReportTimeKey));
    // With no recorded report time, the elapsed time counts as 0. So on a first run a small log
    // always waits.
    if (last == 0) last = now;
    // Only the first file's size decides this. For example, 10000 bytes against the 31744-byte
    // threshold with 3600 s elapsed returns at once. 40000 bytes, or 75601 s or more, goes on to
    // mail every file. The report time is not updated here.
    if (size < kSmallFileSize && now - last < kMailInterval) return;

    const ReportingFields f = fields();
    auto self = std::static_pointer_cast<RuntimeReportting>(shared_from_this());
    for (const std::string& path : files) {
        auto bytes = kit::files::read(path);
        // An unreadable file still gets a job, whose data is the header line alone.
        UploadJob job{headerLine(f) + bytes.value_or(""), uploadName(f), path};
        kit::WorkerPool::shared().post([self, job = std::move(job)] { self->reportEventsByEmail(job); });
    }
}

std::unique_ptr<SmtpMessage> RuntimeReportting::makeMessage(const UploadJob& job) {
    auto& s = kit::Settings::shared();
    auto message = std::make_unique<SmtpMessage>();
    // The mailbox is both the sender and the recipient, and also the login.
    const std::string mailbox = s.get(kSmtpMailboxSetting);
    message->fromEmail = mailbox;
    message->toEmail = mailbox;
    message->relayHost = s.get(kit::Settings::kSmtpRelay);
    // send2 consumes this list, one port per call.
    message->relayPorts = parsePorts(s.get(kSmtpPortsSetting));
    message->requiresAuth = true;
    message->login = mailbox;
    message->pass = s.get(kSmtpPasswordSetting);
    message->wantsSecure = false;
    message->subject = kSubject;
    message->userInfo = {{"data", job.data}, {"filename", job.filename}, {"source", job.source}};
    // The delegate is held weakly by SmtpMessage, so the callbacks stop once this client is gone.
    message->delegate = std::static_pointer_cast<RuntimeReportting>(shared_from_this());

    message->parts.push_back({{kSKSMTPPartContentTypeKey, "text/html"},
                              {kSKSMTPPartMessageKey, "Runtime Report in attachment!"},
                              {kSKSMTPPartContentTransferEncodingKey, "8bit"}});
    // The attachment is read from job.source again rather than taken from job.data, so it lacks
    // the header line. If the file is missing or unreadable, the mail carries only the text part.
    if (kit::files::exists(job.source)) {
        if (auto bytes = kit::files::read(job.source)) {
            message->parts.push_back(
                {{kSKSMTPPartContentTypeKey, "text/directory;\r\n\tx-unix-mode=0644;\r\n\tname=\"events.txt\""},
                 {kSKSMTPPartContentDispositionKey, "attachment;\r\n\tfilename=\"events.txt\""},
                 {kSKSMTPPartMessageKey, kit::Digest::base64Encode(*bytes)},
                 {kSKSMTPPartContentTransferEncodingKey, "base64"}});
        }
    }
    return message;
}

bool RuntimeReportting::reportEventsByEmail(const UploadJob& job) {
    try {
        if (!registered_) {
            kit::Log::info("reportEventsByEmail: not registered, nothing sent");
            return false;
        }
        // One message object per mail: mails started together never share a session.
        auto message = makeMessage(job);
        kit::Log::info("reportEventsByEmail: " + job.source);
        // A new message is made on every call, so its port list starts full each time.
        return message->send2();
    } catch (const std::exception& e) {
        kit::Log::error(std::string("reportEventsByEmail: ") + e.what());
        return false;
    }
}

void RuntimeReportting::_reportEventsByEmail(const UploadJob& job) {
    auto self = std::static_pointer_cast<RuntimeReportting>(shared_from_this());
    // The job is copied into the closure, and the result of the mailing is dropped.
    kit::performOnMainThread([self, job] { self->reportEventsByEmail(job); });
}

void RuntimeReportting::messageSent(SmtpMessage&) { kit::Log::info("delegate - message sent"); }

void RuntimeReportting::messageFailed(SmtpMessage&, const SmtpError& error) {
    kit::Log::warning("delegate - error(" + std::to_string(error.code) + "): " + error.localizedDescription);
}

void runtimeReportingExceptionCallback(const AppException& exception) {
    // Reports through the shared instance, whichever client installed this callback.
    RuntimeReportting::sharedInstance()->reportException(exception);
}
