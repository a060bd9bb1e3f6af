/*
 * Tests small screen classes, the shared post context and the share-info store. It checks the
 * image picker's nib name and cover-pin flag, the login screen's remember flag and delegate, and
 * what `clear()` leaves in a post context. It also runs `ShareInfoDao` against an in-memory SQLite
 * table. Each DAO test gets a fresh database from the fixture's `SetUp`, and that table's unique
 * provider column keys every row by provider.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/CameraNew/MyImagePickerViewController.h"
#include "Classes/accounts/Login2ViewController.h"
#include "Classes/posting/model/ShareInfo.h"
#include "Classes/posting/model/ZorazShared.h"
#include "kit/data/Database.h"
#include "kit/foundation/UserDefaults.h"
#include "tests/support/TempHome.h"

namespace {

TEST(PlaceholderScreens, AlbumPickerKeepsItsMode) {
    MyImagePickerViewController picker;
    EXPECT_EQ(picker.nibName(), "MyImagePickerViewController");
    EXPECT_FALSE(picker.is_come_from_cover_pin());
    picker.set_is_come_from_cover_pin(true);
    EXPECT_TRUE(picker.is_come_from_cover_pin());
}

TEST(PlaceholderScreens, LoginScreenReadsRememberFlagAndHoldsItsDelegateWeakly) {
    razoz::test::TempHome home;
    // The flag is written before the controller is built, and `remember` is true right after
    // construction, so the controller reads the stored flag while it is being constructed.
    kit::UserDefaults::standard().setBool("rememberPwd", true);
    Login2ViewController login;
    EXPECT_TRUE(login.remember);
    auto delegate = std::make_shared<LoginDelegate>();
    login.setLoginDelegate(delegate);
    EXPECT_EQ(login.loginDelegate(), delegate);
    // Dropping the test's only strong reference makes the getter return null, so the controller
    // holds the delegate weakly and never keeps it alive.
    delegate.reset();
    EXPECT_EQ(login.loginDelegate(), nullptr);
}

TEST(PostContext, ClearResetsEverySourceOfTheLastPost) {
    ZorazShared shared;
    EXPECT_EQ(shared.foodSendSourceType, 0);
    EXPECT_EQ(shared.sharePicName, ZorazShared::kDefaultSharePicName);
    shared.keyword = "火锅";
    shared.content = "好吃";
    shared.topicId = "7";
    shared.setSharePicName("AM517649778537325152-92-695345");
    shared.setFoodSendSourceType(5);
    shared.clear();
    EXPECT_FALSE(shared.keyword || shared.content || shared.topicId || shared.topicTitle || shared.restaurant);
    // `clear()` does not restore the constructed state: the picture name becomes this fixed
    // literal instead of the `kDefaultSharePicName` seen before, and the source type becomes 2
    // instead of the initial 0.
    EXPECT_EQ(shared.sharePicName, "FI000000000000000000-11-000000");
    EXPECT_EQ(shared.foodSendSourceType, 2);
    // `sharedData()` returns the same process-wide instance on every call, and that instance is
    // separate from the local object used above.
    EXPECT_EQ(&ZorazShared::sharedData(), &ZorazShared::sharedData());
}

class ShareInfoDaoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // `":memory:"` gives each test its own empty database that disappears with the handle, so
        // no test sees another test's rows.
        db = std::make_shared<kit::Database>(":memory:");
        ASSERT_TRUE(db->open());
        ASSERT_TRUE(db->executeStatements(
            "CREATE TABLE IF NOT EXISTS share_info (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL UNIQUE, provider "
            "VARCHAR NOT NULL UNIQUE,token VARCHAR, tokenSec VARCHAR, authType VARCHAR, uid VARCHAR, shareOn "
            "VARCHAR,sharing VARCHAR )"));
    }
    std::shared_ptr<kit::Database> db;
};

TEST_F(ShareInfoDaoTest, InsertReplacesTheProvidersRowAndLoadsItBack) {
    ShareInfoDao dao(db);
    EXPECT_EQ(dao.loadShareInfo("qq"), nullptr);
    ASSERT_TRUE(dao.insert(ShareInfo("qq", "t1", "s1", "oauth", "name", true, true)));
    // A second insert for the same provider replaces the row instead of adding one or failing on
    // the UNIQUE provider column, so the count below is 1 and the loaded values come from this
    // call.
    ASSERT_TRUE(dao.insert(ShareInfo("qq", "t2", "s2", "oauth", "name", true, false)));
    auto rs = db->executeQuery("select count(*) from share_info");
    ASSERT_TRUE(rs.next());
    EXPECT_EQ(rs.integer(0), 1);
    auto info = dao.loadShareInfo("qq");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->token, "t2");
    EXPECT_EQ(info->tokenSec, "s2");
    // The sixth and seventh constructor arguments come back as `on` and `sharing`.
    EXPECT_TRUE(info->on);
    EXPECT_FALSE(info->sharing);
}

TEST_F(ShareInfoDaoTest, FlagsAreTrueOnlyForTheText1) {
    // Rows are written by hand to control the stored text exactly: only the text '1' reads as
    // true, so NULL, 'yes' and '0' all load as false.
    ASSERT_TRUE(db->executeUpdate("insert into share_info (provider,shareOn,sharing) values ('a',NULL,'yes')"));
    ASSERT_TRUE(db->executeUpdate("insert into share_info (provider,shareOn,sharing) values ('b','1','0')"));
    ShareInfoDao dao(db);
    auto a = dao.loadShareInfo("a");
    auto b = dao.loadShareInfo("b");
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(a->on);
    EXPECT_FALSE(a->sharing);
    EXPECT_TRUE(b->on);
    EXPECT_FALSE(b->sharing);
}

TEST_F(ShareInfoDaoTest, AMissingTableOrHandleFailsWithoutAnswer) {
    ASSERT_TRUE(db->executeStatements("DROP TABLE share_info"));
    ShareInfoDao dao(db);
    // With the table dropped, `insert` reports false and `load` returns null instead of throwing;
    // a DAO built on a null handle behaves the same way.
    EXPECT_FALSE(dao.insert(ShareInfo("devo", "t", "", "oauth", "1", true, true)));
    EXPECT_EQ(dao.loadShareInfo("devo"), nullptr);
    ShareInfoDao none(nullptr);
    EXPECT_FALSE(none.insert(ShareInfo()));
    EXPECT_EQ(none.loadShareInfo("devo"), nullptr);
}

}  // namespace
