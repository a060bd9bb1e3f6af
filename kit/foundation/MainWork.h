#pragma once
// The longest stretch the main thread worked without coming back to its run loop, for the
// hosts' run summary. A piece of work is a posted function, a timer's firing, or what a host
// marks with a MainWork; nested pieces count as one, and a loop run inside a piece ends the
// stretch each time it waits. Measured in the main thread's processor time, so that a loaded
// machine does not lengthen it; other threads' work is not counted.

namespace kit {

struct MainWorkStretch {
    double seconds = 0;
    const char* what = "";  // the outermost piece's name
};

class MainWork {
public:
    explicit MainWork(const char* what);
    ~MainWork();
    MainWork(const MainWork&) = delete;
    MainWork& operator=(const MainWork&) = delete;

    // The longest so far in this process (call on the main thread).
    static MainWorkStretch longest();

private:
    bool counted_;
};

}  // namespace kit
