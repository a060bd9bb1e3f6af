#pragma once
// The local service over HTTP: answers GET requests from a CatalogueService (and the material
// host's paths from a MaterialService), and the posting
// endpoints' GET and POST requests from a PostingService, on 127.0.0.1 only, from threads of
// its own.
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "tools/devserver/AccountService.h"
#include "tools/devserver/CatalogueService.h"
#include "tools/devserver/FeedbackService.h"
#include "tools/devserver/FeedService.h"
#include "tools/devserver/MaterialService.h"
#include "tools/devserver/PostingService.h"

namespace httplib {
class Server;
}

namespace razoz::devserver {

class DevServer {
public:
    // materials: the material host's packs, or none (their paths then answer 404).
    explicit DevServer(std::shared_ptr<const CatalogueService> service,
                       std::shared_ptr<const MaterialService> materials = nullptr);
    ~DevServer();  // stops
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // One line per request ("GET /path?query -> 200"), from the serving threads.
    void setRequestLog(std::function<void(const std::string&)> log);

    // Binds 127.0.0.1:port (0: a free port) and serves until stop(). False (with the
    // reason) when the port cannot be bound or the server already runs.
    bool start(int port, std::string* error = nullptr);
    int port() const { return port_; }
    void stop();

    // The community feeds' posts and topics, served from the next start() on.
    void setFeed(DemoFeed feed) { feed_ = std::move(feed); }

    // The posting endpoints' state (posts, logins) for this server's run.
    PostingService& posting() { return *posting_; }
    // The members, follows and messages of this server's run.
    AccountService& accounts() { return *accounts_; }
    // The feedback sent in this server's run.
    FeedbackService& feedback() { return *feedback_; }

private:
    std::shared_ptr<const CatalogueService> service_;
    std::shared_ptr<const MaterialService> materials_;
    std::shared_ptr<PostingService> posting_;
    std::shared_ptr<AccountService> accounts_;
    std::shared_ptr<FeedbackService> feedback_ = std::make_shared<FeedbackService>();
    DemoFeed feed_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    std::function<void(const std::string&)> log_;
    int port_ = 0;
};

}  // namespace razoz::devserver
