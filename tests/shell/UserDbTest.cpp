// The local stores the launch prepares: the catalogue and friend databases copied from the
// bundle, the user database with its tables, and the start-up defaults.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Classes/ExceptionReportting/Reporting.h"
#include "Classes/ExceptionReportting/RuntimeReportting.h"
#include "Classes/restaurant/model/SearchRecordDao.h"
#include "Classes/shell/RazozAppDelegate.h"
#include "kit/data/Database.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Keychain.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

namespace {

std::string documentsFile(const std::string& name) { return kit::files::join(kit::Paths::documents(), name); }
std::string userDbPath() { return kit::files::join(kit::files::join(kit::Paths::documents(), "user"), "user.db"); }

// Only the permission bits are kept. A path that cannot be stat'ed gives 0, so a missing file
// fails any mode comparison.
unsigned modeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// Names come back in column order, so comparing two tables' lists also compares their order.
std::vector<std::string> columnsOf(kit::Database& db, const std::string& table) {
    std::vector<std::string> out;
    auto rs = db.executeQuery("select name from pragma_table_info(?)", table);
    while (rs.next()) out.push_back(rs.text(0));
    return out;
}

long long countRows(kit::Database& db, const std::string& table) {
    // Table names come from the test's own list, never from data.
    auto rs = db.executeQuery("select count(*) from " + table);
    // -1 when no row comes back, which keeps a failed count apart from an empty table.
    return rs.next() ? rs.integer(0) : -1;
}

// Points the bundle at a folder of the test's own making for as long as it lives.
class TempBundle {
public:
    // Sets RAZOZ_BUNDLE, replacing any value it had. The destructor unsets it rather than
    // restoring an earlier value.
    explicit TempBundle(const std::string& home) : path_(kit::files::join(home, "bundle")) {
        kit::files::makeDirectories(path_);
        ::setenv("RAZOZ_BUNDLE", path_.c_str(), 1);
    }
    ~TempBundle() { ::unsetenv("RAZOZ_BUNDLE"); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

class LocalStoresTest : public ::testing::Test {
protected:
    razoz::test::TempHome home_;
};

// ---------------------------------------------------------------- catalogue and friends

TEST_F(LocalStoresTest, CatalogueIsReplacedEveryLaunchWhileTheFriendDatabaseIsKept) {
    {
        // The first launch runs in its own scope so its delegate and database are gone before the
        // files are changed.
        RazozAppDelegate first;
        first.initDatabase();
        ASSERT_TRUE(first.db && first.db->isOpen());
        EXPECT_TRUE(first.db->shouldCacheStatements());
        EXPECT_GT(countRows(*first.db, "fd_city"), 0);
    }
    // The user changes both between launches.
    kit::Database friends(documentsFile("zoraz_friends.sqlite3"));
    ASSERT_TRUE(friends.open());
    ASSERT_TRUE(friends.executeUpdate("insert into friend_tbl (partner_name, uid, name) values (?, ?, ?)", "devo",
                                      "42", "Lin"));
    friends.close();
    ASSERT_TRUE(kit::files::writeAtomic(documentsFile("food.sqlite"), "not the catalogue any more"));

    // The second launch copies the catalogue again over the junk text, but keeps the friend row
    // and the friend file's owner-only mode.
    RazozAppDelegate second;
    second.initDatabase();
    ASSERT_TRUE(second.db->isOpen());
    EXPECT_GT(countRows(*second.db, "fd_city"), 0);
    ASSERT_TRUE(friends.open());
    EXPECT_EQ(countRows(friends, "friend_tbl"), 1);
    EXPECT_EQ(modeOf(documentsFile("zoraz_friends.sqlite3")), 0600u);
}

TEST_F(LocalStoresTest, ABadBundleCatalogueIsLoggedAndTheLaunchGoesOn) {
    struct Case {
        const char* name;
        bool shipped;  // the bundle holds a "food.sqlite" at all
    };
    for (const Case& c : {Case{"missing", false}, Case{"not a database", true}}) {
        SCOPED_TRACE(c.name);
        // Each case gets its own home, so one case's bundle and documents cannot leak into the
        // next.
        razoz::test::TempHome home;
        TempBundle bundle(home.path());
        if (c.shipped) {
            ASSERT_TRUE(kit::files::writeAtomic(kit::files::join(bundle.path(), "food.sqlite"), "garbage"));
        }
        // A stale catalogue from an earlier launch sits in the documents folder before the launch
        // runs.
        ASSERT_TRUE(kit::files::writeAtomic(documentsFile("food.sqlite"), "last launch's copy"));
        razoz::test::LogCapture log;

        RazozAppDelegate d;
        d.initDatabase();
        d.initializeUserDefaults();
        d.initUserDb();
        ASSERT_TRUE(d.db);
        EXPECT_FALSE(d.db->isOpen());
        EXPECT_TRUE(log.mentions("food.sqlite"));
        // With no catalogue in the bundle the stale copy is removed. A broken one is copied over
        // it but not opened.
        EXPECT_EQ(kit::files::exists(documentsFile("food.sqlite")), c.shipped);
        // No friend database in this bundle either: nothing is made up in its place.
        EXPECT_FALSE(kit::files::exists(documentsFile("zoraz_friends.sqlite3")));
        // The rest of the launch still has its user database.
        ASSERT_TRUE(d.userDb && d.userDb->isOpen());
        EXPECT_TRUE(d.userDb->tableExists("browsinghistory"));
    }
}

TEST_F(LocalStoresTest, UnusableDocumentsFolderLeavesBothHandlesUnopened) {
    // A file where the folder should be fails for every user, root included.
    ASSERT_TRUE(kit::files::removeAll(kit::Paths::documents()));
    // Replacing the documents folder with a plain file makes every path under it unusable.
    ASSERT_TRUE(kit::files::writeAtomic(kit::Paths::documents(), "in the way"));
    razoz::test::LogCapture log;

    RazozAppDelegate d;
    d.initDatabase();
    d.initUserDb();
    ASSERT_TRUE(d.db && d.userDb);
    EXPECT_FALSE(d.db->isOpen());
    EXPECT_FALSE(d.userDb->isOpen());
    EXPECT_TRUE(log.mentions("Could not open db."));
}

// ---------------------------------------------------------------- user database

TEST_F(LocalStoresTest, UserDatabaseGetsItsFourTablesReadableByTheOwnerOnly) {
    RazozAppDelegate d;
    d.initUserDb();
    ASSERT_TRUE(d.userDb && d.userDb->isOpen());
    for (const char* table : {"searchRecord", "share_info", "collectionFull", "browsinghistory"})
        EXPECT_TRUE(d.userDb->tableExists(table)) << table;
    // The history and favourites tables share the same 28 columns in the same order.
    EXPECT_EQ(columnsOf(*d.userDb, "browsinghistory").size(), 28u);
    EXPECT_EQ(columnsOf(*d.userDb, "browsinghistory"), columnsOf(*d.userDb, "collectionFull"));
    EXPECT_EQ(modeOf(userDbPath()), 0600u);
    EXPECT_EQ(modeOf(kit::files::join(kit::Paths::documents(), "user")), 0700u);
    // The unique keys the other subsystems rely on.
    EXPECT_TRUE(d.userDb->executeUpdate("insert into searchRecord (shopName) values (?)", "火锅"));
    // A repeated search word breaks the unique key on shopName. share_info is unique on provider,
    // so a second replace leaves one row.
    EXPECT_FALSE(d.userDb->executeUpdate("insert into searchRecord (shopName) values (?)", "火锅"));
    EXPECT_TRUE(d.userDb->executeUpdate("replace into share_info (provider, token) values (?, ?)", "devo", "a"));
    EXPECT_TRUE(d.userDb->executeUpdate("replace into share_info (provider, token) values (?, ?)", "devo", "b"));
    EXPECT_EQ(countRows(*d.userDb, "share_info"), 1);
}

TEST_F(LocalStoresTest, OldHistoryTableWithoutTrafficIsReplacedOnceAndNothingElseIsTouched) {
    kit::files::makeDirectories(kit::files::join(kit::Paths::documents(), "user"));
    {
        kit::Database old(userDbPath());
        ASSERT_TRUE(old.open());
        // An old layout: browsinghistory and collectionFull have no traffic column, and each table
        // holds one row.
        ASSERT_TRUE(old.executeStatements(
            "create table browsinghistory (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL UNIQUE, shopId VARCHAR NOT "
            "NULL UNIQUE, title VARCHAR);"
            "insert into browsinghistory (shopId, title) values ('100200300', 'old history');"
            "create table collectionFull (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL UNIQUE, shopId VARCHAR NOT "
            "NULL UNIQUE, title VARCHAR);"
            "insert into collectionFull (shopId, title) values ('100200300', 'a favourite');"
            "create table searchRecord (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL UNIQUE,shopName text UNIQUE);"
            "insert into searchRecord (shopName) values ('烤鸭');"));
    }

    {
        RazozAppDelegate d;
        d.initUserDb();
        ASSERT_TRUE(d.userDb->isOpen());
        // The old history rows are dropped and the table is recreated with the current 28 columns.
        EXPECT_EQ(countRows(*d.userDb, "browsinghistory"), 0);
        EXPECT_EQ(columnsOf(*d.userDb, "browsinghistory").size(), 28u);
        // Favourites are never migrated, and the search words stay.
        EXPECT_EQ(countRows(*d.userDb, "collectionFull"), 1);
        EXPECT_FALSE(d.userDb->columnExists("traffic", "collectionFull"));
        EXPECT_EQ(countRows(*d.userDb, "searchRecord"), 1);
        // Inserting into traffic succeeds only because the new layout is in place.
        ASSERT_TRUE(d.userDb->executeUpdate("insert into browsinghistory (shopId, title, traffic) values (?, ?, ?)",
                                            "100200300", "new history", "地铁"));
    }
    // The next launch finds the current table and keeps its rows.
    RazozAppDelegate again;
    again.initUserDb();
    // The row written after the migration survives, so the replacement happens only when the
    // column is missing.
    EXPECT_EQ(countRows(*again.userDb, "browsinghistory"), 1);
    // A file made by an earlier version with a wider mode is narrowed.
    EXPECT_EQ(modeOf(userDbPath()), 0600u);
}

TEST_F(LocalStoresTest, UserDatabaseThatIsNotADatabaseIsLoggedAndLeftAlone) {
    kit::files::makeDirectories(kit::files::join(kit::Paths::documents(), "user"));
    // 4096 bytes of 'x' give a file that exists but is not a database.
    ASSERT_TRUE(kit::files::writeAtomic(userDbPath(), std::string(4096, 'x')));
    razoz::test::LogCapture log;
    RazozAppDelegate d;
    d.initUserDb();
    EXPECT_FALSE(d.userDb->isOpen());
    EXPECT_TRUE(log.mentions("Could not open db."));
    // The file's content is unchanged byte for byte: the failed open neither rewrote nor removed
    // it.
    EXPECT_EQ(kit::files::read(userDbPath()), std::string(4096, 'x'));
}

TEST_F(LocalStoresTest, SearchWordsBeforeTheStartUpStillMakeAPrivateUserDatabase) {
    {
        SearchRecordDao words;
        // The store is used before initUserDb, so it creates the user folder and database itself.
        ASSERT_TRUE(words.insert("火锅"));
    }
    EXPECT_EQ(modeOf(kit::files::join(kit::Paths::documents(), "user")), 0700u);
    EXPECT_EQ(modeOf(userDbPath()), 0600u);
    // The start-up then finds the words and the store keeps working on the same file.
    RazozAppDelegate d;
    d.initUserDb();
    ASSERT_TRUE(d.userDb->isOpen());
    EXPECT_EQ(countRows(*d.userDb, "searchRecord"), 1);
    // The start-up adds its own tables to the file the store already made.
    EXPECT_TRUE(d.userDb->tableExists("share_info"));
}

TEST_F(LocalStoresTest, EverythingTheAppKeepsIsItsOwnersOnly) {
    // A zero umask means the modes checked below come only from what the code asks for; the old
    // umask is restored before the walk.
    const mode_t umask = ::umask(0);  // only the code decides the modes
    {
        SearchRecordDao words;  // before the start-up, as a quick search can be
        words.insert("火锅");
    }
    RazozAppDelegate d;
    d.initDatabase();
    d.initializeUserDefaults();
    d.initUserDb();
    ShopRecordDao picker;
    ASSERT_TRUE(picker.createDatabase() && picker.createTable());
    picker.addSearchRecord("烤鸭");
    kit::Device::identifier();
    Reporting::create()->pushEvent(109001, "");
    RuntimeReportting::sharedInstance()->pushOtherEvent("x");
    // Unreachable service: the exception report waits on disk.
    kit::Settings::shared().set(kit::Settings::kStatisticsHost, "127.0.0.1:1");
    Reporting::create()->reportException(AppException{});
    ::umask(umask);

    std::vector<std::string> files;
    // Every directory under home must be 0700 and every file 0600. The paths relative to home are
    // collected so the expected list below can show the walk was not empty.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kit::Paths::home())) {
        const std::string path = entry.path().string();
        if (entry.is_directory()) {
            EXPECT_EQ(modeOf(path), 0700u) << path;
        } else {
            EXPECT_EQ(modeOf(path), 0600u) << path;
            files.push_back(path.substr(kit::Paths::home().size()));
        }
    }
    // The walk saw what it is about.
    for (const char* expected : {"/Documents/user/user.db", "/Documents/food.sqlite", "/Documents/foodSearchRecord.sqlite",
                                 "/Library/device-identifier", "/Documents/reporting/reporting-0",
                                 "/Documents/runtime_reporting/runtime_reporting-0"})
        EXPECT_NE(std::find(files.begin(), files.end(), expected), files.end()) << expected;
}

// ---------------------------------------------------------------- start-up defaults

TEST_F(LocalStoresTest, StartUpDefaultsAreWrittenOnlyWhereAbsent) {
    auto& defaults = kit::UserDefaults::standard();
    // What an earlier run left, including "off" and empty values.
    defaults.setBool("apns-open", false);
    // The earlier run's values include false booleans and an empty string, so "already present"
    // must not depend on a value being truthy or non-empty.
    defaults.setBool("showGuideView_1.3", false);
    defaults.setInteger("user-login-type", 2);
    defaults.setString("vexa_uid", "");
    defaults.setString("version_not_remind", "2.1");
    defaults.synchronize();

    RazozAppDelegate d;
    d.initializeUserDefaults();

    // Reloading from the file shows the defaults were persisted, not only held in memory.
    kit::UserDefaults::resetForHome();  // as the next launch reads them from the file
    auto& stored = kit::UserDefaults::standard();
    const std::vector<std::string> keys = {
        "vexa_uid",   "vexa_username",     "user-login-type", "softwareVersion", "cityChanged",
        "deviceToken", "token-send",       "apns-open",       "apns-version",    "ad_2235",
        "ad_2234",    "ShowRelateRestaurantGuideLayer",       "showGuideView_1.3", "reachableVia",
        "version_not_remind", "show_meihuatishi", "show_fabutishi", "ios6alert"};
    // The list holds 18 keys; each must exist after the start-up.
    for (const auto& key : keys) EXPECT_TRUE(stored.objectForKey(key)) << key;
    // The nineteenth is a password: it is kept in the keychain, never in the defaults.
    EXPECT_FALSE(stored.objectForKey("vexa_password"));
    // The start-up creates no keychain password: it reads back as an empty string.
    EXPECT_EQ(kit::Keychain::password(RazozAppDelegate::kSessionKeychainService, "vexa_password"), "");

    EXPECT_FALSE(stored.boolForKey("apns-open"));
    EXPECT_FALSE(stored.boolForKey("showGuideView_1.3"));
    EXPECT_EQ(stored.integerForKey("user-login-type"), 2);
    EXPECT_EQ(stored.stringForKey("vexa_uid"), "");
    EXPECT_EQ(stored.stringForKey("version_not_remind"), "2.1");
    // First values where nothing was stored.
    EXPECT_TRUE(stored.boolForKey("ios6alert"));
    EXPECT_FALSE(stored.boolForKey("token-send"));
    EXPECT_EQ(stored.integerForKey("reachableVia"), 1);
    EXPECT_EQ(stored.stringForKey("softwareVersion"), "1.0");
}

TEST_F(LocalStoresTest, AStoredPasswordSurvivesTheStartUpDefaults) {
    RazozAppDelegate d;
    // The password is saved before the start-up defaults run, and it must still read back
    // unchanged afterwards.
    d.saveUserId("1001", "s3cret");
    d.initializeUserDefaults();
    EXPECT_EQ(RazozAppDelegate::sessionPassword("vexa_password"), "s3cret");
}

}  // namespace
