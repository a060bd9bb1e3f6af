#pragma once
// The crash handler: an uncaught C++ exception or a fatal signal leaves one line with its
// reason (event id 0) in the run-time log, then the process ends with the same failure.
//
// The application delegate calls installCrashHandlers() one run-loop turn after launch.
// Every failure is recorded on the thread that failed, without waiting for another one:
// one write of its line to Documents/runtime_reporting/crash-events (0600, opened at
// install). A signal handler only uses async-signal-safe calls (the line's text is
// formatted at install) and runs on an alternate stack, so a stack overflow is recorded
// too; then the default actions come back and the failure ends the process. The next
// installCrashHandlers() moves those lines into the run-time log.
//
// SIGPIPE is no crash: installing ignores it process-wide, so a peer that hangs up makes
// the write fail with EPIPE.
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "Classes/ExceptionReportting/AppException.h"

inline constexpr const char* UncaughtExceptionHandlerSignalExceptionName = "UncaughtExceptionHandlerSignalExceptionName";
inline constexpr const char* UncaughtExceptionHandlerSignalKey = "UncaughtExceptionHandlerSignalKey";
inline constexpr const char* UncaughtExceptionHandlerAddressesKey = "UncaughtExceptionHandlerAddressesKey";

// At most this many failures are handled per process.
inline constexpr int32_t kMaxHandledFailures = 10;

// The watched signals, installed and removed in this order (SIGKILL takes no handler).
const std::array<int, 6>& watchedSignals();

void installCrashHandlers();
// Gives the calling thread the alternate stack the signal handler runs on (installCrashHandlers
// does it for its own thread; a long-lived thread calls it once). False when none could be made.
bool installCrashSignalStack();
// Removes both handlers (the default action for the signals) and closes the record file.
void removeCrashHandlers();
void uncaughtExceptionCallback(const AppException& exception);
void fatalSignalCallback(int signal);

// Moves lines recorded by an earlier process's signal handler into the run-time log;
// false when they could not be moved (they stay for the next try).
bool recoverCrashRecords();
std::string crashRecordPath();

// The handled-failure counter (only grows).
std::atomic<int32_t>& crashEventCounter();

class UncaughtExceptionHandler {
public:
    // Symbol texts of the current stack's fifth to ninth frames.
    static std::vector<std::string> backtrace();
    // Nothing to save in this app.
    void validateAndSaveCriticalApplicationData() {}
    // Records the failure, removes the handlers and ends the process with the failure.
    [[noreturn]] void handleException(const AppException& exception);
};
