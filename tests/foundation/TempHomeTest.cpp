// The test homes are made where the environment keeps temporary files (TMPDIR), as any
// program's scratch files are: a machine whose /tmp is small or shared keeps them elsewhere.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/Files.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempHome.h"

extern char** environ;

namespace {

using razoz::test::ScopedEnv;
using razoz::test::TempHome;

TEST(TempHome, TheTemporaryFolderIsTmpdirOrElseTmp) {
    TempHome scratch;
    const std::string fresh = kit::files::join(scratch.path(), "tmp");
    ASSERT_TRUE(kit::files::makeDirectories(fresh));
    char here[PATH_MAX];
    ASSERT_TRUE(::getcwd(here, sizeof here));
    struct Case {
        std::optional<std::string> tmpdir;
        std::string folder;
    };
    const Case cases[] = {
        {fresh, fresh},
        {std::nullopt, "/tmp"},
        {"", "/tmp"},
        {"relative/tmp", kit::files::join(here, "relative/tmp")},
    };
    for (const Case& c : cases) {
        ScopedEnv tmpdir("TMPDIR", c.tmpdir);
        EXPECT_EQ(razoz::test::temporaryFolder(), c.folder) << c.tmpdir.value_or("(unset)");
    }
}

TEST(TempHome, IsMadeInTmpdirAndLeavesNothingThere) {
    TempHome scratch;
    const std::string fresh = kit::files::join(scratch.path(), "tmp");
    ASSERT_TRUE(kit::files::makeDirectories(fresh));
    {
        ScopedEnv tmpdir("TMPDIR", fresh);
        TempHome home;
        const size_t slash = home.path().rfind('/');
        EXPECT_EQ(home.path().substr(0, slash), fresh);
        EXPECT_EQ(kit::files::list(fresh), std::vector<std::string>{home.path().substr(slash + 1)});
    }
    EXPECT_TRUE(kit::files::list(fresh).empty());
    // Where the folder cannot be made, the home says so instead of running elsewhere.
    ScopedEnv tmpdir("TMPDIR", kit::files::join(fresh, "missing"));
    EXPECT_THROW(TempHome(), std::runtime_error);
}

// The program's own home is made before main: a copy of this program, run with TMPDIR naming a
// fresh folder, makes it there (the folder is watched) and takes it away when it ends.
TEST(TempHome, TheProgramsHomeIsMadeInTmpdir) {
    TempHome scratch;
    const std::string fresh = kit::files::join(scratch.path(), "tmp");
    ASSERT_TRUE(kit::files::makeDirectories(fresh));
    struct Watch {
        int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ~Watch() {
            if (fd >= 0) ::close(fd);
        }
    } watch;
    ASSERT_GE(watch.fd, 0);
    ASSERT_GE(::inotify_add_watch(watch.fd, fresh.c_str(), IN_CREATE | IN_DELETE), 0);
    int status = -1;
    {
        ScopedEnv tmpdir("TMPDIR", fresh);
        std::string self = "/proc/self/exe", list = "--gtest_list_tests";
        char* argv[] = {self.data(), list.data(), nullptr};
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int spawned = ::posix_spawn(&pid, self.c_str(), &quiet, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&quiet);
        ASSERT_EQ(spawned, 0);
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The child has ended: every event it caused is queued. Only homes count (a sanitizer's
    // runtime keeps files of its own there too).
    auto isHome = [](const std::string& name) { return name.rfind("razoz-test-", 0) == 0; };
    std::vector<std::string> made, removed;
    alignas(inotify_event) char buffer[4096];
    ssize_t n;
    while ((n = ::read(watch.fd, buffer, sizeof buffer)) > 0)
        for (char* p = buffer; p < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(p);
            if (event->len > 0 && isHome(event->name))
                (event->mask & IN_CREATE ? made : removed).push_back(event->name);
            p += sizeof(inotify_event) + event->len;
        }
    EXPECT_EQ(made.size(), 1u);
    EXPECT_EQ(removed, made);
    for (const std::string& name : kit::files::list(fresh)) EXPECT_FALSE(isHome(name)) << name;
}

}  // namespace
