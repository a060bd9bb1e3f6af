#include <gtest/gtest.h>

#include "kit/foundation/Files.h"
#include "kit/host/ScriptHost.h"
#include "tests/host/HostTestApp.h"
#include "tests/support/TempHome.h"

using namespace kit;

namespace {

struct Launched {
    std::shared_ptr<hosttest::Delegate> app = std::make_shared<hosttest::Delegate>();
    Launched() {
        Application::shared().reset();
        Application::shared().setDelegate(app);
        Application::shared().launch();
        host::settle();
    }
    ~Launched() { Application::shared().reset(); }
};

}  // namespace

TEST(ScriptHost, TapsTypesPressesAlertButtonsAndWritesShots) {
    razoz::test::TempHome home;
    Launched l;
    std::string dir = files::join(home.path(), "shots");
    host::ScriptRunner runner(dir);
    auto r = runner.runText(R"(# log in
tap 登录
expect 欢迎
shot alert
alert 确定
tap 用户名
type 小明
expect 你好 小明
backspace
expect 你好 小
shot typed
)");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(l.app->screen->presses, 1);
    EXPECT_EQ(Application::shared().topAlert(), nullptr);
    ASSERT_EQ(r.shots.size(), 2u);
    for (auto& s : r.shots) {
        auto img = Image::fromFile(s);
        ASSERT_TRUE(img) << s;
        EXPECT_EQ(img->pixelWidth(), 640);
    }
    EXPECT_EQ(r.shots[0], files::join(dir, "alert.png"));
}

TEST(ScriptHost, FailuresNameTheLineAndStopTheScript) {
    razoz::test::TempHome home;
    Launched l;
    host::ScriptRunner runner(files::join(home.path(), "shots"));
    struct Case {
        const char* script;
        int line;
        const char* error;
    };
    const Case cases[] = {
        {"tap 没有这个\n", 1, "no view shows"},
        {"\n# comment\nfly away\n", 3, "unknown command"},
        {"type abc\n", 1, "nothing takes typing"},
        {"shot ../escape\n", 1, "not a plain file name"},
        {"shot a/b\n", 1, "not a plain file name"},
        {"alert 确定\n", 1, "no alert button"},
        {"wait -1\n", 1, "wait takes seconds"},
        {"drag 1 2 3\n", 1, "four numbers"},
        {"tap 登录\ntap 登录\n", 2, "covered"},  // the alert's overlay lies over the button
    };
    for (const auto& c : cases) {
        auto r = runner.runText(c.script);
        EXPECT_FALSE(r.ok) << c.script;
        EXPECT_EQ(r.failedLine, c.line) << c.script;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        for (auto& a : std::vector(Application::shared().visibleAlerts())) a->dismissWithClickedButtonIndex(0, false);
    }
    EXPECT_FALSE(files::exists(files::join(home.path(), "escape.png")));
    EXPECT_FALSE(runner.runFile(files::join(home.path(), "missing.txt")).ok);
}

TEST(ScriptHost, HeadlessRunWithoutAScriptWritesAStartShot) {
    razoz::test::TempHome home;
    Application::shared().reset();
    std::string dir = files::join(home.path(), "out");
    int status = host::runHeadless(std::make_shared<hosttest::Delegate>(), {"", dir});
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(files::exists(files::join(dir, "start.png")));
    Application::shared().reset();
    // A delegate that shows no window is a failure.
    EXPECT_EQ(host::runHeadless(std::make_shared<ApplicationDelegate>(), {}), 1);
    Application::shared().reset();
}
