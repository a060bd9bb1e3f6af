/*
 * Tests DealImageDatabase inside a fresh TempHome, so every folder and database file starts
 * absent. Constructing the class prepares the material folder with a backup mark and an empty
 * frame cache. A chosen directory's listed files are marked uploaded on a worker, and a promise
 * lets the test thread wait for that worker's callback. The static quick-shot functions keep their
 * own database file under the caches, and only an import creates it. The quick-shot test fixes the
 * device zone and a manual clock so the stored time strings are exact, and resets the zone at the
 * end.
 */
#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <string>

#include "Classes/down_load_code/database_manager/DealImageDatabase.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/DateText.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"
#include "tests/support/TimeScale.h"

TEST(DealImageDatabase, PreparesTheMaterialFolderOutOfTheBackupAndAnEmptyFrameCache) {
    razoz::test::TempHome home;
    std::vector<std::string> warnings;
    {
        // The capture covers only one construction and destruction, so the single warning expected
        // on a file system without user attributes can only come from them.
        razoz::test::LogCapture log;
        { DealImageDatabase db; }
        // The lines are copied out before the capture is destroyed, so they stay readable for the
        // checks below.
        warnings = log.lines();
    }

    const std::string material = kit::files::join(kit::Paths::documents(), "vexa_camera_support_dir");
    EXPECT_EQ(DealImageDatabase::materialFolder(), material);
    EXPECT_TRUE(kit::files::isDirectory(material));
    // getxattr fails when the value is longer than the buffer, so a successful read here proves
    // the value fits in four bytes; the checks then demand exactly one byte, equal to 1.
    char mark[4] = {};
    // getxattr returns the value's length, or -1 with errno set when the file system refuses user
    // attributes or the attribute is absent.
    const ssize_t n = ::getxattr(material.c_str(), "user.com.apple.MobileBackup", mark, sizeof mark);
    if (n >= 0) {
        EXPECT_EQ(n, 1);
        EXPECT_EQ(mark[0], 1);
    } else {
        // A file system without user attributes refuses the mark: logged, nothing else.
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("backup"), std::string::npos);
    }

    const std::string cache = DealImageDatabase::frameCacheFolder();
    // rfind starting at position 0 can only match at 0, so this is a starts-with test: the cache
    // folder lies under the caches path.
    EXPECT_EQ(cache.rfind(kit::Paths::caches(), 0), 0u);
    // "/FrameCache" is 11 characters, so the last 11 characters must be exactly that folder name.
    EXPECT_EQ(cache.substr(cache.size() - 11), "/FrameCache");
    EXPECT_TRUE(kit::files::isDirectory(cache));
    EXPECT_TRUE(kit::files::list(cache).empty());

    // Made again over folders that are there: nothing changes.
    DealImageDatabase again;
    EXPECT_TRUE(kit::files::isDirectory(material));
    // A second construction neither removes the folders nor puts anything into the cache.
    EXPECT_TRUE(kit::files::list(cache).empty());
}

TEST(DealImageDatabase, ListedPhotosAreMarkedUploadedOnAWorker) {
    razoz::test::TempHome home;
    DealImageDatabase db;
    // The directory must exist before setDirection selects it, and the three names below are
    // recorded under it.
    ASSERT_TRUE(db.createDirection("trip"));
    db.setDirection("trip");
    for (const char* file : {"a.jpg", "b.jpg", "c.jpg"}) ASSERT_TRUE(db.addFileNameInformation(file));

    // A name that is not listed and the folder row's empty file name are left alone.
    std::promise<void> marked;
    // updateDatabase returns at once; the callback runs when the worker ends, and the promise
    // hands that moment to the test thread.
    ASSERT_TRUE(db.updateDatabase({"a.jpg", "c.jpg", "missing.jpg", ""}, [&] { marked.set_value(); }));
    // The wait is bounded, so a worker that never calls back fails the test instead of hanging it.
    ASSERT_EQ(marked.get_future().wait_for(razoz::test::scaled(30)), std::future_status::ready);
    // Only the two listed names that have rows come back, in the order they were added;
    // missing.jpg matches no row and the empty name leaves the directory row unmarked.
    EXPECT_EQ(db.getFileHadUpload(), (std::vector<std::string>{"a.jpg", "c.jpg"}));
    EXPECT_EQ(db.getImageInformation(), std::vector<std::string>{"trip"});
    // The directory still lists once and its count stays 3, so marking changes flags without
    // adding or removing rows.
    EXPECT_EQ(db.getImageCountByDirection("trip"), 3);
    // The worker does not fill the list; the marking run here does, with what it marked.
    EXPECT_TRUE(db.returnArray().empty());
    db.updateImageArray();
    EXPECT_EQ(db.returnArray(), (std::vector<std::string>{"a.jpg", "c.jpg"}));

    // A second instance reads the same database file, so it sees the uploaded flags, but its own
    // list is empty because it never ran updateDatabase.
    DealImageDatabase other;
    EXPECT_TRUE(other.returnArray().empty());
    other.updateImageArray();  // nothing given: nothing marked
    EXPECT_TRUE(other.returnArray().empty());
    EXPECT_EQ(other.getFileHadUpload(), (std::vector<std::string>{"a.jpg", "c.jpg"}));
}

TEST(DealImageDatabase, QuickShotsKeepTheirOwnListInTheCaches) {
    razoz::test::TempHome home;
    // A fixed zone and a manual clock make the stamps below exact strings; the zone is reset at
    // the end so later tests see the default.
    kit::DateText::setDeviceZone("Asia/Shanghai");
    kit::ManualClock clock(kit::Clock::fromSeconds(1362112496));  // 2013-03-01 12:34:56 there
    const std::string path = DealImageDatabase::fastCameraFilePath();
    EXPECT_EQ(path.rfind(kit::Paths::caches(), 0), 0u);
    // The quick-shot file is a different file from the material database.
    EXPECT_NE(path, DealImageDatabase::dataFilePath());
    EXPECT_EQ(path.substr(path.rfind('/') + 1), "vexa_image_database1124_201302171.db");

    // Before the first shot there is no list, and asking makes none.
    EXPECT_TRUE(DealImageDatabase::select_fastCamera().empty());
    // With no file yet, both deletes report failure.
    EXPECT_FALSE(DealImageDatabase::delete_fastCamera());
    EXPECT_FALSE(DealImageDatabase::delete_fastCameraWithPicName("a.jpg"));
    // None of the three calls above created the file.
    EXPECT_FALSE(kit::files::exists(path));

    using Shot = DealImageDatabase::FastCameraShot;
    // Each import stamps the clock's current time. The clock moves 61 seconds after the first, so
    // 12:34:56 becomes 12:35:57 for the second and third, which share that later stamp.
    ASSERT_TRUE(DealImageDatabase::import_fastCameraWithPicName("a.jpg", "北京"));
    clock.advance(std::chrono::seconds(61));
    // Quotes are values like any other.
    ASSERT_TRUE(DealImageDatabase::import_fastCameraWithPicName("b'.jpg", "O'Hare"));
    // An empty place is stored as an empty string; the row is kept.
    ASSERT_TRUE(DealImageDatabase::import_fastCameraWithPicName("c.jpg", ""));
    // Rows come back in insertion order as name, stamp and place.
    EXPECT_EQ(DealImageDatabase::select_fastCamera(),
              (std::vector<Shot>{{"a.jpg", "2013-03-01 12:34:56", "北京"},
                                 {"b'.jpg", "2013-03-01 12:35:57", "O'Hare"},
                                 {"c.jpg", "2013-03-01 12:35:57", ""}}));
    // The material database knows nothing of them.
    DealImageDatabase material;
    // Opening the material database creates its own file, apart from the quick-shot list.
    EXPECT_TRUE(kit::files::exists(DealImageDatabase::dataFilePath()));

    ASSERT_TRUE(DealImageDatabase::delete_fastCameraWithPicName("b'.jpg"));
    // A name that matches no row still reports success; the false results earlier came from the
    // missing file.
    EXPECT_TRUE(DealImageDatabase::delete_fastCameraWithPicName("none.jpg"));
    EXPECT_EQ(DealImageDatabase::select_fastCamera(),
              (std::vector<Shot>{{"a.jpg", "2013-03-01 12:34:56", "北京"}, {"c.jpg", "2013-03-01 12:35:57", ""}}));
    // The whole list is cleared, and a later select finds nothing.
    ASSERT_TRUE(DealImageDatabase::delete_fastCamera());
    EXPECT_TRUE(DealImageDatabase::select_fastCamera().empty());
    // Resetting to the empty zone keeps the fixed zone from reaching other tests.
    kit::DateText::setDeviceZone("");
}

TEST(DealImageDatabase, AQuickShotListThatIsNotADatabaseFailsPlainly) {
    razoz::test::TempHome home;
    const std::string path = DealImageDatabase::fastCameraFilePath();
    // The parent folder is made by hand so that writeAtomic has somewhere to write in a fresh
    // home.
    ASSERT_TRUE(kit::files::makeDirectories(path.substr(0, path.rfind('/'))));
    ASSERT_TRUE(kit::files::writeAtomic(path, "not a database at all, just words"));
    // The import cannot open the text as a database and reports false.
    EXPECT_FALSE(DealImageDatabase::import_fastCameraWithPicName("a.jpg", "x"));
    EXPECT_TRUE(DealImageDatabase::select_fastCamera().empty());
    EXPECT_FALSE(DealImageDatabase::delete_fastCamera());
    // The bytes are unchanged, so neither the failed import nor the failed delete replaced or
    // removed the file.
    EXPECT_EQ(kit::files::read(path), "not a database at all, just words");
}
