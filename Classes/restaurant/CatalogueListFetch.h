#pragma once
// The fetch that the district, area and dish lists share: the reply of a path is looked up in
// the disk cache under its Wi-Fi and its cellular URL; a cached reply that reads well is shown
// and the network is not asked; a bad one is removed under both URLs. Otherwise the network is
// asked (30 s, one retry on time-out) and a reply that reads well is cached under the URL
// asked. The owning screen reads the replies (appending what they hold) and redraws.
#include <functional>
#include <memory>
#include <string>

namespace kit {
class HttpRequest;
}

class CatalogueListFetch {
public:
    // What reading a reply gave.
    enum Read : int { kRead = 0, kNotSuccess = -1, kNotXml = -2 };

    struct Client {
        std::function<int(const std::string& bytes)> read;
        std::function<void()> reload;
        std::function<void(bool running)> spinner;
    };
    // The dish list is quieter than the area pickers about bad replies.
    struct Behaviour {
        bool alertOnBadReply = true;   // "网络请求失败!" / "网络堵车，请稍后再试!" for a fresh reply
        bool reloadOnFailure = true;   // a failed request redraws the table
        bool reloadOfflineBadCache = false;
    };

    // The client of a screen with tableView() and spinner(): `read(screen, bytes)` reads a
    // reply. The screen is held weakly; once it is gone a reply counts as not XML.
    template <class Screen, class Reader>
    static Client clientOf(std::weak_ptr<Screen> weak, Reader read) {
        return Client{
            [weak, read](const std::string& bytes) {
                auto self = weak.lock();
                return self ? read(*self, bytes) : int(kNotXml);
            },
            [weak] {
                if (auto self = weak.lock(); self && self->tableView()) self->tableView()->reloadData();
            },
            [weak](bool on) {
                auto self = weak.lock();
                if (!self || !self->spinner()) return;
                if (on) self->spinner()->startAnimating();
                else self->spinner()->stopAnimating();
            }};
    }

    CatalogueListFetch(Client client, Behaviour behaviour);
    ~CatalogueListFetch();
    CatalogueListFetch(const CatalogueListFetch&) = delete;
    CatalogueListFetch& operator=(const CatalogueListFetch&) = delete;

    // `path` goes under "/dedide/dodoziva/" on the Wi-Fi and the cellular host.
    void fetch(const std::string& path);
    // Cancels a request in flight; nothing of it reaches the client afterwards.
    void cancel();
    bool isRequesting() const;

private:
    void finished(kit::HttpRequest& request);
    void failed();

    Client client_;
    Behaviour behaviour_;
    std::shared_ptr<kit::HttpRequest> request_;
    // Callbacks of the request hold this weakly: the fetch may go first.
    std::shared_ptr<CatalogueListFetch*> alive_;
};

// Reads a whole catalogue reply: 0 and one call of `entry` per node of `xpath`, -1 when the
// root's first result is not "0000", -2 when the bytes are not XML.
class ShellXmlNode;
int readCatalogueReply(const std::string& bytes, const std::string& xpath,
                       const std::function<void(const ShellXmlNode&)>& entry);
