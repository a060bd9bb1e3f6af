#pragma once
// The feedback host of the demo service: the page the settings' feedback row opens (a form
// for a message and a contact, carrying the device facts of the page's address along), and
// the handler that form posts to. The handler keeps what it receives in memory for the run,
// bounded in size and count, and answers with a thank-you page; a message it cannot take
// (empty, too long) gets the form again with the reason and the text kept. Calls come from
// the server's threads.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tools/devserver/PostingService.h"

namespace razoz::devserver {

constexpr const char* kFeedbackPagePath = "/app/feedback/";
constexpr const char* kFeedbackSendPath = "/app/feedback/send";

class FeedbackService {
public:
    // What one sending left.
    struct Entry {
        uint64_t serial = 0;  // 1 for the first of the run
        std::string message;  // line breaks as sent (CR LF from a form)
        std::string contact;
        // The device facts the page's address gave the form: "appname", "clicnet_ver",
        // "phone_type", "os_ver", "memory", as far as sent.
        std::vector<std::pair<std::string, std::string>> device;
    };

    // Entries kept; a new one beyond them pushes out the oldest.
    static constexpr size_t kMaxEntries = 100;
    static constexpr size_t kMaxMessageBytes = 4000;
    static constexpr size_t kMaxContactBytes = 200;
    static constexpr size_t kMaxDeviceValueBytes = 64;
    // A larger body is refused.
    static constexpr size_t kMaxBodyBytes = 32 * 1024;

    // The page (GET) and the handler (POST); nothing for other paths.
    std::optional<Reply> handle(const PostingRequest& request);

    // Oldest first.
    std::vector<Entry> entries() const;

private:
    Reply send(const PostingRequest& request);

    mutable std::mutex mutex_;  // guards entries_ and serial_
    std::deque<Entry> entries_;
    uint64_t serial_ = 0;
};

}  // namespace razoz::devserver
