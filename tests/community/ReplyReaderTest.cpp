/*
 * Tests the streaming reply readers. ReplyListXMLParser fetches a reply list and reports to its
 * delegate in batches of up to six replies, then the result, the total and the end, or a kind of
 * failure. ReplyNumXMLParser fetches only a count. Each request runs against two fixture servers
 * set up as the wifi and cellular API hosts, and the events are recorded as strings.
 * FeedEntryStream is also fed directly at every split point to show the records do not depend on
 * how the bytes arrive.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/base/NetworkUnit.h"
#include "Classes/community/model/ReplyState.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/ui/Application.h"
#include "tests/restaurant/FeedRecorder.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TempHome.h"

using razoz::test::CannedReply;
using razoz::test::FixtureServer;

namespace {

struct Recorder : FeedRecorder<ReplyStatePtr, ReplyState> {
    // The result event is logged as "result:" plus its value, or "-" when the reply had none; the
    // items, total, end and fail strings come from FeedRecorder.
    void parserDidParseResult(LibXMLParser*, const std::optional<std::string>& result) override {
        events.push_back("result:" + result.value_or("-"));
    }
};

// Reply i has every child filled, and its date's day is i % 9 + 1, so reply 1 is dated the 2nd.
std::string replyXml(int i) {
    const std::string n = std::to_string(i);
    return "<reply><reply-id>r" + n + "</reply-id><user-id>u" + n + "</user-id><user-icon>http://a/" + n +
           ".png</user-icon><user-name>名" + n + "</user-name><comment>好吃" + n + "</comment><date>2012-03-0" +
           std::to_string(i % 9 + 1) + " 10:00:00</date></reply>";
}

// Replies are numbered from 1 after head, which defaults to result 0000 and total 25; a test
// passes its own head to drop either element.
std::string listXml(int count, const std::string& head = "<result>0000</result><total>25</total>") {
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><xml>" + head;
    for (int i = 1; i <= count; ++i) x += replyXml(i);
    return x + "</xml>";
}

std::string describe(const ReplyState& r) {
    return r.replyId + "|" + r.userId + "|" + r.userIcon + "|" + r.nickName + "|" + r.comment + "|" + r.date;
}

class ReplyReaderTest : public ::testing::Test {
protected:
    razoz::test::TempHome home;
    FixtureServer wifi;
    FixtureServer cellular;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    const std::string listPath = "/dedide/dodoziva/MobileAPI/DizeVude/reply_list.php";
    const std::string numPath = "/dedide/dodoziva/food_iphone/dizevude/get_reply_num.php";

    // Both API host settings point at the local servers, and the activity indicator starts off so
    // each test can check that it is off again afterwards.
    void SetUp() override {
        kit::Settings::shared().set(kit::Settings::kApiHostCellular, cellular.hostAndPort());
        kit::Settings::shared().set(kit::Settings::kApiHostWifi, wifi.hostAndPort());
        kit::Application::shared().setNetworkActivityIndicatorVisible(false);
    }

    // A fresh Recorder keeps events from earlier runs out. The list path is routed on both servers
    // because either host may be picked. The request is page 0 of 10 for uid "u 1" and bid "b&2".
    std::vector<std::string> runList(FixtureServer& server, const CannedReply& reply) {
        recorder = std::make_shared<Recorder>();
        (void)server;
        wifi.route("GET", listPath, reply);
        cellular.route("GET", listPath, reply);
        auto p = ReplyListXMLParser::create();
        p->setDelegate(recorder);
        p->getReplyList("u 1", "b&2", 0, 10);
        EXPECT_TRUE(recorder->waitForEnd());
        return recorder->events;
    }
};

}  // namespace

TEST_F(ReplyReaderTest, RepliesArriveInBatchesOfSixThenResultTotalAndEnd) {
    struct Case {
        const char* what;
        std::string body;
        std::vector<std::string> events;
    };
    // Dropping the last 60 characters ends the body inside reply seven, so six replies are
    // complete.
    const std::string cut = listXml(7).substr(0, listXml(7).size() - 60);
    // Replies are handed over in batches of six as they complete, with the rest in a final batch;
    // result, total and end follow in that order. A missing element logs "-", and a
    // namespace-prefixed n:total is not read as the total. A body that is cut or is not XML fails
    // as parse after any batches already delivered. inChunks sends each body in pieces, so the
    // batching cannot rely on one read.
    const std::vector<Case> cases = {
        {"thirteen", listXml(13), {"items:6", "items:6", "items:1", "result:0000", "total:25", "end"}},
        {"exactly six", listXml(6), {"items:6", "result:0000", "total:25", "end"}},
        {"none", listXml(0), {"result:0000", "total:25", "end"}},
        {"no total", listXml(2, "<result>0000</result>"), {"items:2", "result:0000", "total:-", "end"}},
        {"no result", listXml(1, "<total>3</total>"), {"items:1", "result:-", "total:3", "end"}},
        {"prefixed total skipped",
         "<xml xmlns:n=\"urn:n\"><result>0000</result><n:total>9</n:total>" + replyXml(1) + "</xml>",
         {"items:1", "result:0000", "total:-", "end"}},
        {"cut in the middle of a reply", cut, {"items:6", "fail:parse"}},
        {"not xml", "<html>oops", {"fail:parse"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(runList(wifi, CannedReply::xml(c.body).inChunks()), c.events);
        // Whether the run succeeds or fails, the activity indicator must be off again.
        EXPECT_FALSE(kit::Application::shared().isNetworkActivityIndicatorVisible());
    }
}

TEST_F(ReplyReaderTest, ACutOrRefusedReplyFailsAfterTheCompletedReplies) {
    // Seven complete replies, then the transfer stops inside the eighth.
    const std::string body = listXml(8);
    // The transfer stops 30 characters into reply eight. The seven complete replies still arrive
    // (6 then 1) before fail:download: a transfer that breaks is a download failure, unlike the
    // parse failure for a whole but malformed body.
    const size_t cutAt = body.find("<reply><reply-id>r8") + 30;
    EXPECT_EQ(runList(wifi, CannedReply::xml(body).cut(cutAt)),
              (std::vector<std::string>{"items:6", "items:1", "fail:download"}));
    EXPECT_EQ(recorder->entries.size(), 7u);
    // HTTP 500 fails as download even with a valid body, and none of its three replies are
    // delivered.
    EXPECT_EQ(runList(wifi, CannedReply::xml(listXml(3), 500)), (std::vector<std::string>{"fail:download"}));
    EXPECT_FALSE(kit::Application::shared().isNetworkActivityIndicatorVisible());
}

// Missing children stay empty, the unknown junk child is ignored, and &amp; is decoded once.
TEST_F(ReplyReaderTest, AReplyMissingChildrenKeepsThemEmpty) {
    runList(wifi, CannedReply::xml("<xml><result>0000</result><total>1</total><reply><reply-id>7</reply-id>"
                                   "<comment>只有&amp;文字</comment><junk>x</junk></reply></xml>"));
    ASSERT_EQ(recorder->entries.size(), 1u);
    EXPECT_EQ(describe(*recorder->entries[0]), "7||||只有&文字|");
}

// For every split from 0 to the full length, feeding the document in two pieces and then calling
// end() must give the same three records and the same result/total. The stream hands each record
// to the lambda as a std::any holding a ReplyStatePtr.
TEST(ReplyFeedStream, TheSameReplyAtEverySplitGivesTheSameRecords) {
    const std::string doc = listXml(3);
    auto parse = [&](size_t split) {
        std::vector<std::string> out;
        FeedRecordFormat<ReplyState>::Builder builder(ReplyListXMLParser::replyFormat());
        const FeedShape shape = ReplyListXMLParser::replyFormat().shape();
        FeedEntryStream stream(shape, builder,
                               [&](std::any item) { out.push_back(describe(*std::any_cast<ReplyStatePtr>(item))); });
        stream.feed(std::string_view(doc).substr(0, split));
        stream.feed(std::string_view(doc).substr(split));
        stream.end();
        out.push_back(stream.result().value_or("-") + "/" + stream.total().value_or("-"));
        return out;
    };
    const std::vector<std::string> expected = {"r1|u1|http://a/1.png|名1|好吃1|2012-03-02 10:00:00",
                                               "r2|u2|http://a/2.png|名2|好吃2|2012-03-03 10:00:00",
                                               "r3|u3|http://a/3.png|名3|好吃3|2012-03-04 10:00:00", "0000/25"};
    for (size_t split = 0; split <= doc.size(); ++split) ASSERT_EQ(parse(split), expected) << "split at " << split;
}

// List and hot-image requests go to whichever host NetworkUnit reports as current, with a fixed
// parameter order and percent-escaped values: "u 1" becomes u%201, "b&2" becomes b%262 and "i=4"
// becomes i%3D4. The count request goes to the cellular host either way.
TEST_F(ReplyReaderTest, EachRequestGoesToItsHostWithEscapedValues) {
    for (FixtureServer* s : {&wifi, &cellular}) {
        s->route("GET", listPath, CannedReply::xml(listXml(0)));
        s->route("GET", "/dedide/dodoziva/MobileAPI/DizeVude/get_hot_image_cmt.php", CannedReply::xml(listXml(0)));
    }
    // The lists go to the current network's host.
    FixtureServer& current = NetworkUnit::sharedInstance()->isWifiEnable() ? wifi : cellular;
    // The count path is routed only on cellular, so the count can succeed only if it is sent
    // there.
    cellular.route("GET", numPath, CannedReply::xml("<xml><result>0000</result><total>4</total></xml>"));

    auto list = ReplyListXMLParser::create();
    list->setDelegate(recorder);
    list->getReplyList("u 1", "b&2", 10, 10);
    ASSERT_TRUE(recorder->waitForEnd());
    ASSERT_TRUE(current.lastRequest());
    EXPECT_EQ(current.lastRequest()->query, "s=10&l=10&uid=u%201&bid=b%262");

    recorder = std::make_shared<Recorder>();
    list = ReplyListXMLParser::create();
    list->setDelegate(recorder);
    // The arguments are uid, bid, btype, imgid, start and length, while the query puts btype
    // before bid.
    list->getHotImageReplyList("u1", "b2", "3", "i=4", 0, 5);
    ASSERT_TRUE(recorder->waitForEnd());
    EXPECT_EQ(current.lastRequest()->path, "/dedide/dodoziva/MobileAPI/DizeVude/get_hot_image_cmt.php");
    EXPECT_EQ(current.lastRequest()->query, "uid=u1&btype=3&bid=b2&imgid=i%3D4&s=0&l=5");

    // The count always goes to the cellular host and leaves the indicator alone.
    recorder = std::make_shared<Recorder>();
    // The indicator is made visible first so the check below shows the count request did not turn
    // it off.
    kit::Application::shared().setNetworkActivityIndicatorVisible(true);
    auto num = ReplyNumXMLParser::create();
    num->setDelegate(recorder);
    num->getReplyNum("u1", "b2");
    ASSERT_TRUE(recorder->waitForEnd());
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"result:0000", "total:4", "end"}));
    ASSERT_TRUE(cellular.lastRequest());
    EXPECT_EQ(cellular.lastRequest()->path, numPath);
    EXPECT_EQ(cellular.lastRequest()->query, "uid=u1&bid=b2");
    EXPECT_TRUE(kit::Application::shared().isNetworkActivityIndicatorVisible());
    kit::Application::shared().setNetworkActivityIndicatorVisible(false);
}
