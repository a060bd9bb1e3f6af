#include "Classes/ExceptionReportting/UncaughtExceptionHandler.h"

#include <execinfo.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "Classes/ExceptionReportting/RuntimeReportting.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/WorkerPool.h"

namespace {

std::atomic<int32_t> gCounter{0};

// Formatted at install so that the signal handler only copies bytes.
struct SignalText {
    int signal = 0;
    char record[96] = {0};  // "&Signal N was raised.\r\n"
    size_t recordLength = 0;
    char log[96] = {0};  // "handleException Signal N was raised.\n"
    size_t logLength = 0;
};
SignalText gTexts[6];
volatile sig_atomic_t gRecordFd = -1;
constexpr char kLinePrefix[] = "event_id=0&event_time=";

std::string signalReason(int signal) {
    const std::string format = kit::Bundle::main().localizedString("Signal %d was raised.");
    // The format comes from the bundle: only its one "%d" is filled.
    std::string out;
    bool filled = false;
    for (size_t i = 0; i < format.size(); ++i) {
        if (!filled && format.compare(i, 2, "%d") == 0) {
            out += std::to_string(signal);
            filled = true;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

void copyText(char* to, size_t room, size_t& length, const std::string& text) {
    length = std::min(text.size(), room - 1);
    std::memcpy(to, text.data(), length);
    to[length] = 0;
}

// Async-signal-safe: sigaction and the atomic slot store only.
void removeHandlers() {
    setUncaughtExceptionHandler(nullptr);
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int s : watchedSignals()) sigaction(s, &action, nullptr);
}

// Async-signal-safe decimal.
size_t formatDecimal(long long value, char* out) {
    char digits[24];
    size_t n = 0;
    bool negative = value < 0;
    unsigned long long v = negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    size_t len = 0;
    if (negative) out[len++] = '-';
    while (n) out[len++] = digits[--n];
    return len;
}

void writeAll(int fd, const char* data, size_t length) {
    while (length > 0) {
        ssize_t n = ::write(fd, data, length);
        if (n <= 0) return;
        data += n;
        length -= static_cast<size_t>(n);
    }
}

// Enough for the handler below (it uses a few hundred bytes) with room for sanitizer frames.
constexpr size_t kSignalStackSize = 128 * 1024;

// Ignored, a write to a closed socket or pipe fails with EPIPE instead of ending the process:
// the mail relay or a server hanging up is a failed transfer, not a crash.
void ignoreBrokenPipes() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
}

extern "C" void signalTrampoline(int signal) { fatalSignalCallback(signal); }

}  // namespace

const std::array<int, 6>& watchedSignals() {
    static const std::array<int, 6> signals{SIGABRT, SIGILL, SIGSEGV, SIGFPE, SIGBUS, SIGKILL};
    return signals;
}

namespace {

// A thread's own signal stack, given back when the thread ends (pool threads come and go).
struct SignalStack {
    void* memory = nullptr;
    size_t size = 0;
    bool installed = false;
    ~SignalStack() {
        if (!memory) return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        if (::sigaltstack(&off, nullptr) == 0) ::munmap(memory, size);
    }
};

}  // namespace

bool installCrashSignalStack() {
    thread_local SignalStack own;
    bool& installed = own.installed;
    if (installed) return true;
    const long wanted = ::sysconf(_SC_SIGSTKSZ);
    const size_t size = std::max(kSignalStackSize, wanted > 0 ? static_cast<size_t>(wanted) : size_t{0});
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) && current.ss_size >= size) {
        installed = true;  // one as large is in place already (a sanitizer's)
        return true;
    }
    // Kept for the thread's life: a handler may run on it until the very end.
    void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (memory == MAP_FAILED) return false;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = size;
    if (::sigaltstack(&stack, nullptr) != 0) {
        ::munmap(memory, size);
        return false;
    }
    own.memory = memory;
    own.size = size;
    installed = true;
    return true;
}

std::atomic<int32_t>& crashEventCounter() { return gCounter; }

std::string crashRecordPath() {
    return kit::files::join(RuntimeReportting::sharedInstance()->folderPath(), "crash-events");
}

bool recoverCrashRecords() {
    const std::string path = crashRecordPath();
    auto lines = kit::files::read(path);
    if (!lines) return true;
    if (!lines->empty() && !RuntimeReportting::sharedInstance()->appendLines(*lines)) {
        kit::Log::error("cannot move the recorded crash events into the run-time log");
        return false;
    }
    kit::files::remove(path);
    return true;
}

void removeCrashHandlers() {
    removeHandlers();
    const int fd = gRecordFd;
    gRecordFd = -1;
    if (fd >= 0) ::close(fd);
}

void installCrashHandlers() {
    // Records of an earlier process move into the log; our own open record file stays put.
    if (gRecordFd < 0) recoverCrashRecords();
    const auto& signals = watchedSignals();
    for (size_t i = 0; i < signals.size(); ++i) {
        const std::string reason = signalReason(signals[i]);
        gTexts[i].signal = signals[i];
        copyText(gTexts[i].record, sizeof gTexts[i].record, gTexts[i].recordLength, "&" + reason + "\r\n");
        copyText(gTexts[i].log, sizeof gTexts[i].log, gTexts[i].logLength, "handleException " + reason + "\n");
    }
    if (gRecordFd < 0) {
        const std::string path = crashRecordPath();
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) kit::Log::error("cannot open " + path + "; crashes will not be recorded");
        else ::fchmod(fd, 0600);  // a record file left by an older version may be wider
        gRecordFd = fd;
    }

    ignoreBrokenPipes();
    // A stack overflow leaves no stack for the handler: it runs on its own.
    if (!installCrashSignalStack()) kit::Log::warning("no signal stack; a stack overflow will not be recorded");
    // Work runs on the pool's threads too: each gets a stack of its own when it starts.
    kit::WorkerPool::setThreadStartHook([] { installCrashSignalStack(); });
    setUncaughtExceptionHandler(uncaughtExceptionCallback);
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = signalTrampoline;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int s : signals) {
        if (sigaction(s, &action, nullptr) != 0 && s != SIGKILL)
            kit::Log::warning("cannot watch signal " + std::to_string(s));
    }
}

void fatalSignalCallback(int signal) {
    const int32_t count = gCounter.fetch_add(1) + 1;
    if (count <= kMaxHandledFailures && gRecordFd >= 0) {
        for (const SignalText& t : gTexts) {
            if (t.signal != signal) continue;
            char line[160];
            size_t len = sizeof kLinePrefix - 1;
            std::memcpy(line, kLinePrefix, len);
            len += formatDecimal(static_cast<long long>(static_cast<int>(::time(nullptr))), line + len);
            std::memcpy(line + len, t.record, t.recordLength);
            len += t.recordLength;
            writeAll(gRecordFd, line, len);
            writeAll(STDERR_FILENO, t.log, t.logLength);
            break;
        }
    }
    // Returning into a faulting instruction would fault again: end with the default action.
    removeHandlers();
    ::raise(signal);
}

void uncaughtExceptionCallback(const AppException& exception) {
    if (gCounter.fetch_add(1) + 1 > kMaxHandledFailures) return;
    AppException copy = exception;
    copy.addresses = UncaughtExceptionHandler::backtrace();
    // Handled on the failing thread: the main thread may be the one that is stuck.
    UncaughtExceptionHandler().handleException(copy);
}

namespace {

bool recordUncaughtException(const std::string& reason) {
    const int fd = gRecordFd;
    if (fd < 0) return false;
    // Real time, not the app clock: nothing on this path may wait for a lock.
    std::string line = kLinePrefix + std::to_string(static_cast<long long>(::time(nullptr))) + "&" + reason + "\r\n";
    // One write on an O_APPEND file: lines of failures on two threads never interleave.
    return ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
}

}  // namespace

std::vector<std::string> UncaughtExceptionHandler::backtrace() {
    void* frames[128];
    const int n = ::backtrace(frames, 128);
    std::vector<std::string> out;
    char** symbols = ::backtrace_symbols(frames, n);
    if (!symbols) return out;
    for (int i = 4; i < n && i < 9; ++i) out.emplace_back(symbols[i] ? symbols[i] : "");
    std::free(symbols);
    return out;
}

void UncaughtExceptionHandler::handleException(const AppException& exception) {
    validateAndSaveCriticalApplicationData();
    // The record first: logging may wait on a lock that the stuck thread holds.
    const bool recorded = recordUncaughtException(exception.reason);
    if (!recorded) RuntimeReportting::sharedInstance()->pushEvent(0, exception.reason);
    kit::Log::error("handleException " + exception.reason);
    removeHandlers();
    if (exception.name == UncaughtExceptionHandlerSignalExceptionName && exception.signal > 0)
        ::raise(exception.signal);
    std::abort();
}
