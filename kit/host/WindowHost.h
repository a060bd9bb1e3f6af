#pragma once
// Shows the key window in a desktop window at twice its point size: the mouse is a
// finger (press, drag, release), typed text goes to the first responder, Backspace and
// Return are the keyboard's keys, and the picture refreshes as the run loop runs. The arrow
// keys hold the phone upright, upside down and on either side (the accelerometer), and Shift
// held adds a second finger mirrored about the point the mouse was at when Shift went down,
// so a person can pinch and turn.
#include <memory>
#include <string>
#include <vector>

#include "kit/graphics/Image.h"
#include "kit/ui/Application.h"

namespace kit::host {

class WindowHost {
public:
    WindowHost();
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // Opens the desktop window for the screen's size; false (and a log line) when the
    // video system cannot.
    bool open(const std::string& title = "Razoz");
    bool isOpen() const;
    // One frame: events, a turn of the run loop, and a new picture. False once the person
    // closed the window.
    bool frame();
    // The picture shown last (points at scale 2).
    ImagePtr lastFrame() const { return last_; }
    void close();
    // Window pixels to points.
    double scale() const { return 2.0; }

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
    ImagePtr last_;
};

struct WindowOptions {
    int maxFrames = 0;          // 0: until the window closes
    std::string lastShotPath;   // written after the last frame when set
    std::vector<std::string> scripts;  // played in the window first, in order
    std::string shotsDir;       // for the scripts' screenshots
};

// Launches the delegate and shows its key window until closed (after the scripts, for
// maxFrames frames when set), then prints the run summary. 0 on success.
int runWindow(const std::shared_ptr<ApplicationDelegate>& delegate, const WindowOptions& options);

}  // namespace kit::host
