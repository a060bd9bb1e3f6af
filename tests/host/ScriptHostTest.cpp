/*
 * Runs scripts through ScriptRunner against the test app and checks what steps do and how they
 * fail. Launched gives each test a freshly reset and launched Application. Scripts then tap, type,
 * answer alerts, wait and write shots, and each result carries ok, the failing line, an error and
 * the shot paths. Later tests start work that ends only after several worker-pool round trips or a
 * short delay, to show that steps wait for it. The last test checks that idle ignores a parked
 * long job but reports a job still running.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "kit/foundation/Files.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/host/ScriptHost.h"
#include "tests/host/HostTestApp.h"
#include "tests/support/TempHome.h"

using namespace kit;

namespace {

struct Launched {
    std::shared_ptr<hosttest::Delegate> app = std::make_shared<hosttest::Delegate>();
    Launched() {
        // Resetting first keeps a delegate or alert left by an earlier test from reaching this
        // launch.
        Application::shared().reset();
        Application::shared().setDelegate(app);
        Application::shared().launch();
        host::settle();
    }
    // Resetting again on exit lets the next test start from an empty Application.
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
    // The script taps the button, answers its alert, and finds the field by its placeholder to
    // type into it. It then checks the echo label, and checks it again after a backspace removes
    // one character.
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(l.app->screen->presses, 1);
    EXPECT_EQ(Application::shared().topAlert(), nullptr);
    // Two shot lines give two image files, each 640 pixels wide and named after its shot line.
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
    runner.setTimeoutSeconds(0);  // what is not there now is never coming here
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
        {"tap 登录\nuntil 登录\n", 2, "'登录' is covered"},
        {"until 没有这个\n", 1, "nothing shows '没有这个' (waited 0 s)"},
        {"expect 没有这个\n", 1, "nothing shows"},
        {"gone 用户名\n", 1, "'用户名' is still shown"},
        {"sheet 取消\n", 1, "no sheet button"},
        {"timeout x\n", 1, "timeout takes seconds"},
        {"timeout 5\ntimeout 0\nexpect 没有\n", 3, "(waited 0 s)"},
    };
    for (const auto& c : cases) {
        auto r = runner.runText(c.script);
        EXPECT_FALSE(r.ok) << c.script;
        EXPECT_EQ(r.failedLine, c.line) << c.script;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        // The list is copied before dismissing because dismissing changes the visible alerts;
        // clearing them keeps one case's alert from covering the button in the next case.
        for (auto& a : std::vector(Application::shared().visibleAlerts())) a->dismissWithClickedButtonIndex(0, false);
    }
    // The refused ../escape shot must not have written a file outside the shots folder.
    EXPECT_FALSE(files::exists(files::join(home.path(), "escape.png")));
    EXPECT_FALSE(runner.runFile(files::join(home.path(), "missing.txt")).ok);

    // A named script's lines carry its name, so a part of a longer tour can be found.
    auto named = runner.runText("timeout 0\n\nexpect 没有\n", "tour/part.txt");
    EXPECT_EQ(named.failedLine, 3);
    EXPECT_EQ(named.error.rfind("tour/part.txt line 3 (expect 没有): ", 0), 0u) << named.error;
}

TEST(ScriptHost, TheScreenIsNamedByItsTopController) {
    Launched l;
    // The screen name is the top controller's type followed by its title in quotes.
    EXPECT_EQ(host::screenName(), "hosttest::Screen \"首页\"");
    auto top = std::make_shared<ViewController>();
    top->setTitle("详情");
    Application::shared().keyWindow()->rootViewController()->presentViewController(top, false);
    host::settle();
    EXPECT_EQ(host::screenName(), "kit::ViewController \"详情\"");
}

TEST(ScriptHost, HeadlessRunWithoutAScriptWritesAStartShot) {
    razoz::test::TempHome home;
    Application::shared().reset();
    std::string dir = files::join(home.path(), "out");
    // Without a script, a headless run writes start.png to the given folder and returns 0.
    int status = host::runHeadless(std::make_shared<hosttest::Delegate>(), {{}, dir});
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(files::exists(files::join(dir, "start.png")));
    Application::shared().reset();
    // A delegate that shows no window is a failure.
    EXPECT_EQ(host::runHeadless(std::make_shared<ApplicationDelegate>(), {}), 1);
    Application::shared().reset();
}

namespace {

// Runs fn on the main loop after `hops` round trips through the worker pool: later than any
// one look at the screen, with no clock involved.
void afterRoundTrips(int hops, std::function<void()> fn) {
    // Zero hops runs fn at once on the calling thread; with two hops, fn runs after going to the
    // pool, the main loop, the pool and the main loop again.
    if (hops == 0) {
        fn();
        return;
    }
    // Each hop posts to the pool, and the pool posts the next step back to the main loop, so the
    // number of hops sets how late fn runs.
    WorkerPool::shared().post([hops, fn = std::move(fn)]() mutable {
        RunLoop::main().post([hops, fn = std::move(fn)]() mutable { afterRoundTrips(hops - 1, std::move(fn)); });
    });
}

std::shared_ptr<Label> labelWith(const std::string& text) {
    // Placed below the field and the echo label, so it covers neither of them nor the button.
    auto label = std::make_shared<Label>(Rect(20, 160, 280, 30));
    label->setText(text);
    return label;
}

}  // namespace

TEST(ScriptHost, StepsWaitForWhatArrivesLate) {
    razoz::test::TempHome home;
    struct Case {
        const char* name;
        std::function<void(hosttest::Screen&)> late;  // starts before the script, ends during it
        const char* script;
        std::function<void(hosttest::Screen&)> check;
    };
    auto pressedOnce = [](hosttest::Screen& s) {
        EXPECT_EQ(s.presses, 1);
        ASSERT_NE(Application::shared().topAlert(), nullptr);
        EXPECT_EQ(Application::shared().topAlert()->title(), "欢迎");
    };
    const Case cases[] = {
        {"a label shown after a background job",
         [](hosttest::Screen& s) {
             // The label appears only after five round trips: until must wait for it, and the
             // expect under timeout 0 then passes only if the label is already there.
             afterRoundTrips(5, [v = s.view()] { v->addSubview(labelWith("完成")); });
         },
         "until 完成\ntimeout 0\nexpect 完成\n", nullptr},
        {"a cover that goes away",
         [](hosttest::Screen& s) {
             // A full-size cover over the button makes tap wait until the cover is removed;
             // pressedOnce then finds one press and the welcome alert.
             auto cover = std::make_shared<View>(Rect(0, 0, 320, 568));
             s.view()->addSubview(cover);
             afterRoundTrips(5, [cover] { cover->removeFromSuperview(); });
         },
         "tap 登录\n", pressedOnce},
        {"touches ignored for a while",
         [](hosttest::Screen&) {
             // While interaction events are ignored, tap must wait until they are enabled again.
             Application::shared().beginIgnoringInteractionEvents();
             afterRoundTrips(5, [] { Application::shared().endIgnoringInteractionEvents(); });
         },
         "tap 登录\n", pressedOnce},
        {"a label that leaves",
         [](hosttest::Screen& s) {
             auto label = labelWith("请稍候");
             s.view()->addSubview(label);
             afterRoundTrips(5, [label] { label->removeFromSuperview(); });
         },
         "gone 请稍候\n", nullptr},
        {"an alert shown after a background job",
         [](hosttest::Screen&) {
             afterRoundTrips(5, [] { AlertView::create("提示", "", {}, std::string("好"))->show(); });
         },
         "alert 好\n", [](hosttest::Screen&) { EXPECT_EQ(Application::shared().topAlert(), nullptr); }},
        {"idle: background jobs and a short delay done",
         [](hosttest::Screen& s) {
             afterRoundTrips(5, [v = s.view()] { v->addSubview(labelWith("完成")); });
             // idle must also wait for this post, made 0.1 s later, so that both expects under
             // timeout 0 find their labels.
             RunLoop::main().postDelayed(seconds(0.1), [v = s.view()] {
                 auto label = labelWith("稍后");
                 label->setFrame(Rect(20, 200, 280, 30));
                 v->addSubview(label);
             });
         },
         "idle\ntimeout 0\nexpect 完成\nexpect 稍后\n", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Launched l;
        host::ScriptRunner runner(files::join(home.path(), "shots"));
        c.late(*l.app->screen);
        // busyWith must not be empty, which shows the late work is still pending when the script
        // starts.
        ASSERT_NE(host::busyWith(), "") << "nothing late to wait for";
        auto r = runner.runText(c.script);
        EXPECT_TRUE(r.ok) << r.error;
        if (r.ok && c.check) c.check(*l.app->screen);
        // Every case must leave interaction events enabled.
        EXPECT_EQ(Application::shared().isIgnoringInteractionEvents(), false);
    }
}

TEST(ScriptHost, IdleNamesTheWorkStillUnderWayAndSkipsParkedLongJobs) {
    razoz::test::TempHome home;
    Launched l;
    host::ScriptRunner runner(files::join(home.path(), "shots"));
    std::mutex m;  // guards open
    std::condition_variable cv;
    bool open = false;
    // Blocks the calling thread until open is set under m; both jobs below wait on it.
    auto gate = [&] {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return open; });
    };
    // A long job that waits for work, parked: the app is idle around it.
    std::atomic<bool> parked{false};
    ASSERT_TRUE(WorkerPool::shared().postLongJob([&] {
        // Parked marks this long job as waiting, so idle can succeed while the job still blocks in
        // gate.
        WorkerPool::Parked rest(WorkerPool::shared());
        parked = true;
        gate();
    }));
    auto r = runner.runText("idle\n");
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(parked);
    // A task that does not end within the step.
    ASSERT_TRUE(WorkerPool::shared().post(gate));
    r = runner.runText("timeout 0\nidle\n");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("line 2 (idle): not idle: 1 background job (waited 0 s)"), std::string::npos) << r.error;
    {
        std::lock_guard<std::mutex> lock(m);
        open = true;
    }
    // Opening the gate frees both jobs, and idle then succeeds within 30 s.
    cv.notify_all();
    EXPECT_TRUE(runner.runText("timeout 30\nidle\n").ok);
}
