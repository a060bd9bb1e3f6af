/*
 * Tests the topic chooser that a composer presents to pick a topic. The chooser has two sources: a
 * hot list, parsed from an XML reply and cached at AppUtils::topicListPath(), and the user's own
 * topics kept by OwnTopics. The fixture points settings at a fixture server and shows a Composer
 * that receives chosen keywords through ThemeDelegate. open() presents a fresh chooser inside a
 * navigation controller over the composer. Tests that order own topics by time move the
 * ManualClock member forward themselves.
 */
#include <gtest/gtest.h>

#include "Classes/posting/ThemeChooserViewController2.h"
#include "Classes/posting/model/HotTopics.h"
#include "Classes/widgets/AppUtils.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Files.h"
#include "kit/ui/Button.h"
#include "tests/posting/PostingFixtures.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"

using razoz::test::CannedReply;
using namespace posting_test;

namespace {

// The hot-list path the chooser requests when no cached list exists.
constexpr const char* kTopicPath = "/dedide/dodoziva/API/tam_sel/topic_list_utf8.xml";

// Records each keyword the chooser hands back, in order.
struct Composer : kit::ViewController, ThemeDelegate {
    std::vector<std::string> added;
    void addTheme(const std::string& k) override { added.push_back(k); }
};

class TopicChooser : public ::testing::Test {
protected:
    void SetUp() override {
        razoz::test::pointSettingsAt(server);
        composer = std::make_shared<Composer>();
        driver.show(composer);
    }
    std::shared_ptr<ThemeChooserViewController2> open() {
        auto chooser = std::make_shared<ThemeChooserViewController2>();
        chooser->setThemeDelegate(composer);
        composer->presentViewController(kit::NavigationController::create(chooser), false);
        driver.pump();
        return chooser;
    }

    razoz::test::TempHome home;
    kit::ManualClock clock;
    razoz::test::FixtureServer server;
    razoz::test::ScreenDriver driver;
    std::shared_ptr<Composer> composer;
};

}  // namespace

// parse treats result 0000, or no result element, as a topic list, and any other code as refused
// with no topics even when items follow. A body that is not XML, or is empty, is unreadable.
TEST(HotTopicList, RepliesAndTheCache) {
    razoz::test::TempHome home;
    using K = HotTopics::Reply;
    struct Case {
        std::string body;
        K::Kind kind;
        size_t topics;
    } cases[] = {
        {R"(<xml><result>0000</result><topic><item intro="d">a</item><item>b</item></topic></xml>)", K::Topics, 2},
        {"<xml><result>0000</result></xml>", K::Topics, 0},
        {"<xml><topic><item>a</item></topic></xml>", K::Topics, 1},
        {"<xml><result>0001</result><topic><item>a</item></topic></xml>", K::Refused, 0},
        {"<html>", K::Unreadable, 0},
        {"", K::Unreadable, 0},
    };
    for (auto& c : cases) {
        auto r = HotTopics::parse(c.body);
        EXPECT_EQ(r.kind, c.kind) << c.body;
        EXPECT_EQ(r.topics.size(), c.topics) << c.body;
    }
    const std::string path = AppUtils::topicListPath();
    // An empty list is refused and leaves no file behind, so a later open fetches again instead of
    // showing nothing from the cache.
    EXPECT_FALSE(HotTopics::write(path, {}));
    EXPECT_FALSE(kit::files::exists(path));
    ASSERT_TRUE(HotTopics::write(path, {{"a", "d"}}));
    EXPECT_EQ(HotTopics::read(path)->at(0).detail, "d");
    // A cache file with the wrong shape reads as nothing or as an empty list rather than as
    // partial topics.
    for (const char* broken : {"{\"keyword\":1}", "not json", "[1, {\"detail\":\"x\"}]"}) {
        ASSERT_TRUE(kit::files::writeAtomic(path, broken));
        auto read = HotTopics::read(path);
        EXPECT_TRUE(!read || read->empty()) << broken;
    }
}

// With a cached list the chooser sends no request. A topic is shown wrapped in '#', but tapping it
// hands over the bare keyword and dismisses the chooser.
TEST_F(TopicChooser, ACachedListSendsNoRequest) {
    ASSERT_TRUE(HotTopics::write(AppUtils::topicListPath(), {{"火锅", "红汤"}, {"甜品", ""}}));
    auto chooser = open();
    EXPECT_EQ(chooser->hotView()->topicArray.size(), 2u);
    EXPECT_EQ(server.requestCount(), 0u);
    ASSERT_TRUE(driver.tapText("#甜品#"));
    driver.pump();
    EXPECT_EQ(composer->added, std::vector<std::string>{"甜品"});
    EXPECT_FALSE(composer->presentedViewController());
}

TEST_F(TopicChooser, ARefusedOrEmptyReplyLeavesTheHotTabEmpty) {
    // Neither an empty topic element nor a refusal code fills the hot tab or writes a cache.
    // Requests are cleared each round, so the count belongs to that open alone.
    for (const char* body : {"<xml><result>0000</result><topic></topic></xml>", "<xml><result>0002</result></xml>"}) {
        server.clearRequests();
        server.route("GET", kTopicPath, CannedReply::xml(body));
        auto chooser = open();
        ASSERT_TRUE(waitFor([&] { return server.requestCount(kTopicPath) == 1; }));
        driver.pump();
        EXPECT_TRUE(chooser->hotView()->topicArray.empty());
        EXPECT_FALSE(kit::files::exists(AppUtils::topicListPath()));
        // Dismisses the chooser before the next round presents a new one.
        composer->dismissViewController(false);
        driver.pump();
    }
    // Only a good reply with at least one item fills the tab and writes the cache.
    server.route("GET", kTopicPath, CannedReply::xml(R"(<xml><result>0000</result><topic><item intro="i">a</item></topic></xml>)"));
    auto chooser = open();
    ASSERT_TRUE(waitFor([&] { return chooser->hotView()->topicArray.size() == 1; }));
    EXPECT_TRUE(kit::files::exists(AppUtils::topicListPath()));
}

// Thirteen adds one second apart keep the twelve newest, dropping t0. Two adds within the same
// second replace each other, so the list stays at twelve with t12 still second.
TEST_F(TopicChooser, OwnTopicsKeepTwelveNewestAndTheSameSecondReplaces) {
    for (int i = 0; i < 13; ++i) {
        ASSERT_TRUE(OwnTopics::add("t" + std::to_string(i)));
        clock.advance(kit::seconds(1));
    }
    auto topics = OwnTopics::newestFirst();
    ASSERT_EQ(topics.size(), 12u);
    EXPECT_EQ(topics.front(), "t12");
    EXPECT_EQ(topics.back(), "t1");
    ASSERT_TRUE(OwnTopics::add("same"));
    ASSERT_TRUE(OwnTopics::add("same second"));
    topics = OwnTopics::newestFirst();
    EXPECT_EQ(topics.front(), "same second");
    EXPECT_EQ(topics[1], "t12");
    EXPECT_EQ(topics.size(), 12u);
}

TEST_F(TopicChooser, TypingRemovingAndTheEmptyInput) {
    ASSERT_TRUE(HotTopics::write(AppUtils::topicListPath(), {{"x", ""}}));
    OwnTopics::add("旧的");
    clock.advance(kit::seconds(1));
    OwnTopics::add("新的");
    auto chooser = open();
    // The own tab is the right half of the hot list's strip.
    auto* strip = driver.find<TopicViewBtnBar>();
    ASSERT_TRUE(strip);
    // The tap point is given in the strip's own coordinates and converted to window coordinates
    // before tapping.
    driver.tapAt(strip->convertPointTo({240, 22}, nullptr));
    driver.pump();
    EXPECT_FALSE(chooser->ownView()->isHidden());
    // Pressing insert with an empty field hands nothing to the composer.
    ASSERT_TRUE(driver.tapText("插入"));  // empty: nothing
    EXPECT_TRUE(composer->added.empty());
    // Own topics are listed newest first, matching the order they were added under the clock.
    EXPECT_EQ(chooser->ownView()->topicArray, (std::vector<std::string>{"新的", "旧的"}));
    // The remove button of the second row takes exactly that topic.
    auto buttons = driver.findAll<kit::Button>();
    kit::Button* second = nullptr;
    // The remove button is picked out by its tag and its 44-point width.
    for (auto* b : buttons)
        if (b->tag() == 1 && b->frame().width() == 44) second = b;
    ASSERT_TRUE(second);
    ASSERT_TRUE(driver.tap(second));
    EXPECT_EQ(OwnTopics::newestFirst(), std::vector<std::string>{"新的"});
    EXPECT_EQ(chooser->ownView()->topicArray, std::vector<std::string>{"新的"});

    // A typed topic is handed to the composer and saved as the newest own topic.
    ASSERT_TRUE(driver.tap(chooser->ownView()->textField.get()));
    ASSERT_TRUE(driver.type("自己的"));
    ASSERT_TRUE(driver.tapText("插入"));
    driver.pump();
    EXPECT_EQ(composer->added, std::vector<std::string>{"自己的"});
    EXPECT_EQ(OwnTopics::newestFirst().front(), "自己的");
}
