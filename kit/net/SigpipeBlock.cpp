/*
 * The constructor blocks SIGPIPE for the calling thread and notes whether one was already pending.
 * The destructor takes a SIGPIPE that became pending in the meantime with a zero-timeout
 * sigtimedwait, then restores the saved mask. Both must therefore run on the same thread.
 */
#include "kit/net/SigpipeBlock.h"

#include <pthread.h>

#include <cerrno>

namespace kit {

SigpipeBlock::SigpipeBlock() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    sigset_t pending;
    sigpending(&pending);
    pendingBefore_ = sigismember(&pending, SIGPIPE) == 1;
}

SigpipeBlock::~SigpipeBlock() {
    if (!pendingBefore_) {
        sigset_t pending;
        sigpending(&pending);
        if (sigismember(&pending, SIGPIPE) == 1) {
            timespec zero{0, 0};
            while (sigtimedwait(&pipe_, nullptr, &zero) == -1 && errno == EINTR) {
            }
        }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
}

}  // namespace kit
