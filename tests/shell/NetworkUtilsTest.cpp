/*
 * Checks the request URL builders in NetworkUtils against a Wi-Fi host and a cellular host set in
 * the settings. Each URL is the scheme, "://", the host, a fixed path prefix, an optional
 * "MobileAPI/" segment and then the path exactly as passed. The WIFI and WWAN forms always use
 * their own host, while creatRequestUrl and creatOtherRequestUrl choose the host from the network
 * state. The scheme comes from a setting and is http when that setting is empty.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Classes/base/NetworkUtils.h"
#include "kit/foundation/Settings.h"
#include "tests/support/TempHome.h"

namespace {

class NetworkUtilsTest : public ::testing::Test {
protected:
    // The cellular host carries a port, and every expected URL keeps it as given.
    void SetUp() override {
        auto& s = kit::Settings::shared();
        s.set(kit::Settings::kApiHostWifi, "wifi.test");
        s.set(kit::Settings::kApiHostCellular, "cell.test:8080");
    }
    void setState(const std::string& state) { kit::Settings::shared().set(kit::Settings::kNetworkState, state); }

    razoz::test::TempHome home_;  // drops the run-time settings afterwards
};

using Builder = std::function<std::string(const std::string&)>;

}  // namespace

TEST_F(NetworkUtilsTest, HostPrefixAndPathAsGiven) {
    setState("wifi");
    struct Case {
        const char* name;
        Builder build;
        std::string path;
        std::string url;
    };
    // The Other and 2 forms drop the MobileAPI segment. Paths are appended without trimming or
    // escaping: an empty path leaves the trailing slash, a leading slash gives a double slash, and
    // non-ASCII text and spaces stay raw.
    const std::vector<Case> cases = {
        {"choosing, on Wi-Fi", NetworkUtils::creatRequestUrl, "ApplePush/token_save.php?cid=tamsel_iphone&token=ab",
         "http://wifi.test/dedide/dodoziva/MobileAPI/ApplePush/token_save.php?cid=tamsel_iphone&token=ab"},
        {"Wi-Fi", NetworkUtils::creatRequestWIFI, "FoodSearch/res.php?k=%E5%8C%97",
         "http://wifi.test/dedide/dodoziva/MobileAPI/FoodSearch/res.php?k=%E5%8C%97"},
        {"cellular", NetworkUtils::creatRequestWWAN, "User/login.php",
         "http://cell.test:8080/dedide/dodoziva/MobileAPI/User/login.php"},
        {"short choosing", NetworkUtils::creatOtherRequestUrl, "API/tam_sel/topic_list_utf8.xml",
         "http://wifi.test/dedide/dodoziva/API/tam_sel/topic_list_utf8.xml"},
        {"short Wi-Fi", NetworkUtils::creatRequestWIFI2, "phone_tj.php", "http://wifi.test/dedide/dodoziva/phone_tj.php"},
        {"short cellular", NetworkUtils::creatRequestWWAN2, "phone_tj.php",
         "http://cell.test:8080/dedide/dodoziva/phone_tj.php"},
        {"empty path", NetworkUtils::creatRequestUrl, "", "http://wifi.test/dedide/dodoziva/MobileAPI/"},
        {"short, empty path", NetworkUtils::creatRequestWWAN2, "", "http://cell.test:8080/dedide/dodoziva/"},
        {"leading slash kept", NetworkUtils::creatRequestUrl, "/User/login.php",
         "http://wifi.test/dedide/dodoziva/MobileAPI//User/login.php"},
        {"not escaped here", NetworkUtils::creatRequestWIFI, "FoodSearch/res.php?k=北京 烤鸭",
         "http://wifi.test/dedide/dodoziva/MobileAPI/FoodSearch/res.php?k=北京 烤鸭"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.build(c.path), c.url) << c.name;
}

TEST_F(NetworkUtilsTest, OnlyTheChoosingFormsFollowTheNetwork) {
    const std::string path = "Blog/list.php?s=0&l=10";
    struct Case {
        const char* state;
        const char* chosenHost;
    };
    // Host choice follows the Wi-Fi link only: wifi-no-internet still picks the Wi-Fi host, and
    // none falls back to the cellular host.
    for (const Case& c : std::vector<Case>{{"wifi", "wifi.test"},
                                           {"cellular", "cell.test:8080"},
                                           {"wifi-no-internet", "wifi.test"},  // Wi-Fi link up decides
                                           {"none", "cell.test:8080"}}) {
        setState(c.state);
        const std::string host = c.chosenHost;
        EXPECT_EQ(NetworkUtils::creatRequestUrl(path), "http://" + host + "/dedide/dodoziva/MobileAPI/" + path) << c.state;
        EXPECT_EQ(NetworkUtils::creatOtherRequestUrl(path), "http://" + host + "/dedide/dodoziva/" + path) << c.state;
        // The fixed forms ignore the state and give the same URL in all four cases.
        EXPECT_EQ(NetworkUtils::creatRequestWIFI(path), "http://wifi.test/dedide/dodoziva/MobileAPI/" + path);
        EXPECT_EQ(NetworkUtils::creatRequestWWAN(path), "http://cell.test:8080/dedide/dodoziva/MobileAPI/" + path);
        EXPECT_EQ(NetworkUtils::creatRequestWIFI2(path), "http://wifi.test/dedide/dodoziva/" + path);
        EXPECT_EQ(NetworkUtils::creatRequestWWAN2(path), "http://cell.test:8080/dedide/dodoziva/" + path);
    }
}

TEST_F(NetworkUtilsTest, SchemeComesFromTheSettings) {
    setState("wifi");
    // With https set, both a choosing form and a fixed form take the new scheme.
    kit::Settings::shared().set(kit::Settings::kApiScheme, "https");
    EXPECT_EQ(NetworkUtils::creatRequestUrl("a.php"), "https://wifi.test/dedide/dodoziva/MobileAPI/a.php");
    EXPECT_EQ(NetworkUtils::creatRequestWWAN2("a.php"), "https://cell.test:8080/dedide/dodoziva/a.php");
    // Setting the scheme back to empty yields http again.
    kit::Settings::shared().set(kit::Settings::kApiScheme, "");
    EXPECT_EQ(NetworkUtils::creatRequestWIFI("a.php"), "http://wifi.test/dedide/dodoziva/MobileAPI/a.php");
}
