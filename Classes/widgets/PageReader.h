#pragma once
// A screen's pages read one at a time, in the order they came: each on a worker, then handed to
// the screen on the main loop while it lives. The next page starts only once the one before it
// was handed over, so pages show in order whichever way each was read, and what a read writes
// (a cache entry) is written in that order too. A page the screen reads cheaply may be read
// here in its turn instead, and one it no longer wants passed over when its turn comes.
//
// A member of its screen, used on the main thread. The screen is held weakly while a worker
// reads: one that goes meanwhile is neither kept alive nor told. A pool that refuses work (the
// app is quitting) leaves the page to be read here and now.
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <utility>

namespace kit {
class WorkerPool;
}

// Where a page is read when its turn comes.
enum class PageReading { OnWorker, Here, Skip };

// The queue behind PageReader, of any page type.
class PageQueue {
public:
    // Reads a page (on a worker, or here) into what shows it.
    using Read = std::function<std::function<void()>()>;

    // On `pool`, or the shared pool when none is given.
    explicit PageQueue(kit::WorkerPool* pool = nullptr);
    ~PageQueue();
    PageQueue(const PageQueue&) = delete;
    PageQueue& operator=(const PageQueue&) = delete;

    // Queues a page of `owner`; `where` is asked when its turn comes (none: on a worker).
    void add(std::weak_ptr<void> owner, std::function<PageReading()> where, Read read);
    // Pages waiting, and the one a worker reads.
    size_t count() const;

    struct State;  // shared with the workers' replies

private:
    std::shared_ptr<State> state_;
};

template <typename Owner, typename Page, typename Read>
class PageReader {
public:
    // Runs on a worker: it must touch no shared state.
    using ReadPage = Read (*)(const Page&);
    using Shown = void (Owner::*)(Read);
    using Where = PageReading (*)(const Owner&, const Page&);

    PageReader(ReadPage read, Shown shown, Where where = nullptr, kit::WorkerPool* pool = nullptr)
        : read_(read), shown_(shown), where_(where), queue_(pool) {}

    // `owner` is the screen this reader is a member of.
    void add(const std::shared_ptr<Owner>& owner, Page page) {
        auto shared = std::make_shared<const Page>(std::move(page));
        Owner* self = owner.get();  // reached only while the owner is alive
        std::function<PageReading()> where;
        if (where_) where = [where = where_, self, shared] { return where(*self, *shared); };
        queue_.add(owner, std::move(where), [read = read_, shown = shown_, self, shared] {
            return std::function<void()>(
                [shown, self, page = read(*shared)]() mutable { (self->*shown)(std::move(page)); });
        });
    }
    size_t count() const { return queue_.count(); }

private:
    ReadPage read_;
    Shown shown_;
    Where where_;
    PageQueue queue_;
};
