// A test program never reads or writes the user's own app home, whichever way the environment
// names it: the program runs itself with a user home full of settings and checks from inside.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/Files.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/Settings.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestMain.h"

extern char** environ;

namespace {

using kit::Settings;

// Names the user's home to the probe below; set only when the probe runs in a child.
constexpr const char* kProbeVariable = "RAZOZ_TEST_USER_HOME";

// What the user's settings.json says; the probe must see none of it.
const std::pair<const char*, const char*> kUserSettings[] = {
    {Settings::kApiHostWifi, "127.0.0.1:81"},
    {Settings::kSimulatedPosition, "1.500000,2.500000"},
    {"mapsHost", "127.0.0.1:82"},
};

void expectNoneOfTheUsersSettings(const std::string& when) {
    for (const auto& [key, value] : kUserSettings) EXPECT_NE(Settings::shared().get(key), value) << key << " " << when;
}

TEST(ProcessHomeProbe, SeesOnlyItsOwnHome) {
    const char* user = std::getenv(kProbeVariable);
    if (!user) GTEST_SKIP() << "run by ProcessHome.TheUsersHomeIsNeverRead";
    EXPECT_NE(kit::Paths::home(), user);
    EXPECT_EQ(kit::Paths::home(), razoz::test::processHome());
    expectNoneOfTheUsersSettings("at start");
    {
        razoz::test::TempHome home;
        expectNoneOfTheUsersSettings("in a temporary home");
    }
    // Leaving a temporary home reloads the program's own settings, not the user's.
    EXPECT_EQ(kit::Paths::home(), razoz::test::processHome());
    expectNoneOfTheUsersSettings("after a temporary home");
}

// Runs the probe in a copy of this program with the given variables set (nullopt: unset).
int runProbe(const std::vector<std::pair<std::string, std::optional<std::string>>>& variables) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const auto& [name, value] : variables) replaced = replaced || entry.rfind(name + "=", 0) == 0;
        if (!replaced) env.push_back(entry);
    }
    for (const auto& [name, value] : variables)
        if (value) env.push_back(name + "=" + *value);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe", filter = "--gtest_filter=ProcessHomeProbe.*";
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ProcessHome, TheUsersHomeIsNeverRead) {
    razoz::test::TempHome scratch;  // holds the user's folders
    const std::string home = kit::files::join(scratch.path(), "user");
    const std::string defaultHome = kit::files::join(home, ".local/share/razoz");
    const std::string razozHome = kit::files::join(scratch.path(), "razoz-home");
    std::string json = "{";
    for (const auto& [key, value] : kUserSettings)
        json += std::string(json.size() > 1 ? "," : "") + "\"" + key + "\":\"" + value + "\"";
    json += "}";
    for (const std::string& folder : {defaultHome, razozHome}) {
        ASSERT_TRUE(kit::files::makeDirectories(folder));
        ASSERT_TRUE(kit::files::writeAtomic(kit::files::join(folder, "settings.json"), json));
    }
    struct Case {
        const char* name;
        std::optional<std::string> razozHome;
        std::string userHome;
    };
    const Case cases[] = {
        {"RAZOZ_HOME", razozHome, razozHome},
        {"HOME", std::nullopt, defaultHome},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(runProbe({{"RAZOZ_HOME", c.razozHome}, {"HOME", home}, {kProbeVariable, c.userHome}}), 0) << c.name;
        // Nothing was made there either.
        EXPECT_EQ(kit::files::list(c.userHome), std::vector<std::string>{"settings.json"}) << c.name;
    }
}

}  // namespace
