#include "kit/net/OutsidePictures.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/graphics/Exif.h"
#include "kit/net/DiskCache.h"

namespace kit {

namespace {

// A later decode may start ahead of a waiting one this many times; then the waiting one is
// next, whatever fits meanwhile.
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
};

struct Job;
using JobPtr = std::shared_ptr<Job>;

// Held by every answer of a finished decode on its way to a loop: while one is, an ask for the
// same picture is answered with it instead of decoding again.
struct Delivering {
    JobPtr job;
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
    uint64_t seq = 0;
    std::atomic<bool> stop{false};
    // Under the door's mutex.
    Phase phase = Phase::Fresh;
    std::shared_ptr<const std::string> data;
    uint64_t need = 0;
    uint64_t passedOver = 0;
    std::vector<Waiter> waiters;
    Result result;                       // once Done, while its answers are on their way
    std::weak_ptr<Delivering> delivering;
};

void deliver(const std::vector<Waiter>& waiters, const Result& result, const std::shared_ptr<Delivering>& held);

class Door {
public:
    JobPtr submit(const PictureSource& source, const PictureWish& wish, bool frames, Waiter waiter) {
        const std::string key = identity(source, wish, frames);  // hashes bytes: outside the lock
        std::unique_lock lock(mutex_);
        if (stopping_) return nullptr;
        startThreadsLocked();
        ++counts_.asked;
        if (!key.empty()) {
            if (auto it = byKey_.find(key); it != byKey_.end()) {
                JobPtr found = it->second;
                if (found->phase != Job::Phase::Done) {
                    found->waiters.push_back(std::move(waiter));
                    ++counts_.shared;
                    changed_.notify_all();
                    return found;
                }
                // Finished, its answers still on their way: this ask hears the same picture.
                if (auto held = found->delivering.lock()) {
                    const Result result = found->result;
                    ++counts_.shared;
                    changed_.notify_all();
                    lock.unlock();
                    deliver({std::move(waiter)}, result, held);
                    return found;
                }
                byKey_.erase(it);
            }
        }
        auto job = std::make_shared<Job>();
        job->key = key;
        job->source = source;
        job->wish = wish;
        job->frames = frames;
        job->seq = nextSeq_++;
        job->waiters.push_back(std::move(waiter));
        if (!key.empty()) byKey_[key] = job;
        fresh_.push_back(job);
        ++counts_.queued;
        changed_.notify_all();
        return job;
    }

    // The asker no longer wants its answer; the decode stops when nobody else does.
    void drop(const JobPtr& job, const PictureAsks::State* asker, uint64_t ask) {
        std::lock_guard lock(mutex_);
        std::erase_if(job->waiters, [&](const Waiter& w) { return w.askerId == asker && w.ask == ask; });
        if (!job->waiters.empty() || job->phase == Job::Phase::Done) return;
        abandonLocked(job);
        changed_.notify_all();
    }

    outside_pictures::Counts counts() {
        std::lock_guard lock(mutex_);
        return counts_;
    }
    void resetCounts() {
        std::lock_guard lock(mutex_);
        const auto now = counts_;
        counts_ = {};
        counts_.queued = now.queued;
        counts_.running = now.running;
        counts_.bytesInFlight = counts_.peakBytesInFlight = now.bytesInFlight;
    }
    void waitForCounts(const std::function<bool(const outside_pictures::Counts&)>& until) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return until(counts_); });
    }
    uint64_t setBudget(uint64_t bytes) {
        std::lock_guard lock(mutex_);
        const uint64_t before = limit_;
        limit_ = bytes;
        changed_.notify_all();
        return before;
    }
    void setHook(std::function<void(const PictureSource&)> hook) {
        std::lock_guard lock(mutex_);
        hook_ = std::move(hook);
    }

    void shutdown() {
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            for (auto& job : fresh_) abandonLocked(job, false);
            for (auto& job : waitingRoom_) abandonLocked(job, false);
            fresh_.clear();
            waitingRoom_.clear();
            // Running decodes stop at their next check.
            for (auto& [key, job] : byKey_) job->stop = true;
            for (auto& job : running_) job->stop = true;
            threads.swap(threads_);
            changed_.notify_all();
        }
        for (auto& t : threads) t.join();
    }

    void restart() {
        std::lock_guard lock(mutex_);
        stopping_ = false;
    }

    // Every answer of a finished decode has run or was dropped: an ask now decodes anew.
    void delivered(const JobPtr& job) {
        std::lock_guard lock(mutex_);
        job->result = {};
        forgetLocked(job);
    }

    ImagePtr decodeHere(const PictureSource& source, const PictureWish& wish) {
        auto job = std::make_shared<Job>();
        job->source = source;
        job->wish = wish;
        auto data = read(*job);
        const auto need = data ? outsidePictureWorkingBytes(*data, wish.maxPixels, wish.scale) : std::nullopt;
        if (!need) return nullptr;
        std::function<void(const PictureSource&)> hook;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return nullptr;
            if (*need > limit_) {
                Log::warning("Image: picture refused: it could never fit beside the other decodes");
                return nullptr;
            }
            job->data = std::move(data);
            job->need = *need;
            ++counts_.asked;
            ++counts_.queued;
            ++counts_.onCaller;
            // Taken even when it does not fit: the caller's thread never waits for room, and
            // the door's own decodes wait until it is done.
            startLocked(job);
            hook = hook_;
        }
        if (hook) hook(job->source);
        Result result = decodeJob(*job);
        std::lock_guard lock(mutex_);
        endRunLocked(job);
        changed_.notify_all();
        return job->stop ? nullptr : result.image;
    }

    size_t busyCount() {
        std::lock_guard lock(mutex_);
        return size_t(counts_.queued + counts_.running) + delivering_;
    }

    size_t threadCount() {
        std::lock_guard lock(mutex_);
        return wantedThreads();
    }

private:
    static size_t wantedThreads() { return std::clamp<size_t>(std::thread::hardware_concurrency() / 2, 2, 4); }

    static std::string identity(const PictureSource& source, const PictureWish& wish, bool frames) {
        if (wish.shape && wish.shapeName.empty()) return {};
        std::string key;
        switch (source.kind) {
            case PictureSource::Kind::Bytes:
                if (!source.name.empty()) key = "b:" + source.name;
                else if (source.bytes)
                    key = "h:" + std::to_string(std::hash<std::string_view>{}(*source.bytes)) + ":" +
                          std::to_string(source.bytes->size());
                else return {};
                break;
            case PictureSource::Kind::CacheEntry:
                key = "c:" + source.name;
                break;
            case PictureSource::Kind::File:
                key = std::string(source.removeFile ? "F:" : "f:") + source.name;
                break;
        }
        key += '\n';
        key += std::to_string(wish.maxPixels) + " " + std::to_string(wish.scale) + " " + (frames ? "frames " : "") +
               wish.shapeName;
        return key;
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
        if (auto it = byKey_.find(job->key); !job->key.empty() && it != byKey_.end() && it->second == job)
            byKey_.erase(it);
    }

    // A decode has run: its room and its place among the running are free.
    void endRunLocked(const JobPtr& job) {
        counts_.bytesInFlight -= job->need;
        --counts_.running;
        std::erase(running_, job);
    }

    // Nobody waits for the job any more: out of the queues, and stopped if it runs.
    void abandonLocked(const JobPtr& job, bool eraseFromQueues = true) {
        job->stop = true;
        forgetLocked(job);
        if (job->phase == Job::Phase::Fresh || job->phase == Job::Phase::WaitingRoom) {
            if (eraseFromQueues) {
                std::erase(fresh_, job);
                std::erase(waitingRoom_, job);
            }
            job->phase = Job::Phase::Done;
            job->waiters.clear();
            --counts_.queued;
        }
        ++counts_.stopped;
    }

    // Whether the job may take its room now. A later job passing the oldest waiting one counts
    // against it; after kMaxPassOvers nothing passes it.
    bool mayStartLocked(const JobPtr& job) {
        const bool fits = counts_.bytesInFlight + job->need <= limit_;
        if (!waitingRoom_.empty()) {
            const JobPtr& oldest = waitingRoom_.front();
            if (oldest != job && oldest->seq < job->seq) {
                if (oldest->passedOver >= kMaxPassOvers) return false;
                if (fits) {
                    ++oldest->passedOver;
                    ++counts_.passedOver;
                }
            }
        }
        return fits;
    }

    JobPtr pickWaitingLocked() {
        for (auto& job : waitingRoom_) {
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
        counts_.bytesInFlight += job->need;
        counts_.peakBytesInFlight = std::max(counts_.peakBytesInFlight, counts_.bytesInFlight);
        running_.push_back(job);
        changed_.notify_all();
    }

    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            JobPtr job;
            bool decode = false;
            changed_.wait(lock, [&] {
                if (stopping_) return true;
                if ((job = pickWaitingLocked())) {
                    decode = true;
                    return true;
                }
                return !fresh_.empty();
            });
            if (stopping_) return;
            if (!decode) {
                job = fresh_.front();
                fresh_.pop_front();
                job->phase = Job::Phase::Reading;
                lock.unlock();
                auto data = read(*job);
                const auto need = data ? (job->frames ? outsideGifWorkingBytes(*data, job->wish.maxPixels)
                                                      : outsidePictureWorkingBytes(*data, job->wish.maxPixels,
                                                                                   job->wish.scale))
                                       : std::nullopt;
                lock.lock();
                if (job->stop || !need) {
                    finishLocked(job, {}, lock);
                    continue;
                }
                job->data = std::move(data);
                job->need = *need;
                if (job->need > limit_) {
                    Log::warning("Image: picture refused: it could never fit beside the other decodes");
                    finishLocked(job, {}, lock);
                    continue;
                }
                if (!mayStartLocked(job)) {
                    ++counts_.waitedForRoom;
                    job->phase = Job::Phase::WaitingRoom;
                    // In the order asked, so the oldest is first.
                    auto at = std::find_if(waitingRoom_.begin(), waitingRoom_.end(),
                                           [&](const JobPtr& j) { return j->seq > job->seq; });
                    waitingRoom_.insert(at, job);
                    changed_.notify_all();
                    continue;
                }
            }
            startLocked(job);
            const auto hook = hook_;
            lock.unlock();
            if (hook) hook(job->source);
            Result result = decodeJob(*job);
            lock.lock();
            endRunLocked(job);
            if (job->stop) result = {};
            finishLocked(job, result, lock);
        }
    }

    // Ends the job: its waiters answered (unless stopped), and out of the shared map once the
    // answers have run. Keeps the lock.
    void finishLocked(const JobPtr& job, const Result& result, std::unique_lock<std::mutex>& lock) {
        if (job->phase == Job::Phase::Reading) --counts_.queued;
        job->phase = Job::Phase::Done;
        job->data.reset();
        std::vector<Waiter> waiters = std::move(job->waiters);
        job->waiters.clear();
        changed_.notify_all();
        if (job->stop || waiters.empty()) {
            forgetLocked(job);
            return;
        }
        std::shared_ptr<Delivering> held;
        if (!job->key.empty()) {
            held = std::make_shared<Delivering>();
            held->job = job;
            job->result = result;
            job->delivering = held;
        }
        // Busy until the answers are on their loops, so that once the door is seen idle, every
        // answer is already queued there.
        ++delivering_;
        lock.unlock();
        deliver(waiters, result, held);
        held.reset();
        lock.lock();
        --delivering_;
        changed_.notify_all();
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
                if (s.removeFile) files::remove(s.name);
                if (!bytes) return nullptr;
                return std::make_shared<const std::string>(std::move(*bytes));
            }
        }
        return nullptr;
    }

    static Result decodeJob(const Job& job) {
        DecodeStopScope scope(job.stop);
        Result r;
        if (job.frames) {
            r.frames = std::make_shared<const std::vector<GifFrame>>(decodeOutsideGif(*job.data, job.wish.maxPixels));
            return r;
        }
        r.image = decodeOutsidePicture(*job.data, job.wish.maxPixels, job.wish.scale);
        if (r.image && job.wish.shape && !job.stop) r.image = job.wish.shape(r.image);
        return r;
    }

    std::mutex mutex_;  // guards everything below and every job's fields marked so
    std::condition_variable changed_;
    std::deque<JobPtr> fresh_;
    std::vector<JobPtr> waitingRoom_;  // in the order asked
    std::vector<JobPtr> running_;
    std::map<std::string, JobPtr> byKey_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
    bool exitHandler_ = false;
    size_t delivering_ = 0;
    uint64_t limit_ = kOutsideDecodingBytes;
    uint64_t nextSeq_ = 0;
    outside_pictures::Counts counts_;
    std::function<void(const PictureSource&)> hook_;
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

void deliver(const std::vector<Waiter>& waiters, const Result& result, const std::shared_ptr<Delivering>& held) {
    for (const Waiter& w : waiters) {
        auto loop = w.loop.lock();
        if (!loop) continue;
        loop->post([asker = w.asker, id = w.ask, result, held] {
            if (auto a = asker.lock()) a->answer(id, result);
        });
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
    JobPtr job = door().submit(source, wish, frames, Waiter{state_, state_.get(), id, RunLoop::currentShared()});
    if (!job) {  // quitting: never answered
        state_->asks.erase(id);
        if (!slot.empty()) state_->slots.erase(slot);
        return;
    }
    state_->asks[id].job = std::move(job);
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
    const auto header = readPictureHeader(bytes);
    if (!header) return std::nullopt;
    Size size(header->width, header->height);
    if (header->format == PictureFormat::Jpeg) {
        // EXIF 5 to 8 turn the picture a quarter: it shows with its sides swapped.
        const auto exif = exif::read(bytes);
        if (exif && exif->orientation >= 5 && exif->orientation <= 8) std::swap(size.width, size.height);
    }
    return size;
}

std::optional<Size> cachedPictureShownSize(const std::string& key) {
    // Rows are measured often: the header lies near the start, so a first part of the copy
    // is read, and the whole only when the header is not within it.
    constexpr size_t kHead = 64 * 1024;
    const auto path = DiskCache::shared().filePath(key);
    if (!path) return std::nullopt;
    std::ifstream in(*path, std::ios::binary);
    std::string head(kHead, '\0');
    in.read(head.data(), std::streamsize(head.size()));
    head.resize(size_t(in.gcount()));
    if (auto size = pictureShownSize(head)) return size;
    if (head.size() < kHead) return std::nullopt;  // that was all of it
    const auto whole = files::read(*path);
    return whole ? pictureShownSize(*whole) : std::nullopt;
}

namespace outside_pictures {

Counts counts() { return door().counts(); }
void resetCounts() { door().resetCounts(); }
void waitForCounts(const std::function<bool(const Counts&)>& until) { door().waitForCounts(until); }
uint64_t setBudget(uint64_t bytes) { return door().setBudget(bytes); }
void setDecodeHook(std::function<void(const PictureSource&)> hook) { door().setHook(std::move(hook)); }
void shutdown() { door().shutdown(); }
void restart() { door().restart(); }
size_t threadCount() { return door().threadCount(); }
size_t busyCount() { return door().busyCount(); }
ImagePtr decodeHere(const PictureSource& source, const PictureWish& wish) { return door().decodeHere(source, wish); }

}  // namespace outside_pictures

}  // namespace kit
