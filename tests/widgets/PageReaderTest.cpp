// A screen's pages read one at a time, in the order they came: a page read here or passed over
// waits behind the one a worker reads, whether it is passed over is asked when its turn comes,
// and a pool that stops, before or while a page is on a worker, loses no page and keeps the order.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "Classes/widgets/PageReader.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/WorkerPool.h"
#include "tests/support/TimeScale.h"

namespace {

bool pumpUntil(const std::function<bool()>& done) {
    return kit::RunLoop::main().runUntil(done, razoz::test::scaled(10.0));
}

// What the pages' reads share with the test: how many started, and a gate a held read waits at.
struct Reads {
    std::atomic<int> started{0};
    std::mutex mutex;  // guards open
    std::condition_variable cv;
    bool open = false;
    std::atomic<int> waiting{0};

    void release() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            open = true;
        }
        cv.notify_all();
    }
};

struct Page {
    int number = 0;
    PageReading where = PageReading::OnWorker;
    bool held = false;  // its read waits at the gate
    std::shared_ptr<Reads> reads;
};

struct Read {
    int number = 0;
    bool onWorker = false;
};

struct Screen {
    explicit Screen(kit::WorkerPool* pool = nullptr) : pages(&read, &Screen::show, &where, pool) {}

    static Read read(const Page& page) {
        ++page.reads->started;
        if (page.held) {
            std::unique_lock<std::mutex> lock(page.reads->mutex);
            ++page.reads->waiting;
            page.reads->cv.wait(lock, [&] { return page.reads->open; });
        }
        return {page.number, !kit::RunLoop::isMainThread()};
    }
    static PageReading where(const Screen& screen, const Page& page) {
        return screen.passOver.count(page.number) ? PageReading::Skip : page.where;
    }
    void show(Read read) { shown.push_back(read); }
    std::vector<int> shownNumbers() const {
        std::vector<int> out;
        for (const Read& r : shown) out.push_back(r.number);
        return out;
    }

    PageReader<Screen, Page, Read> pages;
    std::set<int> passOver;
    std::vector<Read> shown;
};

}  // namespace

TEST(PageReaderTest, PagesReadHereOrPassedOverWaitBehindTheOneAWorkerReads) {
    auto reads = std::make_shared<Reads>();
    auto screen = std::make_shared<Screen>();
    screen->pages.add(screen, {1, PageReading::OnWorker, true, reads});
    ASSERT_TRUE(pumpUntil([&] { return reads->waiting.load() == 1; }));
    screen->pages.add(screen, {2, PageReading::Here, false, reads});
    screen->pages.add(screen, {3, PageReading::OnWorker, false, reads});
    screen->pages.add(screen, {4, PageReading::OnWorker, false, reads});
    screen->pages.add(screen, {5, PageReading::Here, false, reads});
    // Asked when its turn comes, not when it came.
    screen->passOver = {3};
    kit::RunLoop::main().runOnce();
    EXPECT_TRUE(screen->shown.empty());
    EXPECT_EQ(reads->started.load(), 1);
    EXPECT_EQ(screen->pages.count(), 5u);

    reads->release();
    ASSERT_TRUE(pumpUntil([&] { return screen->pages.count() == 0; }));
    EXPECT_EQ(screen->shownNumbers(), (std::vector<int>{1, 2, 4, 5}));
    EXPECT_EQ(reads->started.load(), 4);
    const bool onWorker[] = {true, false, true, false};
    for (size_t i = 0; i < screen->shown.size(); ++i) EXPECT_EQ(screen->shown[i].onWorker, onWorker[i]) << i;
}

// The app quits: a page already on a worker still shows, and every later one is read here, in
// its turn.
TEST(PageReaderTest, APoolThatStopsLeavesThePagesToBeReadHereInOrder) {
    for (const bool whileReading : {false, true}) {
        SCOPED_TRACE(whileReading);
        kit::WorkerPool pool(1);
        auto reads = std::make_shared<Reads>();
        auto screen = std::make_shared<Screen>(&pool);
        std::thread stopping;
        if (whileReading) {
            screen->pages.add(screen, {1, PageReading::OnWorker, true, reads});
            ASSERT_TRUE(pumpUntil([&] { return reads->waiting.load() == 1; }));
            // Its answer reaches the main loop only once the pool has stopped taking work.
            stopping = std::thread([&] { pool.shutdown(); });
            reads->release();
            stopping.join();
        } else {
            ASSERT_TRUE(pool.shutdown());
            screen->pages.add(screen, {1, PageReading::OnWorker, false, reads});
        }
        screen->pages.add(screen, {2, PageReading::OnWorker, false, reads});
        screen->pages.add(screen, {3, PageReading::Here, false, reads});
        screen->pages.add(screen, {4, PageReading::OnWorker, false, reads});
        ASSERT_TRUE(pumpUntil([&] { return screen->pages.count() == 0; }));
        EXPECT_EQ(screen->shownNumbers(), (std::vector<int>{1, 2, 3, 4}));
        for (size_t i = 0; i < screen->shown.size(); ++i)
            EXPECT_EQ(screen->shown[i].onWorker, whileReading && i == 0) << i;
    }
}
