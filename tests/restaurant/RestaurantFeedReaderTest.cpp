/*
 * Drives RestaurantAbstractXMLParser against a local FixtureServer and checks the events a
 * FeedRecorder delegate receives: record batches, the total, the end, or a single failure. Each
 * test builds a feed body with the helpers below, routes it to a path, starts a reader with
 * start() and blocks in waitForEnd() until the reader ends or fails. Around that path the tests
 * check what the reader leaves in kit::DiskCache under cacheKey(url). They also check that
 * cancelling, or dropping the reader and its delegate, stops callbacks, and that a chunked reply
 * parses exactly like a whole one.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Classes/restaurant/model/RestaurantAbstractXMLParser.h"
#include "kit/foundation/RunLoop.h"
#include "kit/net/DiskCache.h"
#include "kit/ui/Application.h"
#include "tests/restaurant/FeedRecorder.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/TimeScale.h"

using razoz::test::CannedReply;
using razoz::test::FixtureServer;

namespace {

using Recorder = FeedRecorder<RestaurantPtr, Restaurant>;

// Builds one restaurant element whose id is the number and whose title is a CJK character followed
// by the same number, so titles can be matched back to ids.
std::string restaurantXml(int id) {
    return "<restaurant><id>" + std::to_string(id) + "</id><title>店" + std::to_string(id) + "</title></restaurant>";
}

// Adds the total element only when total is non-empty, so feed(2) has none and the reader must
// report total:-. Records are numbered from 1 to count, and result defaults to "0000".
std::string feed(int count, const std::string& total = "", const std::string& result = "0000") {
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xml><result>" + result + "</result>";
    if (!total.empty()) x += "<total>" + total + "</total>";
    for (int i = 1; i <= count; ++i) x += restaurantXml(i);
    return x + "</xml>";
}

// Three restaurants under a declared encoding; the second title's bytes are given raw.
std::string labelledFeed(const std::string& label, const std::string& secondTitle) {
    // Records 1 and 3 are well formed, so any failure the reader reports can only come from the
    // second title's bytes under the declared label.
    return "<?xml version=\"1.0\" encoding=\"" + label + "\"?>\n<xml><result>0000</result><total>3</total>" +
           restaurantXml(1) + "<restaurant><id>2</id><title>" + secondTitle + "</title></restaurant>" +
           restaurantXml(3) + "</xml>";
}

// Every TEST_F gets new members, so routes, recorder and cache checks start empty. recorder is a
// shared_ptr because setDelegate takes one, and tests swap or reset it between requests.
class FeedReaderTest : public ::testing::Test {
protected:
    razoz::test::TempHome home;
    FixtureServer server;
    // start() hands over whatever recorder holds at call time, so tests reassign it before start()
    // to get a fresh event log.
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();

    // Sets the delegate and the cache flag before request() starts the download, then returns the
    // reader. Callers keep it in a local for as long as the test needs it.
    RestaurantAbstractXMLParserPtr start(const std::string& target, bool needCache = true) {
        auto p = RestaurantAbstractXMLParser::create();
        p->setDelegate(recorder);
        p->setNeedCache(needCache);
        p->request(server.url(target));
        return p;
    }
    // Wrapped in ASSERT_TRUE by every caller, so a reader that neither ends nor fails stops the
    // test instead of checking a partial log.
    bool waitForEnd() { return recorder->waitForEnd(); }
    // Derives the key from the full server URL, exactly as the reader does, so it sees the entry
    // that a reply to target would be stored under.
    bool cached(const std::string& target) {
        return kit::DiskCache::shared().contains(RestaurantAbstractXMLParser::cacheKey(server.url(target)));
    }
};

}  // namespace

// Each case pairs a canned reply with the exact event list and whether the reply ends up cached.
// Batches hold at most six records: 13 records arrive as 6, 6, 1 and 12 as 6, 6, with no empty
// batch after them. Only replies parsed to the end are kept, and a result other than 0000 or a
// non-numeric total still counts as parsed to the end.
TEST_F(FeedReaderTest, RepliesGiveBatchesTotalEndOrOneFailure) {
    // Dropping the last 6 characters removes "</xml>", and the case appends an unclosed <oops>.
    // The error then comes after all eight records, yet only the first full batch of six is
    // delivered before fail:parse.
    const std::string cutAfterEight = feed(8, "30");
    // Per the case names, the second title holds bytes the decoder cannot read. The expected log
    // has no batch at all, because the failure comes before six records are gathered.
    const std::string undecodable = labelledFeed("GB2312", "a\xFF\xFF" "b");
    struct Case {
        const char* name;
        CannedReply reply;
        std::vector<std::string> events;
        bool cached;
    } cases[] = {
        {"thirteen", CannedReply::xml(feed(13, "13")), {"items:6", "items:6", "items:1", "total:13", "end"}, true},
        {"twelve", CannedReply::xml(feed(12, "12")), {"items:6", "items:6", "total:12", "end"}, true},
        {"none", CannedReply::xml(feed(0, "0")), {"total:0", "end"}, true},
        {"no total", CannedReply::xml(feed(2)), {"items:2", "total:-", "end"}, true},
        {"error result still yields records", CannedReply::xml(feed(2, "2", "404")), {"items:2", "total:2", "end"}, true},
        {"non-numeric total passes as sent", CannedReply::xml(feed(1, "many")), {"items:1", "total:many", "end"}, true},
        {"syntax error after eight",
         CannedReply::xml(cutAfterEight.substr(0, cutAfterEight.size() - 6) + "<oops></xml>"),
         {"items:6", "fail:parse"}, false},
        {"undecodable second record", CannedReply::xml(undecodable), {"fail:parse"}, false},
        {"undecodable second record, in chunks", CannedReply::xml(undecodable).inChunks(), {"fail:parse"}, false},
        {"encoding no decoder knows", CannedReply::xml(labelledFeed("GB-2313", "b")), {"fail:parse"}, false},
        {"empty body", CannedReply::xml(""), {"fail:parse"}, false},
        {"not xml", CannedReply::text("<html><body>busy"), {"fail:parse"}, false},
        {"server error page", CannedReply::xml(feed(7, "7"), 500), {"fail:download"}, false},
        {"body cut mid-record", CannedReply::xml(feed(8, "8")).cut(feed(8, "8").size() - 40), {"items:6", "fail:download"}, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh recorder per case, so events from an earlier case can't leak into this one's log.
        recorder = std::make_shared<Recorder>();
        // The case's index gives each case its own path, /feed/0 up to /feed/13, so one case's
        // route or cache entry can never serve another.
        const std::string target = std::string("/feed/") + std::to_string(&c - cases);
        server.route("GET", target, c.reply);
        auto p = start(target);
        ASSERT_TRUE(waitForEnd());
        // A failure is final: pump a little more and nothing else may arrive.
        kit::RunLoop::main().runFor(razoz::test::scaled(0.05));
        EXPECT_EQ(recorder->events, c.events);
        EXPECT_EQ(cached(target), c.cached);
    }
}

// Maps elements to Restaurant fields. CDATA is kept as written, unknown elements are ignored, and
// the title shows one more entity decode than the XML itself gives: &amp;amp; ends up as a plain
// &.
TEST_F(FeedReaderTest, RecordFieldsFollowTheFeed) {
    const std::string body =
        "<xml><total>3</total>"
        "<restaurant><id>7</id><title>Tom &amp;amp; Jerry&#39;s</title><discount>1</discount>"
        "<address> 天河路 1 号 </address><blog-cnt>12</blog-cnt><shop-hours>9-21</shop-hours>"
        "<up-down>1</up-down><service><![CDATA[<4>]]></service><unknown>x</unknown><seat>80</seat></restaurant>"
        "<restaurant/>"
        "<restaurant><id>8</id><title>A<b>B</b>C</title><x:tel xmlns:x=\"urn:x\">1</x:tel></restaurant>"
        "<restaurant><id>9</id><total>99</total></restaurant>"
        "</xml>";
    server.route("GET", "/fields", CannedReply::xml(body));
    auto p = start("/fields");
    ASSERT_TRUE(waitForEnd());
    // The network activity indicator must be off again once the reader has ended.
    EXPECT_FALSE(kit::Application::shared().isNetworkActivityIndicatorVisible());
    // Four restaurant elements yield three records. The last one, holding an inner total, is
    // absent from the entries, and its 99 replaces the outer total of 3.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"items:3", "total:99", "end"}));
    ASSERT_EQ(recorder->entries.size(), 3u);

    const auto& a = *recorder->entries[0];
    EXPECT_EQ(a.shopID, "7");
    EXPECT_EQ(a.title, "Tom & Jerry's");
    EXPECT_EQ(a.discount, "1");
    EXPECT_EQ(a.address, " 天河路 1 号 ");  // not trimmed
    EXPECT_EQ(a.blogCnt, "12");
    EXPECT_EQ(a.hours, "9-21");
    EXPECT_EQ(a.service, "<4>");
    EXPECT_EQ(a.seat, "80");
    EXPECT_FALSE(a.upDown);
    EXPECT_FALSE(a.tel);

    const auto& empty = *recorder->entries[1];
    EXPECT_FALSE(empty.shopID);
    EXPECT_FALSE(empty.title);

    const auto& nested = *recorder->entries[2];
    EXPECT_EQ(nested.title, "AB");  // text up to the nested element's end
    EXPECT_FALSE(nested.tel);       // prefixed elements are not feed fields
}

// Fourteen records give batches of 6, 6 and 2. The chunked reply must reproduce the same events
// and the same titles in the same order.
TEST_F(FeedReaderTest, ChunkedReplyParsesTheSame) {
    server.route("GET", "/whole", CannedReply::xml(feed(14, "14")));
    server.route("GET", "/chunks", CannedReply::xml(feed(14, "14")).inChunks());
    auto p1 = start("/whole");
    ASSERT_TRUE(waitForEnd());
    // Keeps the first run's recorder before a new one is swapped in for the second reader.
    auto whole = recorder;
    recorder = std::make_shared<Recorder>();
    auto p2 = start("/chunks");
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(recorder->events, whole->events);
    ASSERT_EQ(recorder->entries.size(), whole->entries.size());
    for (size_t i = 0; i < whole->entries.size(); ++i) EXPECT_EQ(recorder->entries[i]->title, whole->entries[i]->title);
}

TEST_F(FeedReaderTest, CacheRules) {
    server.route("GET", "/nocache", CannedReply::xml(feed(1, "1")));
    // needCache false: even a reply parsed to the end is not stored.
    auto p1 = start("/nocache", false);
    ASSERT_TRUE(waitForEnd());
    EXPECT_FALSE(cached("/nocache"));

    // A reply stored earlier goes when the same URL now fails to parse or decode, however it fails.
    const std::string key = RestaurantAbstractXMLParser::cacheKey(server.url("/stale"));
    // Three bad bodies: an unclosed element and two labelled feeds with bytes their declared
    // encodings can't read. Each one must remove the good entry stored just before it.
    for (const std::string& bad : {std::string("<xml><restaurant>"), labelledFeed("GBK", "a\xFF\xFF" "b"),
                                   labelledFeed("GB2312", "a\xB9")}) {
        // Stored again on each pass, because the previous pass is expected to have removed it.
        ASSERT_TRUE(kit::DiskCache::shared().storeData(key, feed(1, "1")));
        server.route("GET", "/stale", CannedReply::xml(bad));
        recorder = std::make_shared<Recorder>();
        auto p2 = start("/stale");
        ASSERT_TRUE(waitForEnd());
        EXPECT_EQ(recorder->events, (std::vector<std::string>{"fail:parse"}));
        EXPECT_FALSE(kit::DiskCache::shared().contains(key));
    }

    // The stored bytes are the reply as received, under the MD5 of the URL.
    server.route("GET", "/kept", CannedReply::xml(feed(3, "3")));
    recorder = std::make_shared<Recorder>();
    auto p3 = start("/kept");
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(kit::DiskCache::shared().data(RestaurantAbstractXMLParser::cacheKey(server.url("/kept"))), feed(3, "3"));
    // Pins the key for a fixed URL to a fixed hex string, so any change in how keys are made shows
    // up here.
    EXPECT_EQ(RestaurantAbstractXMLParser::cacheKey("http://a/b"), "6d8f296997bfd407d3c82bd950585200");
}

// parseCachedReply uses the URL only for the cache key and takes the body from its argument. Seven
// records give 6 then 1, and the server counts no request.
TEST_F(FeedReaderTest, CachedReplyParsesWithoutTheNetwork) {
    const std::string url = server.url("/cached");
    auto p = RestaurantAbstractXMLParser::create();
    p->setDelegate(recorder);
    p->parseCachedReply(url, feed(7, "7"));
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"items:6", "items:1", "total:7", "end"}));
    EXPECT_EQ(server.requestCount(), 0u);

    // A damaged entry is removed so that the network is asked next time.
    const std::string key = RestaurantAbstractXMLParser::cacheKey(url);
    // The body is cut inside an id element, stored under the URL's key, then read back from the
    // cache and handed to the reader.
    ASSERT_TRUE(kit::DiskCache::shared().storeData(key, "<xml><restaurant><id>1"));
    recorder = std::make_shared<Recorder>();
    auto damaged = RestaurantAbstractXMLParser::create();
    damaged->setDelegate(recorder);
    damaged->parseCachedReply(url, *kit::DiskCache::shared().data(key));
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"fail:parse"}));
    EXPECT_FALSE(kit::DiskCache::shared().contains(key));
}

TEST_F(FeedReaderTest, ConnectionThatCannotBeMadeFailsOnce) {
    // gone is destroyed at the end of the inner block, so the request goes to a server that no
    // longer exists. Exactly one fail:download must arrive, and nothing more after further
    // pumping.
    std::string url;
    {
        FixtureServer gone;
        url = gone.url("/feed");
    }
    auto p = RestaurantAbstractXMLParser::create();
    p->setDelegate(recorder);
    p->request(url);
    ASSERT_TRUE(waitForEnd());
    kit::RunLoop::main().runFor(razoz::test::scaled(0.05));
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"fail:download"}));
}

TEST_F(FeedReaderTest, CancelledReaderNeverCallsBack) {
    // The reply is delayed, so cancel() lands before any data. Dropping the test's reference
    // leaves only the worker's, and runUntil waits for it to go, up to a scaled 20 seconds.
    server.route("GET", "/slow", CannedReply::xml(feed(3, "3")).delayed(0.3));
    auto p = start("/slow");
    p->cancel();
    std::weak_ptr<RestaurantAbstractXMLParser> weak = p;
    p.reset();
    // The worker lets go of the reader once it has wound down.
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return weak.expired(); }, razoz::test::scaled(20)));
    kit::RunLoop::main().runFor(razoz::test::scaled(0.05));
    EXPECT_TRUE(recorder->events.empty());
    EXPECT_FALSE(cached("/slow"));
}

TEST_F(FeedReaderTest, CancelFromADeliveryStopsTheRest) {
    server.route("GET", "/many", CannedReply::xml(feed(20, "20")));
    // The recorder cancels from inside its first batch callback. Of 20 records only that batch of
    // six is seen: no total, end or failure follows.
    recorder->onBatch = [](LibXMLParser* p) { p->cancel(); };
    auto p = start("/many");
    std::weak_ptr<RestaurantAbstractXMLParser> weak = p;
    p.reset();
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return weak.expired(); }, razoz::test::scaled(20)));
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"items:6"}));
}

// Both test references are dropped while the download runs. Once the reader has gone, nothing
// holds the recorder, and the reply was still stored, so storing does not depend on a live
// delegate.
TEST_F(FeedReaderTest, GoneDelegateGetsNothingAndTheReplyIsStillKept) {
    server.route("GET", "/gone", CannedReply::xml(feed(8, "8")));
    auto p = start("/gone");
    std::weak_ptr<Recorder> weakRecorder = recorder;
    recorder.reset();
    std::weak_ptr<RestaurantAbstractXMLParser> weak = p;
    p.reset();
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return weak.expired(); }, razoz::test::scaled(20)));
    EXPECT_TRUE(weakRecorder.expired());
    EXPECT_TRUE(cached("/gone"));
}
