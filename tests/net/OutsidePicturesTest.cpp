// The one door for outside pictures: decodes on its own threads, one decode however many ask,
// answers only while the asker lives and wants them, every source within its budget, one shared
// budget that lets small pictures pass a large one a few times only, and sizes read from headers.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "kit/foundation/Files.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/graphics/Codecs.h"
#include "kit/graphics/Exif.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/net/DiskCache.h"
#include "kit/net/OutsidePictures.h"
#include "tests/support/FlatGif.h"
#include "tests/support/FlatPng.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestMain.h"
#include "tests/support/TimeScale.h"

namespace {

namespace door = kit::outside_pictures;

kit::ImagePtr plain(int w, int h) {
    return kit::Image::createRGBA(w, h, std::vector<uint8_t>(size_t(w) * size_t(h) * 4, 200));
}
std::string png(int w, int h) { return plain(w, h)->pngData().value_or(""); }
std::string jpeg(int w, int h, int orientation = 0) {
    std::string bytes = plain(w, h)->jpegData(0.8).value_or("");
    if (orientation == 0) return bytes;
    kit::ExifProperties turn;
    turn.orientation = orientation;
    return kit::exif::write(bytes, turn).value_or("");
}

// Every decode asked has answered (or been dropped), and the answers have run.
bool settled() {
    return kit::RunLoop::main().runUntil(
        [] { return door::busyCount() == 0 && kit::RunLoop::main().pendingWork({}) == 0; },
        razoz::test::scaled(std::chrono::seconds(10)));
}

kit::ImagePtr decodedNow(const kit::PictureSource& source, uint64_t budget) {
    kit::PictureAsks asks;
    kit::PictureWish wish;
    wish.maxPixels = budget;
    kit::ImagePtr got;
    asks.ask(source, wish, [&](const kit::ImagePtr& image) { got = image; });
    settled();
    return got;
}

// Waits until let go, or until the door tells the held stage to stop (no wait on the door
// wakes it, so it looks again now and then); a stop that never comes fails the test instead of
// hanging it.
void holdUntilLetGoOrStopped(std::unique_lock<std::mutex>& lock, std::condition_variable& changed, const bool& open,
                             const std::atomic<bool>& stop) {
    const auto until = std::chrono::steady_clock::now() + razoz::test::scaled(std::chrono::seconds(20));
    while (!open && !stop) {
        if (std::chrono::steady_clock::now() > until) {
            ADD_FAILURE() << "a held stage was neither let go nor stopped";
            return;
        }
        changed.wait_for(lock, std::chrono::milliseconds(2));
    }
}

// Holds the first `held` decodes that take their room until let go, so that a test sees what is
// in flight; the rest run.
class HeldDecodes {
public:
    explicit HeldDecodes(uint64_t budget, int held = 1 << 30) : before_(door::setBudget(budget)), held_(held) {
        door::resetCounts();
        door::setDecodeHook([this](const kit::PictureSource& source, const std::atomic<bool>& stop) {
            std::unique_lock lock(mutex_);
            started_.push_back(source.name);
            changed_.notify_all();
            if (held_-- <= 0) return;
            holdUntilLetGoOrStopped(lock, changed_, open_, stop);
        });
    }
    ~HeldDecodes() {
        release();
        settled();
        door::setDecodeHook({});
        door::setBudget(before_);
    }
    void release() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    // What the decodes were asked for, in the order they started.
    std::vector<std::string> started() {
        std::lock_guard lock(mutex_);
        return started_;
    }
    // Until n decodes have come this far: the first ones are then held, whichever thread
    // reached here first.
    void waitStarted(size_t n) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return started_.size() >= n; });
    }

private:
    uint64_t before_;
    int held_;
    std::vector<std::string> started_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

void waitFor(const std::function<bool(const door::Counts&)>& until) { door::waitForCounts(until); }

// The same where a door at fault would never get there: false after a long while instead.
bool reached(const std::function<bool(const door::Counts&)>& until) {
    const auto deadline = std::chrono::steady_clock::now() + razoz::test::scaled(std::chrono::seconds(20));
    while (!until(door::counts())) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

struct OutsidePicturesTest : ::testing::Test {
    razoz::test::TempHome home;
    void TearDown() override { EXPECT_TRUE(settled()); }
};

}  // namespace

TEST_F(OutsidePicturesTest, AsksForOneEntryShareOneDecodeAndEachHearsInTurn) {
    kit::DiskCache::shared().storeData("k", png(40, 30));
    kit::PictureAsks asks;
    door::resetCounts();
    auto shaped = std::make_shared<std::atomic<int>>(0);
    const auto count = [shaped](const kit::ImagePtr& image) {
        ++*shaped;
        return image;
    };
    std::vector<std::pair<int, kit::ImagePtr>> heard;
    for (int asker = 0; asker < 3; ++asker) {
        asks.askCached(
            "k", kit::kOutsidePicturePixels, [&, asker](const kit::ImagePtr& image) { heard.emplace_back(asker, image); },
            count, "same");
    }
    // Another budget of the same entry is a decode of its own.
    asks.askCached(
        "k", kit::kOutsideIconPixels, [&](const kit::ImagePtr& image) { heard.emplace_back(9, image); }, count,
        "same");
    EXPECT_EQ(asks.pendingCount(), 4u);
    EXPECT_TRUE(heard.empty());  // never at once: on the asking loop, after the decoder

    ASSERT_TRUE(settled());
    EXPECT_EQ(shaped->load(), 2);
    EXPECT_EQ(door::counts().shared, 2u);
    ASSERT_EQ(heard.size(), 4u);
    std::vector<int> order;
    std::vector<kit::ImagePtr> pictures;
    for (const auto& [asker, image] : heard) {
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), kit::Size(40, 30));
        if (asker == 9) continue;
        order.push_back(asker);
        pictures.push_back(image);
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(pictures[0], pictures[1]);  // the very same picture
    EXPECT_EQ(pictures[1], pictures[2]);
    EXPECT_EQ(asks.pendingCount(), 0u);
}

TEST_F(OutsidePicturesTest, AnAskAfterTheDecodeEndedButBeforeItsAnswerRanSharesIt) {
    door::resetCounts();
    const std::string bytes = png(30, 20);
    kit::PictureAsks asks;
    kit::PictureWish wish;
    std::vector<kit::ImagePtr> heard;
    const auto into = [&heard](const kit::ImagePtr& image) { heard.push_back(image); };
    asks.ask(kit::PictureSource::fromBytes(bytes, "same"), wish, into);
    // Decoded, and its answer not run: the main loop has not turned since.
    waitFor([](const door::Counts& c) { return c.started == 1 && c.running == 0; });
    asks.ask(kit::PictureSource::fromBytes(bytes, "same"), wish, into);
    ASSERT_TRUE(settled());
    ASSERT_EQ(heard.size(), 2u);
    ASSERT_TRUE(heard[0]);
    EXPECT_EQ(heard[0], heard[1]);
    EXPECT_EQ(door::counts().started, 1u);
    EXPECT_EQ(door::counts().shared, 1u);
    // Once its answers have run, the door keeps nothing: asked again, it decodes again.
    asks.ask(kit::PictureSource::fromBytes(bytes, "same"), wish, into);
    ASSERT_TRUE(settled());
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_TRUE(heard[2]);
    EXPECT_NE(heard[2], heard[0]);
    EXPECT_EQ(door::counts().started, 2u);
}

TEST_F(OutsidePicturesTest, AWorkersDecodeHereNeverWaitsForRoomAndStopsAtQuit) {
    const std::string large = razoz::test::flatPng(2000, 2000);
    const auto need = kit::outsidePictureWorkingBytes(large, kit::kOutsidePicturePixels);
    ASSERT_TRUE(need);
    {
        // The budget is taken by a held decode of the door's own; the worker's picture comes
        // all the same, counted beside it.
        HeldDecodes held(*need, 1);
        kit::PictureAsks asks;
        kit::PictureWish wish;
        int heard = 0;
        asks.ask(kit::PictureSource::fromBytes(large, "held"), wish, [&heard](const kit::ImagePtr&) { ++heard; });
        held.waitStarted(1);
        kit::ImagePtr here;
        std::thread worker([&] { here = door::decodeHere(kit::PictureSource::fromBytes(large), wish); });
        worker.join();
        ASSERT_TRUE(here);
        EXPECT_EQ(here->size(), kit::Size(2000, 2000));
        EXPECT_EQ(door::counts().onCaller, 1u);
        EXPECT_EQ(door::counts().peakBytesInFlight, 2 * *need);
        EXPECT_EQ(door::counts().bytesInFlight, *need);
        held.release();
        ASSERT_TRUE(settled());
        EXPECT_EQ(heard, 1);
    }
    {
        // Held in its decode when the app quits: it stops and gives nothing.
        HeldDecodes held(kit::kOutsideDecodingBytes);
        kit::ImagePtr here = plain(1, 1);
        std::thread worker([&] { here = door::decodeHere(kit::PictureSource::fromBytes(png(40, 40)), {}); });
        held.waitStarted(1);
        door::shutdown();
        held.release();
        worker.join();
        EXPECT_FALSE(here);
        std::thread after([&] { here = door::decodeHere(kit::PictureSource::fromBytes(png(40, 40)), {}); });
        after.join();
        EXPECT_FALSE(here);  // after quitting
        door::restart();
    }
}

TEST_F(OutsidePicturesTest, AnAskerGoneOrAskingAnewHearsNothingAndItsDecodeStops) {
    HeldDecodes held(kit::kOutsideDecodingBytes);
    bool heard = false;
    std::vector<std::string> slotAnswers;
    kit::PictureAsks keeps;
    {
        auto gone = std::make_unique<kit::PictureAsks>();
        kit::PictureWish wish;
        gone->ask(kit::PictureSource::fromBytes(png(8, 8)), wish, [&heard](const kit::ImagePtr&) { heard = true; });
        // Asked again for the same slot: only the last ask is answered.
        keeps.ask(kit::PictureSource::fromBytes(png(9, 9)), wish,
                  [&](const kit::ImagePtr&) { slotAnswers.push_back("first"); }, "cell");
        keeps.ask(kit::PictureSource::fromBytes(png(10, 10)), wish,
                  [&](const kit::ImagePtr& image) { slotAnswers.push_back(image ? "last" : "none"); }, "cell");
        EXPECT_TRUE(keeps.pending("cell"));
        EXPECT_EQ(keeps.pendingCount(), 1u);
    }
    held.release();
    ASSERT_TRUE(settled());
    EXPECT_FALSE(heard);
    EXPECT_EQ(slotAnswers, std::vector<std::string>{"last"});
    EXPECT_EQ(door::counts().stopped, 2u);  // the gone asker's and the replaced one
}

TEST_F(OutsidePicturesTest, EverySourceDecodesWithinItsBudgetOrGivesNothing) {
    const std::string folder = kit::Paths::tmp();
    ASSERT_TRUE(kit::files::makeDirectories(folder));
    struct Case {
        const char* name;
        std::string bytes;
        uint64_t budget;
        std::optional<kit::Size> shape;  // as declared; nothing: no picture
    };
    const Case cases[] = {
        {"small PNG", png(40, 30), kit::kOutsideIconPixels, kit::Size(40, 30)},
        // A few kilobytes declaring 4000 x 2000: reduced while it decodes, the same shape.
        {"large flat PNG", razoz::test::flatPng(4000, 2000), kit::kOutsideIconPixels, kit::Size(4000, 2000)},
        {"8000 x 8000 flat PNG", razoz::test::flatPng(8000, 8000), kit::kOutsidePicturePixels, std::nullopt},
        {"not a picture", "<html>404</html>", kit::kOutsidePicturePixels, std::nullopt},
        {"a header and nothing after", png(40, 30).substr(0, 40), kit::kOutsidePicturePixels, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit::DiskCache::shared().storeData("entry", c.bytes);
        const std::string kept = folder + "/kept", taken = folder + "/taken";
        ASSERT_TRUE(kit::files::writeAtomic(kept, c.bytes));
        ASSERT_TRUE(kit::files::writeAtomic(taken, c.bytes));
        std::vector<kit::ImagePtr> answers;
        kit::PictureAsks asks;
        auto into = [&answers](const kit::ImagePtr& image) { answers.push_back(image); };
        kit::PictureWish wish;
        wish.maxPixels = c.budget;
        asks.askCached("entry", c.budget, into);
        asks.askBytes("bytes", std::make_shared<const std::string>(c.bytes), c.budget, into);
        asks.ask(kit::PictureSource::fromFile(kept), wish, into);
        asks.ask(kit::PictureSource::fromFile(taken, true), wish, into);
        ASSERT_TRUE(settled());
        ASSERT_EQ(answers.size(), 4u);
        for (const auto& image : answers) {
            if (!c.shape) {
                EXPECT_FALSE(image);
                continue;
            }
            ASSERT_TRUE(image);
            EXPECT_LE(uint64_t(image->pixelWidth()) * uint64_t(image->pixelHeight()), c.budget);
            EXPECT_NEAR(image->size().width / image->size().height, c.shape->width / c.shape->height, 0.01);
        }
        EXPECT_TRUE(kit::files::exists(kept));
        EXPECT_FALSE(kit::files::exists(taken));  // read once, then gone, picture or not
    }
    // An entry the disk cache does not hold gives nothing.
    kit::DiskCache::shared().remove("entry");
    bool heard = false;
    kit::ImagePtr got = plain(1, 1);
    kit::PictureAsks asks;
    asks.askCached("entry", kit::kOutsidePicturePixels, [&](const kit::ImagePtr& image) {
        heard = true;
        got = image;
    });
    ASSERT_TRUE(settled());
    EXPECT_TRUE(heard);
    EXPECT_FALSE(got);
}

TEST_F(OutsidePicturesTest, SmallPicturesPassALargeOneThatDoesNotFitYetButOnlyAFewTimes) {
    // Room for the larger picture alone: beside the first, smaller large one, it waits, and
    // nothing fits beside it once it runs, so the answers' order is the order decodes started.
    const std::string first = razoz::test::flatPng(1000, 1000), large = razoz::test::flatPng(2000, 2000);
    const auto need = kit::outsidePictureWorkingBytes(large, kit::kOutsidePicturePixels);
    ASSERT_TRUE(need);
    HeldDecodes held(*need, 1);  // the first large one is held
    kit::PictureAsks asks;
    std::vector<std::string> order;
    kit::PictureWish wish;
    const auto ask = [&](std::string bytes, std::string name) {
        asks.ask(kit::PictureSource::fromBytes(std::move(bytes), name), wish,
                 [&order, name](const kit::ImagePtr& image) { order.push_back(image ? name : name + " (none)"); });
    };
    ask(first, "large 1");
    held.waitStarted(1);
    ask(large, "large 2");
    waitFor([](const door::Counts& c) { return c.waitedForRoom == 1; });
    // Small ones fit beside the first: four pass the waiting one, then the rest wait behind it.
    uint64_t smallBytes = 0;
    for (int i = 0; i < 8; ++i) {
        smallBytes += png(16, 16 + i).size();
        ask(png(16, 16 + i), "small " + std::to_string(i));
    }
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return order.size() == 4; },
                                              razoz::test::scaled(std::chrono::seconds(10))));
    waitFor([](const door::Counts& c) { return c.queued == 5 && c.running == 1; });
    // The waiting one was passed four times (a small one still being read may have been passed
    // by another small one too, never more often).
    EXPECT_EQ(door::counts().mostPassedOver, 4u);
    // Decoded side by side: which four passed depends on the threads, but only four did.
    for (const std::string& name : order) EXPECT_EQ(name.rfind("small ", 0), 0u) << name;
    // No pool task waits for picture room: the shared pool still runs work.
    std::atomic<bool> ran{false};
    kit::WorkerPool::shared().post([&ran] { ran = true; });
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return ran.load(); }, razoz::test::scaled(std::chrono::seconds(10))));
    held.release();
    ASSERT_TRUE(settled());
    ASSERT_EQ(order.size(), 10u);
    // Passed over enough, the large one started before the small ones asked after it.
    const auto started = held.started();
    const auto at = [&](const std::string& name) { return std::find(started.begin(), started.end(), name) - started.begin(); };
    EXPECT_EQ(at("large 2"), 5) << ::testing::PrintToString(started);
    // The room, and beside it at most the bytes of the small ones waiting behind the large one.
    EXPECT_LE(door::counts().peakBytesInFlight, *need + smallBytes);
}

TEST_F(OutsidePicturesTest, APictureThatCouldNeverFitIsRefusedWithoutWaiting) {
    const std::string large = razoz::test::flatPng(2000, 2000);
    const auto need = kit::outsidePictureWorkingBytes(large, kit::kOutsidePicturePixels);
    ASSERT_TRUE(need);
    const uint64_t before = door::setBudget(*need - 1);
    door::resetCounts();
    EXPECT_FALSE(decodedNow(kit::PictureSource::fromBytes(large), kit::kOutsidePicturePixels));
    EXPECT_EQ(door::counts().waitedForRoom, 0u);
    EXPECT_EQ(door::counts().started, 0u);
    door::setBudget(before);
}

// Quitting with a decode in every stage: one running, one reading (and never shared, its shape
// unnamed), one waiting for room and more not yet read. Every stage is held until the door
// tells it to stop, so shutdown returns only if it reached each one.
TEST_F(OutsidePicturesTest, QuittingStopsEveryDecodeWhereverItIsAndAnswersEveryAskWithNothing) {
    const std::string large = razoz::test::flatPng(2000, 2000);
    // Room for any one of the large ones, never two.
    const auto need = kit::outsidePictureWorkingBytes(razoz::test::flatPng(2000, 2010), kit::kOutsidePicturePixels);
    ASSERT_TRUE(need);
    HeldDecodes held(*need, 1);  // the first to start, "running", holds the room
    std::mutex mutex;
    std::condition_variable changed;
    bool reading = false;
    const bool never = false;
    door::setReadHook([&](const kit::PictureSource& source, const std::atomic<bool>& stop) {
        if (source.name != "reading") return;
        std::unique_lock lock(mutex);
        reading = true;
        changed.notify_all();
        holdUntilLetGoOrStopped(lock, changed, never, stop);
    });
    const std::string folder = kit::Paths::tmp();
    ASSERT_TRUE(kit::files::makeDirectories(folder));
    const std::string taken = folder + "/taken";
    ASSERT_TRUE(kit::files::writeAtomic(taken, razoz::test::flatPng(2000, 2001)));

    kit::PictureAsks asks;
    std::vector<std::string> heard;
    kit::PictureWish wish;
    const auto ask = [&](const kit::PictureSource& source, const kit::PictureWish& w) {
        asks.ask(source, w, [&heard, name = source.name](const kit::ImagePtr& image) {
            heard.push_back(image ? name : name + " (none)");
        });
    };
    ask(kit::PictureSource::fromBytes(large, "running"), wish);
    held.waitStarted(1);
    ask(kit::PictureSource::fromFile(taken, true), wish);  // waits for room, its file let go
    waitFor([](const door::Counts& c) { return c.waitedForRoom == 1; });
    kit::PictureWish unnamed;
    unnamed.shape = [](const kit::ImagePtr& image) { return image; };
    ask(kit::PictureSource::fromBytes(png(30, 30), "reading"), unnamed);
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return reading; });
    }
    for (int i = 0; i < 6; ++i) ask(kit::PictureSource::fromBytes(razoz::test::flatPng(2000, 2002 + i), "later"), wish);

    door::shutdown();
    EXPECT_EQ(door::busyCount(), 0u);
    EXPECT_EQ(door::counts().queued, 0u);
    EXPECT_EQ(door::counts().running, 0u);
    EXPECT_EQ(door::counts().bytesInFlight, 0u);
    EXPECT_FALSE(kit::files::exists(taken));  // a file to remove once read goes, read or not
    // The held decode was stopped in flight: its picture, fine as it is, never came.
    EXPECT_EQ(held.started(), std::vector<std::string>{"running"});
    // Asks from now on are answered too, with nothing.
    ask(kit::PictureSource::fromBytes(png(8, 8), "after"), wish);
    kit::RunLoop::main().runUntil([&] { return heard.size() == 10; }, razoz::test::scaled(std::chrono::seconds(10)));
    std::vector<std::string> expected{"after (none)",   "later (none)",   "later (none)",  "later (none)",
                                      "later (none)",   "later (none)",   "later (none)",  "reading (none)",
                                      "running (none)", taken + " (none)"};
    std::sort(heard.begin(), heard.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(asks.pendingCount(), 0u);
    door::setReadHook({});
    door::restart();
    EXPECT_TRUE(decodedNow(kit::PictureSource::fromBytes(png(8, 8)), kit::kOutsidePicturePixels));
}

// A throw at any stage of a decode, out of memory included, answers "no picture", gives the
// room back and leaves the threads working; so does one in a worker's own decode.
TEST_F(OutsidePicturesTest, AThrowAtAnyStageAnswersNothingAndGivesTheRoomBack) {
    enum class Stage { Reading, Decoding, Shaping };
    struct Case {
        const char* name;
        Stage stage;
        bool outOfMemory;
    };
    const Case cases[] = {
        {"reading", Stage::Reading, false},
        {"decoding, out of memory", Stage::Decoding, true},
        {"shaping", Stage::Shaping, false},
        {"shaping, out of memory", Stage::Shaping, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto thrower = [&c] {
            if (c.outOfMemory) throw std::bad_alloc();
            throw std::runtime_error("broken");
        };
        const auto hook = [&](Stage stage) {
            return [&, stage](const kit::PictureSource& source, const std::atomic<bool>&) {
                if (source.name == "throws" && c.stage == stage) thrower();
            };
        };
        door::setReadHook(hook(Stage::Reading));
        door::setDecodeHook(hook(Stage::Decoding));
        door::resetCounts();
        kit::PictureWish wish;
        wish.shape = [&](const kit::ImagePtr& image) {
            if (c.stage == Stage::Shaping) thrower();
            return image;
        };
        wish.shapeName = "maybe throws";
        kit::PictureAsks asks;
        std::vector<kit::ImagePtr> heard;
        for (int i = 0; i < 3; ++i)
            asks.ask(kit::PictureSource::fromBytes(png(20, 20 + i), "throws"), wish,
                     [&heard](const kit::ImagePtr& image) { heard.push_back(image); });
        ASSERT_TRUE(settled());
        ASSERT_EQ(heard.size(), 3u);
        for (const auto& image : heard) EXPECT_FALSE(image);
        EXPECT_EQ(door::counts().bytesInFlight, 0u);
        EXPECT_EQ(door::counts().running, 0u);

        kit::ImagePtr here = plain(1, 1);
        std::thread worker([&] { here = door::decodeHere(kit::PictureSource::fromBytes(png(21, 21), "throws"), wish); });
        worker.join();
        EXPECT_FALSE(here);
        EXPECT_EQ(door::counts().bytesInFlight, 0u);
        EXPECT_EQ(door::busyCount(), 0u);
        door::setReadHook({});
        door::setDecodeHook({});
        // The door goes on: every thread still decodes, a large picture finds its room.
        const auto large = razoz::test::flatPng(1500, 1500);
        for (size_t i = 0; i < door::threadCount() + 1; ++i)
            EXPECT_TRUE(decodedNow(kit::PictureSource::fromBytes(large, "after"), kit::kOutsidePicturePixels));
    }
}

// Every waiting decode may be passed only a few times, wherever it stands in line: the second
// large one too, once the first has gone ahead.
TEST_F(OutsidePicturesTest, EveryWaitingDecodeIsPassedOnlyAFewTimesWhereverItStands) {
    // Three large ones of which any two overflow the room; small ones fit beside any one.
    const std::string first = razoz::test::flatPng(1400, 1400), a = razoz::test::flatPng(1400, 1401),
                      b = razoz::test::flatPng(1400, 1402);
    const auto needFirst = kit::outsidePictureWorkingBytes(first, kit::kOutsidePicturePixels);
    const auto needA = kit::outsidePictureWorkingBytes(a, kit::kOutsidePicturePixels);
    ASSERT_TRUE(needFirst && needA);
    const uint64_t before = door::setBudget(*needFirst + *needA - 1);
    door::resetCounts();
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> started;
    std::set<std::string> open;
    door::setDecodeHook([&](const kit::PictureSource& source, const std::atomic<bool>& stop) {
        std::unique_lock lock(mutex);
        started.push_back(source.name);
        changed.notify_all();
        if (source.name == "first" || source.name == "A") {
            bool letGo = false;
            while (!letGo && !stop) letGo = changed.wait_for(lock, razoz::test::scaled(std::chrono::seconds(20)),
                                                             [&] { return open.count(source.name) > 0; });
        }
    });
    const auto letGo = [&](const std::string& name) {
        std::lock_guard lock(mutex);
        open.insert(name);
        changed.notify_all();
    };
    const auto startedNow = [&] {
        std::lock_guard lock(mutex);
        return started;
    };
    // A decode is counted as started before its hook records it: what the hooks saw is read
    // once they have all seen it.
    const auto recorded = [&](size_t n) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, razoz::test::scaled(std::chrono::seconds(20)), [&] { return started.size() >= n; });
    };
    // However the test ends, the held ones go and the door is as it was.
    struct Restore {
        std::function<void()> fn;
        ~Restore() { fn(); }
    } restore{[&] {
        letGo("first");
        letGo("A");
        settled();
        door::setDecodeHook({});
        door::setBudget(before);
    }};
    kit::PictureAsks asks;
    int answered = 0;
    kit::PictureWish wish;
    const auto ask = [&](std::string bytes, std::string name) {
        asks.ask(kit::PictureSource::fromBytes(std::move(bytes), name), wish,
                 [&answered](const kit::ImagePtr& image) { answered += image ? 1 : 100; });
    };
    ask(first, "first");
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return !started.empty(); });
    }
    ask(a, "A");
    waitFor([](const door::Counts& c) { return c.waitedForRoom == 1; });
    ask(b, "B");
    waitFor([](const door::Counts& c) { return c.waitedForRoom == 2; });
    for (int i = 0; i < 8; ++i) ask(png(16, 16 + i), "small");
    // Four pass both A and B; the rest wait behind them.
    ASSERT_TRUE(reached([](const door::Counts& c) { return c.quiet && c.started == 5 && c.queued == 6; }));
    // Quiet counts a thread that decodes, and one may not have reached its hook yet: let "first"
    // go before that and A's hook may record ahead of it.
    ASSERT_TRUE(recorded(5)) << ::testing::PrintToString(startedNow());
    // "first" ends and A takes the room; small ones would fit beside it, but B was passed enough.
    letGo("first");
    ASSERT_TRUE(reached([](const door::Counts& c) { return c.quiet && c.started >= 6 && c.running == 1; }))
        << ::testing::PrintToString(startedNow());
    ASSERT_TRUE(recorded(6));
    EXPECT_EQ(startedNow(), (std::vector<std::string>{"first", "small", "small", "small", "small", "A"}));
    EXPECT_EQ(door::counts().mostPassedOver, 4u);
    letGo("A");
    ASSERT_TRUE(settled());
    EXPECT_EQ(answered, 11);
    EXPECT_EQ(startedNow().size(), 11u);
    EXPECT_EQ(door::counts().mostPassedOver, 4u);
}

// A decode that starts while an older one is still being read passes it too: one held in its
// read is passed only a few times, and then waits ahead of the later ones.
TEST_F(OutsidePicturesTest, ADecodeStillBeingReadIsPassedOnlyAFewTimes) {
    const std::string first = razoz::test::flatPng(1400, 1400), read = razoz::test::flatPng(1400, 1401);
    const auto needFirst = kit::outsidePictureWorkingBytes(first, kit::kOutsidePicturePixels);
    const auto needRead = kit::outsidePictureWorkingBytes(read, kit::kOutsidePicturePixels);
    ASSERT_TRUE(needFirst && needRead);
    const uint64_t before = door::setBudget(*needFirst + *needRead - 1);
    door::resetCounts();
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> started;
    std::set<std::string> open;
    const auto holdUntilOpen = [&](const std::string& name, const std::atomic<bool>& stop) {
        std::unique_lock lock(mutex);
        while (!stop && !changed.wait_for(lock, razoz::test::scaled(std::chrono::seconds(20)),
                                          [&] { return open.count(name) > 0; })) {
        }
    };
    door::setReadHook([&](const kit::PictureSource& source, const std::atomic<bool>& stop) {
        if (source.name == "read") holdUntilOpen("read", stop);
    });
    door::setDecodeHook([&](const kit::PictureSource& source, const std::atomic<bool>& stop) {
        {
            std::lock_guard lock(mutex);
            started.push_back(source.name);
            changed.notify_all();
        }
        if (source.name == "first") holdUntilOpen("first", stop);
    });
    const auto letGo = [&](const std::string& name) {
        std::lock_guard lock(mutex);
        open.insert(name);
        changed.notify_all();
    };
    const auto startedNow = [&] {
        std::lock_guard lock(mutex);
        return started;
    };
    // A decode is counted as started before its hook records it.
    const auto recorded = [&](size_t n) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, razoz::test::scaled(std::chrono::seconds(20)), [&] { return started.size() >= n; });
    };
    struct Restore {
        std::function<void()> fn;
        ~Restore() { fn(); }
    } restore{[&] {
        letGo("first");
        letGo("read");
        settled();
        door::setReadHook({});
        door::setDecodeHook({});
        door::setBudget(before);
    }};
    kit::PictureAsks asks;
    int answered = 0;
    const auto ask = [&](std::string bytes, std::string name) {
        asks.ask(kit::PictureSource::fromBytes(std::move(bytes), name), kit::PictureWish{},
                 [&answered](const kit::ImagePtr& image) { answered += image ? 1 : 100; });
    };
    ask(first, "first");
    // Its hook has it now, not only its count: later decodes' hooks record after it.
    ASSERT_TRUE(recorded(1));
    ask(read, "read");  // held in its read
    for (int i = 0; i < 8; ++i) ask(png(16, 16 + i), "small");
    // Four pass the one being read; the rest wait behind it (its thread reads: the door is not quiet).
    ASSERT_TRUE(reached([](const door::Counts& c) { return c.started == 5 && c.waitedForRoom == 4; }))
        << ::testing::PrintToString(startedNow());
    // Read, it waits for room ahead of them: none starts beside "first", though each would fit.
    letGo("read");
    ASSERT_TRUE(reached([](const door::Counts& c) { return c.quiet && c.waitedForRoom == 5; }));
    EXPECT_EQ(door::counts().started, 5u);
    ASSERT_TRUE(recorded(5));
    EXPECT_EQ(startedNow(), (std::vector<std::string>{"first", "small", "small", "small", "small"}));
    // Once "first" ends, it starts and so do they.
    letGo("first");
    ASSERT_TRUE(settled());
    EXPECT_EQ(answered, 10);
    EXPECT_EQ(startedNow().size(), 10u);
    EXPECT_EQ(door::counts().mostPassedOver, 4u);
}

// What is shared is what is decoded: two bodies under one address are two pictures, and a
// disk-cache entry stored anew after its answers ran is decoded anew.
TEST_F(OutsidePicturesTest, AsksShareByWhatTheyDecodeAndOnlyUntilTheirAnswersHaveRun) {
    {
        HeldDecodes held(kit::kOutsideDecodingBytes, 1);
        kit::PictureAsks asks;
        std::vector<kit::Size> sizes(2);
        kit::PictureWish wish;
        asks.ask(kit::PictureSource::fromBytes(png(10, 10), "http://x/a.png"), wish,
                 [&](const kit::ImagePtr& image) { sizes[0] = image ? image->size() : kit::Size(); });
        held.waitStarted(1);
        asks.ask(kit::PictureSource::fromBytes(png(20, 20), "http://x/a.png"), wish,
                 [&](const kit::ImagePtr& image) { sizes[1] = image ? image->size() : kit::Size(); });
        held.release();
        ASSERT_TRUE(settled());
        EXPECT_EQ(sizes, (std::vector<kit::Size>{kit::Size(10, 10), kit::Size(20, 20)}));
    }
    // The answer has run: an ask now, even at once, is decoded from what the entry holds now.
    kit::PictureAsks asks;
    for (int i = 0; i < 100; ++i) {
        SCOPED_TRACE(i);
        kit::DiskCache::shared().storeData("entry", png(10 + i % 2, 10));
        kit::ImagePtr got;
        bool heard = false;
        asks.askCached("entry", kit::kOutsidePicturePixels, [&](const kit::ImagePtr& image) {
            got = image;
            heard = true;
        });
        ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return heard; }, razoz::test::scaled(std::chrono::seconds(10))));
        ASSERT_TRUE(got);
        EXPECT_EQ(got->size(), kit::Size(10 + i % 2, 10));
    }
}

// The bytes a waiting decode holds count in the budget; a file or cache entry is let go while
// it waits and read again when it starts. A file to remove once read goes when its ask does.
TEST_F(OutsidePicturesTest, WhatAWaitingDecodeHoldsCountsInTheBudgetOrIsLetGo) {
    const std::string large = razoz::test::flatPng(2000, 2000), body = razoz::test::flatPng(2000, 1999);
    const auto need = kit::outsidePictureWorkingBytes(large, kit::kOutsidePicturePixels);
    ASSERT_TRUE(need);
    HeldDecodes held(*need, 1);
    const std::string folder = kit::Paths::tmp();
    ASSERT_TRUE(kit::files::makeDirectories(folder));
    const std::string dropped = folder + "/dropped";
    ASSERT_TRUE(kit::files::writeAtomic(dropped, razoz::test::flatPng(2000, 1997)));
    kit::DiskCache::shared().storeData("entry", razoz::test::flatPng(2000, 1998));
    kit::PictureAsks asks;
    std::vector<kit::Size> sizes;
    kit::PictureWish wish;
    const auto into = [&sizes](const kit::ImagePtr& image) { sizes.push_back(image ? image->size() : kit::Size()); };
    asks.ask(kit::PictureSource::fromBytes(large, "held"), wish, into);
    held.waitStarted(1);
    asks.ask(kit::PictureSource::fromBytes(body), wish, into);
    asks.askCached("entry", kit::kOutsidePicturePixels, into);
    asks.ask(kit::PictureSource::fromFile(dropped, true), wish, into, "dropped");
    waitFor([](const door::Counts& c) { return c.waitedForRoom == 3; });
    EXPECT_EQ(door::counts().bytesInFlight, *need + body.size());
    asks.cancel("dropped");
    EXPECT_FALSE(kit::files::exists(dropped));
    held.release();
    ASSERT_TRUE(settled());
    std::sort(sizes.begin(), sizes.end(), [](kit::Size x, kit::Size y) { return x.height < y.height; });
    EXPECT_EQ(sizes, (std::vector<kit::Size>{kit::Size(2000, 1998), kit::Size(2000, 1999), kit::Size(2000, 2000)}));
    EXPECT_EQ(door::counts().bytesInFlight, 0u);
}

// Shown in fewer pixels than it has, a picture comes with no more than cover them (a JPEG
// standing on its side covers them upright), reduced as it decodes, and measures in points what
// it measures without them. Asks at one shown size share a decode; another size is another.
TEST_F(OutsidePicturesTest, APictureShownSmallComesWithThePixelsThatCoverItAndItsSizeInPoints) {
    struct Case {
        const char* name;
        std::string bytes;
        kit::Size shown;   // upright, as the screen shows it
        kit::Size points;  // upright, as without a shown size
        kit::Size pixels;  // upright
    };
    const Case cases[] = {
        {"png", png(800, 600), {200, 100}, {800, 600}, {200, 150}},
        {"jpeg on its side", jpeg(800, 600, 6), {150, 200}, {600, 800}, {150, 200}},
        {"jpeg averaged down", jpeg(800, 600), {240, 180}, {800, 600}, {240, 180}},
        {"jpeg on its side, averaged down", jpeg(800, 600, 6), {180, 240}, {600, 800}, {180, 240}},
        {"shown larger than it is", png(80, 60), {200, 100}, {80, 60}, {80, 60}},
        // Reduced by 3 as it decodes, its straight alpha averaged down; no one scale gives both sides.
        {"png averaged down, an odd shape", png(1000, 777), {300, 1}, {1000, 777}, {300, 234}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kit::DiskCache::shared().storeData("shown", c.bytes);
        door::resetCounts();
        kit::PictureAsks asks;
        kit::PictureWish wish, twice;
        wish.shownPixels = c.shown;
        twice.shownPixels = kit::Size(c.shown.width * 2, c.shown.height * 2);
        // Each ask's answer in its place: the two decodes may end in either order.
        std::vector<kit::ImagePtr> heard(3);
        int answers = 0;
        for (size_t i = 0; i < heard.size(); ++i)
            asks.ask(kit::PictureSource::fromCache("shown"), i < 2 ? wish : twice,
                     [&heard, &answers, i](const kit::ImagePtr& image) {
                         heard[i] = image;
                         ++answers;
                     });
        ASSERT_TRUE(settled());
        ASSERT_EQ(answers, 3);
        ASSERT_TRUE(heard[0] && heard[2]);
        EXPECT_EQ(heard[0], heard[1]);
        EXPECT_EQ(door::counts().started, 2u);
        EXPECT_EQ(door::counts().shared, 1u);
        const kit::ImagePtr& got = heard[0];
        EXPECT_EQ(got->size(), c.points);
        EXPECT_EQ(heard[2]->size(), c.points);
        const auto o = got->orientation();
        const bool turned = o == kit::ImageOrientation::Left || o == kit::ImageOrientation::Right ||
                            o == kit::ImageOrientation::LeftMirrored || o == kit::ImageOrientation::RightMirrored;
        EXPECT_EQ(turned ? kit::Size(got->pixelHeight(), got->pixelWidth()) : kit::Size(got->pixelWidth(), got->pixelHeight()),
                  c.pixels);
        if (c.pixels != c.points) {
            const auto reduced = kit::outsidePictureWorkingBytes(c.bytes, kit::kOutsidePicturePixels, 1.0, c.shown);
            const auto whole = kit::outsidePictureWorkingBytes(c.bytes, kit::kOutsidePicturePixels);
            ASSERT_TRUE(reduced && whole);
            EXPECT_LT(*reduced, *whole);
        }
    }
}

// Averaged down, a translucent picture weighs each colour by its alpha: the colour under a clear
// pixel, which a PNG keeps as it was drawn, adds nothing.
TEST_F(OutsidePicturesTest, ATranslucentPngAveragedDownWeighsColourByAlpha) {
    // Columns of clear white and opaque red.
    std::vector<uint8_t> rgba(size_t(400) * 300 * 4);
    for (size_t p = 0; p < rgba.size() / 4; ++p) {
        const bool red = (p % 400) % 2 == 1;
        const uint8_t px[4] = {255, uint8_t(red ? 0 : 255), uint8_t(red ? 0 : 255), uint8_t(red ? 255 : 0)};
        std::copy(px, px + 4, rgba.begin() + std::ptrdiff_t(p * 4));
    }
    kit::PixelFormat straight;
    straight.alpha = kit::AlphaInfo::Last;
    straight.bytesPerRow = 400 * 4;
    const auto picture = kit::Image::create(400, 300, straight, rgba);
    ASSERT_TRUE(picture);
    const std::string bytes = picture->pngData().value_or("");
    kit::DiskCache::shared().storeData("translucent", bytes);
    kit::PictureAsks asks;
    kit::PictureWish wish;
    wish.shownPixels = {90, 1};  // reduced by 4 as it decodes, then averaged down
    kit::ImagePtr got;
    asks.ask(kit::PictureSource::fromCache("translucent"), wish, [&got](const kit::ImagePtr& image) { got = image; });
    ASSERT_TRUE(settled());
    ASSERT_TRUE(got);
    EXPECT_EQ(got->pixelWidth(), 90);
    EXPECT_EQ(got->pixelHeight(), 68);
    EXPECT_EQ(got->size(), kit::Size(400, 300));
    const std::vector<uint8_t> out = got->rgbaPremultipliedBytes();
    for (const size_t p : {size_t(0), size_t(3001), out.size() / 4 - 1}) {
        SCOPED_TRACE(p);
        EXPECT_NEAR(out[p * 4], 128, 1);      // red, premultiplied
        EXPECT_LE(out[p * 4 + 1], 1);         // no white from under the clear pixels
        EXPECT_NEAR(out[p * 4 + 3], 128, 1);  // half covered
    }
}

// The asking thread ends while the door posts its answer: the door holds its run loop then, with
// an earlier decode's answer unrun on it, whose share calls back into the door when the loop
// goes. The loop must go once the door's lock has, or the decoder thread waits on itself.
TEST_F(OutsidePicturesTest, AnAskingThreadThatEndsWhileItsAnswerIsPostedLeavesTheDoorWorking) {
    std::mutex mutex;
    std::condition_variable changed;
    bool go = false, leave = false, armed = false;
    std::atomic<bool> joinedThere{false};
    std::unique_ptr<kit::PictureAsks> asks;
    std::thread asker;
    door::setAnswerHook([&] {
        std::unique_lock lock(mutex);
        if (!armed) return;
        armed = false;
        leave = true;
        changed.notify_all();
        lock.unlock();
        asker.join();  // its thread, and its own hold on its loop, are gone
        joinedThere = true;
    });
    struct Restore {
        ~Restore() { door::setAnswerHook({}); }
    } restore;
    asker = std::thread([&] {
        {
            std::unique_lock lock(mutex);  // until the hook can see this thread
            changed.wait(lock, [&] { return go; });
        }
        asks = std::make_unique<kit::PictureAsks>();
        const kit::PictureWish wish;
        // Its answer is posted and left unrun: this thread never runs its loop.
        asks->ask(kit::PictureSource::fromBytes(png(10, 10), "A"), wish, [](const kit::ImagePtr&) {});
        door::waitForCounts([](const door::Counts& c) { return c.queued == 0 && c.running == 0; });
        {
            std::lock_guard lock(mutex);
            armed = true;
        }
        asks->ask(kit::PictureSource::fromBytes(png(11, 11), "B"), wish, [](const kit::ImagePtr&) {});
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return leave; });
    });
    {
        std::lock_guard lock(mutex);
        go = true;
        changed.notify_all();
    }
    const auto deadline = std::chrono::steady_clock::now() + razoz::test::scaled(std::chrono::seconds(20));
    while (!joinedThere && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!joinedThere) {
        ADD_FAILURE() << "the answer was never posted";
        bool hookJoins = false;
        {
            std::lock_guard lock(mutex);
            hookJoins = leave;
            armed = false;
            leave = true;
            changed.notify_all();
        }
        if (hookJoins) {
            while (!joinedThere) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } else {
            asker.join();
        }
        asks.reset();
        return;
    }
    // Looked at from a thread of its own: a door that locked itself never answers.
    std::atomic<bool> idle{false};
    std::thread watcher([&] {
        door::waitForCounts([](const door::Counts& c) { return c.queued == 0 && c.running == 0 && c.quiet; });
        idle = true;
    });
    while (!idle && std::chrono::steady_clock::now() < deadline + razoz::test::scaled(std::chrono::seconds(20)))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!idle) {
        std::fprintf(stderr, "the picture door locked itself: no test can go on\n");
        std::fflush(stderr);
        std::_Exit(1);
    }
    watcher.join();
    asks.reset();
    // Both decodes are forgotten: the door answers anew.
    EXPECT_TRUE(decodedNow(kit::PictureSource::fromBytes(png(10, 10), "A"), kit::kOutsidePicturePixels));
    EXPECT_EQ(door::busyCount(), 0u);
}

// No memory to post one answer: that answer is lost, the others come, and the door goes on.
TEST_F(OutsidePicturesTest, AnAnswerThatCannotBePostedIsLostAndTheDoorGoesOn) {
    std::atomic<int> posted{0};
    door::setAnswerHook([&] {
        if (posted++ == 1) throw std::bad_alloc();
    });
    struct Restore {
        ~Restore() { door::setAnswerHook({}); }
    } restore;
    door::resetCounts();
    kit::PictureAsks asks;
    int heard = 0;
    const std::string bytes = png(12, 12);
    for (int i = 0; i < 3; ++i)
        asks.ask(kit::PictureSource::fromBytes(bytes, "shared"), kit::PictureWish{},
                 [&heard](const kit::ImagePtr& image) { heard += image ? 1 : 100; });
    ASSERT_TRUE(settled());
    EXPECT_EQ(heard, 2);
    EXPECT_EQ(door::counts().started, 1u);
    EXPECT_EQ(asks.pendingCount(), 1u);  // the lost one never hears
    door::setAnswerHook({});
    // Its answers have run or are lost: the picture decodes anew, and every thread goes on.
    for (size_t i = 0; i < door::threadCount() + 1; ++i)
        EXPECT_TRUE(decodedNow(kit::PictureSource::fromBytes(bytes, "shared"), kit::kOutsidePicturePixels));
    EXPECT_EQ(door::counts().started, 1u + door::threadCount() + 1);
}

// Goes with the last copy of what holds it (a shape, a hook) and looks then whether the door
// answers: from another thread, since waiting on the door's lock where the door holds it would
// hang. A look that does not come back meanwhile tells that the door let it go under its lock.
class LockProbe {
public:
    struct Seen {
        std::mutex mutex;
        std::condition_variable changed;
        int gone = 0, underLock = 0;
        std::vector<std::thread> lookers;  // joined by the test
    };
    explicit LockProbe(std::shared_ptr<Seen> seen) : seen_(std::move(seen)) {}
    LockProbe(const LockProbe&) = delete;
    LockProbe& operator=(const LockProbe&) = delete;
    ~LockProbe() {
        auto looked = std::make_shared<bool>(false);
        std::unique_lock lock(seen_->mutex);
        seen_->lookers.emplace_back([seen = seen_, looked] {
            door::busyCount();
            std::lock_guard l(seen->mutex);
            *looked = true;
            seen->changed.notify_all();
        });
        if (!seen_->changed.wait_for(lock, razoz::test::scaled(std::chrono::seconds(20)), [&] { return *looked; }))
            ++seen_->underLock;
        ++seen_->gone;
        seen_->changed.notify_all();
    }

private:
    std::shared_ptr<Seen> seen_;
};

// What the door lets go may ask the door when it goes (a shape's captures, a hook's): it is let
// go outside the door's lock, wherever it goes.
TEST_F(OutsidePicturesTest, NothingIsLetGoUnderTheDoorsLock) {
    using Probe = std::shared_ptr<LockProbe>;
    // A hook that holds its stage until let go, as a test's hook would.
    struct Stage {
        std::mutex mutex;
        std::condition_variable changed;
        bool entered = false, open = false;
        door::StageHook hook(Probe probe) {
            return [this, probe](const kit::PictureSource&, const std::atomic<bool>& stop) {
                std::unique_lock lock(mutex);
                entered = true;
                changed.notify_all();
                holdUntilLetGoOrStopped(lock, changed, open, stop);
            };
        }
        bool waitEntered() {
            std::unique_lock lock(mutex);
            return changed.wait_for(lock, razoz::test::scaled(std::chrono::seconds(20)), [&] { return entered; });
        }
        void letGo() {
            std::lock_guard lock(mutex);
            open = true;
            changed.notify_all();
        }
    };
    const auto replacedWhileItRuns = [](void (*set)(door::StageHook)) {
        return [set](Probe probe) {
            Stage stage;
            set(stage.hook(std::move(probe)));
            kit::PictureAsks asks;
            asks.ask(kit::PictureSource::fromBytes(png(9, 9), "held"), kit::PictureWish{}, [](const kit::ImagePtr&) {});
            EXPECT_TRUE(stage.waitEntered());
            set({});  // the decoder thread's copy is now the last
            stage.letGo();
            EXPECT_TRUE(settled());
        };
    };
    const struct {
        const char* what;
        std::function<void(Probe)> run;  // gives up its hold on the probe
    } cases[] = {
        {"a shape, its asker gone while its decode is held",
         [](Probe probe) {
             HeldDecodes held(kit::kOutsideDecodingBytes);
             auto asks = std::make_unique<kit::PictureAsks>();
             {
                 kit::PictureWish wish;
                 wish.shape = [probe = std::move(probe)](const kit::ImagePtr& image) { return image; };
                 asks->ask(kit::PictureSource::fromBytes(png(8, 8), "shaped"), wish, [](const kit::ImagePtr&) {});
             }
             held.waitStarted(1);
             asks.reset();  // the decode stops: the decoder thread holds the job's last reference
         }},
        {"a read hook replaced while it runs", replacedWhileItRuns(&door::setReadHook)},
        {"a decode hook replaced while it runs", replacedWhileItRuns(&door::setDecodeHook)},
        {"a hook replaced while nothing runs",
         [](Probe probe) {
             door::setDecodeHook([probe = std::move(probe)](const kit::PictureSource&, const std::atomic<bool>&) {});
             door::setDecodeHook({});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto seen = std::make_shared<LockProbe::Seen>();
        c.run(std::make_shared<LockProbe>(seen));
        ASSERT_TRUE(settled());
        std::vector<std::thread> lookers;
        {
            std::unique_lock lock(seen->mutex);
            EXPECT_TRUE(seen->changed.wait_for(lock, razoz::test::scaled(std::chrono::seconds(60)),
                                               [&] { return seen->gone == 1; }));
            EXPECT_EQ(seen->underLock, 0) << "let go while the door's lock was held";
            lookers.swap(seen->lookers);
        }
        for (auto& t : lookers) t.join();
    }
}

TEST(OutsidePictureThreads, ADecodeOnTheMainThreadIsRefused) {
    razoz::test::TempHome home;
    static int calls;
    calls = 0;  // a static: the handler is a plain function; each repeat counts afresh
    kit::codecs::setMainThreadDecodeHandler([] { ++calls; });
    EXPECT_FALSE(kit::decodeOutsidePicture(png(8, 8), kit::kOutsidePicturePixels));
    EXPECT_TRUE(kit::decodeOutsideGif(razoz::test::flatGif(8, 8, {{0, 0, 8, 8}}), kit::kOutsidePicturePixels).empty());
    // A worker's own decode asked on the main thread is refused before its file is touched.
    const std::string file = home.path() + "/material.png";
    ASSERT_TRUE(kit::files::writeAtomic(file, png(8, 8)));
    EXPECT_FALSE(door::decodeHere(kit::PictureSource::fromFile(file, true), {}));
    EXPECT_TRUE(kit::files::exists(file));
    EXPECT_EQ(calls, 3);
    kit::codecs::setMainThreadDecodeHandler(razoz::test::failOnMainThreadDecode);
}

TEST(PictureShownSize, TheHeaderAloneGivesTheSizeAsShown) {
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<kit::Size> shown;
    };
    const Case cases[] = {
        {"PNG", png(40, 30), kit::Size(40, 30)},
        {"JPEG", jpeg(300, 200), kit::Size(300, 200)},
        {"JPEG turned a quarter", jpeg(300, 200, 6), kit::Size(200, 300)},
        {"JPEG turned upside down", jpeg(300, 200, 3), kit::Size(300, 200)},
        {"JPEG turned a quarter, mirrored", jpeg(300, 200, 5), kit::Size(200, 300)},
        {"GIF", razoz::test::flatGif(50, 20, {{0, 0, 50, 20}}), kit::Size(50, 20)},
        {"a PNG larger than any shown", razoz::test::flatPng(8000, 8000), std::nullopt},
        {"a header cut short", png(40, 30).substr(0, 20), std::nullopt},
        {"not a picture", "<html></html>", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kit::pictureShownSize(c.bytes), c.shown);
        // It is the size a decode gives, within the budget.
        if (auto decoded = decodedNow(kit::PictureSource::fromBytes(c.bytes), kit::kOutsidePicturePixels);
            decoded && c.shown) {
            EXPECT_EQ(decoded->size(), *c.shown);
        }
    }
}
