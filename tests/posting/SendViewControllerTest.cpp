/*
 * Checks the composer screen: the values its factory takes and its setters store read back
 * unchanged. Its back button pops it and asks the delegate editor to show itself once; with no
 * delegate it only pops. DBOper::initDB is checked to copy the friend database into the documents
 * folder once, with owner-only permissions, leaving an existing copy alone.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "Classes/posting/DBOper.h"
#include "Classes/posting/SendViewController.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Paths.h"
#include "kit/ui/NavigationController.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"

namespace {

// Counts each showBeauty call, so the test can tell whether going back asked it to show.
struct Editor : kit::ViewController, ShowBeautyDelegate {
    int shown = 0;
    void showBeauty() override { ++shown; }
};

// 4 × 4 pixels × 4 channels = 64 bytes, all set to 120.
kit::ImagePtr picture() { return kit::Image::createRGBA(4, 4, std::vector<uint8_t>(64, 120)); }

}  // namespace

TEST(SendViewController, KeepsWhatTheFlowHandsIt) {
    auto photo = picture();
    // The same image object is passed twice, so both image getters can be compared by pointer.
    auto vc = SendViewController::initWithDate("分享", photo, 0, true, true, "normal", photo, 0, 0);
    EXPECT_EQ(vc->title(), "分享");
    EXPECT_EQ(vc->image(), photo);
    EXPECT_EQ(vc->tempImage(), photo);
    EXPECT_TRUE(vc->retakePhoto());
    EXPECT_TRUE(vc->photoModified());
    EXPECT_EQ(vc->beautyType(), "normal");
    vc->setTopicId("42");
    vc->setTopicTitle("春天的菜");
    vc->setMyInfo({{"from", "camera"}});
    EXPECT_EQ(vc->topicId(), "42");
    EXPECT_EQ(vc->topicTitle(), "春天的菜");
    // asString gives a pointer, so it is asserted non-null before it is read.
    ASSERT_NE(vc->myInfo().at("from").asString(), nullptr);
    EXPECT_EQ(*vc->myInfo().at("from").asString(), "camera");
}

TEST(SendViewController, BackPopsTheComposerAndShowsTheEditorAgain) {
    razoz::test::TempHome home;
    razoz::test::ScreenDriver driver;
    auto editor = std::make_shared<Editor>();
    auto nav = driver.showInNavigation(editor);
    auto photo = picture();
    auto composer = SendViewController::initWithDate("分享", photo, 0, true, true, "normal", photo, 0, 0);
    composer->setShowBeauDelegate(editor);
    nav->pushViewController(composer, false);
    driver.pump();
    auto back = composer->navigationItem().leftBarButtonItem();
    ASSERT_TRUE(back && back->customView());
    ASSERT_TRUE(driver.tap(back->customView().get()));
    driver.pump();
    EXPECT_EQ(nav->topViewController(), editor);
    EXPECT_EQ(editor->shown, 1);

    // Without an editor to go back to, back only pops.
    auto alone = SendViewController::initWithDate("分享", photo, 0, true, true, "normal", photo, 0, 0);
    nav->pushViewController(alone, false);
    driver.pump();
    auto aloneBack = alone->navigationItem().leftBarButtonItem();
    ASSERT_TRUE(aloneBack && aloneBack->customView());
    ASSERT_TRUE(driver.tap(aloneBack->customView().get()));
    driver.pump();
    EXPECT_EQ(nav->topViewController(), editor);
    EXPECT_EQ(editor->shown, 1);
}

TEST(DBOper, CopiesTheFriendDatabaseOnceAndPrivately) {
    razoz::test::TempHome home;
    const std::string copy = kit::files::join(kit::Paths::documents(), "zoraz_friends.sqlite3");
    ASSERT_FALSE(kit::files::exists(copy));
    DBOper::initDB();
    ASSERT_TRUE(kit::files::exists(copy));
    struct stat st {};
    ASSERT_EQ(::stat(copy.c_str(), &st), 0);
    // Only the permission bits are compared: read and write for the owner, nothing for anyone
    // else.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A copy already there is kept as it is.
    ASSERT_TRUE(kit::files::writeAtomic(copy, "kept", 0600));
    DBOper::initDB();
    EXPECT_EQ(kit::files::read(copy).value_or(""), "kept");
}
