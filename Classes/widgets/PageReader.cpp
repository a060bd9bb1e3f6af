/*
 * Runs PageQueue's one-at-a-time loop. State keeps the waiting pages and whether one is on a
 * worker; next() drains the queue until a page goes to a worker, and that page's reply, on the
 * main thread, clears the flag, shows the page and calls next() again.
 */
#include "Classes/widgets/PageReader.h"

#include "kit/foundation/WorkerPool.h"

using namespace kit;

namespace {

struct Page {
    std::weak_ptr<void> owner;
    std::function<PageReading()> where;
    PageQueue::Read read;
};

}  // namespace

// Main thread only.
struct PageQueue::State : std::enable_shared_from_this<PageQueue::State> {
    WorkerPool* pool = nullptr;
    std::deque<Page> pages;  // after the one a worker reads, in the order they came
    bool reading = false;    // on a worker

    void next() {
        while (!reading && !pages.empty()) {
            Page page = std::move(pages.front());
            pages.pop_front();
            // A page without a where function is read on a worker.
            switch (page.where ? page.where() : PageReading::OnWorker) {
                case PageReading::Skip: continue;
                // Read and shown at once, then the loop takes the next page.
                case PageReading::Here: page.read()(); continue;
                case PageReading::OnWorker: break;
            }
            reading = true;
            WorkerPool& workers = pool ? *pool : WorkerPool::shared();
            // shared_from_this needs State to be owned by a shared_ptr, which the constructor
            // ensures.
            const bool posted = workers.postTaskAndReply(
                shared_from_this(), [read = page.read] { return read(); },
                [owner = page.owner](State& self, std::function<void()> show) {
                    // The owner stays for the showing: it may be all that holds it.
                    auto alive = owner.lock();
                    if (!alive) return;
                    self.reading = false;
                    show();
                    self.next();
                });
            // A refused post is read and shown here, and the loop goes on with reading cleared.
            if (!posted) {
                reading = false;
                page.read()();
            }
        }
    }
};

PageQueue::PageQueue(WorkerPool* pool) : state_(std::make_shared<State>()) { state_->pool = pool; }

PageQueue::~PageQueue() = default;

void PageQueue::add(std::weak_ptr<void> owner, std::function<PageReading()> where, Read read) {
    state_->pages.push_back({std::move(owner), std::move(where), std::move(read)});
    state_->next();
}

// Two pages waiting while one is read on a worker gives 3.
size_t PageQueue::count() const { return state_->pages.size() + (state_->reading ? 1 : 0); }
