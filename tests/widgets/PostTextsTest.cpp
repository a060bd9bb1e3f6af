// Post texts made on workers: laid out there as a row's label would lay them out here, nothing of
// them laid out on the main thread, and their answers dropped once cleared or once their owner
// is gone, whenever that happens.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Classes/community/model/StringStyleContent.h"
#include "Classes/widgets/MyTextStyleSheet.h"
#include "Classes/widgets/PostTexts.h"
#include "Classes/widgets/StyledContentLabel.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/WorkerPool.h"
#include "tests/support/LayoutWatch.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"
#include "tests/support/TimeScale.h"

namespace {

using razoz::test::scaled;

const kit::Font kFont = kit::Font::systemFont(14);
constexpr double kWidth = 300;

std::string feedMarkup(std::string_view text) { return StringStyleContent::createContentWithKwdFlag(true, text, true); }

bool pumpUntil(const std::function<bool()>& done) { return kit::RunLoop::main().runUntil(done, scaled(10.0)); }

// A gate a worker waits at until the test opens it.
struct Gate {
    std::mutex mutex;
    std::condition_variable cv;
    bool open = false;
    std::atomic<int> waiting{0};
    void pass() {
        std::unique_lock<std::mutex> lock(mutex);
        ++waiting;
        cv.wait(lock, [this] { return open; });
    }
    void release() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            open = true;
        }
        cv.notify_all();
    }
};

bool idle(kit::WorkerPool& pool) {
    return pumpUntil([&] { return pool.busyCount() == 0; }) && (kit::RunLoop::main().runOnce(), true);
}

struct PostTextsTest : ::testing::Test {
    razoz::test::TempHome home;
    void SetUp() override {
        kit::StyleSheet::setGlobalStyleSheet(nullptr);
        MyTextStyleSheet::installIfNeeded();
    }
};

}  // namespace

TEST_F(PostTextsTest, TextsAreLaidOutOnWorkersAsTheRowsLabelLaysThemOutHere) {
    std::string hostile;
    for (int i = 0; i < 100000; ++i) hostile += "<a";
    const std::map<std::string, std::string> texts = {
        {"plain", "今天和朋友来吃，味道真不错。"},
        {"marks and links", "在<a href=\"http://h/r/1\" title=\"味道寿司\" para=\"1\" type=\"63\">味道寿司</a>，#火锅# 详见 "
                            "http://127.0.0.1/demo/web/noodle-guide.html"},
        {"no markup at all", ""},
        {"200 KB of an unclosed tag", hostile},
    };
    const std::thread::id main = std::this_thread::get_id();
    std::mutex threadsMutex;  // guards threads
    std::vector<std::thread::id> threads;
    PostTexts made(
        [&](std::string_view text) {
            std::lock_guard<std::mutex> lock(threadsMutex);
            threads.push_back(std::this_thread::get_id());
            return feedMarkup(text);
        },
        kFont, kWidth);
    std::map<std::string, int> told;
    made.setReady([&](const std::string& key) { ++told[key]; });
    {
        razoz::test::LayoutWatch watch;  // this thread's layouts
        for (const auto& [key, text] : texts) made.ask(key, text);
        made.ask("plain", "asked again while on its way");
        EXPECT_EQ(made.pendingCount(), texts.size());
        ASSERT_TRUE(pumpUntil([&] { return made.pendingCount() == 0; }));
        EXPECT_EQ(watch.layouts, 0u);
    }
    ASSERT_EQ(threads.size(), texts.size());
    for (const auto& id : threads) EXPECT_NE(id, main);

    for (const auto& [key, text] : texts) {
        SCOPED_TRACE(key);
        EXPECT_EQ(told[key], 1);
        const PostText* t = made.find(key);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->markup, feedMarkup(text));
        // What a row's label makes of the markup here: the same size and the same pieces.
        StyledContentLabel label(kit::Rect(0, 0, kWidth, 0));
        label.setFont(kFont);
        label.setText(PostTexts::styled(t->markup));
        EXPECT_EQ(t->height(), label.sizeThatFits(kit::Size(kWidth, 100000)).height);
        ASSERT_EQ(t->text.frames().size(), label.frames().size());
        for (size_t i = 0; i < label.frames().size(); ++i) {
            EXPECT_EQ(t->text.frames()[i].rect, label.frames()[i].rect) << i;
            EXPECT_EQ(t->text.frames()[i].text, label.frames()[i].text) << i;
        }
        // A label given the worker's text lays nothing out again.
        razoz::test::LayoutWatch watch;
        StyledContentLabel row(kit::Rect(10, 0, kWidth, 0));
        row.setFont(kFont);
        row.setText(t->text);
        row.sizeToFit();
        EXPECT_EQ(watch.layouts, 0u);
        EXPECT_EQ(row.frame().height(), t->height());
    }
    EXPECT_GT(made.find("200 KB of an unclosed tag")->height(), 1000);
    // Asked again once held: nothing more is made.
    made.ask("plain", "another text");
    EXPECT_EQ(made.pendingCount(), 0u);
    EXPECT_EQ(made.find("plain")->markup, feedMarkup(texts.at("plain")));
}

// Each stage a text can be at when its asker clears or goes: queued, being made, or made with
// its answer on the main loop. Nothing is told, nothing held, and a queued one is never made.
TEST_F(PostTextsTest, AnswersAfterAClearOrAfterTheOwnerIsGoneAreDropped) {
    enum class Stage { Queued, BeingMade, Answered };
    enum class End { Cleared, Gone };
    for (Stage stage : {Stage::Queued, Stage::BeingMade, Stage::Answered})
        for (End end : {End::Cleared, End::Gone}) {
            SCOPED_TRACE(int(stage) * 10 + int(end));
            kit::WorkerPool pool(1);
            Gate gate;
            std::atomic<int> makes{0};
            int told = 0;
            auto made = std::make_unique<PostTexts>(
                [&](std::string_view text) {
                    ++makes;
                    if (stage == Stage::BeingMade) gate.pass();
                    return std::string(text);
                },
                kFont, kWidth, pool);
            made->setReady([&](const std::string&) { ++told; });
            if (stage == Stage::Queued) pool.post([&] { gate.pass(); });  // holds the one thread
            made->ask("a", "文字");
            if (stage != Stage::Answered) {
                ASSERT_TRUE(pumpUntil([&] { return gate.waiting.load() == 1; }));
            } else {
                // Made, and its answer posted to the main loop, which has not run it.
                while (pool.busyCount() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (end == End::Cleared) made->clear();
            else made.reset();
            gate.release();
            ASSERT_TRUE(idle(pool));
            EXPECT_EQ(told, 0);
            EXPECT_EQ(makes.load(), stage == Stage::Queued ? 0 : 1);
            if (made) {
                EXPECT_FALSE(made->find("a"));
                EXPECT_EQ(made->pendingCount(), 0u);
                // Asked again after the clear: made and told afresh.
                made->ask("a", "文字");
                ASSERT_TRUE(pumpUntil([&] { return made->find("a") != nullptr; }));
                EXPECT_EQ(told, 1);
            }
            pool.shutdown();
        }
}

TEST_F(PostTextsTest, ATextThatCannotBeMadeIsHeldEmptyAndTheOthersComeAsUsual) {
    razoz::test::LogCapture log(kit::Log::Level::Warning);
    PostTexts made(
        [](std::string_view text) {
            if (text == "bad") throw std::bad_alloc();
            return std::string(text);
        },
        kFont, kWidth);
    std::vector<std::string> told;
    made.setReady([&](const std::string& key) { told.push_back(key); });
    made.ask("1", "bad");
    made.ask("2", "good");
    ASSERT_TRUE(pumpUntil([&] { return made.pendingCount() == 0; }));
    EXPECT_EQ(told.size(), 2u);
    ASSERT_TRUE(made.find("1"));
    EXPECT_EQ(made.find("1")->markup, "");
    EXPECT_EQ(made.find("1")->height(), 0);
    ASSERT_TRUE(made.find("2"));
    EXPECT_EQ(made.find("2")->text.plainText(), "good");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("not laid out"), std::string::npos);
}

TEST_F(PostTextsTest, APoolThatRefusesWorkLeavesTheTextToBeMadeAtOnce) {
    kit::WorkerPool pool(1);
    ASSERT_TRUE(pool.shutdown());
    PostTexts made(feedMarkup, kFont, kWidth, pool);
    bool told = false;
    made.setReady([&](const std::string&) { told = true; });
    made.ask("k", "#火锅# 好吃");
    ASSERT_TRUE(made.find("k"));
    EXPECT_EQ(made.find("k")->markup, feedMarkup("#火锅# 好吃"));
    EXPECT_GT(made.find("k")->height(), 0);
    EXPECT_EQ(made.pendingCount(), 0u);
    kit::RunLoop::main().runOnce();
    EXPECT_FALSE(told);
}
