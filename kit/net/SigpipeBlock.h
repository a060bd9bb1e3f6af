#pragma once
// Writing to a socket whose peer went away raises SIGPIPE, which would end the process. A
// thread that talks to a server holds one of these around the exchange: SIGPIPE is blocked
// for the thread meanwhile, and one that arrived in that time is swallowed before the old
// mask comes back.
#include <signal.h>

namespace kit {

class SigpipeBlock {
public:
    SigpipeBlock();
    ~SigpipeBlock();
    SigpipeBlock(const SigpipeBlock&) = delete;
    SigpipeBlock& operator=(const SigpipeBlock&) = delete;

private:
    sigset_t pipe_;
    sigset_t old_;
    bool pendingBefore_ = false;  // not ours to swallow
};

}  // namespace kit
