/*
 * Runs one event loop per thread. Each loop keeps a deque of posted functions and a list of timers
 * under its mutex. run and runUntil alternate runOnce, which drains the posts and then fires due
 * timers, with waitForWork, which sleeps on a condition variable until a post, a wake, the next
 * timer date or a deadline. A generation counter, bumped by every post, timer addition and wake,
 * lets a waiter notice work that arrived after it last looked. On the main thread, each post and
 * timer is timed as a MainWork piece in the main thread's processor time.
 */
#include "kit/foundation/RunLoop.h"

#include <time.h>

#include <algorithm>
#include <future>

#include "kit/foundation/MainWork.h"

namespace kit {
namespace {
// Taken during static initialisation, so the thread that runs it counts as the main thread.
const std::thread::id gMainThreadId = std::this_thread::get_id();

// Guarded by gRegistryMutex: every loop that may need waking when the manual clock moves.
std::mutex gRegistryMutex;
std::vector<std::weak_ptr<RunLoop>>& registry() {
    static auto* loops = new std::vector<std::weak_ptr<RunLoop>>;  // outlives the workers, like the main loop
    return *loops;
}

// Expired entries are pruned on each registration, so the loops of finished threads do not pile
// up.
void registerLoop(const std::shared_ptr<RunLoop>& loop) {
    std::lock_guard<std::mutex> lock(gRegistryMutex);
    auto& loops = registry();
    loops.erase(std::remove_if(loops.begin(), loops.end(), [](auto& w) { return w.expired(); }), loops.end());
    loops.push_back(loop);
}

thread_local std::shared_ptr<RunLoop> tLoop;

// The main thread's own processor time: what it worked, however busy the rest of the machine
// is (wall time would count the other processes' turns on a loaded machine as its work).
double mainThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Touched by the main thread only.
struct MainWatch {
    int depth = 0;
    double start = 0;
    const char* what = "";
    std::string step;
    std::function<std::string()> screenNamer;
    std::vector<MainWorkStretch> longest;  // longest first, at most MainWork::kKept

    void close() {
        const double s = mainThreadSeconds() - start;
        // A full table whose shortest entry is not beaten stays as it is, and the namer is not
        // asked; an equal stretch does not displace a kept one.
        if (longest.size() == MainWork::kKept && s <= longest.back().seconds) return;
        MainWorkStretch kept{s, what, step, {}};
        if (screenNamer) {
            // Not counted: the namer may be slow, and it is the host's look, not the app's work.
            const int outer = depth;
            // Depth 1 during the namer makes any MainWork it creates a nested piece, which neither
            // restarts the clock nor closes a stretch.
            depth = 1;
            kept.screen = screenNamer();
            depth = outer;
        }
        // Inserted before the first shorter entry, so the table stays longest first and ties keep
        // their arrival order: into {5, 3, 3}, a new 3 goes last and a new 4 goes second.
        auto at = std::find_if(longest.begin(), longest.end(), [&](auto& k) { return k.seconds < s; });
        longest.insert(at, std::move(kept));
        if (longest.size() > MainWork::kKept) longest.pop_back();
    }
};
MainWatch gMainWatch;

// A loop run inside a piece of work: the main thread is back at its loop while it waits.
struct MainWaitPause {
    // Pauses only a wait inside a piece, that is, a loop run nested in a posted function, a timer
    // or a host's MainWork on the main thread.
    bool paused = RunLoop::isMainThread() && gMainWatch.depth > 0;
    MainWaitPause() {
        if (paused) gMainWatch.close();
    }
    ~MainWaitPause() {
        // After the wait a new stretch starts, still under the outer piece's name.
        if (paused) gMainWatch.start = mainThreadSeconds();
    }
};
}  // namespace

// ---- MainWork

MainWork::MainWork(const char* what) : counted_(RunLoop::isMainThread()) {
    // Only the outermost piece on the main thread starts the clock; an inner one just raises
    // depth. A posted function that opens MainWork("draw") therefore yields one stretch, named "a
    // posted function".
    if (!counted_ || gMainWatch.depth++ > 0) return;
    gMainWatch.start = mainThreadSeconds();
    gMainWatch.what = what;
}

MainWork::~MainWork() {
    if (counted_ && --gMainWatch.depth == 0) gMainWatch.close();
}

MainWorkStretch MainWork::longest() {
    return gMainWatch.longest.empty() ? MainWorkStretch{} : gMainWatch.longest.front();
}

std::vector<MainWorkStretch> MainWork::longestStretches() { return gMainWatch.longest; }

void MainWork::setStep(std::string step) {
    if (RunLoop::isMainThread()) gMainWatch.step = std::move(step);
}

void MainWork::setScreenNamer(std::function<std::string()> namer) {
    if (RunLoop::isMainThread()) gMainWatch.screenNamer = std::move(namer);
}

// ---- Timer

Timer::Timer(Clock::Duration interval, bool repeats, Callback fn)
    : interval_(interval < Clock::Duration(0) ? Clock::Duration(0) : interval),
      repeats_(repeats),
      callback_(std::move(fn)) {}

std::shared_ptr<Timer> Timer::scheduled(Clock::Duration interval, bool repeats, Callback fn) {
    return scheduledOn(RunLoop::current(), interval, repeats, std::move(fn));
}

std::shared_ptr<Timer> Timer::scheduledOn(RunLoop& loop, Clock::Duration interval, bool repeats, Callback fn) {
    auto t = std::make_shared<Timer>(interval, repeats, std::move(fn));
    // Dated before addTimer makes it visible, so runOnce never reads an unset date.
    t->fireDate_ = Clock::now() + std::chrono::duration_cast<Clock::TimePoint::duration>(t->interval_);
    loop.addTimer(t);
    return t;
}

void Timer::invalidate() {
    // The exchange lets only the first call go further; later calls return here.
    if (!valid_.exchange(false)) return;
    Callback dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Only the timer's mutex is held while taking the callback. removeTimer then takes the
        // loop's mutex, so this path never holds both at once.
        dropped.swap(callback_);
    }
    if (auto loop = loop_.lock()) loop->removeTimer(this);
    // `dropped` (and what it captured) goes here, outside every lock.
}

void Timer::fire() {
    if (!valid_) return;
    // Keeps the timer alive if the callback invalidates it and the loop drops its last reference
    // during the call.
    auto keep = shared_from_this();
    // A copy is called, so invalidate emptying callback_ from inside the callback does not destroy
    // the running function.
    Callback fn = takeCallbackCopy();
    if (fn) fn(*this);
    if (!repeats_) invalidate();
}

Clock::TimePoint Timer::fireDate() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fireDate_;
}

Timer::Callback Timer::takeCallbackCopy() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return callback_;
}

// ---- RunLoop

RunLoop::RunLoop(std::thread::id owner) : thread_(owner) {}
RunLoop::~RunLoop() = default;

std::shared_ptr<RunLoop> RunLoop::mainShared() {
    // Never destroyed, on purpose: a worker may post to the main loop while the process exits
    // and static destructors run.
    static auto* loop = [] {
        auto* l = new std::shared_ptr<RunLoop>(std::make_shared<RunLoop>(gMainThreadId));
        registerLoop(*l);
        return l;
    }();
    return *loop;
}

RunLoop& RunLoop::main() { return *mainShared(); }

std::shared_ptr<RunLoop> RunLoop::currentShared() {
    if (isMainThread()) return mainShared();
    if (!tLoop) {
        tLoop = std::make_shared<RunLoop>(std::this_thread::get_id());
        registerLoop(tLoop);
    }
    return tLoop;
}

RunLoop& RunLoop::current() { return *currentShared(); }

bool RunLoop::isMainThread() { return std::this_thread::get_id() == gMainThreadId; }

void RunLoop::wakeAll() {
    std::vector<std::shared_ptr<RunLoop>> loops;
    {
        std::lock_guard<std::mutex> lock(gRegistryMutex);
        // Strong copies are taken under the registry lock and woken after it is released, so no
        // loop's mutex is taken here while the registry mutex is held.
        for (auto& w : registry())
            if (auto l = w.lock()) loops.push_back(l);
    }
    for (auto& l : loops) l->wake();
}

void RunLoop::wake() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Without the bump, a waiter's predicate would stay false and the notify would be ignored.
        ++generation_;
    }
    cv_.notify_all();
}

void RunLoop::post(std::function<void()> fn) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        posts_.push_back(std::move(fn));
        ++generation_;
    }
    cv_.notify_all();
}

std::shared_ptr<Timer> RunLoop::postDelayed(Clock::Duration delay, std::function<void()> fn) {
    return Timer::scheduledOn(*this, delay, false, [fn = std::move(fn)](Timer&) { fn(); });
}

void RunLoop::addTimer(const std::shared_ptr<Timer>& t) {
    t->loop_ = weak_from_this();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        t->seq_ = nextSeq_++;
        timers_.push_back(t);
        ++generation_;
    }
    cv_.notify_all();
}

void RunLoop::removeTimer(const Timer* t) {
    // Declared before the lock, so a timer whose last owner this was is freed after the unlock.
    std::shared_ptr<Timer> last;  // released outside the lock
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::find_if(timers_.begin(), timers_.end(), [t](auto& p) { return p.get() == t; });
    if (it != timers_.end()) {
        last = *it;
        timers_.erase(it);
    }
}

size_t RunLoop::timerCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return timers_.size();
}

size_t RunLoop::pendingWork(Clock::Duration horizon) const {
    const auto until = Clock::now() + horizon;
    std::lock_guard<std::mutex> lock(mutex_);
    size_t n = posts_.size();
    for (auto& t : timers_)
        if (!t->repeats() && t->isValid() && t->fireDate() <= until) ++n;
    return n;
}

bool RunLoop::runOnce() {
    bool ran = false;
    std::deque<std::function<void()>> posts;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Swapped out whole, so functions posted while these run wait for the next pass, and a
        // function that reposts itself cannot extend this pass.
        posts.swap(posts_);
    }
    for (auto& fn : posts) {
        MainWork piece("a posted function");
        fn();
        ran = true;
    }

    // Timers due now, earliest first (ties in scheduling order).
    const auto now = Clock::now();
    std::vector<std::shared_ptr<Timer>> due;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& t : timers_)
            if (t->fireDate() <= now) due.push_back(t);
    }
    std::sort(due.begin(), due.end(), [](auto& a, auto& b) {
        auto fa = a->fireDate(), fb = b->fireDate();
        return fa != fb ? fa < fb : a->seq_ < b->seq_;
    });
    for (auto& t : due) {
        // An earlier callback in this pass may have invalidated it.
        if (!t->isValid()) continue;
        if (t->repeats_) {
            // Next date after now on the timer's own grid; missed ticks are skipped.
            std::lock_guard<std::mutex> lock(t->mutex_);
            auto step = std::chrono::duration_cast<Clock::TimePoint::duration>(t->interval_);
            // A zero interval steps by 1 ms, which also keeps the division below from dividing by
            // zero.
            if (step.count() <= 0) step = std::chrono::duration_cast<Clock::TimePoint::duration>(std::chrono::milliseconds(1));
            auto next = t->fireDate_ + step;
            // With an interval of 10 ms, a date of 100 and now at 135: next is 110, and (135 -
            // 110) / 10 + 1 = 3 steps, so the new date is 140 and ticks 120 and 130 are not fired.
            if (next <= now) next += step * ((now - next) / step + 1);
            t->fireDate_ = next;
        }
        MainWork piece("a timer");
        t->fire();
        ran = true;
    }
    return ran;
}

void RunLoop::waitForWork(std::chrono::steady_clock::time_point deadline, uint64_t seenGeneration) {
    MainWaitPause pause;
    std::unique_lock<std::mutex> lock(mutex_);
    // Work that arrived after the caller read the generation ends the wait at once.
    if (!posts_.empty() || generation_ != seenGeneration) return;
    auto until = deadline;
    // With a manual clock, timer dates do not follow real time, so only the deadline or a wake
    // ends the wait.
    if (!Clock::isManual()) {
        Clock::TimePoint next = Clock::TimePoint::max();
        for (auto& t : timers_) next = std::min(next, t->fireDate());
        if (next != Clock::TimePoint::max()) {
            auto delta = next - Clock::now();
            // An overdue timer means no sleep at all.
            if (delta <= Clock::TimePoint::duration::zero()) return;
            auto wake = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(delta);
            until = std::min(until, wake);
        }
    }
    cv_.wait_until(lock, until, [&] { return !posts_.empty() || generation_ != seenGeneration; });
}

void RunLoop::run() {
    ++depth_;
    while (!stop_.load()) {
        uint64_t gen;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Read before runOnce, so a post made while it runs changes the generation and the
            // following wait returns at once.
            gen = generation_;
        }
        if (runOnce()) continue;
        waitForWork(std::chrono::steady_clock::now() + std::chrono::hours(24), gen);
    }
    // Cleared on exit so a stopped loop can run again; only run reads stop_, not runUntil.
    stop_ = false;
    --depth_;
}

bool RunLoop::runUntil(const std::function<bool()>& pred, Clock::Duration timeout) {
    // The timeout is on the steady clock, so moving a manual Clock does not change it.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(timeout);
    ++depth_;
    bool result = false;
    while (true) {
        if (pred && pred()) {
            result = true;
            break;
        }
        uint64_t gen;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            gen = generation_;
        }
        if (runOnce()) continue;
        if (std::chrono::steady_clock::now() >= deadline) {
            result = pred && pred();
            break;
        }
        // Short naps: the predicate may watch state that another thread changes without posting.
        waitForWork(std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(5)), gen);
    }
    --depth_;
    return result;
}

void RunLoop::runFor(Clock::Duration d) { runUntil(nullptr, d); }

void RunLoop::stop() {
    stop_ = true;
    wake();
}

// ---- threads

void performOnMainThread(std::function<void()> fn, bool waitUntilDone) {
    if (!waitUntilDone) {
        RunLoop::main().post(std::move(fn));
        return;
    }
    // Posting from the main thread and then waiting would block the very thread that must run fn,
    // so fn runs inline.
    if (RunLoop::isMainThread()) {
        fn();
        return;
    }
    std::promise<void> done;
    auto finished = done.get_future();
    // The by-reference captures stay valid because this frame waits for set_value.
    RunLoop::main().post([&] {
        fn();
        done.set_value();
    });
    finished.wait();
}

void performOn(const std::shared_ptr<RunLoop>& loop, std::function<void()> fn) {
    // A null loop drops fn.
    if (loop) loop->post(std::move(fn));
}

}  // namespace kit
