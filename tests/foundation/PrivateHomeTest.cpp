// The app home is its user's alone: folders 0700, files 0600, whatever the umask, and
// wider modes left by earlier versions are narrowed.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "kit/foundation/Files.h"
#include "kit/foundation/Paths.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempHome.h"

using namespace kit;
using razoz::test::ScopedEnv;

namespace {

unsigned modeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// With no umask, only the code decides the modes.
class NoUmask {
public:
    NoUmask() : previous_(::umask(0)) {}
    ~NoUmask() { ::umask(previous_); }

private:
    mode_t previous_;
};

class PrivateHomeTest : public ::testing::Test {
protected:
    NoUmask noUmask_;
    razoz::test::TempHome home_;
};

TEST_F(PrivateHomeTest, LayoutIsOwnerOnlyAndNarrowsWiderFolders) {
    const std::string folders[] = {Paths::home(), Paths::documents(), Paths::library(),
                                   Paths::caches(), Paths::preferences(), Paths::tmp()};
    for (const auto& f : folders) EXPECT_EQ(modeOf(f), 0700u) << f;

    // An earlier version left them world-readable, with a folder of its own under Library.
    const std::string old = files::join(Paths::library(), "Cookies");
    ASSERT_TRUE(files::makeDirectories(old, 0755));
    for (const auto& f : folders) ASSERT_EQ(::chmod(f.c_str(), 0755), 0);
    ASSERT_TRUE(Paths::ensureLayout());
    for (const auto& f : folders) EXPECT_EQ(modeOf(f), 0700u) << f;
    EXPECT_EQ(modeOf(old), 0700u);
}

TEST_F(PrivateHomeTest, WrittenFilesAndMadeFoldersAreOwnerOnly) {
    const std::string dir = files::join(Paths::documents(), "a/b");
    ASSERT_TRUE(files::makeDirectories(dir));
    EXPECT_EQ(modeOf(files::join(Paths::documents(), "a")), 0700u);
    EXPECT_EQ(modeOf(dir), 0700u);

    // A file left 0644 is 0600 once rewritten; a mode asked for on purpose is kept exactly.
    const std::string file = files::join(dir, "f");
    ASSERT_TRUE(files::writeAtomic(file, "old"));
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    ASSERT_TRUE(files::writeAtomic(file, "new", 0600, false));
    EXPECT_EQ(modeOf(file), 0600u);
    ASSERT_TRUE(files::writeAtomic(file, "newer"));
    EXPECT_EQ(modeOf(file), 0600u);
    ASSERT_TRUE(files::writeAtomic(file, "shared", 0640));
    EXPECT_EQ(modeOf(file), 0640u);
}

TEST_F(PrivateHomeTest, EnsurePrivateFileCreatesOrNarrowsAndKeepsTheBytes) {
    const std::string fresh = files::join(Paths::documents(), "fresh.db");
    ASSERT_TRUE(files::ensurePrivateFile(fresh));
    EXPECT_EQ(modeOf(fresh), 0600u);
    EXPECT_EQ(files::read(fresh), "");

    const std::string wide = files::join(Paths::documents(), "wide.db");
    ASSERT_TRUE(files::writeAtomic(wide, "rows", 0666));
    ASSERT_TRUE(files::ensurePrivateFile(wide));
    EXPECT_EQ(modeOf(wide), 0600u);
    EXPECT_EQ(files::read(wide), "rows");

    // A folder in the file's place is refused and left as it was.
    const std::string folder = files::join(Paths::documents(), "folder.db");
    ASSERT_TRUE(files::makeDirectories(folder, 0755));
    EXPECT_FALSE(files::ensurePrivateFile(folder));
    EXPECT_EQ(modeOf(folder), 0755u);
}

TEST_F(PrivateHomeTest, WithoutHomeTheUsersHomeComesFromThePasswordDatabase) {
    const struct passwd* me = ::getpwuid(::getuid());
    ASSERT_TRUE(me && me->pw_dir && *me->pw_dir);
    const std::string expected = files::join(me->pw_dir, ".local/share/razoz");
    struct Case {
        const char* name;
        std::optional<std::string> razozHome, home;
        std::string want;
    };
    const Case cases[] = {
        {"RAZOZ_HOME wins", "/srv/razoz-home", "/home/someone", "/srv/razoz-home"},
        {"HOME", std::nullopt, "/home/someone", "/home/someone/.local/share/razoz"},
        {"no HOME", std::nullopt, std::nullopt, expected},
        {"empty HOME", std::nullopt, "", expected},
    };
    const std::string temporary = Paths::home();
    for (const Case& c : cases) {
        ScopedEnv razozHome("RAZOZ_HOME", c.razozHome);
        ScopedEnv home("HOME", c.home);
        Paths::setHome("");  // back to what the environment says
        EXPECT_EQ(Paths::home(), c.want) << c.name;
    }
    Paths::setHome(temporary);
}

}  // namespace
