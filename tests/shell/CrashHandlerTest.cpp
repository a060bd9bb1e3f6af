/*
 * Exercises the crash-reporting path by letting each failure happen in a forked child that first
 * calls installCrashHandlers and then fails. The parent reads the child's wait status, then calls
 * recoverCrashRecords to move any record left at crashRecordPath into the first run-time log file,
 * and matches that log text. The state shared between child and parent is the temporary home's
 * documents directory, where the record file and the log both live. Other tests check that SIGPIPE
 * is survivable, that the record file has owner-only permissions, that the failure cap holds, that
 * a record joins the end of the log, and that a caught exception's type name and reason are read.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <future>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>

#include "Classes/ExceptionReportting/Reporting.h"
#include "Classes/ExceptionReportting/RuntimeReportting.h"
#include "Classes/ExceptionReportting/UncaughtExceptionHandler.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/WorkerPool.h"
#include "tests/support/TempHome.h"
#include "tests/support/TimeScale.h"

namespace {

// Every failure happens in a forked child; the test process never installs the handlers.
int statusOfChild(const std::function<void()>& body) {
    // Empties stdio buffers before forking so the child's copy starts with nothing pending and
    // cannot write the parent's output a second time.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    // The child runs the body, and _exit skips atexit handlers and static destructors, so exit
    // status 0 means the body returned without failing.
    if (pid == 0) {
        body();
        ::_exit(0);
    }
    // Callers decode this with WIFSIGNALED/WTERMSIG or WIFEXITED/WEXITSTATUS.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

// A distinct type, so that appExceptionFromCurrent's type name can be checked against "(anonymous
// namespace)::OddFailure".
struct OddFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void throwOddFailure() { throw OddFailure("the fryer caught fire"); }
// An exception leaving a noexcept function goes straight to std::terminate.
void failUncaught() noexcept { throwOddFailure(); }

// A real fault: a store to a page that allows no access (sanitizers let it through).
void touchForbiddenPage() {
    // The page allows no access, so the volatile store faults with SIGSEGV and cannot be optimised
    // away.
    void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
}

// Deep enough to exhaust any stack; the flag keeps the compiler from seeing an endless loop.
volatile bool gKeepRecursing = true;
// Each frame holds a 1024-byte volatile array, and the addition after the call keeps it from being
// a tail call, so the stack grows until it overflows.
int recurse(int depth) {
    volatile char frame[1024];
    // The modulo keeps the index in 0..1023; depth 1500, for example, writes frame[476].
    frame[depth % sizeof frame] = static_cast<char>(depth);
    if (!gKeepRecursing) return frame[0];
    return recurse(depth + 1) + frame[depth % sizeof frame];
}

// Keeps only the permission bits, so an owner read/write file gives 0600; a failed stat gives 0,
// which never equals 0600.
unsigned modeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// A missing log file reads as "", which lets tests compare an unrecorded run against the empty
// string.
std::string runtimeLog() {
    return kit::files::read(kit::files::join(kit::Paths::documents(), "runtime_reporting/runtime_reporting-0"))
        .value_or("");
}

class CrashHandlerTest : public ::testing::Test {
protected:
    razoz::test::TempHome home_;
};

TEST_F(CrashHandlerTest, FatalSignalIsRecordedThenEndsTheProcessWithIt) {
    struct Case {
        const char* name;
        int signal;
        std::function<void()> fail;
    };
    const std::vector<Case> cases = {
        {"real segmentation fault", SIGSEGV, [] { touchForbiddenPage(); }},
        {"abort", SIGABRT, [] { std::abort(); }},
        {"floating-point exception", SIGFPE, [] { ::raise(SIGFPE); }},
        {"illegal instruction", SIGILL, [] { ::raise(SIGILL); }},
        {"bus error", SIGBUS, [] { ::raise(SIGBUS); }},
        // Only a handler on its own stack can run once the stack is gone.
        {"stack overflow", SIGSEGV, [] { recurse(0); }},
        {"stack overflow on a worker", SIGSEGV,
         [] {
             kit::WorkerPool pool(1, 1);
             pool.post([] { recurse(0); });
             // A worker without its own signal stack dies unrecorded: no hang either way.
             ::alarm(unsigned(10 * razoz::test::timeScale()));
             for (;;) ::pause();
         }},
    };
    for (const Case& c : cases) {
        // Clearing the directory before each case leaves only this case's record, so event_id is 0
        // and a full regex_match holds.
        kit::files::removeAll(kit::files::join(kit::Paths::documents(), "runtime_reporting"));
        const int status = statusOfChild([&] {
            installCrashHandlers();
            c.fail();
        });
        // A signalled status requires the handler to let the original signal end the child rather
        // than exiting normally.
        ASSERT_TRUE(WIFSIGNALED(status)) << c.name << " status " << status;
        EXPECT_EQ(WTERMSIG(status), c.signal) << c.name;

        // The next launch carries the record into the run-time log.
        ASSERT_TRUE(recoverCrashRecords());
        // For SIGABRT on Linux the whole log must read "event_id=0&event_time=<digits>&Signal 6
        // was raised.\r\n"; the dot is escaped.
        const std::string expected = "event_id=0&event_time=[0-9]+&Signal " + std::to_string(c.signal) + " was raised\\.\r\n";
        EXPECT_TRUE(std::regex_match(runtimeLog(), std::regex(expected))) << c.name << ": " << runtimeLog();
        // Recovery deletes the record once it has moved it into the log.
        EXPECT_FALSE(kit::files::exists(crashRecordPath()));
    }
}

TEST_F(CrashHandlerTest, UncaughtExceptionIsRecordedWithItsReasonThenAborts) {
    const int status = statusOfChild([] {
        // The crash handler installed last takes the one slot from the statistics client.
        setUncaughtExceptionHandler(reportingExceptionCallback);
        installCrashHandlers();
        failUncaught();
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    // std::terminate ends in abort, so the child still dies by SIGABRT after the reason has been
    // recorded.
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    ASSERT_TRUE(recoverCrashRecords());
    EXPECT_TRUE(std::regex_match(runtimeLog(), std::regex("event_id=0&event_time=[0-9]+&the fryer caught fire\r\n")))
        << runtimeLog();
}

TEST_F(CrashHandlerTest, ExceptionOnAWorkerIsRecordedWhileTheMainThreadIsStuck) {
    const int status = statusOfChild([] {
        installCrashHandlers();
        // A handler that waited for the main thread would hang until this alarm ends it.
        ::alarm(unsigned(10 * razoz::test::timeScale()));
        // The promise is never set, so the main thread blocks for good while the detached thread
        // throws out of a noexcept function.
        std::promise<void> never;
        std::thread([] { failUncaught(); }).detach();
        never.get_future().wait();
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    ASSERT_TRUE(recoverCrashRecords());
    EXPECT_TRUE(std::regex_match(runtimeLog(), std::regex("event_id=0&event_time=[0-9]+&the fryer caught fire\r\n")))
        << runtimeLog();
}

TEST_F(CrashHandlerTest, ABrokenPipeIsAFailedWriteNotACrash) {
    const int status = statusOfChild([] {
        installCrashHandlers();
        int ends[2];
        // Exit code 2 marks a pipe that could not be made; 3 marks a write that did not fail with
        // EPIPE.
        if (::pipe(ends) != 0) ::_exit(2);
        ::close(ends[0]);
        const bool failed = ::write(ends[1], "x", 1) == -1 && errno == EPIPE;
        ::raise(SIGPIPE);
        ::_exit(failed ? 0 : 3);
    });
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(recoverCrashRecords());
    EXPECT_EQ(runtimeLog(), "");
}

TEST_F(CrashHandlerTest, RecordFileIsTheOwnersOnly) {
    const std::string path = crashRecordPath();
    const int status = statusOfChild([path] {
        // The mode is read after installation, so the record file must already exist with mode
        // 0600.
        installCrashHandlers();
        ::_exit(modeOf(path) == 0600u ? 0 : 1);
    });
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(CrashHandlerTest, EleventhFailureWritesNothing) {
    const int status = statusOfChild([] {
        installCrashHandlers();
        // With the counter already at the cap, the next signal writes no record but must still end
        // the child with SIGSEGV.
        crashEventCounter() = kMaxHandledFailures;
        ::raise(SIGSEGV);
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    ASSERT_TRUE(recoverCrashRecords());
    EXPECT_EQ(runtimeLog(), "");
}

TEST_F(CrashHandlerTest, RecordsOfEarlierCrashesJoinTheEndOfTheLog) {
    kit::files::makeDirectories(kit::files::join(kit::Paths::documents(), "runtime_reporting"));
    kit::files::writeAtomic(crashRecordPath(), "event_id=0&event_time=5&Signal 6 was raised.\r\n");
    // This entry ends with "&before\r\n", so the recovered record must appear right after it.
    RuntimeReportting::sharedInstance()->pushOtherEvent("before");
    ASSERT_TRUE(recoverCrashRecords());
    const std::string log = runtimeLog();
    EXPECT_NE(log.find("&before\r\nevent_id=0&event_time=5&Signal 6 was raised.\r\n"), std::string::npos) << log;
    // Nothing to move twice.
    ASSERT_TRUE(recoverCrashRecords());
    // A second recovery with no record left still succeeds and leaves the log byte for byte
    // unchanged.
    EXPECT_EQ(runtimeLog(), log);
}

TEST(UncaughtExceptionRecord, DynamicTypeAndReason) {
    try {
        throwOddFailure();
    } catch (...) {
        const AppException e = appExceptionFromCurrent();
        EXPECT_EQ(e.name, "(anonymous namespace)::OddFailure");
        EXPECT_EQ(e.reason, "the fryer caught fire");
        EXPECT_FALSE(e.callStackReturnAddresses.empty());
    }
    try {
        throw 42;
    } catch (...) {
        const AppException e = appExceptionFromCurrent();
        EXPECT_EQ(e.name, "int");
        // A thrown value that is not a std::exception gives its type name and an empty reason.
        EXPECT_EQ(e.reason, "");
    }
    EXPECT_EQ(UncaughtExceptionHandler::backtrace().size(), 5u);
}

}  // namespace
