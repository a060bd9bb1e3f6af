/*
 * Fetches one catalogue list for a screen, using a disk-cached reply when one exists and the
 * network otherwise. fetch looks the reply up under both host URLs. It hands good cached bytes to
 * the client's read callback and removes bad ones. Failing that, it starts one asynchronous
 * request at a time in request_. finished and failed run from that request's callbacks through a
 * weak handle on alive_, so they are skipped once the fetch is destroyed. A reply that reads well
 * is cached under the URL that was asked.
 */
#include "Classes/restaurant/CatalogueListFetch.h"

#include "Classes/base/NetworkUnit.h"
#include "Classes/base/NetworkUtils.h"
#include "Classes/base/ShellXml.h"
#include "Classes/restaurant/model/RestaurantAbstractXMLParser.h"
#include "kit/foundation/Log.h"
#include "kit/net/DiskCache.h"
#include "kit/net/HttpRequest.h"
#include "kit/ui/AlertView.h"

using namespace kit;

namespace {

constexpr const char* kNoNetwork = "您的网络好像出问题了!请检查网络!";
constexpr const char* kRequestFailed = "网络请求失败!";
constexpr const char* kNotXml = "网络堵车，请稍后再试!";

// A single-button alert that shows the message as its title, with an empty body.
void alert(const std::string& title) { AlertView::create(title, "", {}, std::string("确定"))->show(); }

}  // namespace

int readCatalogueReply(const std::string& bytes, const std::string& xpath,
                       const std::function<void(const ShellXmlNode&)>& entry) {
    auto doc = ShellXml::parse(bytes);
    // Only a root whose "result" child reads "0000" has its entries walked; every other case
    // returns a negative code before `entry` is called.
    if (!doc) return CatalogueListFetch::kNotXml;
    if (doc->root().childText("result") != "0000") return CatalogueListFetch::kNotSuccess;
    for (const ShellXmlNode& node : doc->selectNodes(xpath)) entry(node);
    return CatalogueListFetch::kRead;
}

CatalogueListFetch::CatalogueListFetch(Client client, Behaviour behaviour)
    : client_(std::move(client)), behaviour_(behaviour), alive_(std::make_shared<CatalogueListFetch*>(this)) {}

CatalogueListFetch::~CatalogueListFetch() { cancel(); }

bool CatalogueListFetch::isRequesting() const { return request_ != nullptr; }

void CatalogueListFetch::cancel() {
    if (!request_) return;
    request_->clearDelegates();
    request_->cancel();
    request_.reset();
}

void CatalogueListFetch::fetch(const std::string& path) {
    // Both URLs are built up front because a cached reply may be stored under either one,
    // depending on which network fetched it.
    const std::string wifiUrl = NetworkUtils::creatRequestWIFI2(path);
    const std::string wwanUrl = NetworkUtils::creatRequestWWAN2(path);
    const std::string keys[] = {RestaurantAbstractXMLParser::cacheKey(wifiUrl),
                                RestaurantAbstractXMLParser::cacheKey(wwanUrl)};
    std::optional<std::string> cached;
    for (const auto& key : keys) {
        // The Wi-Fi key is tried first; the first hit wins and the cellular key is not read.
        if ((cached = DiskCache::shared().data(key))) break;
    }
    auto removeBoth = [&keys] {
        for (const auto& key : keys) DiskCache::shared().remove(key);
    };
    auto unit = NetworkUnit::sharedInstance();
    // Offline, the network is never asked. With no cache the user gets the no-network alert. A
    // good cache is shown. A bad cache is removed and redrawn only when reloadOfflineBadCache is
    // set.
    if (unit->isNetworkDisable()) {
        if (!cached) {
            alert(kNoNetwork);
            return;
        }
        if (client_.read(*cached) == kRead) client_.reload();
        else {
            removeBoth();
            if (behaviour_.reloadOfflineBadCache) client_.reload();
        }
        return;
    }
    // Online, a cached reply that reads well ends the fetch; a bad one is removed under both keys
    // before the network is asked.
    if (cached) {
        if (client_.read(*cached) == kRead) {
            client_.reload();
            return;
        }
        removeBoth();
    }

    client_.spinner(true);
    // Drops any earlier request and its delegates, so only the newest reply can reach the client.
    cancel();
    const std::string url = unit->isWifiEnable() ? wifiUrl : wwanUrl;
    request_ = HttpRequest::create(url);
    request_->setTimeOutSeconds(30);
    request_->setNumberOfTimesToRetryOnTimeout(1);
    // The asked URL travels with the request, so finished caches the reply under the same key that
    // fetch looks up.
    request_->setUserInfo({{"url", url}});
    // alive_ is owned only by this object. Once it is destroyed the lock fails and the callbacks
    // do nothing.
    std::weak_ptr<CatalogueListFetch*> weak = alive_;
    request_->setCompletionCallback([weak](HttpRequest& r) {
        if (auto self = weak.lock()) (*self)->finished(r);
    });
    request_->setFailedCallback([weak](HttpRequest&) {
        if (auto self = weak.lock()) (*self)->failed();
    });
    request_->startAsynchronous();
}

void CatalogueListFetch::finished(HttpRequest& r) {
    // Holds the request until this call returns, even though request_ is cleared next while its
    // own callback is still running.
    auto keep = request_;
    request_.reset();
    client_.spinner(false);
    // A non-200 status or an empty body skips reading and alerting; the table is still redrawn
    // below.
    if (r.responseStatusCode() == 200 && !r.responseData().empty()) {
        const int read = client_.read(r.responseData());
        if (read == kRead) {
            auto it = r.userInfo().find("url");
            const std::string url = it != r.userInfo().end() ? it->second : r.url();
            DiskCache::shared().storeDataInBackground(RestaurantAbstractXMLParser::cacheKey(url), r.sharedResponseData());
        } else if (behaviour_.alertOnBadReply) {
            // Inside the class, `kNotXml` names the enum value -2, while `::kNotXml` names the
            // message string. So -2 shows the congestion text and -1 shows the request-failed
            // text.
            alert(read == kNotXml ? ::kNotXml : kRequestFailed);
        }
    }
    client_.reload();
}

void CatalogueListFetch::failed() {
    // The failure alert is always shown; only the redraw depends on behaviour_.
    request_.reset();
    client_.spinner(false);
    if (behaviour_.reloadOnFailure) client_.reload();
    alert(kRequestFailed);
}
