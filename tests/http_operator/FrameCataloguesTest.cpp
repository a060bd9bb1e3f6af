// The XML frame catalogues: each frame's pictures (and the greeting frames' text slots) grouped
// by frame, in order, duplicates kept, whatever the size of the catalogue.
#include <gtest/gtest.h>

#include "Classes/HttpOperator/HttpOperator.h"
#include "kit/foundation/Settings.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TempHome.h"

namespace razoz::test {
namespace {

// Each test gets its own home directory, loopback server and operator, and SetUp sends every
// catalogue setting to that server, so a test controls a catalogue's content only through the
// route it sets before reading.
class FrameCataloguesTest : public ::testing::Test {
protected:
    void SetUp() override {
        pointSettingsAt(server);
        // The frames setting holds two URLs joined by a comma, and catalogue() below serves and
        // reads only the second of them.
        kit::Settings::shared().set(HttpOperator::kFramesXmlUrlsSetting,
                                    server.url("/frames/a.xml") + "," + server.url("/frames/b.xml"));
        kit::Settings::shared().set(HttpOperator::kFestivalFramesXmlUrlSetting, server.url("/frames/festival.xml"));
    }
    // The "rec" lists of the second catalogue address (the one with "longs") serving `xml`.
    kit::Value catalogue(const std::string& xml) {
        // The route is replaced on every call, so each case in a loop is served its own XML at the
        // same path.
        server.route("GET", "/frames/b.xml", CannedReply::xml(xml));
        auto out = op->translateFramesXML(server.url("/frames/b.xml"));
        // A failed read gives an empty Value, so the checks below compare against "" and fail with
        // a readable message instead of dereferencing nothing.
        return out ? *out : kit::Value();
    }
    kit::Value festival(const std::string& xml) {
        server.route("GET", "/frames/festival.xml", CannedReply::xml(xml));
        // This reader takes no URL: it reads the festival address stored in SetUp.
        auto out = op->glemoraTranslateFestivalFramesXML();
        return out ? *out : kit::Value();
    }

    TempHome home;
    FixtureServer server;
    std::shared_ptr<HttpOperator> op = HttpOperator::create();
};

// The member's JSON, "" when there is none.
std::string member(const kit::Value& v, const std::string& key) {
    const kit::Value* m = v.find(key);
    return m ? m->toJson() : "";
}

// Gives 0 for a null pointer or a value that is not an array.
size_t length(const kit::Value* v) { return v && v->asArray() ? v->asArray()->size() : 0; }

// Gives "" when the index is past the end, so an out-of-range check fails as a plain mismatch.
std::string item(const kit::Value& v, size_t i) {
    return length(&v) > i ? v.asArray()->at(i).toJson() : "";
}

// For example, frame(7, {"p"}) has id "7", tj_id "t7", long "1", name "n7" and one picture "p",
// which the "ids", "longs" and "names" checks below rely on.
std::string frame(int id, const std::vector<std::string>& pics) {
    std::string out = "<frame id=\"" + std::to_string(id) + "\" tj_id=\"t" + std::to_string(id) + "\" long=\"1\">" +
                      "<name>n" + std::to_string(id) + "</name><thumb>th</thumb><size>1</size><res>";
    for (const auto& p : pics) out += "<pic>" + p + "</pic>";
    return out + "</res></frame>";
}

TEST_F(FrameCataloguesTest, PicturesGroupedByFrameInOrder) {
    struct Case {
        const char* name;
        std::string xml;
        std::string rec;
    };
    // Each "rec" key is a frame's position as a string. In the last case, frame 3 is first in its
    // own "frames" element and so joins key "0" with frame 1, while key "2" still exists (three
    // frames in all) but stays empty.
    const Case cases[] = {
        {"pictures of each frame, duplicates kept",
         "<frames>" + frame(1, {"a.png", "b.png"}) + frame(2, {}) + frame(3, {"a.png", "a.png"}) + "</frames>",
         R"({"0":["a.png","b.png"],"1":[],"2":["a.png","a.png"]})"},
        {"frames with equal content",
         "<frames><frame><res><pic>x</pic></res></frame><frame><res><pic>x</pic></res></frame></frames>",
         R"({"0":["x"],"1":["x"]})"},
        // A frame that reads exactly like a picture of the frame before it.
        {"frame that looks like a picture", "<frames><frame><res><pic>x</pic></res></frame><frame>x</frame></frames>",
         R"({"0":["x"],"1":[]})"},
        {"two res lists, other elements ignored",
         "<frames><frame><res><pic>1</pic><other>o</other></res><res><pic>2</pic></res></frame></frames>",
         R"({"0":["1","2"]})"},
        // Positions count within each "frames" element.
        {"two frames elements", "<r><frames>" + frame(1, {"a"}) + frame(2, {"b"}) + "</frames><frames>" +
                                    frame(3, {"c"}) + "</frames></r>",
         R"({"0":["a","c"],"1":["b"],"2":[]})"},
    };
    for (const Case& c : cases) {
        // Labels any failure inside the loop with the case name.
        SCOPED_TRACE(c.name);
        const kit::Value out = catalogue(c.xml);
        EXPECT_EQ(member(out, "rec"), c.rec);
    }
    // The other lists follow frame order: ids 7 and 8 give names n7 and n8.
    const kit::Value out = catalogue("<frames>" + frame(7, {"p"}) + frame(8, {"q"}) + "</frames>");
    EXPECT_EQ(member(out, "ids"), R"(["7","8"])");
    EXPECT_EQ(member(out, "longs"), R"(["1","1"])");
    EXPECT_EQ(member(out, "names"), R"(["n7","n8"])");
}

// Each frame used to be looked up with a query over the whole catalogue: 20,000 frames took
// minutes. The catalogue is now read with a fixed number of queries.
TEST_F(FrameCataloguesTest, LargeCatalogueIsReadInOnePass) {
    const int count = 20000;
    std::string xml = "<frames>";
    // Each frame has one picture of its own and one picture shared by all, so a slip in grouping
    // would show up as a wrong or mixed list at the first or last key.
    for (int i = 0; i < count; ++i) xml += frame(i, {"p" + std::to_string(i) + ".png", "shared.png"});
    xml += "</frames>";
    const kit::Value out = catalogue(xml);
    EXPECT_EQ(length(out.find("ids")), size_t(count));
    const kit::Value* rec = out.find("rec");
    ASSERT_TRUE(rec);
    EXPECT_EQ(member(*rec, "0"), R"(["p0.png","shared.png"])");
    // The last key is "19999", holding "p19999.png" followed by the shared picture.
    EXPECT_EQ(member(*rec, std::to_string(count - 1)), "[\"p" + std::to_string(count - 1) + ".png\",\"shared.png\"]");

    std::string greetings = "<frames>";
    for (int i = 0; i < count; ++i)
        greetings += "<frame id=\"" + std::to_string(i) + "\"><name>g</name><text x=\"1\"/><res><pic>" +
                     std::to_string(i) + "</pic></res></frame>";
    greetings += "</frames>";
    const kit::Value frames = festival(greetings);
    ASSERT_EQ(length(&frames), size_t(count));
    // Greeting frames are returned as an array of objects. Members missing from the XML (thumb,
    // tj_id, bkcolor) come back as "", and "rec" is a list of picture lists.
    EXPECT_EQ(item(frames, count - 1),
              R"({"bkcolor":"","id":")" + std::to_string(count - 1) + R"(","name":"g","rec":[[")" +
                  std::to_string(count - 1) + R"("]],"texts":[{"x":"1"}],"thumb":"","tj_id":""})");
}

TEST_F(FrameCataloguesTest, GreetingFramesSlotsAndPicturesPerFrame) {
    const kit::Value frames = festival(
        "<frames><frame id=\"1\" tj_id=\"a\"><name>春</name><thumb>t.png</thumb><bkcolor>#fff</bkcolor>"
        "<text x=\"1\"/><text x=\"2\"/><res><pic>1</pic><pic>2</pic><pic>3</pic><pic>4</pic><pic>5</pic><pic>6</pic>"
        "</res></frame><frame id=\"2\"><text x=\"1\"/></frame></frames>");
    ASSERT_EQ(length(&frames), 2u);
    // The six pictures are split into a row of five and a row of one. The second frame has no res
    // at all, so its "rec" is an empty list and its missing members are "".
    EXPECT_EQ(item(frames, 0),
              R"({"bkcolor":"#fff","id":"1","name":"春","rec":[["1","2","3","4","5"],["6"]],)"
              R"("texts":[{"x":"1"},{"x":"2"}],"thumb":"t.png","tj_id":"a"})");
    EXPECT_EQ(item(frames, 1),
              R"({"bkcolor":"","id":"2","name":"","rec":[],"texts":[{"x":"1"}],"thumb":"","tj_id":""})");
}

}  // namespace
}  // namespace razoz::test
