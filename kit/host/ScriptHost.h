#pragma once
// Runs the application without a screen: launches the delegate, then plays a small
// script against the key window and writes screenshots.
//
// Script, one command a line ('#' starts a comment). A step that needs something on the
// screen waits for it: it pumps the run loop in real time until the thing is there or the
// step's time (`timeout`, 30 s unless set) is up, and then fails naming what it waited for.
// Every step ends by letting transitions finish and posted work run.
//   tap TEXT           waits until a view shows exactly that text with nothing over it and
//                      the app takes touches, then taps it (top-most)
//   tap X Y            a finger tap at a window point, once transitions finished and the
//                      app takes touches
//   drag X1 Y1 X2 Y2   a finger drag, the same way
//   type TEXT          typed into the first responder (waits for one that takes text)
//   return             the return key, the same way
//   backspace [N]      the delete key, N times, the same way
//   expect TEXT        waits until a view shows the text (covered or not)
//   until TEXT         waits until a view shows the text with nothing over it (no tap)
//   gone TEXT          waits until no view shows the text
//   alert TITLE        waits for the top alert to have a button with that title, presses it
//   sheet TITLE        the same for an action sheet
//   idle               waits until nothing is under way: no transition, nothing posted to the
//                      run loop or due on it within 3 s (repeating timers aside), no network
//                      request or other background job (long jobs parked waiting aside)
//   timeout SECONDS    how long each later waiting step waits (0: look once)
//   wait SECONDS       the run loop runs for that long (prefer a wait for a condition)
//   shake              a shake of the device
//   shot NAME          once transitions finished and layout is done, writes DIR/NAME.png of
//                      the key window (plain file names only)
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/foundation/Clock.h"
#include "kit/ui/Application.h"

namespace kit::host {

struct ScriptResult {
    bool ok = true;
    int failedLine = 0;        // 1-based; 0 when nothing failed
    std::string error;
    std::vector<std::string> shots;  // paths written
    std::vector<std::string> log;    // one line per command done
};

class ScriptRunner {
public:
    static constexpr double kDefaultTimeoutSeconds = 30;

    // Screenshots go to shotsDir (made when missing).
    explicit ScriptRunner(std::string shotsDir);
    // `name` (a file's path, say) names the script's lines in errors and in the run summary's
    // longest stretches; without one they are "line N".
    ScriptResult runText(const std::string& script, const std::string& name = {});
    ScriptResult runFile(const std::string& path);

    // How long a waiting step waits; the script's `timeout` sets it too. 0 looks once.
    void setTimeoutSeconds(double seconds) { timeoutSeconds_ = seconds; }
    // Shows the screen (a window's frame): called after every step and, while a step waits,
    // instead of a short wait. False when there is no screen any more (the window closed).
    void setFrame(std::function<bool()> frame) { frame_ = std::move(frame); }
    double timeoutSeconds() const { return timeoutSeconds_; }

private:
    bool runLine(const std::string& line, ScriptResult& r);
    // Pumps the run loop until `ready` holds (looked at with the window laid out) or the
    // step's time is up.
    bool waitFor(const std::function<bool()>& ready) const;
    std::string waited() const;

    bool tap(const std::string& arg, ScriptResult& r);
    bool drag(const std::string& arg, ScriptResult& r);
    bool typing(const std::string& cmd, const std::string& arg, ScriptResult& r);
    bool waitForText(const std::string& cmd, const std::string& arg, ScriptResult& r);
    bool press(const std::string& cmd, const std::string& arg, ScriptResult& r);
    bool idle(ScriptResult& r);
    bool shot(const std::string& arg, ScriptResult& r);

    std::string shotsDir_;
    double timeoutSeconds_ = kDefaultTimeoutSeconds;
    std::function<bool()> frame_;
};

// Lets pending transitions finish and posted work run (up to `timeout` of real time), then
// lays out the key window. False when it did not settle in time.
bool settle(Clock::Duration timeout = seconds(5));

// What keeps the app from being idle, e.g. "2 background jobs, 1 transition"; empty when idle.
std::string busyWith();

// The screen on top, for the run summary: the class of the top view controller (through
// presented controllers, navigation stacks and shown children) and its title.
std::string screenName();

// The run summary's lines on the main thread's longest stretches of work, each with the step
// and the screen it happened on: the `count` longest, and any other kept one over 100 ms; then
// the main thread's processor time since the start (call on the main thread). The first and the
// last line's forms are read by the robustness tests.
void printLongestWork(size_t count = 5);

struct HeadlessOptions {
    std::vector<std::string> scripts;  // played in order, each from where the last one ended
    std::string shotsDir;    // empty: no screenshots
};

// Launches the delegate, runs the script and prints what happened. 0 on success.
int runHeadless(const std::shared_ptr<ApplicationDelegate>& delegate, const HeadlessOptions& options);

// What both hosts do first: the app launched with the launch measured and settled; false, with
// a line printed, when it did not finish launching or showed no window.
bool launchAndSettle(const std::shared_ptr<ApplicationDelegate>& delegate);
// Plays the scripts in order, printing what each logged; 2 once one fails (the rest are not
// played), else 0.
int playScripts(ScriptRunner& runner, const std::vector<std::string>& scripts);

}  // namespace kit::host
