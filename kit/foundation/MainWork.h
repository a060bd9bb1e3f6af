#pragma once
// The longest stretches the main thread worked without coming back to its run loop, for the
// hosts' run summary. A piece of work is a posted function, a timer's firing, or what a host
// marks with a MainWork; nested pieces count as one, and a loop run inside a piece ends the
// stretch each time it waits. Measured in the main thread's processor time, so that a loaded
// machine does not lengthen it; other threads' work is not counted.
//
// Each kept stretch carries what the user was doing (the step the host named last) and the
// screen it ended on, so that a slow step can be found from the summary alone.
#include <functional>
#include <string>
#include <vector>

namespace kit {

struct MainWorkStretch {
    double seconds = 0;
    const char* what = "";  // the outermost piece's name
    std::string step;       // the host's step under way then; empty before the first
    std::string screen;     // the host's name for the screen at the stretch's end
};

class MainWork {
public:
    // How many of the longest stretches are kept.
    static constexpr size_t kKept = 20;

    explicit MainWork(const char* what);
    ~MainWork();
    MainWork(const MainWork&) = delete;
    MainWork& operator=(const MainWork&) = delete;

    // The longest so far in this process (call on the main thread).
    static MainWorkStretch longest();
    // The kKept longest so far, longest first.
    static std::vector<MainWorkStretch> longestStretches();

    // What the user is doing now, kept with the stretches that follow (main thread).
    static void setStep(std::string step);
    // Names the screen; asked only when a stretch enters the kept ones, so it may be slow.
    static void setScreenNamer(std::function<std::string()> namer);

private:
    bool counted_;
};

}  // namespace kit
