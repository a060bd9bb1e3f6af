// The one door for outside pictures: decodes on its own threads, one decode however many ask,
// answers only while the asker lives and wants them, every source within its budget, one shared
// budget that lets small pictures pass a large one a few times only, and sizes read from headers.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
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

// Holds the first `held` decodes that take their room until let go, so that a test sees what is
// in flight; the rest run.
class HeldDecodes {
public:
    explicit HeldDecodes(uint64_t budget, int held = 1 << 30) : before_(door::setBudget(budget)), held_(held) {
        door::resetCounts();
        door::setDecodeHook([this](const kit::PictureSource& source) {
            std::unique_lock lock(mutex_);
            started_.push_back(source.name);
            changed_.notify_all();
            if (held_-- <= 0) return;
            changed_.wait(lock, [this] { return open_; });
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
        EXPECT_FALSE(door::decodeHere(kit::PictureSource::fromBytes(png(40, 40)), {}));  // after quitting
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
    for (int i = 0; i < 8; ++i) ask(png(16, 16 + i), "small " + std::to_string(i));
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return order.size() == 4; },
                                              razoz::test::scaled(std::chrono::seconds(10))));
    waitFor([](const door::Counts& c) { return c.queued == 5 && c.running == 1; });
    EXPECT_EQ(door::counts().passedOver, 4u);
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
    EXPECT_LE(door::counts().peakBytesInFlight, *need);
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

TEST_F(OutsidePicturesTest, QuittingStopsTheDecodesAndAnswersNothing) {
    HeldDecodes held(kit::kOutsideDecodingBytes);
    kit::PictureAsks asks;
    int heard = 0;
    kit::PictureWish wish;
    for (int i = 0; i < 6; ++i)
        asks.ask(kit::PictureSource::fromBytes(png(20 + i, 20)), wish, [&heard](const kit::ImagePtr&) { ++heard; });
    waitFor([](const door::Counts& c) { return c.running >= 1; });
    held.release();
    door::shutdown();
    EXPECT_EQ(door::busyCount(), 0u);
    // Asks after it are never answered.
    asks.ask(kit::PictureSource::fromBytes(png(8, 8)), wish, [&heard](const kit::ImagePtr&) { heard += 100; });
    EXPECT_EQ(door::busyCount(), 0u);
    kit::RunLoop::main().runFor(std::chrono::milliseconds(10));
    EXPECT_LT(heard, 100);
    door::restart();
    EXPECT_TRUE(decodedNow(kit::PictureSource::fromBytes(png(8, 8)), kit::kOutsidePicturePixels));
}

TEST(OutsidePictureThreads, ADecodeOnTheMainThreadIsRefused) {
    static int calls = 0;
    kit::codecs::setMainThreadDecodeHandler([] { ++calls; });
    EXPECT_FALSE(kit::decodeOutsidePicture(png(8, 8), kit::kOutsidePicturePixels));
    EXPECT_TRUE(kit::decodeOutsideGif(razoz::test::flatGif(8, 8, {{0, 0, 8, 8}}), kit::kOutsidePicturePixels).empty());
    EXPECT_EQ(calls, 2);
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
