// A test program never reads or writes the user's own app home, whichever way the environment
// names it: the program runs itself with a user home full of settings and checks from inside.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/Files.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/Settings.h"
#include "tests/support/ChildEnvironment.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestMain.h"

namespace {

using kit::Settings;
using razoz::test::ChildEnvironment;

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

// What the copy of this program sees. It is a test only in that copy (registered there alone):
// a test of this program's own would show as skipped in every run.
class OwnHomeProbe : public testing::Test {
    void TestBody() override {
        const char* user = std::getenv(kProbeVariable);
        ASSERT_TRUE(user);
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
};

[[maybe_unused]] const bool kProbeRegistered = [] {
    if (!std::getenv(kProbeVariable)) return false;
    testing::RegisterTest("ProcessHomeProbe", "SeesOnlyItsOwnHome", nullptr, nullptr, __FILE__, __LINE__,
                          []() -> testing::Test* { return new OwnHomeProbe; });
    return true;
}();

// Runs the probe in a copy of this program with the given variables set (nullopt: unset); true
// when the copy ran the probe, and the probe alone, and it passed.
bool runProbe(const ChildEnvironment::Changes& variables, const std::string& report) {
    ChildEnvironment env(variables);
    std::string self = "/proc/self/exe", filter = "--gtest_filter=ProcessHomeProbe.*",
                output = "--gtest_output=json:" + report;
    char* argv[] = {self.data(), filter.data(), output.data(), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, env.envp()) != 0) return false;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    // A copy that found no probe would pass too, having run nothing.
    const auto json = nlohmann::json::parse(kit::files::read(report).value_or(""), nullptr, false);
    if (!json.is_object() || json.value("tests", 0) != 1 || json.value("failures", 1) != 0) return false;
    const auto suites = json.value("testsuites", nlohmann::json::array());
    if (suites.size() != 1 || suites[0].value("name", "") != "ProcessHomeProbe") return false;
    const auto tests = suites[0].value("testsuite", nlohmann::json::array());
    return tests.size() == 1 && tests[0].value("result", "") == "COMPLETED";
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
        const std::string report = kit::files::join(scratch.path(), std::string(c.name) + ".json");
        EXPECT_TRUE(runProbe({{"RAZOZ_HOME", c.razozHome}, {"HOME", home}, {kProbeVariable, c.userHome}}, report))
            << c.name;
        // Nothing was made there either.
        EXPECT_EQ(kit::files::list(c.userHome), std::vector<std::string>{"settings.json"}) << c.name;
    }
}

}  // namespace
