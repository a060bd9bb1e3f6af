#pragma once
// The composer's surroundings shared by its tests: a temporary home, a loopback service the
// settings point at, the share table, the own community signed in as "9", an empty post
// context and the own-community upload answering "0000" with blog id 77.
#include <gtest/gtest.h>

#include <memory>

#include "Classes/posting/FriendSources.h"
#include "Classes/posting/SendViewController.h"
#include "Classes/posting/model/SendStateEngine.h"
#include "Classes/posting/model/ZorazShared.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/NavigationController.h"
#include "tests/posting/PostingFixtures.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"

namespace posting_test {

inline constexpr const char* kUploadOk = "<xml><result>0000</result><blog-id>77</blog-id></xml>";

// A composer made as the editor makes it, pushed without animation.
inline std::shared_ptr<SendViewController> pushComposer(kit::NavigationController& nav,
                                                        razoz::test::ScreenDriver& driver, const kit::ImagePtr& pic) {
    auto vc = SendViewController::initWithDate("分享", pic, 0, true, true, "normal", pic, 0, 0);
    nav.pushViewController(vc, false);
    driver.pump();
    return vc;
}

class ComposerBase : public ::testing::Test {
protected:
    void SetUp() override {
        razoz::test::pointSettingsAt(server);
        makeShareTable();
        kit::UserDefaults::standard().setString("vexa_uid", "9");
        ZorazShared::sharedData().clear();
        server.route("POST", SendStateEngine::kPath, razoz::test::CannedReply::xml(kUploadOk));
    }
    void TearDown() override {
        ZorazShared::sharedData().clear();
        // The friend sources are process-wide: one the composer started must not retry into a
        // later test's service.
        VexaFriendShip::releaseInstance();
        QQZorazFriendShip::releaseInstance();
        DevoZorazFriendShip::releaseInstance();
        RenrenFriendShip::releaseInstance();
    }

    razoz::test::TempHome home;
    razoz::test::FixtureServer server;
    razoz::test::ScreenDriver driver;
    std::shared_ptr<kit::NavigationController> nav;
};

}  // namespace posting_test
