/*
 * Plays a text script against the headless app's key window and prints a run summary. runText
 * trims each line, skips blanks and '#' lines, and names the step for MainWork so main-thread
 * stretches can be traced to it. It then hands the line to runLine, which sends it to one handler
 * per command and lets the app settle before the next line. Handlers that need something on screen
 * go through waitFor. It drains the run loop, checks a condition and then either idles 5 ms or
 * shows a frame, until the condition holds or timeoutSeconds_ runs out. runHeadless launches the
 * app, plays the scripts or takes one screenshot, prints what is shown and the longest main-thread
 * work, and terminates the app.
 */
#include "kit/host/ScriptHost.h"

#include <cxxabi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <typeinfo>

#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/MainWork.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/graphics/Snapshot.h"
#include "kit/net/OutsidePictures.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Snapshot.h"
#include "kit/ui/TextInput.h"
#include "kit/ui/Transition.h"
#include "kit/ui/ViewQuery.h"
#include "kit/ui/Window.h"

namespace kit::host {

namespace {

// Strips spaces, tabs and carriage returns from both ends, so CRLF scripts parse like LF ones; a
// line of only whitespace becomes empty.
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// True only for exactly `count` numbers with nothing after them. For count 2, "10 20" passes, "10"
// fails, and "1 2x" fails because reading stops at 'x' before the end of input.
bool parseNumbers(const std::string& s, std::vector<double>& out, size_t count) {
    std::istringstream in(s);
    out.clear();
    double v;
    while (in >> v) out.push_back(v);
    return out.size() == count && in.eof();
}

// A readable class name for the run's summary.
std::string className(const std::type_info& t) {
    // Demangles the type name, keeping the raw mangled name if demangling fails; the buffer comes
    // from malloc and is freed here.
    int status = 0;
    char* name = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : t.name();
    std::free(name);
    return out;
}

// Layout counts as its own piece of main-thread work; with no key window, nothing is laid out.
void layoutKeyWindow() {
    MainWork piece("layout");
    if (auto w = Application::shared().keyWindow()) w->layoutIfNeeded();
}

// One-shot delays this close count as work under way (a gesture's wait for a second tap,
// a shutter's flash, a notice's hide); farther ones and repeating timers are the app at rest.
constexpr double kIdleHorizonSeconds = 3;
// Caps the settle after each step: with timeout 30 a step settles for at most 5 s, with timeout 2
// for at most 2 s, and with timeout 0 it does not settle.
constexpr double kAfterStepSettleSeconds = 5;

// Runs what is due now, a bounded number of turns (a post that posts again must not hold
// the script).
void drain(RunLoop& loop) {
    // At most 50 turns, each followed by a layout so the next turn sees current frames. The last
    // layout runs even when no work was due.
    for (int i = 0; i < 50 && loop.runOnce(); ++i) layoutKeyWindow();
    layoutKeyWindow();
}

// Only work due right now counts here, unlike busyWith, which also counts work due within 3 s.
bool quiet() { return transitions::pending() == 0 && RunLoop::current().pendingWork(seconds(0)) == 0; }

bool takesTouches() {
    auto& app = Application::shared();
    return app.keyWindow() && quiet() && !app.isIgnoringInteractionEvents();
}

// counted(1, "transition") gives "1 transition"; counted(2, "transition") gives "2 transitions".
std::string counted(size_t n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// The top-most view showing the text with nothing over it, and where to press it.
bool uncoveredText(const std::string& text, Point* at) {
    auto window = Application::shared().keyWindow();
    if (!window) return false;
    auto views = shownViewsWithText(window.get(), text);
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        Point p;
        if (tapPointFor(*it, p)) {
            if (at) *at = p;
            return true;
        }
    }
    return false;
}

// Covered or not, any shown view counts; with no key window the answer is false.
bool showsText(const std::string& text) {
    auto window = Application::shared().keyWindow();
    return window && !shownViewsWithText(window.get(), text).empty();
}

// {"a", "b"} gives "a, b"; an empty list gives "".
std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (auto& p : parts) out += (out.empty() ? "" : ", ") + p;
    return out;
}

// Why a touch would not land as meant now.
std::string notTakingTouches() {
    std::vector<std::string> parts;
    if (Application::shared().isIgnoringInteractionEvents()) parts.push_back("the app ignores touches");
    if (size_t n = transitions::pending()) parts.push_back(counted(n, "transition"));
    if (size_t n = RunLoop::current().pendingWork(seconds(0))) parts.push_back(counted(n, "piece") + " of run-loop work due");
    return joined(parts);
}

}  // namespace

// Each check first drains what is due and then asks whether anything is still pending. The window
// is laid out afterwards, settled or not.
bool settle(Clock::Duration timeout) {
    auto& loop = RunLoop::current();
    bool settled = loop.runUntil(
        [&] {
            drain(loop);
            return quiet();
        },
        timeout);
    layoutKeyWindow();
    return settled;
}

std::string busyWith() {
    // The pool first: a job posts its reply before it counts as done, so once the pool is
    // seen empty, every reply is already on the loop.
    std::vector<std::string> parts;
    if (size_t n = WorkerPool::shared().busyCount()) parts.push_back(counted(n, "background job"));
    if (size_t n = outside_pictures::busyCount()) parts.push_back(counted(n, "picture decode"));
    if (size_t n = RunLoop::current().pendingWork(seconds(kIdleHorizonSeconds)))
        parts.push_back(counted(n, "piece") + " of run-loop work");
    if (size_t n = transitions::pending()) parts.push_back(counted(n, "transition"));
    return joined(parts);
}

ScriptRunner::ScriptRunner(std::string shotsDir) : shotsDir_(std::move(shotsDir)) {}

// A file that cannot be read gives ok false with failedLine left at 0, since no line ran.
ScriptResult ScriptRunner::runFile(const std::string& path) {
    auto text = files::read(path);
    if (!text) {
        ScriptResult r;
        r.ok = false;
        r.error = "cannot read the script " + path;
        return r;
    }
    return runText(*text, path);
}

// Counts every line, blank and comment lines too, so failedLine and "line N" match the file. Stops
// at the first failing line, keeping the log of the lines done before it.
ScriptResult ScriptRunner::runText(const std::string& script, const std::string& name) {
    ScriptResult r;
    std::istringstream in(script);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::string t = trim(line);
        if (t.empty() || t[0] == '#') continue;
        const std::string where = (name.empty() ? "" : name + " ") + "line " + std::to_string(number);
        MainWork::setStep(where + " (" + t + ")");
        if (!runLine(t, r)) {
            r.ok = false;
            r.failedLine = number;
            r.error = where + " (" + t + "): " + r.error;
            return r;
        }
        // Bounded: the next step waits for what it needs itself.
        settle(seconds(std::min(timeoutSeconds_, kAfterStepSettleSeconds)));
        if (frame_ && !frame_()) {
            r.ok = false;
            r.failedLine = number;
            r.error = where + " (" + t + "): the screen closed";
            return r;
        }
    }
    return r;
}

// Climbs from the root controller to the top one. At each level it takes the presented controller
// first, then a navigation stack's top, then the last visible child.
std::string screenName() {
    auto window = Application::shared().keyWindow();
    ViewControllerPtr vc = window ? window->rootViewController() : nullptr;
    if (!vc) return "no screen";
    // The 32-level cap bounds the climb even if the controllers form a loop.
    for (int depth = 0; depth < 32; ++depth) {
        ViewControllerPtr next = vc->presentedViewController();
        if (!next) {
            if (auto* nav = dynamic_cast<NavigationController*>(vc.get())) next = nav->topViewController();
        }
        if (!next) {
            // A container showing one of its children (tabs, pages): the last one shown.
            for (auto& child : vc->childViewControllers())
                if (child->isVisible()) next = child;
        }
        // A controller that gives back itself would never end the climb, so the walk stops there.
        if (!next || next == vc) break;
        vc = next;
    }
    const auto& controller = *vc;
    std::string out = className(typeid(controller));
    const std::string& title = vc->title().empty() ? vc->navigationItem().title() : vc->title();
    if (!title.empty()) out += " \"" + title + "\"";
    if (Application::shared().topAlert()) out += " under an alert";
    return out;
}

namespace {
// "a tap at scripts/tour/x.txt line 12 (tap 拍照), on CameraViewController"
std::string described(const MainWorkStretch& s) {
    std::string out = s.what;
    out += " at " + (s.step.empty() ? std::string("the start") : s.step);
    if (!s.screen.empty()) out += ", on " + s.screen;
    return out;
}
}  // namespace

// The kept stretches are taken as longest first: front() is printed as the longest, and the
// extension loop stops at the first stretch of 100 ms or less. Example: with count 5 and ten kept
// stretches where the 6th and 7th are over 100 ms and the 8th is not, seven are listed.
void printLongestWork(size_t count) {
    const auto stretches = MainWork::longestStretches();
    const MainWorkStretch longest = stretches.empty() ? MainWorkStretch{} : stretches.front();
    std::printf("razoz: longest main-thread work %.3f s (%s)\n", longest.seconds,
                stretches.empty() ? longest.what : described(longest).c_str());
    // Past the count, every other kept one a person would feel as lag (over 100 ms).
    constexpr double kFelt = 0.1;
    while (count < stretches.size() && stretches[count].seconds > kFelt) ++count;
    count = std::min(count, stretches.size());
    if (count > 0) std::printf("razoz: the %zu longest stretches of main-thread work:\n", count);
    for (size_t i = 0; i < count; ++i)
        std::printf("razoz:   %zu. %.3f s  %s\n", i + 1, stretches[i].seconds, described(stretches[i]).c_str());
    // The sum beside the peaks: many short pieces can cost the main thread more than one long one.
    timespec cpu{};
    // This clock measures the calling thread, so the total is the main thread's only when called
    // there.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    std::printf("razoz: main-thread CPU %.3f s in all\n", double(cpu.tv_sec) + double(cpu.tv_nsec) * 1e-9);
}

// The condition is always checked at least once, after a drain, so timeout 0 looks once. The
// deadline uses the steady clock, and a negative timeout counts as 0.
bool ScriptRunner::waitFor(const std::function<bool()>& ready) const {
    auto& loop = RunLoop::current();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                                  seconds(std::max(0.0, timeoutSeconds_)));
    for (;;) {
        drain(loop);
        {
            // The condition runs as its own MainWork piece, so a costly look at the screen shows
            // in the summary.
            MainWork piece("a look at the screen");
            if (ready()) return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        // Without a frame callback it idles 5 ms in the run loop; with one, a frame replaces that
        // idle, and a closed screen ends the wait as a failure.
        if (!frame_) loop.runFor(std::chrono::milliseconds(5));
        else if (!frame_()) return false;
    }
}

// With timeout 30 this gives " (waited 30 s)", appended to each failure message after a wait.
std::string ScriptRunner::waited() const {
    std::ostringstream out;
    out << " (waited " << timeoutSeconds_ << " s)";
    return out.str();
}

// The command ends at the first space or tab, and the rest, trimmed, is its argument. Every
// command fails while there is no key window.
bool ScriptRunner::runLine(const std::string& line, ScriptResult& r) {
    size_t space = line.find_first_of(" \t");
    std::string cmd = line.substr(0, space);
    std::string arg = space == std::string::npos ? std::string() : trim(line.substr(space));
    if (!Application::shared().keyWindow()) {
        r.error = "no key window";
        return false;
    }
    // Lays out before dispatch so views added by the last step have frames before they are
    // searched or tapped.
    layoutKeyWindow();
    if (cmd == "tap") return tap(arg, r);
    if (cmd == "drag") return drag(arg, r);
    if (cmd == "type" || cmd == "return" || cmd == "backspace") return typing(cmd, arg, r);
    if (cmd == "expect" || cmd == "until" || cmd == "gone") return waitForText(cmd, arg, r);
    if (cmd == "alert" || cmd == "sheet") return press(cmd, arg, r);
    if (cmd == "idle") return idle(r);
    if (cmd == "shot") return shot(arg, r);
    std::vector<double> n;
    if (cmd == "wait" || cmd == "timeout") {
        if (!parseNumbers(arg, n, 1) || n[0] < 0 || n[0] > 600) {
            r.error = cmd + " takes seconds (0 to 600)";
            return false;
        }
        // `wait` runs the loop directly, without frame callbacks; `timeout` only changes the time
        // later waiting steps get.
        if (cmd == "wait") RunLoop::current().runFor(seconds(n[0]));
        else timeoutSeconds_ = n[0];
        r.log.push_back((cmd == "wait" ? "waited " : "timeout ") + arg + " s");
        return true;
    }
    if (cmd == "shake") {
        MainWork piece("a shake");
        Application::shared().keyWindow()->shake();
        r.log.push_back("shook");
        return true;
    }
    r.error = "unknown command '" + cmd + "'";
    return false;
}

// The argument is a point only when it is exactly two numbers, so "tap 12" taps a view showing
// "12".
bool ScriptRunner::tap(const std::string& arg, ScriptResult& r) {
    if (arg.empty()) {
        r.error = "tap needs a point or a text";
        return false;
    }
    std::vector<double> n;
    if (parseNumbers(arg, n, 2)) {
        if (!waitFor(takesTouches)) {
            r.error = "no touches taken: " + notTakingTouches() + waited();
            return false;
        }
        MainWork piece("a tap");
        Application::shared().keyWindow()->tap({n[0], n[1]});
        r.log.push_back("tapped at " + arg);
        return true;
    }
    Point p;
    if (!waitFor([&] { return takesTouches() && uncoveredText(arg, &p); })) {
        // After a failed wait the conditions are checked again, and the error names the first that
        // fails: absent, then covered, then not taking touches.
        if (!showsText(arg)) r.error = "no view shows '" + arg + "'";
        else if (!uncoveredText(arg, nullptr)) r.error = "'" + arg + "' is covered";
        else r.error = "'" + arg + "' is shown but no touches taken: " + notTakingTouches();
        r.error += waited();
        return false;
    }
    MainWork piece("a tap");
    Application::shared().keyWindow()->tap(p);
    r.log.push_back("tapped '" + arg + "'");
    return true;
}

bool ScriptRunner::drag(const std::string& arg, ScriptResult& r) {
    std::vector<double> n;
    if (!parseNumbers(arg, n, 4)) {
        r.error = "drag needs four numbers";
        return false;
    }
    if (!waitFor(takesTouches)) {
        r.error = "no touches taken: " + notTakingTouches() + waited();
        return false;
    }
    MainWork piece("a drag");
    Application::shared().keyWindow()->drag({n[0], n[1]}, {n[2], n[3]});
    r.log.push_back("dragged " + arg);
    return true;
}

// `input` holds the text input found by the last successful check. The backspace count is checked
// only after one is found.
bool ScriptRunner::typing(const std::string& cmd, const std::string& arg, ScriptResult& r) {
    TextInput* input = nullptr;
    if (!waitFor([&] {
            auto window = Application::shared().keyWindow();
            input = window ? dynamic_cast<TextInput*>(window->firstResponder()) : nullptr;
            return input != nullptr;
        })) {
        r.error = "nothing takes typing" + waited();
        return false;
    }
    std::vector<double> n;
    MainWork piece("typing");
    if (cmd == "type") {
        input->insertText(arg);
    } else if (cmd == "return") {
        input->pressReturn();
    } else {
        int times = 1;
        if (!arg.empty() && (!parseNumbers(arg, n, 1) || n[0] < 1)) {
            r.error = "backspace takes a count";
            return false;
        }
        if (!arg.empty()) times = int(n[0]);
        // "backspace 3" deletes three times; "backspace 2.7" deletes twice by truncation;
        // "backspace 0" fails.
        for (int i = 0; i < times; ++i) input->deleteBackward();
    }
    r.log.push_back(cmd + (arg.empty() ? "" : " " + arg));
    return true;
}

// `expect` waits for the text covered or not, `until` for it uncovered, and `gone` for its
// absence.
bool ScriptRunner::waitForText(const std::string& cmd, const std::string& arg, ScriptResult& r) {
    if (arg.empty()) {
        r.error = cmd + " needs a text";
        return false;
    }
    if (cmd == "gone") {
        if (!waitFor([&] { return !showsText(arg); })) {
            r.error = "'" + arg + "' is still shown" + waited();
            return false;
        }
        r.log.push_back("'" + arg + "' gone");
        return true;
    }
    const bool uncovered = cmd == "until";
    if (!waitFor([&] { return uncovered ? uncoveredText(arg, nullptr) : showsText(arg); })) {
        // A final check tells a text that is shown but covered from one that is not shown at all.
        r.error = showsText(arg) ? "'" + arg + "' is covered" : "nothing shows '" + arg + "'";
        r.error += waited();
        return false;
    }
    r.log.push_back("saw '" + arg + "'");
    return true;
}

// Waits for a quiet app and a top alert or sheet listing the title. The press's own result counts
// too, so a press that does nothing fails like a missing button.
bool ScriptRunner::press(const std::string& cmd, const std::string& arg, ScriptResult& r) {
    auto& app = Application::shared();
    auto hasButton = [&](const std::vector<std::string>& titles) {
        return std::find(titles.begin(), titles.end(), arg) != titles.end();
    };
    auto ready = [&] {
        if (!quiet()) return false;
        if (cmd == "alert") return app.topAlert() && hasButton(app.topAlert()->buttonTitles());
        return app.topActionSheet() && hasButton(app.topActionSheet()->buttonTitles());
    };
    bool ok = waitFor(ready);
    MainWork piece("a button press");
    // When the wait fails, nothing is pressed.
    if (ok) ok = cmd == "alert" ? app.topAlert()->pressButtonWithTitle(arg)
                                : app.topActionSheet()->pressButtonWithTitle(arg);
    if (!ok) {
        r.error = "no " + cmd + " button '" + arg + "'" + waited();
        return false;
    }
    r.log.push_back("pressed " + cmd + " button '" + arg + "'");
    return true;
}

bool ScriptRunner::idle(ScriptResult& r) {
    if (!waitFor([] { return busyWith().empty(); })) {
        r.error = "not idle: " + busyWith() + waited();
        return false;
    }
    r.log.push_back("idle");
    return true;
}

// The argument checks come before any waiting, so a missing folder or a bad name fails at once.
bool ScriptRunner::shot(const std::string& arg, ScriptResult& r) {
    // Names come from the script: plain file names only.
    std::string name = arg + ".png";
    if (shotsDir_.empty()) {
        r.error = "no folder for screenshots (--shots DIR)";
        return false;
    }
    if (!files::isSafeName(name)) {
        r.error = "not a plain file name: " + arg;
        return false;
    }
    if (!waitFor([] { return quiet() && Application::shared().keyWindow(); })) {
        r.error = "the screen did not settle: " + busyWith() + waited();
        return false;
    }
    if (!files::makeDirectories(shotsDir_)) {
        r.error = "cannot make " + shotsDir_;
        return false;
    }
    auto path = files::safeJoin(shotsDir_, name);
    // The drawing is the app's work (a window draws the same every frame); the file is the
    // host's, and no phone writes one.
    ImagePtr picture;
    {
        // Only the drawing is timed as main-thread work; the PNG write below is outside the piece.
        MainWork piece("a screenshot's drawing");
        picture = snapshot(Application::shared().keyWindow().get());
    }
    // A failed path join, drawing or write all give the same error.
    if (!path || !picture || !writePngFile(picture, *path)) {
        r.error = "cannot write " + name;
        return false;
    }
    r.shots.push_back(*path);
    r.log.push_back("wrote " + *path);
    return true;
}

// The screen namer and step label are set before launching so stretches during the launch are
// labelled. The settle's result is ignored; only a missing window fails.
bool launchAndSettle(const std::shared_ptr<ApplicationDelegate>& delegate) {
    auto& app = Application::shared();
    app.setDelegate(delegate);
    MainWork::setScreenNamer(screenName);
    MainWork::setStep("the launch");
    bool launched;
    {
        MainWork piece("the launch");
        launched = app.launch();
    }
    if (!launched) {
        std::printf("razoz: the application did not finish launching\n");
        return false;
    }
    settle();
    if (!app.keyWindow()) {
        std::printf("razoz: the application showed no window\n");
        return false;
    }
    return true;
}

// One runner serves all scripts, so a `timeout` set in one script still holds in the next.
int playScripts(ScriptRunner& runner, const std::vector<std::string>& scripts) {
    for (auto& script : scripts) {
        ScriptResult r = runner.runFile(script);
        // The log is printed before a failure is reported, so the lines that succeeded stay
        // visible.
        for (auto& l : r.log) std::printf("razoz: %s\n", l.c_str());
        if (!r.ok) {
            std::printf("razoz: script failed at %s\n", r.error.c_str());
            return 2;
        }
    }
    return 0;
}

// Returns 1 when the launch fails and 2 when a script or the startup screenshot fails. With no
// scripts but a folder, it writes start.png.
int runHeadless(const std::shared_ptr<ApplicationDelegate>& delegate, const HeadlessOptions& options) {
    if (!launchAndSettle(delegate)) return 1;
    auto& app = Application::shared();
    auto window = app.keyWindow();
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
    if (!options.scripts.empty()) {
        ScriptRunner runner(options.shotsDir);
        status = playScripts(runner, options.scripts);
    } else if (!options.shotsDir.empty()) {
        ScriptRunner runner(options.shotsDir);
        ScriptResult r = runner.runText("shot start");
        // A successful "shot start" has pushed its path, so front() exists.
        if (r.ok) std::printf("razoz: wrote %s\n", r.shots.front().c_str());
        else {
            std::printf("razoz: %s\n", r.error.c_str());
            status = 2;
        }
    }
    auto texts = shownTexts(window.get());
    std::printf("razoz: %zu texts on screen", texts.size());
    // Lists at most eight texts after the count, e.g. "3 texts on screen: "A", "B", "C"".
    for (size_t i = 0; i < texts.size() && i < 8; ++i) std::printf("%s \"%s\"", i ? "," : ":", texts[i].c_str());
    std::printf("\n");
    MainWork::setStep("the end");
    printLongestWork();
    // Out at once: the robustness tests time quitting from the summary.
    std::fflush(stdout);
    app.terminate();
    return status;
}

}  // namespace kit::host
