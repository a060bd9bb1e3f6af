#include "kit/net/OutsidePictures.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include <sys/stat.h>

#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/graphics/Codecs.h"
#include "kit/net/DiskCache.h"

namespace kit {

namespace {

// A later decode may start ahead of a waiting one this many times; then the waiting one goes
// before anything asked after it, whatever fits meanwhile.
constexpr uint64_t kMaxPassOvers = 4;

struct Result {
    ImagePtr image;
    std::shared_ptr<const std::vector<GifFrame>> frames;
};

struct Waiter {
    std::weak_ptr<PictureAsks::State> asker;
    const PictureAsks::State* askerId;
    uint64_t ask;
    std::weak_ptr<RunLoop> loop;
    // The loop while its answer is posted, kept until the door's lock is gone: the asking
    // thread may end meanwhile, and a loop's end drops its unrun answers, whose shares call
    // back into the door.
    std::shared_ptr<RunLoop> postedTo;
};

struct Job;
using JobPtr = std::shared_ptr<Job>;

// Held by every answer of a finished decode until that answer runs (or is dropped unrun):
// while one has not run, an ask for the same picture is answered with it instead of decoding
// again. Its last holder lets the door forget the decode.
struct Delivering {
    JobPtr job;
    std::atomic<int> unrun{0};  // answers posted and not run yet
    Delivering() = default;
    Delivering(const Delivering&) = delete;
    Delivering& operator=(const Delivering&) = delete;
    ~Delivering();
};

struct Job {
    enum class Phase { Fresh, Reading, WaitingRoom, Decoding, Done };
    std::string key;  // empty: never shared
    PictureSource source;
    PictureWish wish;
    bool frames = false;
    bool onCaller = false;  // decodeHere's: never waits for room, so nothing passes it
    uint64_t seq = 0;
    std::atomic<bool> stop{false};
    // While it reads or decodes, the data is its thread's; otherwise under the door's mutex,
    // as is everything below.
    std::shared_ptr<const std::string> data;
    Phase phase = Phase::Fresh;
    uint64_t need = 0;
    uint64_t held = 0;  // bytes counted in the budget while it waits for room
    uint64_t passedOver = 0;
    bool fileSettled = false;  // a file to remove once read has been seen to
    std::vector<Waiter> waiters;
    Result result;  // once Done, while its answers are on their way
    std::weak_ptr<Delivering> delivering;
};

using HookPtr = std::shared_ptr<const outside_pictures::StageHook>;
using AnswerHookPtr = std::shared_ptr<const std::function<void()>>;
void deliver(std::vector<Waiter>& waiters, const Result& result, const std::shared_ptr<Delivering>& held,
             const AnswerHookPtr& hook = nullptr) noexcept;

// Logs without letting a lack of memory end the thread that logs.
void warn(const char* what) noexcept {
    try {
        Log::warning(what);
    } catch (...) {
    }
}

// What a file is now: a change of its bytes changes this (a rename over it, a rewrite).
std::optional<std::string> fileStamp(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return std::to_string(uint64_t(st.st_size)) + " " + std::to_string(uint64_t(st.st_ino)) + " " +
           std::to_string(int64_t(st.st_mtim.tv_sec)) + "." + std::to_string(int64_t(st.st_mtim.tv_nsec));
}

// A body's hash from a bounded part of it, so that asking costs the asking (main) thread the
// same for any size: a match is confirmed by comparing the bytes (sameBytes).
size_t sampledHash(std::string_view bytes) {
    constexpr size_t kWhole = 256 * 1024, kPieces = 32, kPiece = 4096;
    if (bytes.size() <= kWhole) return std::hash<std::string_view>{}(bytes);
    size_t h = bytes.size();
    const size_t step = (bytes.size() - kPiece) / (kPieces - 1);
    for (size_t i = 0; i < kPieces; ++i)
        h = h * 1000003u ^ std::hash<std::string_view>{}(bytes.substr(i * step, kPiece));
    return h;
}

bool sameBytes(const PictureSource& a, const PictureSource& b) {
    if (a.kind != PictureSource::Kind::Bytes) return true;  // the key holds the file's stamp
    return a.bytes == b.bytes || (a.bytes && b.bytes && *a.bytes == *b.bytes);
}

// Runs one stage of a job; a throw (out of memory included) is that stage giving nothing.
template <class F>
bool guarded(const char* stage, F&& f) {
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        try {
            Log::warning(std::string("Image: picture not decoded: ") + stage + " failed: " + e.what());
        } catch (...) {
            warn("Image: picture not decoded");
        }
    } catch (...) {
        warn("Image: picture not decoded");
    }
    return false;
}

class Door {
public:
    // Whatever it allocates, it allocates before it changes anything: a lack of memory reaches
    // the asker with the door as it was. Every later step of a job allocates nothing (the
    // lists it moves through have room for every live job), so no decoder thread ever meets one.
    JobPtr submit(const PictureSource& source, const PictureWish& wish, bool frames, Waiter waiter) {
        const std::string key = identity(source, wish, frames);  // hashes bytes, looks at files: outside the lock
        std::vector<Waiter> asking;
        asking.push_back(std::move(waiter));
        auto job = std::make_shared<Job>();
        job->key = key;
        job->source = source;
        job->wish = wish;
        job->frames = frames;
        job->waiters.reserve(1);
        std::shared_ptr<Delivering> held;  // outlives the lock, like asking's loop
        std::unique_lock lock(mutex_);
        ++counts_.asked;
        if (stopping_) {
            signalLocked();
            lock.unlock();
            return answeredWithNothing(std::move(asking));
        }
        startThreadsLocked();
        if (!key.empty()) {
            if (auto it = byKey_.find(key); it != byKey_.end() && sameBytes(it->second->source, source)) {
                JobPtr found = it->second;
                if (found->phase != Job::Phase::Done) {
                    found->waiters.push_back(std::move(asking.front()));
                    ++counts_.shared;
                    signalLocked();
                    return found;
                }
                // Finished, and some of its answers not run yet: this ask hears the same picture,
                // after them (posted under the lock, as they were).
                if ((held = found->delivering.lock()) && held->unrun > 0) {
                    ++counts_.shared;
                    signalLocked();
                    deliver(asking, found->result, held, answerHook_);
                    lock.unlock();
                    asking.clear();
                    held.reset();
                    return found;
                }
            }
        }
        roomForOneMoreLocked();
        fresh_.push_back(job);
        try {
            if (!key.empty()) byKey_.insert_or_assign(key, job);  // a finished one of the same key is let go
        } catch (...) {
            fresh_.pop_back();
            throw;
        }
        job->seq = nextSeq_++;
        job->waiters.push_back(std::move(asking.front()));  // within the room reserved for one
        live_.push_back(job);
        ++counts_.queued;
        signalLocked();
        lock.unlock();
        held.reset();
        return job;
    }

    // The asker no longer wants its answer; the decode stops when nobody else does.
    void drop(const JobPtr& job, const PictureAsks::State* asker, uint64_t ask) {
        if (!job) return;
        Abandoned left;  // let go once the lock is
        {
            std::lock_guard lock(mutex_);
            std::erase_if(job->waiters, [&](const Waiter& w) { return w.askerId == asker && w.ask == ask; });
            if (!job->waiters.empty() || job->phase == Job::Phase::Done) return;
            left = abandonLocked(job);
            signalLocked();
        }
        if (left.removeFile) files::remove(job->source.name);
    }

    outside_pictures::Counts counts() {
        std::lock_guard lock(mutex_);
        return countsLocked();
    }
    void resetCounts() {
        std::lock_guard lock(mutex_);
        const auto now = counts_;
        counts_ = {};
        counts_.queued = now.queued;
        counts_.running = now.running;
        counts_.bytesInFlight = counts_.peakBytesInFlight = now.bytesInFlight;
        for (const JobPtr& job : waitingRoom_) counts_.mostPassedOver = std::max(counts_.mostPassedOver, job->passedOver);
    }
    void waitForCounts(const std::function<bool(const outside_pictures::Counts&)>& until) {
        std::unique_lock lock(mutex_);
        watched_.wait(lock, [&] { return until(countsLocked()); });
    }
    uint64_t setBudget(uint64_t bytes) {
        std::lock_guard lock(mutex_);
        const uint64_t before = limit_;
        limit_ = bytes;
        signalLocked();
        return before;
    }
    // A hook replaced is let go outside the lock, as is a thread's copy of one: what it holds
    // may ask the door when it goes.
    void setReadHook(outside_pictures::StageHook hook) { swapHook(readHook_, std::move(hook)); }
    void setDecodeHook(outside_pictures::StageHook hook) { swapHook(decodeHook_, std::move(hook)); }
    void setAnswerHook(std::function<void()> hook) { swapHook(answerHook_, std::move(hook)); }

    void shutdown() {
        std::vector<std::thread> threads;
        std::vector<Waiter> unanswered;
        std::vector<JobPtr> queued;  // these and what they leave are let go once the lock is
        std::vector<Abandoned> left;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            // Reading and running ones stop at their next check and answer nothing.
            for (const JobPtr& job : live_) job->stop = true;
            queued.assign(fresh_.begin(), fresh_.end());
            queued.insert(queued.end(), waitingRoom_.begin(), waitingRoom_.end());
            left.reserve(queued.size());
            for (const JobPtr& job : queued) {
                for (Waiter& w : job->waiters) unanswered.push_back(std::move(w));
                job->waiters.clear();
                left.push_back(abandonLocked(job, false));
            }
            fresh_.clear();
            waitingRoom_.clear();
            threads.swap(threads_);
            idleNow_ = 0;
            signalLocked();
        }
        deliver(unanswered, {}, nullptr);
        for (size_t i = 0; i < left.size(); ++i)
            if (left[i].removeFile) files::remove(queued[i]->source.name);
        for (auto& t : threads) t.join();
    }

    void restart() {
        std::lock_guard lock(mutex_);
        stopping_ = false;
        signalLocked();
    }

    // Every answer of a finished decode has run or was dropped: an ask now decodes anew.
    void delivered(const JobPtr& job) {
        Result result;  // let go outside the lock
        std::lock_guard lock(mutex_);
        std::swap(result, job->result);
        forgetLocked(job);
    }

    ImagePtr decodeHere(const PictureSource& source, const PictureWish& wish) {
        if (codecs::refusedOnMainThread("outside_pictures::decodeHere")) return nullptr;
        auto job = std::make_shared<Job>();
        job->source = source;
        job->wish = wish;
        HookPtr readHook, decodeHook;
        std::shared_ptr<const std::string> data;  // the job's bytes, let go once the lock is
        {
            std::lock_guard lock(mutex_);
            ++counts_.asked;
            if (stopping_) {
                signalLocked();
                return nullptr;
            }
            roomForOneMoreLocked();
            ++counts_.onCaller;
            ++counts_.queued;
            job->seq = nextSeq_++;
            job->onCaller = true;
            job->phase = Job::Phase::Reading;
            live_.push_back(job);
            readHook = readHook_;
            signalLocked();
        }
        std::optional<uint64_t> need;
        guarded("reading", [&] {
            if (readHook) (*readHook)(job->source, job->stop);
            if (!job->stop) job->data = read(*job);
            if (job->data && !job->stop) need = estimate(*job, *job->data);
        });
        if (source.kind == PictureSource::Kind::File && source.removeFile) files::remove(source.name);
        {
            std::lock_guard lock(mutex_);
            if (!need || job->stop || stopping_ || *need > limit_) {
                if (need && *need > limit_) warn("Image: picture refused: it could never fit beside the other decodes");
                --counts_.queued;
                data = endLocked(job);
                return nullptr;
            }
            job->need = *need;
            // Taken even when it does not fit: the caller's thread never waits for room, and
            // the door's own decodes wait until it is done.
            startLocked(job);
            decodeHook = decodeHook_;
        }
        Result result;
        guarded("decoding", [&] {
            if (decodeHook) (*decodeHook)(job->source, job->stop);
            if (!job->stop) result = decodeJob(*job);
        });
        std::lock_guard lock(mutex_);
        endRunLocked(job);
        data = endLocked(job);
        return job->stop || stopping_ ? nullptr : result.image;
    }

    size_t busyCount() {
        std::lock_guard lock(mutex_);
        return size_t(counts_.queued + counts_.running);
    }

    size_t threadCount() {
        std::lock_guard lock(mutex_);
        return wantedThreads();
    }

private:
    static size_t wantedThreads() { return std::clamp<size_t>(std::thread::hardware_concurrency() / 2, 2, 4); }

    // What is decoded, and how: asks of the same identity share one decode. Empty: unshared.
    static std::string identity(const PictureSource& source, const PictureWish& wish, bool frames) {
        if (wish.shape && wish.shapeName.empty()) return {};
        std::string key;
        switch (source.kind) {
            case PictureSource::Kind::Bytes:
                // By content: other bytes under the same address are another picture.
                if (!source.bytes) return {};
                key = "b:" + std::to_string(sampledHash(*source.bytes)) + ":" + std::to_string(source.bytes->size());
                break;
            case PictureSource::Kind::CacheEntry: {
                const auto path = DiskCache::shared().filePath(source.name);
                const auto stamp = path ? fileStamp(*path) : std::nullopt;
                if (!stamp) return {};  // nothing there: it answers nothing, alone
                key = "c:" + *path + "\n" + *stamp;
                break;
            }
            case PictureSource::Kind::File: {
                const auto stamp = fileStamp(source.name);
                if (!stamp) return {};
                key = std::string(source.removeFile ? "F:" : "f:") + source.name + "\n" + *stamp;
                break;
            }
        }
        key += '\n';
        key += std::to_string(wish.maxPixels) + " " + std::to_string(wish.scale) + " " + (frames ? "frames " : "") +
               wish.shapeName;
        if (const Size shown = wish.shownPixels; shown.width > 0)
            key += " shown " + std::to_string(shown.width) + "x" + std::to_string(shown.height);
        return key;
    }

    // A job made done at once: its waiter hears nothing. Outside the lock.
    static JobPtr answeredWithNothing(std::vector<Waiter> asking) {
        auto job = std::make_shared<Job>();
        job->phase = Job::Phase::Done;
        deliver(asking, {}, nullptr);
        return job;
    }

    outside_pictures::Counts countsLocked() const {
        outside_pictures::Counts c = counts_;
        c.quiet = idleNow_ + decodingThreads_ == threads_.size();
        return c;
    }

    // Something a decoder thread may act on changed (or a count did): every thread looks again.
    void signalLocked() {
        ++changes_;
        idleNow_ = 0;
        changed_.notify_all();
        watched_.notify_all();
    }

    void startThreadsLocked() {
        if (!threads_.empty()) return;
        if (!exitHandler_) {
            // The disk cache lives for the process; made first, it is there for every decode.
            DiskCache::shared();
            std::atexit(&outside_pictures::shutdown);
            exitHandler_ = true;
        }
        for (size_t i = 0; i < wantedThreads(); ++i) threads_.emplace_back([this] { work(); });
    }

    // Out of the shared map, unless another job of the same picture took its place there.
    void forgetLocked(const JobPtr& job) {
        if (job->key.empty()) return;
        if (auto it = byKey_.find(job->key); it != byKey_.end() && it->second == job) byKey_.erase(it);
    }

    // Whether the caller removes the job's file now, once, outside the lock (the path is the
    // source's own: nothing to copy, so nothing to allocate).
    static bool settleFileLocked(const JobPtr& job) {
        if (job->source.kind != PictureSource::Kind::File || !job->source.removeFile || job->fileSettled) return false;
        job->fileSettled = true;
        return true;
    }

    // The job is over: out of the live ones. Returns its bytes, for the caller to let go once
    // the lock is.
    [[nodiscard]] std::shared_ptr<const std::string> endLocked(const JobPtr& job) {
        job->phase = Job::Phase::Done;
        std::erase(live_, job);
        signalLocked();
        return std::move(job->data);
    }

    // Room for one more live job in every list it may stand in, grown as vectors grow.
    void roomForOneMoreLocked() {
        if (live_.size() == live_.capacity()) live_.reserve(std::max<size_t>(8, live_.capacity() * 2));
        waitingRoom_.reserve(live_.capacity());
        running_.reserve(live_.capacity());
    }

    template <class Hook, class Fn>
    void swapHook(std::shared_ptr<const Hook>& slot, Fn fn) {
        std::shared_ptr<const Hook> hook = fn ? std::make_shared<const Hook>(std::move(fn)) : nullptr;
        std::lock_guard lock(mutex_);
        slot.swap(hook);
    }

    // A decode has run: its room and its place among the running are free.
    void endRunLocked(const JobPtr& job) {
        counts_.bytesInFlight -= job->need;
        --counts_.running;
        std::erase(running_, job);
    }

    // Lets go of what a job waiting for room holds in the budget.
    void releaseHeldLocked(const JobPtr& job) {
        counts_.bytesInFlight -= job->held;
        job->held = 0;
    }

    // What an abandoned job leaves to the caller, once the lock is gone.
    struct Abandoned {
        bool removeFile = false;  // its source's file, to remove once read
        std::shared_ptr<const std::string> data;
    };

    // Nobody waits for the job any more: out of the queues, and stopped if it reads or runs
    // (its thread ends it then).
    Abandoned abandonLocked(const JobPtr& job, bool eraseFromQueues = true) {
        job->stop = true;
        forgetLocked(job);
        ++counts_.stopped;
        if (job->phase != Job::Phase::Fresh && job->phase != Job::Phase::WaitingRoom) return {};
        if (eraseFromQueues) {
            std::erase(fresh_, job);
            std::erase(waitingRoom_, job);
        }
        releaseHeldLocked(job);
        job->waiters.clear();
        --counts_.queued;
        Abandoned left;
        left.data = endLocked(job);
        left.removeFile = settleFileLocked(job);
        return left;
    }

    // Whether the job may take its room now. Starting ahead of older waiting jobs counts
    // against each of them, and none may be passed more than kMaxPassOvers times.
    // Every older job not started yet: those waiting for room, and those still being read (a
    // job that starts while an older one is read passes it as surely as one waiting).
    template <class F>
    void forEachOlderUnstartedLocked(const JobPtr& job, F&& f) {
        for (const JobPtr& w : waitingRoom_)
            if (w != job && w->seq < job->seq) f(*w);
        for (const JobPtr& w : live_)
            if (w != job && w->seq < job->seq && w->phase == Job::Phase::Reading && !w->onCaller) f(*w);
    }

    bool mayStartLocked(const JobPtr& job) {
        bool olderWaits = false, passedEnough = false;
        forEachOlderUnstartedLocked(job, [&](const Job& w) {
            olderWaits = true;
            passedEnough = passedEnough || w.passedOver >= kMaxPassOvers;
        });
        // Refused here, it waits for room; whatever the older one does next wakes the threads.
        if (passedEnough) return false;
        if (counts_.bytesInFlight - job->held + job->need > limit_) {
            // Only bytes held by later waiting jobs stand in its way: they must not keep it,
            // and so themselves, waiting for ever.
            if (!running_.empty() || olderWaits) return false;
        }
        forEachOlderUnstartedLocked(job, [&](Job& w) {
            ++w.passedOver;
            ++counts_.passedOver;
            counts_.mostPassedOver = std::max(counts_.mostPassedOver, w.passedOver);
        });
        return true;
    }

    JobPtr pickWaitingLocked() {
        for (const JobPtr& job : waitingRoom_) {
            if (!mayStartLocked(job)) continue;
            JobPtr picked = job;
            std::erase(waitingRoom_, picked);
            return picked;
        }
        return nullptr;
    }

    void startLocked(const JobPtr& job) {
        job->phase = Job::Phase::Decoding;
        --counts_.queued;
        ++counts_.running;
        ++counts_.started;
        releaseHeldLocked(job);
        counts_.bytesInFlight += job->need;
        counts_.peakBytesInFlight = std::max(counts_.peakBytesInFlight, counts_.bytesInFlight);
        running_.push_back(job);
        signalLocked();
    }

    // Waits into the room list, in the order asked so that the oldest is first. Bytes of its
    // own (a reply's body) count in the budget while it waits; a file or cache entry is let go
    // (returned, for the caller to let go once the lock is) and read again when it starts.
    [[nodiscard]] std::shared_ptr<const std::string> waitForRoomLocked(const JobPtr& job) {
        ++counts_.waitedForRoom;
        job->phase = Job::Phase::WaitingRoom;
        std::shared_ptr<const std::string> letGo;
        if (job->source.kind == PictureSource::Kind::Bytes) {
            job->held = job->data ? job->data->size() : 0;
            counts_.bytesInFlight += job->held;
            counts_.peakBytesInFlight = std::max(counts_.peakBytesInFlight, counts_.bytesInFlight);
        } else {
            letGo = std::move(job->data);
        }
        auto at = std::find_if(waitingRoom_.begin(), waitingRoom_.end(), [&](const JobPtr& j) { return j->seq > job->seq; });
        waitingRoom_.insert(at, job);
        signalLocked();
        return letGo;
    }

    // What a decoder thread's pass through one job lets go. Letting go may run anything (a
    // shape's or a hook's captures, which may ask the door) and free much (a picture's
    // pixels), so it happens with the door's lock released, at the end of every pass.
    struct Pass {
        std::unique_lock<std::mutex>& lock;
        JobPtr job;
        HookPtr readHook, decodeHook;
        Result result;
        std::shared_ptr<const std::string> data;
        std::vector<Waiter> waiters;
        std::shared_ptr<Delivering> held;

        explicit Pass(std::unique_lock<std::mutex>& l) : lock(l) {}
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        ~Pass() {
            lock.unlock();
            // Answers' loops first: the end of one its asking thread left drops the answers it held.
            waiters.clear();
            held.reset();
            result = {};
            data.reset();
            readHook.reset();
            decodeHook.reset();
            job.reset();
            lock.lock();
        }
    };

    void work() {
        std::unique_lock lock(mutex_);
        uint64_t seen = ~uint64_t(0);
        for (;;) {
            Pass pass(lock);
            JobPtr& job = pass.job;
            bool fromRoom = false;
            for (;;) {
                if (stopping_) return;
                if ((job = pickWaitingLocked())) {
                    fromRoom = true;
                    break;
                }
                if (!fresh_.empty()) {
                    job = std::move(fresh_.front());
                    fresh_.pop_front();
                    break;
                }
                if (seen != changes_) {  // looked at this state and found nothing to start
                    seen = changes_;
                    ++idleNow_;
                    watched_.notify_all();
                }
                changed_.wait(lock);
            }
            if (!fromRoom) {
                job->phase = Job::Phase::Reading;
                pass.readHook = readHook_;
                lock.unlock();
                std::optional<uint64_t> need;
                guarded("reading", [&] {
                    if (pass.readHook) (*pass.readHook)(job->source, job->stop);
                    if (!job->stop) job->data = read(*job);
                    if (job->data && !job->stop) need = estimate(*job, *job->data);
                });
                lock.lock();
                if (job->stop || stopping_ || !need) {
                    finishLocked(pass);
                    continue;
                }
                job->need = *need;
                if (job->need > limit_) {
                    warn("Image: picture refused: it could never fit beside the other decodes");
                    finishLocked(pass);
                    continue;
                }
                if (!mayStartLocked(job)) {
                    pass.data = waitForRoomLocked(job);
                    continue;
                }
            }
            startLocked(job);
            ++decodingThreads_;
            pass.decodeHook = decodeHook_;
            lock.unlock();
            guarded("decoding", [&] {
                if (!job->data) {
                    // Let go while it waited: read again, and decoded only if it still fits the
                    // room it took.
                    auto data = read(*job);
                    const auto need = data && !job->stop ? estimate(*job, *data) : std::nullopt;
                    if (need && *need <= job->need) job->data = std::move(data);
                }
                if (pass.decodeHook) (*pass.decodeHook)(job->source, job->stop);
                if (job->data && !job->stop) pass.result = decodeJob(*job);
            });
            lock.lock();
            --decodingThreads_;
            finishLocked(pass, true);
        }
    }

    // Ends the pass's job: its waiters answered (with nothing when stopped), and out of the
    // shared map once the answers have run (ran: it took its room and ran). What it lets go stays
    // with the pass. Keeps the lock, but for removing a file read once, which allocates and so
    // is done outside it.
    void finishLocked(Pass& pass, bool ran = false) {
        const JobPtr& job = pass.job;
        if (settleFileLocked(job)) {
            // A file read once is gone before anyone hears of it; the job still counts as busy
            // meanwhile, so nobody sees the door idle before its answers are posted.
            pass.lock.unlock();
            try {
                files::remove(job->source.name);
            } catch (...) {
                warn("Image: a picture's file could not be removed");
            }
            pass.lock.lock();
        }
        if (ran) endRunLocked(job);
        if (job->phase == Job::Phase::Reading) --counts_.queued;
        pass.data = endLocked(job);
        pass.waiters = std::move(job->waiters);
        job->waiters.clear();
        Result answer;  // shares the pass's: nothing of it goes under the lock
        if (job->stop || pass.waiters.empty()) {
            forgetLocked(job);
        } else {
            if (!stopping_) answer = pass.result;
            if (!job->key.empty()) {
                try {
                    pass.held = std::make_shared<Delivering>();
                    pass.held->job = job;
                    job->result = answer;
                    job->delivering = pass.held;
                } catch (...) {  // no memory for the share: the answers go unshared
                    pass.held.reset();
                    forgetLocked(job);
                }
            }
        }
        // Posted before the lock goes: once the door is seen idle every answer is on its loop,
        // and an ask of the same picture meanwhile is answered after these.
        deliver(pass.waiters, answer, pass.held, answerHook_);
        signalLocked();
    }

    static std::shared_ptr<const std::string> read(const Job& job) {
        const PictureSource& s = job.source;
        switch (s.kind) {
            case PictureSource::Kind::Bytes:
                return s.bytes;
            case PictureSource::Kind::CacheEntry: {
                auto bytes = DiskCache::shared().data(s.name);
                if (!bytes) return nullptr;
                return std::make_shared<const std::string>(std::move(*bytes));
            }
            case PictureSource::Kind::File: {
                auto bytes = readOutsidePictureFile(s.name);
                if (!bytes) return nullptr;
                return std::make_shared<const std::string>(std::move(*bytes));
            }
        }
        return nullptr;
    }

    static std::optional<uint64_t> estimate(const Job& job, const std::string& data) {
        return job.frames ? outsideGifWorkingBytes(data, job.wish.maxPixels)
                          : outsidePictureWorkingBytes(data, job.wish.maxPixels, job.wish.scale, job.wish.shownPixels);
    }

    static Result decodeJob(const Job& job) {
        DecodeStopScope scope(job.stop);
        Result r;
        if (job.frames) {
            r.frames = std::make_shared<const std::vector<GifFrame>>(decodeOutsideGif(*job.data, job.wish.maxPixels));
            return r;
        }
        r.image = decodeOutsidePicture(*job.data, job.wish.maxPixels, job.wish.scale, job.wish.shownPixels);
        if (r.image && job.wish.shape && !job.stop) r.image = job.wish.shape(r.image);
        return r;
    }

    std::mutex mutex_;  // guards everything below and every job's fields marked so
    std::condition_variable changed_;  // decoder threads wait on it
    std::condition_variable watched_;  // waitForCounts waits on it
    // Each list a job moves through after its ask has room for every live job (reserved at the
    // ask, which alone allocates), so that no later step can fail for lack of memory.
    std::deque<JobPtr> fresh_;
    std::vector<JobPtr> waitingRoom_;  // in the order asked
    std::vector<JobPtr> running_;
    std::vector<JobPtr> live_;  // every job not ended: reading, waiting or running
    std::map<std::string, JobPtr> byKey_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
    bool exitHandler_ = false;
    uint64_t changes_ = 0;
    size_t idleNow_ = 0;  // decoder threads that found nothing to start since the last change
    size_t decodingThreads_ = 0;
    uint64_t limit_ = kOutsideDecodingBytes;
    uint64_t nextSeq_ = 0;
    outside_pictures::Counts counts_;
    HookPtr readHook_, decodeHook_;  // shared, so that taking one never allocates
    AnswerHookPtr answerHook_;
};

// Never destroyed: the exit handler joins its threads, and asks may come during teardown.
Door& door() {
    static Door* d = new Door;
    return *d;
}

}  // namespace

struct PictureAsks::State {
    struct Ask {
        JobPtr job;
        std::string slot;
        Done done;
        FramesDone framesDone;
    };
    uint64_t nextId = 1;
    std::map<uint64_t, Ask> asks;
    std::map<std::string, uint64_t> slots;

    void answer(uint64_t id, const Result& result) {
        auto it = asks.find(id);
        if (it == asks.end()) return;
        Ask ask = std::move(it->second);
        asks.erase(it);
        if (!ask.slot.empty()) {
            auto s = slots.find(ask.slot);
            if (s != slots.end() && s->second == id) slots.erase(s);
        }
        if (ask.framesDone) {
            static const std::vector<GifFrame> kNone;
            ask.framesDone(result.frames ? *result.frames : kNone);
        } else if (ask.done) {
            ask.done(result.image);
        }
    }
};

namespace {

Delivering::~Delivering() {
    if (job) door().delivered(job);
}

void deliver(std::vector<Waiter>& waiters, const Result& result, const std::shared_ptr<Delivering>& held,
             const AnswerHookPtr& hook) noexcept {
    // Each answer holds the share until it runs. The caller keeps its own hold past the posts,
    // and each waiter its loop, and lets them go outside the door's lock.
    for (Waiter& w : waiters) {
        w.postedTo = w.loop.lock();
        if (!w.postedTo) continue;
        if (held) ++held->unrun;
        try {
            if (hook) (*hook)();
            w.postedTo->post([asker = w.asker, id = w.ask, result, held = std::shared_ptr<Delivering>(held)]() mutable {
                const Result r = std::move(result);
                if (held) --held->unrun;
                held.reset();
                if (auto a = asker.lock()) a->answer(id, r);
            });
        } catch (...) {
            // No memory to post it: this answer is lost, the rest go on.
            if (held) --held->unrun;
            warn("Image: an answer could not be posted");
        }
    }
}

}  // namespace

PictureSource PictureSource::fromBytes(std::shared_ptr<const std::string> bytes, std::string name) {
    PictureSource s;
    s.kind = Kind::Bytes;
    s.bytes = std::move(bytes);
    s.name = std::move(name);
    return s;
}

PictureSource PictureSource::fromBytes(std::string bytes, std::string name) {
    return fromBytes(std::make_shared<const std::string>(std::move(bytes)), std::move(name));
}

PictureSource PictureSource::fromCache(std::string key) {
    PictureSource s;
    s.kind = Kind::CacheEntry;
    s.name = std::move(key);
    return s;
}

PictureSource PictureSource::fromFile(std::string path, bool removeOnceRead) {
    PictureSource s;
    s.kind = Kind::File;
    s.name = std::move(path);
    s.removeFile = removeOnceRead;
    return s;
}

PictureAsks::PictureAsks() : state_(std::make_shared<State>()) {}
PictureAsks::~PictureAsks() { cancelAll(); }

void PictureAsks::submit(const PictureSource& source, const PictureWish& wish, bool frames, Done done,
                         FramesDone framesDone, const std::string& slot) {
    if (!slot.empty()) cancel(slot);
    const uint64_t id = state_->nextId++;
    // Kept before the door sees the ask: a finished decode's answer may be posted at once.
    state_->asks[id] = State::Ask{nullptr, slot, std::move(done), std::move(framesDone)};
    if (!slot.empty()) state_->slots[slot] = id;
    JobPtr job = door().submit(source, wish, frames, Waiter{state_, state_.get(), id, RunLoop::currentShared(), nullptr});
    if (auto it = state_->asks.find(id); it != state_->asks.end()) it->second.job = std::move(job);
}

void PictureAsks::ask(const PictureSource& source, const PictureWish& wish, Done done, const std::string& slot) {
    submit(source, wish, false, std::move(done), {}, slot);
}

void PictureAsks::askFrames(const PictureSource& source, uint64_t maxPixels, FramesDone done, const std::string& slot) {
    PictureWish wish;
    wish.maxPixels = maxPixels;
    submit(source, wish, true, {}, std::move(done), slot);
}

void PictureAsks::askCached(const std::string& key, uint64_t maxPixels, Done done,
                            std::function<ImagePtr(const ImagePtr&)> shape, std::string shapeName) {
    PictureWish wish;
    wish.maxPixels = maxPixels;
    wish.shape = std::move(shape);
    wish.shapeName = std::move(shapeName);
    ask(PictureSource::fromCache(key), wish, std::move(done));
}

void PictureAsks::askBytes(std::string name, std::shared_ptr<const std::string> bytes, uint64_t maxPixels, Done done) {
    PictureWish wish;
    wish.maxPixels = maxPixels;
    ask(PictureSource::fromBytes(std::move(bytes), std::move(name)), wish, std::move(done));
}

void PictureAsks::cancel(const std::string& slot) {
    auto s = state_->slots.find(slot);
    if (s == state_->slots.end()) return;
    const uint64_t id = s->second;
    state_->slots.erase(s);
    auto it = state_->asks.find(id);
    if (it == state_->asks.end()) return;
    JobPtr job = std::move(it->second.job);
    state_->asks.erase(it);
    door().drop(job, state_.get(), id);
}

void PictureAsks::cancelAll() {
    auto asks = std::move(state_->asks);
    state_->asks.clear();
    state_->slots.clear();
    for (auto& [id, ask] : asks) door().drop(ask.job, state_.get(), id);
}

bool PictureAsks::pending(const std::string& slot) const { return state_->slots.count(slot) != 0; }
size_t PictureAsks::pendingCount() const { return state_->asks.size(); }

std::optional<Size> pictureShownSize(std::string_view bytes) {
    if (!isOutsidePicture(bytes)) return std::nullopt;
    return headerShownSize(bytes);
}

std::optional<Size> cachedPictureShownSize(const std::string& key) {
    // Rows are measured on the main thread: only a first part of the copy is read. A picture
    // whose header lies past it has no size until its decode answers.
    if (const auto pending = DiskCache::shared().pendingData(key))
        return pictureShownSize(std::string_view(*pending).substr(0, kShownSizeHeadBytes));
    const auto path = DiskCache::shared().filePath(key);
    if (!path) return std::nullopt;
    const auto head = files::readStart(*path, kShownSizeHeadBytes);
    return head ? pictureShownSize(*head) : std::nullopt;
}

namespace outside_pictures {

Counts counts() { return door().counts(); }
void resetCounts() { door().resetCounts(); }
void waitForCounts(const std::function<bool(const Counts&)>& until) { door().waitForCounts(until); }
uint64_t setBudget(uint64_t bytes) { return door().setBudget(bytes); }
void setReadHook(StageHook hook) { door().setReadHook(std::move(hook)); }
void setDecodeHook(StageHook hook) { door().setDecodeHook(std::move(hook)); }
void setAnswerHook(std::function<void()> hook) { door().setAnswerHook(std::move(hook)); }
void shutdown() { door().shutdown(); }
void restart() { door().restart(); }
size_t threadCount() { return door().threadCount(); }
size_t busyCount() { return door().busyCount(); }
ImagePtr decodeHere(const PictureSource& source, const PictureWish& wish) { return door().decodeHere(source, wish); }

}  // namespace outside_pictures

}  // namespace kit
