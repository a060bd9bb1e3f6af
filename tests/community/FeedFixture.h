#pragma once
// The feeds' test fixture: a temporary home, a loopback server the settings point at (on
// Wi-Fi), a navigation stack on screen, and replies of generated posts.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "Classes/community/BlogListViewController.h"
#include "kit/foundation/Settings.h"
#include "kit/graphics/Image.h"
#include "kit/ui/NavigationController.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"

namespace feed_test {

using razoz::test::CannedReply;

inline const std::string kSearch = "/dedide/dodoziva/MobileAPI/DizeVude/zoraz_search.php";
inline const std::string kNewest = "/dedide/dodoziva/API/tam_sel/food_res_grade_commend_list.php";
inline const std::string kNearby = "/dedide/dodoziva/MobileAPI/DizeVude/zoraz_res_nearby.php";
inline const std::string kTopics = "/dedide/dodoziva/MobileAPI/DizeVude/topic_list.php";

// A reply of `count` posts from id `first`, one a minute back from 2013-03-01 12:00:00;
// `extra` ends each text and `perPost` adds elements to each post (given its id).
template <typename PerPost>
std::string posts(int first, int count, int total, const std::string& extra, PerPost perPost) {
    std::string out = "<xml><result>0000</result><total>" + std::to_string(total) + "</total>";
    for (int i = 0; i < count; ++i) {
        const int id = first + i;
        char date[32];
        std::snprintf(date, sizeof date, "2013-03-01 11:%02d:00", 59 - (id % 60));
        out += "<state><id>" + std::to_string(id) + "</id><user-id>" + std::to_string(100 + id) +
               "</user-id><user-name>会员" + std::to_string(id) + "</user-name><content>第" + std::to_string(id) +
               "条 #火锅#" + extra + "</content><date>" + date + "</date>" + perPost(id) + "</state>";
    }
    return out + "</xml>";
}
inline std::string posts(int first, int count, int total, const std::string& extra = "") {
    return posts(first, count, total, extra, [](int) { return std::string(); });
}

// PNG bytes of a plain picture of that size.
inline std::string png(int width, int height) {
    auto image = kit::Image::createRGBA(width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 4, 200));
    return image ? image->pngData().value_or("") : std::string();
}

struct FeedTest : ::testing::Test {
    razoz::test::TempHome home;
    razoz::test::FixtureServer server;
    razoz::test::ScreenDriver driver;
    std::shared_ptr<kit::ViewController> root = std::make_shared<kit::ViewController>();
    std::shared_ptr<kit::NavigationController> nav;

    void SetUp() override {
        razoz::test::pointSettingsAt(server);
        kit::Settings::shared().set(kit::Settings::kNetworkState, "wifi");
        nav = driver.showInNavigation(root);
    }
    template <typename T>
    std::shared_ptr<T> push(std::shared_ptr<T> vc) {
        nav->pushViewController(vc, false);
        driver.pump();
        return vc;
    }
    bool waitRequests(const std::string& path, size_t n) {
        return driver.pumpUntil([&] { return server.requestCount(path) >= n; });
    }
    void settle(const BlogListViewController& feed) {
        driver.pumpUntil([&] { return !feed.isLoadingNew && !feed.isLoadingMore; });
        driver.pump();
    }
};

}  // namespace feed_test
