/*
 * Tests the topic list reader from end to end, and its streaming parser on its own. In the request
 * tests, a fixture server answers the list paths, `SubjectXMLParser` fetches and parses the reply,
 * and a `FeedRecorder` delegate logs each batch of topics, the total, the end or a failure as
 * strings. Those strings are compared with an expected sequence. `parse()` skips the network: it
 * drives `FeedEntryStream` directly with the document cut into two chunks. `SetUp` points the
 * cellular API host at the fixture server and hides the network indicator, so each test can check
 * that the indicator ends hidden.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/restaurant/model/Subject.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/ui/Application.h"
#include "tests/restaurant/FeedRecorder.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/TimeScale.h"

using razoz::test::CannedReply;
using razoz::test::FixtureServer;

namespace {

using Recorder = FeedRecorder<SubjectPtr, Subject>;

std::string topic(int i) {
    const std::string n = std::to_string(i);
    return "<topic><id>" + n + "</id><title>专题" + n + "</title><top-image>http://p/" + n +
           ".jpg</top-image><discription>好吃" + n + "</discription></topic>";
}

// Success header, then the total element (40 by default, or omitted when "" is passed), then
// topics 1 to `count`. `reply(0)` holds no topics.
std::string reply(int count, const std::string& total = "<total>40</total>") {
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><xml><result>0000</result>" + total;
    for (int i = 1; i <= count; ++i) x += topic(i);
    return x + "</xml>";
}

// Every topic the stream hands out, as "id|title|top-image|discription", and the total.
struct Parsed {
    // Each entry is formatted as id|title|top-image|discription; a missing field leaves its part
    // empty.
    std::vector<std::string> topics;
    std::string total;
    bool failed = false;
    // Defaulted equality lets the split loop compare a whole result in one assertion.
    bool operator==(const Parsed&) const = default;
};

Parsed parse(const std::string& doc, size_t split) {
    Parsed out;
    FeedRecordFormat<Subject>::Builder builder(SubjectXMLParser::subjectFormat());
    const FeedShape shape = SubjectXMLParser::subjectFormat().shape();
    // Each finished entry arrives as a `std::any` holding a `SubjectPtr`; `any_cast` throws if it
    // holds anything else.
    FeedEntryStream stream(shape, builder, [&](std::any item) {
        auto s = std::any_cast<SubjectPtr>(item);
        out.topics.push_back(s->subjectID + "|" + s->title + "|" + s->topImage + "|" + s->desc);
    });
    stream.feed(std::string_view(doc).substr(0, split));
    stream.feed(std::string_view(doc).substr(split));
    // `failed()` and `total()` are read only after `end()` has closed the input.
    stream.end();
    out.failed = stream.failed();
    out.total = stream.total().value_or("<none>");
    return out;
}

class SubjectReaderTest : public ::testing::Test {
protected:
    razoz::test::TempHome home;
    FixtureServer server;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    const std::string listPath = "/dedide/dodoziva/food_iphone/discover_list.php";

    void SetUp() override {
        kit::Settings::shared().set(kit::Settings::kApiHostCellular, server.hostAndPort());
        kit::Settings::shared().set(kit::Settings::kApiHostWifi, "wifi.invalid");
        kit::Application::shared().setNetworkActivityIndicatorVisible(false);
    }
};

}  // namespace

// Six thirteen-topic cases show batching: topics arrive as 6, 6, then 1, before the total. A
// result of 9999 is not treated as an error: it reports no total and ends. A total placed after
// the topics still comes after them. "cut mid-element" drops the last 40 bytes of `reply(7)`,
// which cuts into topic 7, so the six complete topics are delivered before the parse fails.
TEST_F(SubjectReaderTest, TopicsArriveInBatchesOfSixThenTotalAndEnd) {
    struct Case {
        const char* what;
        std::string body;
        std::vector<std::string> events;
    };
    const std::vector<Case> cases = {
        {"thirteen", reply(13), {"items:6", "items:6", "items:1", "total:40", "end"}},
        {"six", reply(6), {"items:6", "total:40", "end"}},
        {"none", reply(0), {"total:40", "end"}},
        {"no total", reply(2, ""), {"items:2", "total:-", "end"}},
        {"refused is read like any other", "<xml><result>9999</result></xml>", {"total:-", "end"}},
        {"total after the topics", "<xml>" + topic(1) + "<total>7</total></xml>", {"items:1", "total:7", "end"}},
        {"cut mid-element", reply(7).substr(0, reply(7).size() - 40), {"items:6", "fail:parse"}},
        {"not xml", "<html>oops", {"fail:parse"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh recorder per case, so one case's events do not carry into the next.
        recorder = std::make_shared<Recorder>();
        server.route("GET", listPath, CannedReply::xml(c.body).inChunks());
        auto p = SubjectXMLParser::create();
        p->setDelegate(recorder);
        p->getSubjectPageFrom(0, 10);
        // Waits for an end or a failure. The short run of the main loop afterwards lets any late
        // event or indicator change land before the checks.
        ASSERT_TRUE(recorder->waitForEnd());
        kit::RunLoop::main().runFor(razoz::test::scaled(0.01));
        EXPECT_EQ(recorder->events, c.events);
        EXPECT_FALSE(kit::Application::shared().isNetworkActivityIndicatorVisible());
    }
}

// An error status yields only a download failure, even though the body holds three parseable
// topics.
TEST_F(SubjectReaderTest, AnErrorStatusFailsAfterNothingAndHidesTheIndicator) {
    for (int status : {404, 500}) {
        SCOPED_TRACE(status);
        recorder = std::make_shared<Recorder>();
        server.route("GET", listPath, CannedReply::xml(reply(3), status));
        auto p = SubjectXMLParser::create();
        p->setDelegate(recorder);
        p->getSubjectPageFrom(0, 10);
        ASSERT_TRUE(recorder->waitForEnd());
        kit::RunLoop::main().runFor(razoz::test::scaled(0.01));
        EXPECT_EQ(recorder->events, std::vector<std::string>{"fail:download"});
        EXPECT_FALSE(kit::Application::shared().isNetworkActivityIndicatorVisible());
    }
}

// The query keeps the order cd, dish, s, l and percent-escapes each value. `101&x=1` becomes
// `cd=101%26x%3D1`, a space becomes `%20`, and each UTF-8 byte of the dish name is escaped.
TEST_F(SubjectReaderTest, EachRequestAsksItsAddressWithEscapedValues) {
    server.route("GET", listPath, CannedReply::xml(reply(1)));
    server.route("GET", "/dedide/dodoziva/MobileAPI/FoodSearch/pepsi_party.php", CannedReply::xml(reply(0)));
    struct Case {
        std::function<void(SubjectXMLParser&)> ask;
        std::string path, query;
    };
    const std::vector<Case> cases = {
        {[](SubjectXMLParser& p) { p.getSubjectPageFrom(10, 5); }, listPath, "s=10&l=5"},
        {[](SubjectXMLParser& p) { p.getSubject("101&x=1", 0, 10); }, listPath, "cd=101%26x%3D1&s=0&l=10"},
        {[](SubjectXMLParser& p) { p.getSubjectPageFromDish(0, 10, "川 菜"); }, listPath,
         "dish=%E5%B7%9D%20%E8%8F%9C&s=0&l=10"},
        {[](SubjectXMLParser& p) { p.getSubjectPageFromCityDish(20, 10, "101003001", "104002"); }, listPath,
         "cd=101003001&dish=104002&s=20&l=10"},
        {[](SubjectXMLParser& p) { p.getAcivityPageFrom(0, 6); }, "/dedide/dodoziva/MobileAPI/FoodSearch/pepsi_party.php",
         "s=0&l=6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        recorder = std::make_shared<Recorder>();
        auto p = SubjectXMLParser::create();
        p->setDelegate(recorder);
        c.ask(*p);
        ASSERT_TRUE(recorder->waitForEnd());
        auto last = server.lastRequest();
        ASSERT_TRUE(last);
        EXPECT_EQ(last->path, c.path);
        EXPECT_EQ(last->query, c.query);
    }

    // Only web addresses are fetched.
    auto p = SubjectXMLParser::create();
    p->setDelegate(recorder);
    const size_t before = server.requestCount();
    // Other schemes and the empty string are refused with false; the request count checked below
    // proves none of them reached the server.
    for (const char* bad : {"file:///etc/passwd", "ftp://x/y", "", "javascript:1"}) EXPECT_FALSE(p->getSubjectByUrl(bad)) << bad;
    // A new recorder, so `entries` holds only the one valid fetch's topic.
    recorder = std::make_shared<Recorder>();
    p->setDelegate(recorder);
    EXPECT_TRUE(p->getSubjectByUrl(server.url(listPath + "?s=0&l=1")));
    ASSERT_TRUE(recorder->waitForEnd());
    EXPECT_EQ(server.requestCount(), before + 1);
    ASSERT_EQ(recorder->entries.size(), 1u);
    EXPECT_EQ(recorder->entries[0]->title, "专题1");
}

// Matching is exact and unprefixed, so `ID`, `Topic`, `n:topic` and `n:id` are ignored. The title
// outside any topic is skipped, and so is the nested unknown `extra`. Entities and CDATA are
// decoded.
TEST(SubjectFeedStream, ReadsOnlyTheNamedUnprefixedElements) {
    const std::string doc =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><xml xmlns:n=\"urn:n\"><title>外</title>"
        "<topic><ID>9</ID><id>1</id><title>甲&amp;乙</title><extra><b>x</b></extra><discription><![CDATA[第一]]></discription></topic>"
        "<Topic><id>2</id></Topic>"
        "<n:topic><id>3</id></n:topic>"
        "<topic><n:id>4</n:id><id>5</id><top-image>http://p/5.jpg</top-image></topic>"
        "<total>12</total></xml>";
    const Parsed expected{{"1|甲&乙||第一", "5||http://p/5.jpg|"}, "12", false};
    // Whatever the chunks, the same topics.
    for (size_t split = 0; split <= doc.size(); ++split) ASSERT_EQ(parse(doc, split), expected) << "split at " << split;
}

// A total inside a topic drops that topic undelivered and still sets the total. Parsing then goes
// on to topic 2 without failing.
TEST(SubjectFeedStream, ATotalInsideATopicEndsItUnread) {
    const Parsed p = parse("<xml><topic><id>1</id><total>3</total><title>t</title></topic>" + topic(2) + "</xml>", 0);
    EXPECT_EQ(p.topics, std::vector<std::string>{"2|专题2|http://p/2.jpg|好吃2"});
    EXPECT_EQ(p.total, "3");
    EXPECT_FALSE(p.failed);
}
