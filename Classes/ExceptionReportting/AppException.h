#pragma once
// The uncaught-failure record and the one process-wide slot for the uncaught-exception
// callback. A C++ exception that nothing caught reaches the installed callback through
// std::terminate; the process aborts after the callback returns.
#include <string>
#include <vector>

struct AppException {
    std::string name;    // the dynamic type (demangled) of a C++ exception
    std::string reason;  // what(), or a text of our own
    int signal = 0;      // the signal number of an exception made for a signal
    // Symbol texts of a few frames, added by the crash handler.
    std::vector<std::string> addresses;
    // Return addresses where the exception surfaced, innermost first.
    std::vector<void*> callStackReturnAddresses;

    // The platform prints an exception as its reason.
    const std::string& description() const { return reason; }
};

using UncaughtExceptionCallbackFn = void (*)(const AppException&);

// One slot, the last installer wins; nullptr removes the callback. Safe from any thread
// and from a signal handler (a lock-free store).
void setUncaughtExceptionHandler(UncaughtExceptionCallbackFn fn);
UncaughtExceptionCallbackFn getUncaughtExceptionHandler();

// The record of the exception being handled on this thread (inside a catch block or the
// terminate handler), with the current call stack.
AppException appExceptionFromCurrent();
// The return addresses of the calling thread's stack (at most 128).
std::vector<void*> captureCallStack();
