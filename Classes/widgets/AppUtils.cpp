/*
 * Helpers used across the app: store page addresses built from settings, share-account expiry
 * checks and the hot-topic list download, plus a single on-screen notice. The expiry checks and
 * the download run as jobs on the shared worker pool. The expiry jobs keep the user database alive
 * through a shared_ptr and lock it around each read and write back, and the topic job's file path
 * is fixed when the job is posted. The notice lives in a main-thread static slot that
 * showKWAlertView fills and kwAlertViewClose empties.
 */
#include "Classes/widgets/AppUtils.h"

#include <cmath>
#include <mutex>

#include "Classes/base/NetworkUtils.h"
#include "Classes/base/ShellXml.h"
#include "Classes/posting/model/HotTopics.h"
#include "Classes/posting/model/ShareInfo.h"
#include "Classes/widgets/KWAlertViewController.h"
#include "kit/data/Database.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/DateText.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/Value.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/net/HttpRequest.h"
#include "kit/ui/Application.h"
#include "kit/ui/Window.h"

namespace {

// The share-account store over a handle the caller owns for the whole call.
ShareInfoDao shareStore(kit::Database& db) {
    // An owner-less pointer: the store never outlives the call that made it.
    return ShareInfoDao(std::shared_ptr<kit::Database>(std::shared_ptr<kit::Database>(), &db));
}

// "yyyyMMdd" of a moment in Shanghai, as a number.
long long shanghaiDay(double seconds) {
    // Days come out as eight yyyyMMdd digits, so a later day is always a larger number; text that
    // does not parse gives 0.
    const std::string text = kit::DateText::format(seconds, "yyyyMMdd", "Asia/Shanghai");
    try {
        return std::stoll(text);
    } catch (...) {
        return 0;
    }
}

struct NoticeCloser : KWAlertViewDelegate {
    void kwAlertViewClose(KWAlertViewController* notice) override { AppUtils::kwAlertViewClose(notice); }
};

// Main thread only.
std::shared_ptr<KWAlertViewController>& noticeSlot() {
    // Holding the shared_ptr keeps the notice alive while it is on screen.
    static std::shared_ptr<KWAlertViewController> notice;
    return notice;
}

std::shared_ptr<NoticeCloser>& noticeCloser() {
    // Made once and kept to program end, so the notices' delegate never goes away between shows.
    static auto closer = std::make_shared<NoticeCloser>();
    return closer;
}

}  // namespace

namespace {

// The store's address followed by the path and the product's id; "" without an id.
std::string storeAddress(const char* pathBeforeId) {
    auto& s = kit::Settings::shared();
    const std::string id = s.get(kit::Settings::kStoreId);
    if (id.empty()) return "";
    // Host "H", id "42" and "/app/id" give "H/app/id42".
    return s.get(kit::Settings::kStoreHost) + pathBeforeId + id;
}

}  // namespace

std::string AppUtils::storePageUrl() { return storeAddress("/app/id"); }

std::string AppUtils::storeReviewUrl() {
    return storeAddress("/WebObjects/MZStore.woa/wa/viewContentsUserReviews?type=Purple+Software&id=");
}

bool AppUtils::openStorePage(const std::string& url, const std::string& what) {
    if (url.empty()) {
        kit::Log::warning(what + ": no store page, since the settings name no product (" + kit::Settings::kStoreId +
                       "); nothing opened");
        return false;
    }
    return kit::Application::shared().openURL(url);
}

bool AppUtils::isOpenableDownloadUrl(const std::string& url) {
    const auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme == "http" || scheme == "https" || scheme == kStoreScheme;
}

void AppUtils::handleCheckDevoZorazOauthExpireTime(std::shared_ptr<kit::Database> userDb) {
    if (!userDb) return;
    // The lambda holds its own copy of the shared_ptr, so the database stays alive until the job
    // has run; a null handle posts nothing.
    kit::WorkerPool::shared().post([userDb] { devoZorazOauthExpireTimeCheck(*userDb); });
}

void AppUtils::handleOtherShareItemsExpirationDateUpdate(std::shared_ptr<kit::Database> userDb) {
    if (!userDb) return;
    kit::WorkerPool::shared().post([userDb] { otherShareItemsExpirationDateUpdate(*userDb); });
}

void AppUtils::handleGetShareTopicList() {
    // The path is fixed now, so the job writes where the app home was when it started.
    kit::WorkerPool::shared().post([path = topicListPath()] { getShareTopicList(path); });
}

bool AppUtils::devoZorazOauthExpireTimeCheck(kit::Database& userDb) {
    auto lock = userDb.hold();  // read and write back with no other writer in between
    ShareInfoDao store = shareStore(userDb);
    auto row = store.loadShareInfo("devo");
    // With no row, or with the account already off, nothing changes and false comes back.
    if (!row || !row->on) return false;
    auto& d = kit::UserDefaults::standard();
    // An absent expiry reads as 0: the account is switched off.
    const double left = d.doubleForKey(kDevoExpireTimeKey) - kit::Clock::nowSeconds();
    // The account is switched off once fewer than kDevoExpiryMargin seconds remain, including when
    // the expiry has already passed and left is negative.
    if (left >= kDevoExpiryMargin) return false;
    row->on = false;
    row->sharing = false;
    if (!store.insert(*row)) return false;
    // The key is removed only after the insert succeeds, so a failed write is tried again on the
    // next check.
    d.removeObjectForKey(kDevoExpireTimeKey);
    d.synchronize();
    kit::Log::info("the Devo Zoraz token expires soon: its account is switched off");
    return true;
}

int AppUtils::otherShareItemsExpirationDateUpdate(kit::Database& userDb) {
    const long long today = shanghaiDay(kit::Clock::nowSeconds());
    auto& d = kit::UserDefaults::standard();
    int unbound = 0;
    // An expiry falling on today's date or earlier unbinds, and a provider with no stored date is
    // skipped. The date is kept, so each later call overwrites the row and counts that provider
    // again.
    for (auto [key, provider] : {std::pair{kRenrenExpirationKey, "renren"}, std::pair{kQZoneExpirationKey, "qzone"}}) {
        auto expiry = d.dateForKey(key);
        if (!expiry || today < shanghaiDay(*expiry)) continue;
        // The lock is held per provider, only around its write.
        auto lock = userDb.hold();
        if (shareStore(userDb).insert(ShareInfo(provider, "", "", "oauth", "", false, false))) ++unbound;
    }
    return unbound;
}

std::string AppUtils::topicListPath() { return kit::files::join(kit::Paths::tmp(), kTopicListFileName); }

bool AppUtils::getShareTopicList(const std::string& path) {
    try {
        const std::string url = NetworkUtils::creatOtherRequestUrl(kTopicListPath);
        kit::Log::info("topic_list_utf8 " + url);
        const auto reply = kit::UrlLoader::load(url);
        // A failed request reads as an empty reply: nothing parses, the old list stays.
        const auto list = HotTopics::parse(reply.ok() ? reply.body : std::string());
        // A refusal deletes the cached list so no earlier copy remains, and returns false.
        if (list.kind == HotTopics::Reply::Refused) {
            kit::files::remove(path);
            return false;
        }
        return HotTopics::write(path, list.topics);
    } catch (const std::exception& e) {
        kit::Log::error(std::string("topic list: ") + e.what());
        return false;
    }
}

void AppUtils::showKWAlertView() {
    const int major = static_cast<int>(kit::Device::systemVersionNumber());
    kit::Log::info("system version " + std::to_string(major));
    // The notice shows only when "ios6alert" is set or the major system version is 5 or lower.
    // Major 7 with the flag unset returns here.
    if (!kit::UserDefaults::standard().boolForKey("ios6alert") && major > 5) return;
    auto window = kit::Application::shared().keyWindow();
    if (!window) {
        kit::Log::warning("no window for the notice");
        return;
    }
    // The previous notice is taken off screen first, so at most one notice is shown and the slot
    // never drops one that is still displayed.
    if (auto old = noticeSlot()) kwAlertViewClose(old.get());
    auto notice = std::make_shared<KWAlertViewController>(1);
    notice->setDelegate(noticeCloser());
    noticeSlot() = notice;
    window->addSubview(notice->view());
}

void AppUtils::kwAlertViewClose(KWAlertViewController* notice) {
    if (!notice) return;
    notice->view()->removeFromSuperview();
    // The slot is cleared only for the notice it holds, so closing an older one leaves a newer one
    // in place.
    if (noticeSlot().get() == notice) noticeSlot().reset();
}

std::shared_ptr<KWAlertViewController> AppUtils::currentNotice() { return noticeSlot(); }
