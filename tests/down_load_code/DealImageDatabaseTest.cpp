#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <cerrno>
#include <string>

#include "Classes/down_load_code/database_manager/DealImageDatabase.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "tests/support/TempHome.h"

TEST(DealImageDatabase, PreparesTheMaterialFolderOutOfTheBackupAndAnEmptyFrameCache) {
    razoz::test::TempHome home;
    std::vector<std::string> warnings;
    auto sink = kit::Log::setSink([&](kit::Log::Level, const std::string& line) { warnings.push_back(line); });
    { DealImageDatabase db; }
    kit::Log::setSink(sink);

    const std::string material = kit::files::join(kit::Paths::documents(), "vexa_camera_support_dir");
    EXPECT_EQ(DealImageDatabase::materialFolder(), material);
    EXPECT_TRUE(kit::files::isDirectory(material));
    char mark[4] = {};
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
    EXPECT_EQ(cache.rfind(kit::Paths::caches(), 0), 0u);
    EXPECT_EQ(cache.substr(cache.size() - 11), "/FrameCache");
    EXPECT_TRUE(kit::files::isDirectory(cache));
    EXPECT_TRUE(kit::files::list(cache).empty());

    // Made again over folders that are there: nothing changes.
    DealImageDatabase again;
    EXPECT_TRUE(kit::files::isDirectory(material));
    EXPECT_TRUE(kit::files::list(cache).empty());
}
