/*
 * Captures the exception that is ending the process and hands it to one process-wide callback.
 * setUncaughtExceptionHandler stores the callback atomically. The first time it gets a non-null
 * callback it also installs terminateTrampoline as the terminate handler. The trampoline builds an
 * AppException from the current exception, with its demangled type, its what() text and the call
 * stack, passes it to the callback and then aborts.
 */
#include "Classes/ExceptionReportting/AppException.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <atomic>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <typeinfo>

namespace {

std::atomic<UncaughtExceptionCallbackFn> gCallback{nullptr};
// The assert turns the lock-free load and store into a compile-time guarantee, which use from a
// signal handler depends on.
static_assert(std::atomic<UncaughtExceptionCallbackFn>::is_always_lock_free);
thread_local bool tInsideTerminate = false;

std::string demangle(const char* mangled) {
    if (!mangled) return "unknown";
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    // If demangling fails, the mangled name is returned as is. The buffer comes from malloc and
    // the unique_ptr frees it.
    return status == 0 && out ? std::string(out.get()) : std::string(mangled);
}

std::string currentTypeName() {
    const std::type_info* type = abi::__cxa_current_exception_type();
    return type ? demangle(type->name()) : "unknown";
}

[[noreturn]] void terminateTrampoline() {
    // A callback that fails in turn must not loop back here.
    if (!tInsideTerminate) {
        tInsideTerminate = true;
        UncaughtExceptionCallbackFn fn = gCallback.load();
        // If terminate runs with no exception active, the callback is skipped and the process only
        // aborts.
        if (fn && std::current_exception()) fn(appExceptionFromCurrent());
    }
    std::abort();
}

}  // namespace

void setUncaughtExceptionHandler(UncaughtExceptionCallbackFn fn) {
    static std::once_flag once;
    // The handler is installed at most once and never removed. After nullptr is stored, the
    // trampoline finds no callback and only aborts.
    if (fn) std::call_once(once, [] { std::set_terminate(terminateTrampoline); });
    gCallback.store(fn);
}

UncaughtExceptionCallbackFn getUncaughtExceptionHandler() { return gCallback.load(); }

std::vector<void*> captureCallStack() {
    void* frames[128];
    int n = ::backtrace(frames, 128);
    return std::vector<void*>(frames, frames + (n > 0 ? n : 0));
}

AppException appExceptionFromCurrent() {
    AppException e;
    e.callStackReturnAddresses = captureCallStack();
    std::exception_ptr current = std::current_exception();
    if (!current) {
        e.name = "unknown";
        return e;
    }
    try {
        // Rethrowing is the only way to read what() from an exception_ptr. An exception not
        // derived from std::exception gets a type name and an empty reason.
        std::rethrow_exception(current);
    } catch (const std::exception& ex) {
        e.name = currentTypeName();
        e.reason = ex.what();
    } catch (...) {
        e.name = currentTypeName();
    }
    return e;
}
