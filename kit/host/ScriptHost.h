#pragma once
// Runs the application without a screen: launches the delegate, then plays a small
// script against the key window and writes screenshots.
//
// Script, one command a line ('#' starts a comment):
//   tap X Y            a finger tap at a window point
//   tap TEXT           a tap on the shown view with exactly that text (top-most)
//   drag X1 Y1 X2 Y2   a finger drag
//   type TEXT          typed into the first responder
//   return             the return key
//   backspace [N]      the delete key
//   wait SECONDS       the run loop runs for that long
//   alert TITLE        presses the shown alert's button with that title
//   sheet TITLE        the same for an action sheet
//   expect TEXT        fails unless a view shows the text
//   shake              a shake of the device
//   shot NAME          writes DIR/NAME.png of the key window (plain file names only)
#include <memory>
#include <string>
#include <vector>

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
    // Screenshots go to shotsDir (made when missing).
    explicit ScriptRunner(std::string shotsDir);
    ScriptResult runText(const std::string& script);
    ScriptResult runFile(const std::string& path);

private:
    bool runLine(const std::string& line, ScriptResult& r);
    std::string shotsDir_;
};

// Lets the run loop and pending transitions settle (a few turns, then lays out).
void settle();

struct HeadlessOptions {
    std::string scriptPath;  // empty: no script
    std::string shotsDir;    // empty: no screenshots
};

// Launches the delegate, runs the script and prints what happened. 0 on success.
int runHeadless(const std::shared_ptr<ApplicationDelegate>& delegate, const HeadlessOptions& options);

}  // namespace kit::host
