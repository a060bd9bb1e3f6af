#include "kit/host/ScriptHost.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <typeinfo>

#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Snapshot.h"
#include "kit/ui/TextInput.h"
#include "kit/ui/Transition.h"
#include "kit/ui/ViewQuery.h"
#include "kit/ui/Window.h"

namespace kit::host {

namespace {

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

bool parseNumbers(const std::string& s, std::vector<double>& out, size_t count) {
    std::istringstream in(s);
    out.clear();
    double v;
    while (in >> v) out.push_back(v);
    return out.size() == count && in.eof();
}

// A readable class name for the run's summary.
std::string className(const std::type_info& t) {
    int status = 0;
    char* name = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : t.name();
    std::free(name);
    return out;
}

void layoutKeyWindow() {
    if (auto w = Application::shared().keyWindow()) w->layoutIfNeeded();
}

}  // namespace

void settle() {
    auto& loop = RunLoop::current();
    for (int i = 0; i < 5; ++i) {
        loop.runOnce();
        layoutKeyWindow();
    }
    loop.runUntil([] { return transitions::pending() == 0; }, seconds(1));
    layoutKeyWindow();
}

ScriptRunner::ScriptRunner(std::string shotsDir) : shotsDir_(std::move(shotsDir)) {}

ScriptResult ScriptRunner::runFile(const std::string& path) {
    auto text = files::read(path);
    if (!text) {
        ScriptResult r;
        r.ok = false;
        r.error = "cannot read the script " + path;
        return r;
    }
    return runText(*text);
}

ScriptResult ScriptRunner::runText(const std::string& script) {
    ScriptResult r;
    std::istringstream in(script);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::string t = trim(line);
        if (t.empty() || t[0] == '#') continue;
        if (!runLine(t, r)) {
            r.ok = false;
            r.failedLine = number;
            r.error = "line " + std::to_string(number) + " (" + t + "): " + r.error;
            return r;
        }
        settle();
    }
    return r;
}

bool ScriptRunner::runLine(const std::string& line, ScriptResult& r) {
    size_t space = line.find_first_of(" \t");
    std::string cmd = line.substr(0, space);
    std::string arg = space == std::string::npos ? std::string() : trim(line.substr(space));
    auto window = Application::shared().keyWindow();
    auto fail = [&](std::string why) {
        r.error = std::move(why);
        return false;
    };
    if (!window) return fail("no key window");
    window->layoutIfNeeded();
    std::vector<double> n;

    if (cmd == "tap") {
        if (arg.empty()) return fail("tap needs a point or a text");
        if (parseNumbers(arg, n, 2)) {
            window->tap({n[0], n[1]});
            r.log.push_back("tapped at " + arg);
            return true;
        }
        auto views = shownViewsWithText(window.get(), arg);
        for (auto it = views.rbegin(); it != views.rend(); ++it) {
            Point p;
            if (tapPointFor(*it, p)) {
                window->tap(p);
                r.log.push_back("tapped '" + arg + "'");
                return true;
            }
        }
        return fail(views.empty() ? "no view shows '" + arg + "'" : "'" + arg + "' is covered");
    }
    if (cmd == "drag") {
        if (!parseNumbers(arg, n, 4)) return fail("drag needs four numbers");
        window->drag({n[0], n[1]}, {n[2], n[3]});
        r.log.push_back("dragged " + arg);
        return true;
    }
    if (cmd == "type" || cmd == "return" || cmd == "backspace") {
        auto input = dynamic_cast<TextInput*>(window->firstResponder());
        if (!input) return fail("nothing takes typing");
        if (cmd == "type") {
            input->insertText(arg);
        } else if (cmd == "return") {
            input->pressReturn();
        } else {
            int times = 1;
            if (!arg.empty() && (!parseNumbers(arg, n, 1) || n[0] < 1)) return fail("backspace takes a count");
            if (!arg.empty()) times = int(n[0]);
            for (int i = 0; i < times; ++i) input->deleteBackward();
        }
        r.log.push_back(cmd + (arg.empty() ? "" : " " + arg));
        return true;
    }
    if (cmd == "wait") {
        if (!parseNumbers(arg, n, 1) || n[0] < 0 || n[0] > 600) return fail("wait takes seconds (0 to 600)");
        RunLoop::current().runFor(seconds(n[0]));
        r.log.push_back("waited " + arg + " s");
        return true;
    }
    if (cmd == "alert" || cmd == "sheet") {
        bool ok = false;
        if (cmd == "alert") {
            if (auto a = Application::shared().topAlert()) ok = a->pressButtonWithTitle(arg);
        } else if (auto s = Application::shared().topActionSheet()) {
            ok = s->pressButtonWithTitle(arg);
        }
        if (!ok) return fail("no " + cmd + " button '" + arg + "'");
        r.log.push_back("pressed " + cmd + " button '" + arg + "'");
        return true;
    }
    if (cmd == "expect") {
        if (shownViewsWithText(window.get(), arg).empty()) return fail("nothing shows '" + arg + "'");
        r.log.push_back("saw '" + arg + "'");
        return true;
    }
    if (cmd == "shake") {
        window->shake();
        r.log.push_back("shook");
        return true;
    }
    if (cmd == "shot") {
        // Names come from the script: plain file names only.
        std::string name = arg + ".png";
        if (shotsDir_.empty()) return fail("no folder for screenshots (--shots DIR)");
        if (!files::isSafeName(name)) return fail("not a plain file name: " + arg);
        if (!files::makeDirectories(shotsDir_)) return fail("cannot make " + shotsDir_);
        auto path = files::safeJoin(shotsDir_, name);
        if (!path || !writeSnapshot(window.get(), *path)) return fail("cannot write " + name);
        r.shots.push_back(*path);
        r.log.push_back("wrote " + *path);
        return true;
    }
    return fail("unknown command '" + cmd + "'");
}

int runHeadless(const std::shared_ptr<ApplicationDelegate>& delegate, const HeadlessOptions& options) {
    auto& app = Application::shared();
    app.setDelegate(delegate);
    if (!app.launch()) {
        std::printf("razoz: the application did not finish launching\n");
        return 1;
    }
    settle();
    auto window = app.keyWindow();
    if (!window) {
        std::printf("razoz: the application showed no window\n");
        return 1;
    }
    Rect b = window->bounds();
    auto root = window->rootViewController();
    std::string rootName = "(none)";
    if (root) {
        const auto& controller = *root;
        rootName = className(typeid(controller));
    }
    std::printf("razoz: key window %.0f x %.0f points, root controller %s\n", b.width(), b.height(),
                rootName.c_str());
    int status = 0;
    if (!options.scriptPath.empty()) {
        ScriptRunner runner(options.shotsDir);
        ScriptResult r = runner.runFile(options.scriptPath);
        for (auto& l : r.log) std::printf("razoz: %s\n", l.c_str());
        if (!r.ok) {
            std::printf("razoz: script failed at %s\n", r.error.c_str());
            status = 2;
        }
    } else if (!options.shotsDir.empty()) {
        ScriptRunner runner(options.shotsDir);
        ScriptResult r = runner.runText("shot start");
        if (r.ok) std::printf("razoz: wrote %s\n", r.shots.front().c_str());
        else {
            std::printf("razoz: %s\n", r.error.c_str());
            status = 2;
        }
    }
    auto texts = shownTexts(window.get());
    std::printf("razoz: %zu texts on screen", texts.size());
    for (size_t i = 0; i < texts.size() && i < 8; ++i) std::printf("%s \"%s\"", i ? "," : ":", texts[i].c_str());
    std::printf("\n");
    app.terminate();
    return status;
}

}  // namespace kit::host
