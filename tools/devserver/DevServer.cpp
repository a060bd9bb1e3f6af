#include "tools/devserver/DevServer.h"

#include "tools/devserver/PagesService.h"
#include "tools/devserver/DetailService.h"
#include "tools/devserver/PostingScreensService.h"
#include "tools/devserver/PromoService.h"
#include "tools/devserver/TopicService.h"

#include "kit/foundation/Settings.h"

#include <httplib.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>

namespace razoz::devserver {

DevServer::DevServer(std::shared_ptr<const CatalogueService> service,
                     std::shared_ptr<const MaterialService> materials)
    : service_(std::move(service)), materials_(std::move(materials)), posting_(std::make_shared<PostingService>(PostingService::Keys::fromSettings())),
      accounts_(std::make_shared<AccountService>(kit::Settings::shared().get(kit::Settings::kTokenSalt))) {}

namespace {

PostingRequest postingRequest(const httplib::Request& req) {
    PostingRequest p{req.method, req.target, req.get_header_value("Host"), req.get_header_value("Content-Type"),
                     req.body, {}};
    for (auto& [name, part] : req.files) p.parts.push_back({name, part.filename, part.content_type, part.content});
    return p;
}

// Ranges are answered here, not by the library, which slices any reply, errors included, and
// calls it 200: one satisfiable range of a 200 reply gets 206 with its Content-Range; every
// other case gets the whole reply.
void send(const httplib::Request& req, httplib::Response& res, const Reply& reply) {
    // Compressed or not depends on the request's Accept-Encoding.
    res.set_header("Vary", "Accept-Encoding");
    auto& request = const_cast<httplib::Request&>(req);
    const httplib::Ranges ranges = std::move(request.ranges);
    request.ranges.clear();
    res.status = reply.status;
    const long long size = static_cast<long long>(reply.body.size());
    if (reply.status == 200 && ranges.size() == 1 && size > 0) {
        auto [first, last] = ranges.front();
        if (first < 0) {  // the last `last` bytes
            first = last > 0 ? std::max(0LL, size - static_cast<long long>(last)) : size;
            last = size - 1;
        } else if (last < 0 || last >= size) {
            last = size - 1;
        }
        if (first < size && first <= last) {
            res.status = 206;
            res.set_header("Content-Range",
                           "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(size));
            // A range counts bytes of the reply as sent: never of a compressed form.
            request.headers.erase("Accept-Encoding");
            res.set_content(reply.body.substr(size_t(first), size_t(last - first + 1)), reply.contentType.c_str());
            return;
        }
    }
    res.set_content(reply.body, reply.contentType.c_str());
}

}  // namespace

DevServer::~DevServer() { stop(); }

void DevServer::setRequestLog(std::function<void(const std::string&)> log) { log_ = std::move(log); }

bool DevServer::start(int port, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        server_.reset();
        port_ = 0;
        return false;
    };
    if (server_) {
        if (error) *error = "already serving";
        return false;
    }
    if (port < 0 || port > 65535) return fail("port " + std::to_string(port) + " is not a port number");
    server_ = std::make_unique<httplib::Server>();
    auto service = service_;
    auto log = log_;
    auto posting = posting_;
    auto materials = materials_;
    auto topics = std::make_shared<const TopicService>(service->data());
    auto accounts = accounts_;
    // The feed's authors have member pages too.
    for (const DemoPost& p : feed_.posts) accounts->addMember(p.userId, p.userName);
    auto feeds = std::make_shared<const FeedService>(feed_, posting, kit::Settings::shared().get(kit::Settings::kTokenSalt));
    auto pages = std::make_shared<const PagesService>(accounts, feeds);
    // A profile counts what the member's lists show.
    accounts->setCounter([feeds](const std::string& uid) {
        return AccountService::Counts{feeds->postsOf(uid).size(), PagesService::worksOf(uid).size()};
    });
    auto detail = std::make_shared<const DetailService>(service->data(), feeds);
    auto feedback = feedback_;
    server_->Get(".*", [service, posting, materials, topics, accounts, feeds, pages, detail, feedback](const httplib::Request& req, httplib::Response& res) {
        // The raw target: query values keep the escapes of their own encoding.
        Reply reply;
        if (auto account = accounts->handle(postingRequest(req))) reply = std::move(*account);
        else if (auto promo = promoReply(req.target, req.get_header_value("Host"))) reply = std::move(*promo);
        else if (auto feed = feeds->get(req.target, req.get_header_value("Host"))) reply = std::move(*feed);
        else if (auto page = pages->get(req.target, req.get_header_value("Host"))) reply = std::move(*page);
        else if (auto info = detail->get(req.target, req.get_header_value("Host"))) reply = std::move(*info);
        else if (auto topic = topics->get(req.target, req.get_header_value("Host"))) reply = std::move(*topic);
        else if (auto screens = postingScreensReply(req.target, req.get_header_value("Host"))) reply = std::move(*screens);
        else if (auto page = feedback->handle(postingRequest(req))) reply = std::move(*page);
        else if (auto post = posting->handle(postingRequest(req))) reply = std::move(*post);
        else if (auto material = materials ? materials->get(req.target) : std::nullopt) reply = std::move(*material);
        else reply = service->get(req.target);
        send(req, res, reply);
    });
    auto refuse = [](const httplib::Request& req, httplib::Response& res) {
        res.set_header("Allow", "GET, HEAD");
        send(req, res, Reply{405, "text/plain; charset=utf-8", "only GET\n"});
    };
    // Address reuse for a quick restart, but no port sharing: a second server on a port
    // in use must fail rather than take half of its requests.
    server_->set_socket_options([](int sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // Short, so that stopping does not wait long on an idle kept-alive connection.
    server_->set_keep_alive_timeout(1);
    server_->Post(".*", [posting, accounts, feedback, refuse](const httplib::Request& req, httplib::Response& res) {
        if (auto reply = accounts->handle(postingRequest(req))) return send(req, res, *reply);
        if (auto reply = feedback->handle(postingRequest(req))) return send(req, res, *reply);
        if (auto reply = posting->handle(postingRequest(req))) return send(req, res, *reply);
        refuse(req, res);
    });
    server_->Put(".*", refuse);
    server_->Patch(".*", refuse);
    server_->Delete(".*", refuse);
    if (log) {
        server_->set_logger([log](const httplib::Request& req, const httplib::Response& res) {
            log(req.method + " " + redactTarget(req.target) + " -> " + std::to_string(res.status));
        });
    }
    // Loopback only: the demo data is for this machine.
    if (port == 0) {
        port_ = server_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0) return fail("cannot bind 127.0.0.1 to a free port");
    } else {
        if (!server_->bind_to_port("127.0.0.1", port)) return fail("cannot bind 127.0.0.1:" + std::to_string(port));
        port_ = port;
    }
    thread_ = std::thread([server = server_.get()] {
        // A client that gave up leaves a closed socket; writing to it must not end the process.
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &set, nullptr);  // the serving threads start from here
        server->listen_after_bind();
    });
    // Serving once start() returns, so stop() always finds a running server to end.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server_->is_running()) {
        if (std::chrono::steady_clock::now() > deadline) {
            // The thread cannot be joined while it may still enter its loop: it keeps the
            // server, which is left alive for it.
            server_->stop();
            thread_.detach();
            (void)server_.release();
            return fail("the server did not start listening");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void DevServer::stop() {
    if (!server_) return;
    server_->stop();
    if (thread_.joinable()) thread_.join();
    server_.reset();
    port_ = 0;
}

}  // namespace razoz::devserver
