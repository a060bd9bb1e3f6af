#pragma once
// Launch-time background jobs and the one-time notice.
//
// The application delegate's launch calls, in this order:
//   AppUtils::handleCheckDevoZorazOauthExpireTime(userDb);
//   AppUtils::handleOtherShareItemsExpirationDateUpdate(userDb);
//   AppUtils::handleGetShareTopicList();
// Each starts its job on a thread of its own and returns at once. The account jobs write
// the share-account table (share_info) of the user database; every write holds the
// handle, so the two jobs never interleave on it.
// The photo editor calls AppUtils::showKWAlertView() after a failed save to the album.
#include <memory>
#include <string>

namespace kit {
class Database;
}
class KWAlertViewController;

class AppUtils {
public:
    static constexpr const char* kTopicListFileName = "API-Recommend-get_topic_list.plist";
    static constexpr const char* kTopicListPath = "API/tam_sel/topic_list_utf8.xml";
    static constexpr const char* kDevoExpireTimeKey = "devo-zoraz-oauth-expireTime";
    static constexpr const char* kRenrenExpirationKey = "rr-expiration_Date";
    static constexpr const char* kQZoneExpirationKey = "QQZone-expiration_date";
    // Less than this many seconds left switches the Devo Zoraz account off.
    static constexpr double kDevoExpiryMargin = 10800;

    // The product's pages in the application store, from the settings' store host and store
    // id: its own page and its review page; "" when no store id is set.
    static constexpr const char* kStoreScheme = "appstore";
    static std::string storePageUrl();
    static std::string storeReviewUrl();
    // Opens a store page; with none ("") it opens nothing and logs that `what` has no page.
    static bool openStorePage(const std::string& url, const std::string& what);
    // Download addresses from a server are opened only as http(s) or store links.
    static bool isOpenableDownloadUrl(const std::string& url);

    static void handleCheckDevoZorazOauthExpireTime(std::shared_ptr<kit::Database> userDb);
    static void handleOtherShareItemsExpirationDateUpdate(std::shared_ptr<kit::Database> userDb);
    static void handleGetShareTopicList();

    // The jobs themselves, on the calling thread.
    // True when the bound Devo Zoraz account was switched off.
    static bool devoZorazOauthExpireTimeCheck(kit::Database& userDb);
    // The number of accounts unbound (Renren, QQ Zone).
    static int otherShareItemsExpirationDateUpdate(kit::Database& userDb);
    // True when a new topic list was written (to `path`, by default topicListPath()).
    static bool getShareTopicList() { return getShareTopicList(topicListPath()); }
    static bool getShareTopicList(const std::string& path);
    static std::string topicListPath();

    // The full-screen notice over the application window (main thread).
    static void showKWAlertView();
    static void kwAlertViewClose(KWAlertViewController* notice);
    // The notice on screen now, if any.
    static std::shared_ptr<KWAlertViewController> currentNotice();

    AppUtils() = delete;
};
