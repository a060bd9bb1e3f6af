/*
 * Checks the service for a newer version and offers it to the user. checkUpdate moves the blocking
 * work to the worker pool, where checkUpdateInBackground fetches and parses the reply and drops
 * any version the user declined. A surviving offer goes to the main thread, where
 * showSoftwareUpdate keeps its version and address in the manager and shows an alert whose
 * delegate is the manager. The alert's click handler then reads that stored state, so
 * showSoftwareUpdate must run before any click. The manager must be owned by a shared_ptr from
 * create(), since every path takes shared_from_this or weak_from_this.
 */
#include "Classes/shell/AppUpdateManager.h"

#include "Classes/base/NetworkUtils.h"
#include "Classes/base/ShellXml.h"
#include "Classes/widgets/AppUtils.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/net/HttpRequest.h"
#include "kit/net/UrlEncoding.h"
#include "kit/ui/Application.h"

std::shared_ptr<AppUpdateManager> AppUpdateManager::create() {
    // The constructor is private, so make_shared cannot reach it; create is the only way to get an
    // owned instance.
    return std::shared_ptr<AppUpdateManager>(new AppUpdateManager());
}

std::string AppUpdateManager::updateCheckUrl() {
    return NetworkUtils::creatRequestWWAN("Other/update_check.php?cid=tamsel_iphone&vid=" +
                                          kit::url::escapeValue(kit::Bundle::main().version()));
}

void AppUpdateManager::checkUpdate() {
    // The task holds a strong reference, so the manager lives until the background check returns.
    kit::WorkerPool::shared().post([self = shared_from_this()] { self->checkUpdateInBackground(); });
}

std::optional<AppUpdateManager::Offer> AppUpdateManager::parseUpdateReply(const std::string& body) {
    auto doc = ShellXml::parse(body);
    if (!doc) return std::nullopt;
    // A missing result element is also rejected, since an empty optional never equals "0000".
    if (doc->firstText("/*/result[1]") != "0000") return std::nullopt;
    if (doc->select("//xml/info").empty()) return std::nullopt;
    const std::string info = "(//xml/info)[1]/";
    auto update = doc->firstText(info + "update[1]");
    auto version = doc->firstText(info + "version[1]");
    auto appUrl = doc->firstText(info + "app_url[1]");
    auto detail = doc->firstText(info + "detail[1]");
    // For update "1", version "2.1" and a non-empty app_url, an offer comes back, with a missing
    // detail as ""; update "0" or an empty version gives nothing.
    if (update != "1" || !version || version->empty() || !appUrl || appUrl->empty()) return std::nullopt;
    return Offer{*version, *appUrl, detail.value_or("")};
}

bool AppUpdateManager::checkUpdateInBackground() {
    try {
        // A blocking load; it runs on the worker thread only.
        auto reply = kit::UrlLoader::load(updateCheckUrl(), 60);
        if (reply.error || reply.status != 200 || reply.body.empty()) return false;
        auto offer = parseUpdateReply(reply.body);
        if (!offer) return false;
        // Only the exact declined version is skipped; a later version is offered again.
        if (kit::UserDefaults::standard().stringForKey(kNotRemindKey) == offer->version) return false;
        // The main-thread task must not keep the manager alive; if it is gone by then, no alert is
        // shown.
        std::weak_ptr<AppUpdateManager> weak = weak_from_this();
        kit::performOnMainThread([weak, offer = *offer] {
            if (auto self = weak.lock()) self->showSoftwareUpdate(offer);
        });
        return true;
    } catch (const std::exception& e) {
        kit::Log::warning(std::string("update check: ") + e.what());
        return false;
    }
}

void AppUpdateManager::showSoftwareUpdate(const Offer& offer) {
    // Kept because the click handler receives only the button index.
    newVersion_ = offer.version;
    appUrl_ = offer.appUrl;
    auto alert = kit::AlertView::create("新版本(" + offer.version + ")下载", offer.detail, weak_from_this(), "取消",
                                        {"马上升级", "不再提醒"});
    alert->show();
}

void AppUpdateManager::alertViewClickedButtonAtIndex(kit::AlertView* alert, int index) {
    if (!alert) return;
    // The other buttons follow the cancel button: first is upgrade now, first + 1 is do not
    // remind. Cancel matches neither and does nothing.
    const int first = alert->firstOtherButtonIndex();
    if (index == first) {
        // A server-given address opens only as a web page or a store link.
        if (AppUtils::isOpenableDownloadUrl(appUrl_)) kit::Application::shared().openURL(appUrl_);
        else kit::Log::warning("not opening the download address \"" + appUrl_ + "\"");
    } else if (first >= 0 && index == first + 1) {
        auto& d = kit::UserDefaults::standard();
        d.setString(kNotRemindKey, newVersion_);
        // Written out at once, so the refusal survives an abrupt exit.
        d.synchronize();
    }
}
