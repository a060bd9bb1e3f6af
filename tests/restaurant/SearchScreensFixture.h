/*
 * Gives each restaurant search test a temporary home, a fixture server that the settings point at,
 * a screen driver and an application delegate. The delegate carries a chosen city and a read-only
 * food database from the test bundle. It is installed on the shared Application in SetUp and
 * removed in TearDown. Search requests get an empty zero-total reply by default, so a pushed list
 * always has an answer. Helpers wait for requests, read alert titles, parse reported event ids and
 * find the top shop list.
 */
#pragma once
// What the restaurant home and search page tests share: a fresh home, the fixture server
// as the community service, an application delegate with a chosen city, and replies.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Classes/restaurant/ShopListViewController.h"
#include "Classes/shell/RazozAppDelegate.h"
#include "kit/data/Database.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/Settings.h"
#include "kit/net/UrlEncoding.h"
#include "kit/ui/Application.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"

namespace search_screens {

using razoz::test::CannedReply;
using razoz::test::FixtureServer;
using razoz::test::RecordedRequest;

inline constexpr const char* kCity = "101029001";
inline constexpr const char* kCityName = "广州";
inline constexpr const char* kHotInfo = "/dedide/dodoziva/MobileAPI/FoodSearch/hot_info.php";
inline constexpr const char* kSuggest = "/dedide/dodoziva/MobileAPI/FoodSearch/search_res_fulltext.php";
inline constexpr const char* kSearch = "/dedide/dodoziva/MobileAPI/FoodSearch/search.php";

// A full-text reply with restaurants first+1 .. first+count, titled "<word>店<n>".
inline std::string suggestions(const std::string& word, int first, int count) {
    // The total is always 99, whatever the number of restaurants included.
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><xml><result>0000</result><total>99</total>";
    for (int i = first + 1; i <= first + count; ++i)
        x += "<restaurant><id>" + std::to_string(i) + "</id><title>" + word + "店" + std::to_string(i) +
             "</title></restaurant>";
    return x + "</xml>";
}

// Pages of suggestions as the service pages them (s, l); `total` restaurants in all.
inline FixtureServer::Handler suggestionPages(int total, double delay = 0) {
    return [total, delay](const RecordedRequest& r) {
        // The query's s and l default to 0 and 10. The count is max(0, min(l, total - s)): with
        // total 17, s=10 gives 7 and s=20 gives 0.
        const int s = std::stoi(r.param("s").value_or("0"));
        const int l = std::stoi(r.param("l").value_or("10"));
        return CannedReply::xml(suggestions("川", s, std::max(0, std::min(l, total - s)))).delayed(delay);
    };
}

inline std::string gb18030(const std::string& text) {
    // A text that cannot be escaped as GB18030 gives "?".
    return kit::url::escapeValue(text, kit::url::Encoding::Gb18030).value_or("?");
}

class SearchScreensTest : public ::testing::Test {
protected:
    razoz::test::TempHome home;
    FixtureServer server;
    razoz::test::ScreenDriver driver;
    std::shared_ptr<RazozAppDelegate> app = std::make_shared<RazozAppDelegate>();
    std::shared_ptr<kit::NavigationController> nav;

    void SetUp() override {
        razoz::test::pointSettingsAt(server);
        setNetwork("wifi");
        app->currentCity = kCity;
        app->currentCityName = kCityName;
        app->db = std::make_shared<kit::Database>(std::string(RAZOZ_TEST_BUNDLE_DIR) + "/food.sqlite");
        // If the database fails to open, the assertion in SetUp ends the test before its body
        // runs.
        ASSERT_TRUE(app->db->open(kit::Database::OpenMode::ReadOnly));
        kit::Application::shared().setDelegate(app);
        // Individual tests replace this route when they need real results.
        server.route("GET", kSearch, CannedReply::xml("<xml><result>0000</result><total>0</total></xml>"));
    }
    void TearDown() override { kit::Application::shared().setDelegate(nullptr); }

    static void setNetwork(const std::string& state) {
        kit::Settings::shared().set(kit::Settings::kNetworkState, state);
    }

    bool waitForRequests(const std::string& path, size_t count) {
        // Counts are kept for the whole test, so the wait compares with >= rather than waiting for
        // new requests.
        return driver.pumpUntil([&] { return server.requestCount(path) >= count; }, std::chrono::seconds(10));
    }

    std::vector<std::string> alertTitles() const {
        std::vector<std::string> out;
        for (const auto& a : kit::Application::shared().alertHistory()) out.push_back(a->title());
        return out;
    }

    // The events recorded so far, in order.
    static std::vector<int> events() {
        std::vector<int> ids;
        const auto log = kit::files::read(kit::Paths::documents() + "/reporting/reporting-0").value_or("");
        // Each "event_id=" is followed by the integer read after its 9 characters, and atoi stops
        // at the first non-digit. A missing log gives no ids.
        for (size_t at = log.find("event_id="); at != std::string::npos; at = log.find("event_id=", at + 1))
            ids.push_back(std::atoi(log.c_str() + at + 9));
        return ids;
    }

    std::shared_ptr<ShopListViewController> topList() const {
        // Gives null when the top controller is not a shop list.
        return std::dynamic_pointer_cast<ShopListViewController>(nav->topViewController());
    }
};

}  // namespace search_screens
