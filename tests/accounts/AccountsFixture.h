#pragma once
// A temporary home, a loopback service the settings point at, a screen driver and the
// application delegate that keeps the login session.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Classes/base/LoginDelegate.h"
#include "Classes/shell/RazozAppDelegate.h"
#include "kit/foundation/Settings.h"
#include "kit/ui/Application.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"

namespace accounts_test {

inline constexpr const char* kMobileApi = "/dedide/dodoziva/MobileAPI/";

struct RecordingLoginDelegate : LoginDelegate {
    std::vector<std::string> successes;
    // The session's user number at the moment the delegate heard of the login.
    std::string uidWhenTold;
    void LoginSuccess(const std::string& userId) override;
};

class AccountsTest : public ::testing::Test {
protected:
    razoz::test::TempHome home;
    razoz::test::FixtureServer server;
    razoz::test::ScreenDriver driver;
    std::shared_ptr<RazozAppDelegate> app = std::make_shared<RazozAppDelegate>();

    void SetUp() override {
        razoz::test::pointSettingsAt(server);
        kit::Settings::shared().set(kit::Settings::kNetworkState, "wifi");
        kit::Application::shared().setDelegate(app);
    }
    void TearDown() override { kit::Application::shared().setDelegate(nullptr); }

    static std::string api(const std::string& path) { return std::string(kMobileApi) + path; }
    // Pumps until the service saw that many requests to the path.
    bool waitForRequests(const std::string& path, size_t count = 1) {
        return driver.pumpUntil([&] { return server.requestCount(path) >= count; });
    }
    std::string alertTitle() const {
        auto a = driver.alert();
        return a ? a->title() : std::string();
    }
};

}  // namespace accounts_test
