/*
 * Checks that the image of the featured-topics screen's refresh button lies within the navigation
 * bar. The check runs under two faked system versions, each on a new screen in its own navigation
 * controller.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Classes/restaurant/FashionFoodViewController.h"
#include "kit/foundation/Settings.h"
#include "kit/ui/Bars.h"
#include "kit/ui/Button.h"
#include "kit/ui/NavigationController.h"
#include "tests/restaurant/SearchScreensFixture.h"

using namespace search_screens;

namespace {

class FeaturedTopicsBarTest : public SearchScreensTest {};

}  // namespace

// The refresh item's picture lies wholly inside the bar, whatever the system's item insets.
TEST_F(FeaturedTopicsBarTest, TheRefreshPictureStaysInsideTheBar) {
    // The list request gets an empty reply, so the screen settles with no rows and only the bar
    // matters.
    server.route("GET", "/dedide/dodoziva/MobileAPI/FoodSearch/discover_list_ss.php",
                 CannedReply::xml("<xml><result>0000</result><total>0</total></xml>"));
    for (const char* version : {"6.1.3", "7.0"}) {
        SCOPED_TRACE(version);
        // The version is set before the screen is made, so the bar item is built under that
        // version.
        kit::Settings::shared().set(kit::Settings::kSystemVersion, version);
        app->currentCity = "101003001";
        auto screen = std::make_shared<FashionFoodViewController>();
        nav = driver.showInNavigation(screen);
        driver.pump();
        driver.layout();
        auto item = screen->navigationItem().rightBarButtonItem();
        ASSERT_NE(item, nullptr);
        auto* button = dynamic_cast<kit::Button*>(item->customView().get());
        ASSERT_NE(button, nullptr);
        button->layoutSubviews();
        kit::NavigationBar& bar = nav->navigationBar();
        // Converts the image view's bounds into bar coordinates, so the checks compare against the
        // bar's own bounds whatever the button's offset within it.
        const kit::Rect picture = button->imageView().convertRectTo(button->imageView().bounds(), &bar);
        EXPECT_GT(picture.width(), 0);
        EXPECT_GE(picture.x(), 0);
        EXPECT_LE(picture.x() + picture.width(), bar.bounds().width());
        EXPECT_GE(picture.y(), 0);
        EXPECT_LE(picture.y() + picture.height(), bar.bounds().height());
    }
}
