/*
 * Tests the catalogue readers that fetch cities, the GPS city, districts and hot areas from a
 * fixture server, and the streaming parser beneath them. Each reader request goes to the cellular
 * API host, which SetUp points at the fixture server. Results reach a FeedRecorder delegate as
 * events such as "items:6", "end", "fail:parse" and "fail:download", and a test swaps in a fresh
 * recorder before each request so that events never mix. The stream tests feed a document to
 * CatalogueFeedStream in two pieces split at every offset and require the same entries each time,
 * or a failure for broken documents.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/restaurant/model/CatalogueXMLParser.h"
#include "Classes/restaurant/model/CityXMLParser.h"
#include "Classes/restaurant/model/CurrentCityXMLParser.h"
#include "Classes/restaurant/model/DistrictXMLParser.h"
#include "Classes/restaurant/model/HotAreaXMLParser.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/net/UrlEncoding.h"
#include "kit/ui/Application.h"
#include "tests/restaurant/FeedRecorder.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/TimeScale.h"

using razoz::test::CannedReply;
using razoz::test::FixtureServer;

namespace {

using Recorder = FeedRecorder<LocationPtr, City, District, Area>;

std::string cities(int count) {
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><xml><result>0000</result>";
    // Keys are "10100" followed by the index, so city 14 gets key "1010014" and name "城14"; tests
    // check the last entry against this pattern.
    for (int i = 1; i <= count; ++i) x += "<city><key>10100" + std::to_string(i) + "</key><name>城" + std::to_string(i) + "</name></city>";
    return x + "</xml>";
}

std::string text(const std::optional<std::string>& v) { return v ? *v : "<none>"; }

class CatalogueReaderTest : public ::testing::Test {
protected:
    razoz::test::TempHome home;
    FixtureServer server;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();

    void SetUp() override {
        kit::Settings::shared().set(kit::Settings::kApiHostCellular, server.hostAndPort());
        // The Wi-Fi host is set to a reserved .invalid name, which never resolves, so only
        // requests sent to the cellular host reach the fixture server.
        kit::Settings::shared().set(kit::Settings::kApiHostWifi, "wifi.invalid");
        // The indicator starts hidden, so a later check that it is hidden shows the reader turned
        // it off again.
        kit::Application::shared().setNetworkActivityIndicatorVisible(false);
    }
    bool waitForEnd() { return recorder->waitForEnd(); }
};

}  // namespace

TEST_F(CatalogueReaderTest, GpsCityReplies) {
    const std::string path = "/dedide/dodoziva/food_iphone/getCityByGPS.php";
    struct Case {
        const char* what;
        CannedReply reply;
        std::vector<std::string> events;
        std::string key, name;
    };
    // Besides the valid replies, these cases fix which failure each bad reply gives. A second
    // entry that does not decode fails the whole reply with no items from the first; a cut body
    // and an error status both count as download failures, even when the body would parse.
    const std::vector<Case> cases = {
        {"good reply: the name comes from address, never from name",
         CannedReply::xml("<xml><result>0000</result><city><name>别处</name><key>101029001</key>"
                          "<address>广州</address><x:key xmlns:x=\"u\">9</x:key></city></xml>"),
         {"items:1", "end"}, "101029001", "广州"},
        {"a reply in GB 18030 that says so",
         CannedReply::xml(*kit::url::fromUtf8("<?xml version=\"1.0\" encoding=\"GB18030\"?><xml><city><key>101030002"
                                              "</key><address>厦门</address></city></xml>",
                                              kit::url::Encoding::Gb18030)),
         {"items:1", "end"}, "101030002", "厦门"},
        {"fields outside the entry are ignored",
         CannedReply::xml("<xml><key>1</key><address>外</address><city><key>101001001</key></city></xml>"),
         {"items:1", "end"}, "101001001", "<none>"},
        {"no city: just the end", CannedReply::xml("<xml><result>0000</result></xml>"), {"end"}, "", ""},
        {"a reply whose second entry does not decode in the encoding it names",
         CannedReply::xml("<?xml version=\"1.0\" encoding=\"GBK\"?><xml><city><key>1</key></city>"
                          "<city><key>2\xFF\xFF</key></city><city><key>3</key></city></xml>"),
         {"fail:parse"}, "", ""},
        {"not XML", CannedReply::text("Service Unavailable"), {"fail:parse"}, "", ""},
        {"empty body", CannedReply::xml(""), {"fail:parse"}, "", ""},
        {"cut mid-record", CannedReply::xml("<xml><city><key>101029001</key><address>广").cut(30), {"fail:download"}, "", ""},
        {"error status with a well-formed page", CannedReply::xml("<xml><city><key>1</key></city></xml>", 500),
         {"fail:download"}, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh recorder per case keeps each case's event list separate.
        recorder = std::make_shared<Recorder>();
        server.route("GET", path, c.reply);
        auto p = CurrentCityXMLParser::create();
        p->setDelegate(recorder);
        p->setIdentify("currentCity");
        p->getCityWithLatitude("23.129000", "113.264000");
        ASSERT_TRUE(waitForEnd());
        // A short extra run after the end lets any late or duplicate event arrive, so the exact
        // event comparison catches it.
        kit::RunLoop::main().runFor(razoz::test::scaled(0.02));
        EXPECT_EQ(recorder->events, c.events);
        // An empty key marks the cases that deliver no entry, so their entries are not checked.
        if (!c.key.empty()) {
            ASSERT_EQ(recorder->entries.size(), 1u);
            EXPECT_NE(std::dynamic_pointer_cast<City>(recorder->entries[0]), nullptr);
            EXPECT_EQ(text(recorder->entries[0]->key), c.key);
            EXPECT_EQ(text(recorder->entries[0]->name), c.name);
        }
        EXPECT_FALSE(kit::Application::shared().isNetworkActivityIndicatorVisible());
    }
    // The last request belongs to the final case. Latitude and longitude must arrive exactly as
    // the strings passed in.
    auto last = server.lastRequest();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->param("lat"), "23.129000");
    EXPECT_EQ(last->param("long"), "113.264000");
}

TEST_F(CatalogueReaderTest, EntriesArriveInBatchesOfSixThenTheEnd) {
    // Entries come in batches of at most six: 14 gives 6 + 6 + 2, and 6 gives one full batch with
    // no empty batch after it.
    const std::vector<std::pair<int, std::vector<std::string>>> cases = {
        {14, {"items:6", "items:6", "items:2", "end"}},
        {6, {"items:6", "end"}},
        {1, {"items:1", "end"}},
    };
    for (const auto& [count, events] : cases) {
        SCOPED_TRACE(count);
        recorder = std::make_shared<Recorder>();
        // inChunks sends the body in pieces, so batching cannot depend on the reply arriving in
        // one read.
        server.route("GET", "/dedide/dodoziva/food_iphone/city.php", CannedReply::xml(cities(count)).inChunks());
        auto p = CityXMLParser::create();
        p->setDelegate(recorder);
        p->getCityList();
        ASSERT_TRUE(waitForEnd());
        EXPECT_EQ(recorder->events, events);
        ASSERT_EQ(recorder->entries.size(), static_cast<size_t>(count));
        EXPECT_EQ(text(recorder->entries.back()->key), "10100" + std::to_string(count));
        EXPECT_EQ(text(recorder->entries.back()->name), "城" + std::to_string(count));
    }
}

TEST_F(CatalogueReaderTest, EachReaderAsksItsOwnAddressWithEscapedValues) {
    server.route("*", "/dedide/dodoziva/food_iphone/area.php",
                 CannedReply::xml("<xml><area><key>101029001001</key><name>天河区</name><next>0</next></area></xml>"));
    server.route("*", "/dedide/dodoziva/food_iphone/circle.php",
                 CannedReply::xml("<xml><circle><key>7</key><name>北京路</name><next>1</next></circle></xml>"));

    auto districts = DistrictXMLParser::create();
    districts->setDelegate(recorder);
    // The second value holds &, = and #; the decoded parameters below must show it as one value
    // and no extra parameter.
    districts->getAreaList("101029001", "1&x=2#");
    ASSERT_TRUE(waitForEnd());
    ASSERT_EQ(recorder->entries.size(), 1u);
    EXPECT_NE(std::dynamic_pointer_cast<District>(recorder->entries[0]), nullptr);
    EXPECT_EQ(text(recorder->entries[0]->next), "0");
    auto r = server.lastRequest();
    ASSERT_TRUE(r);
    // A key never changes the query around it.
    EXPECT_EQ(r->queryParams, (std::vector<std::pair<std::string, std::string>>{{"cd", "101029001"}, {"lid", "1&x=2#"}}));

    recorder = std::make_shared<Recorder>();
    auto areas = HotAreaXMLParser::create();
    areas->setDelegate(recorder);
    areas->getTopHotArea("101029001");
    ASSERT_TRUE(waitForEnd());
    ASSERT_EQ(recorder->entries.size(), 1u);
    EXPECT_NE(std::dynamic_pointer_cast<Area>(recorder->entries[0]), nullptr);
    EXPECT_EQ(text(recorder->entries[0]->name), "北京路");
    // The hot-area format reads no next field, so the reply's next of 1 is dropped.
    EXPECT_EQ(text(recorder->entries[0]->next), "<none>");  // hot areas read no next
    // getTopHotArea adds rank=1, while urlForHotAreas with false leaves it out.
    EXPECT_EQ(server.lastRequest()->query, "cd=101029001&rank=1");

    EXPECT_EQ(HotAreaXMLParser::urlForHotAreas("101029001", false),
              "http://" + server.hostAndPort() + "/dedide/dodoziva/food_iphone/circle.php?cd=101029001");
    EXPECT_EQ(DistrictXMLParser::urlForDistricts("101029001"),
              "http://" + server.hostAndPort() + "/dedide/dodoziva/food_iphone/area.php?cd=101029001");
}

TEST_F(CatalogueReaderTest, ReaderOutlivesItsOwnerAndAGoneDelegateHearsNothing) {
    // The delay makes the owner's scope end before any reply arrives.
    server.route("GET", "/dedide/dodoziva/food_iphone/city.php", CannedReply::xml(cities(8)).delayed(0.1));

    // The owner lets go at once: the worker and the queued steps keep the reader alive.
    {
        auto p = CityXMLParser::create();
        p->setDelegate(recorder);
        p->getCityList();
    }
    ASSERT_TRUE(waitForEnd());
    // Eight cities give one batch of six and one of two.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"items:6", "items:2", "end"}));

    // A delegate that is gone before the reply is skipped, and the indicator still goes.
    const size_t before = server.requestCount();
    {
        auto gone = std::make_shared<Recorder>();
        auto p = CityXMLParser::create();
        p->setDelegate(gone);
        p->getCityList();
    }
    // The three waits let the request reach the server, let it finish, and then let queued
    // callbacks run. Only then is the indicator checked, since the gone delegate cannot record
    // anything.
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return server.requestCount() > before; }, razoz::test::scaled(5)));
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return server.inFlight() == 0; }, razoz::test::scaled(5)));
    kit::RunLoop::main().runFor(razoz::test::scaled(0.05));
    EXPECT_TRUE(kit::RunLoop::main().runUntil(
        [] { return !kit::Application::shared().isNetworkActivityIndicatorVisible(); }, razoz::test::scaled(5)));

    // A cancelled reader reports nothing.
    auto cancelled = std::make_shared<Recorder>();
    auto p = CityXMLParser::create();
    p->setDelegate(cancelled);
    p->getCityList();
    // Cancelling right after the request starts must stop every event, including the end. The 0.4
    // run outlasts the route's 0.1 delay, so a reply would have arrived by then.
    p->cancel();
    kit::RunLoop::main().runFor(razoz::test::scaled(0.4));
    EXPECT_TRUE(cancelled->events.empty());
    EXPECT_FALSE(kit::Application::shared().isNetworkActivityIndicatorVisible());
}

TEST_F(CatalogueReaderTest, ConnectionRefusedIsOneFailure) {
    // Nothing listens on port 1, so the connection is refused; exactly one download failure is
    // allowed, with no end event after it.
    kit::Settings::shared().set(kit::Settings::kApiHostCellular, "127.0.0.1:1");
    auto p = CurrentCityXMLParser::create();
    p->setDelegate(recorder);
    p->getCityWithLatitude("0", "0");
    ASSERT_TRUE(waitForEnd());
    kit::RunLoop::main().runFor(razoz::test::scaled(0.02));
    EXPECT_EQ(recorder->events, std::vector<std::string>{"fail:download"});
    EXPECT_FALSE(kit::Application::shared().isNetworkActivityIndicatorVisible());
}

TEST(CatalogueFeedStream, EntriesDoNotDependOnChunking) {
    // The format names the element "area", maps its child tags to Location fields, and builds a
    // District for each entry.
    const CatalogueFeedFormat format{
        "area", {{"key", &Location::key}, {"name", &Location::name}, {"next", &Location::next}},
        [] { return std::make_shared<District>(); }};
    // The document covers an entity, a CDATA name, an unknown <b> child that is ignored, and an
    // entry without a key that is still delivered with its key unset.
    const std::string doc =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><xml><result>0000</result>"
        "<area><key>101029001001</key><name>天河&amp;区</name><next>1</next></area>"
        "<area><key>101029001002</key><name><![CDATA[越秀]]></name><b>x</b><next>0</next></area>"
        "<area><name>无键</name></area></xml>";
    auto run = [&](size_t split) {
        std::vector<std::string> out;
        CatalogueFeedStream stream(format, [&](LocationPtr e) {
            out.push_back(text(e->key) + "|" + text(e->name) + "|" + text(e->next));
        });
        // The first piece is empty when split is 0 and the second when split equals the size.
        // Other splits fall inside tags, entities and multi-byte characters.
        stream.feed(std::string_view(doc).substr(0, split));
        stream.feed(std::string_view(doc).substr(split));
        stream.end();
        EXPECT_FALSE(stream.failed()) << split;
        return out;
    };
    const std::vector<std::string> expected = {
        "101029001001|天河&区|1",
        "101029001002|越秀|0",
        "<none>|无键|<none>",
    };
    for (size_t split = 0; split <= doc.size(); ++split) ASSERT_EQ(run(split), expected) << "split at " << split;
}

TEST(CatalogueFeedStream, BrokenDocumentsFail) {
    const CatalogueFeedFormat format{"city", {{"key", &Location::key}}, [] { return std::make_shared<City>(); }};
    // The cases are an empty input, text that is not XML, a root that is never closed, and
    // mismatched closing tags. Each must report failure once end has been called.
    for (const std::string doc : {"", "not xml", "<xml><city><key>1</key></city>", "<xml><city></xml>"}) {
        CatalogueFeedStream stream(format, [](LocationPtr) {});
        stream.feed(doc);
        stream.end();
        EXPECT_TRUE(stream.failed()) << doc;
    }
}
