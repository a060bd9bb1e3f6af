/*
 * Checks how RestaurantFeedStream turns XML chunks into Restaurant records. It checks that the
 * records do not change with the chunk boundaries, and that a broken document fails after handing
 * out only the records before the break. It also checks that a declared encoding is decoded, that
 * many unknown element names do not stop the fields from filling, and how text collects when
 * elements nest inside a field. flatten renders each record through its coder's JSON and appends
 * service, produce and upDown, so that two Outcomes compare equal only when every field matches.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/restaurant/model/RestaurantAbstractXMLParser.h"

namespace {

struct Outcome {
    std::vector<std::string> records;  // every field of each record, flattened
    std::optional<std::string> total;
    int errors = 0;
    bool operator==(const Outcome&) const = default;
};

std::string flatten(const Restaurant& r) {
    std::string out = r.encodeWithCoder().toJson();
    // Writes "<absent>" for unset fields, so an empty field and a missing one flatten differently.
    for (const auto* f : {&r.service, &r.produce, &r.upDown}) out += "|" + f->value_or("<absent>");
    return out;
}

// Feeds the chunks in order and reads the total only after end().
Outcome parse(const std::vector<std::string_view>& chunks) {
    Outcome o;
    RestaurantFeedStream stream({[&](RestaurantPtr r) { o.records.push_back(flatten(*r)); }, [&] { ++o.errors; }});
    for (auto c : chunks) stream.feed(c);
    stream.end();
    o.total = stream.total();
    return o;
}

// The feed mixes a doubled entity, a hex character reference, CDATA, a hyphenated element name,
// markup inside a title, and escaped angle brackets in text.
const std::string kFeed =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<xml><result>0000</result><total>2</total>"
    "<restaurant><id>101</id><title>老广&amp;amp;早茶 &#x1F375;</title><address>天河区体育西路</address>"
    "<service><![CDATA[4.5]]></service><produce>5</produce><up-down>-1</up-down><location>23.1,113.3</location>"
    "</restaurant>"
    "<restaurant><id>102</id><title>A<i>B</i>C</title><intro>环境好&lt;推荐&gt;</intro></restaurant>"
    "</xml>";

}  // namespace

TEST(FeedStream, RecordsDoNotDependOnWhereChunksBreak) {
    const Outcome whole = parse({kFeed});
    ASSERT_EQ(whole.records.size(), 2u);
    ASSERT_EQ(whole.errors, 0);
    EXPECT_EQ(whole.total, "2");
    // The doubled entity must come out as one &, and the hex reference as its UTF-8 bytes.
    EXPECT_NE(whole.records[0].find("老广&早茶 \xF0\x9F\x8D\xB5"), std::string::npos) << whole.records[0];

    const std::string_view all(kFeed);
    // Splits into two chunks at each offset, then feeds one byte per chunk.
    for (size_t i = 1; i < all.size(); ++i) {
        EXPECT_EQ(parse({all.substr(0, i), all.substr(i)}), whole) << "split at " << i;
    }
    std::vector<std::string_view> bytes;
    for (size_t i = 0; i < all.size(); ++i) bytes.push_back(all.substr(i, 1));
    EXPECT_EQ(parse(bytes), whole);
}

TEST(FeedStream, BrokenDocumentsFailAfterTheRecordsBeforeTheBreak) {
    struct Case {
        const char* name;
        std::string body;
        size_t records;
    } cases[] = {
        {"empty", "", 0},
        {"cut mid-record", kFeed.substr(0, kFeed.find("<intro>")), 1},
        {"mismatched tag", "<xml><restaurant><id>1</id></restaurant><restaurant><id>2</xml>", 1},
        {"bad byte in a UTF-8 document", "<xml><restaurant><title>\xC3(</title></restaurant></xml>", 0},
        {"surrogate spelt in UTF-8", "<xml><restaurant><title>\xED\xA0\x80</title></restaurant></xml>", 0},
        {"overlong UTF-8", "<xml><restaurant><title>\xC0\xAF</title></restaurant></xml>", 0},
        {"two roots", "<xml></xml><xml></xml>", 0},
    };
    // For "cut mid-record", the body stops just before <intro>, so record 101 has closed and is
    // handed out while record 102 is still open. In "mismatched tag", the second record never
    // closes.
    for (const auto& c : cases) {
        const Outcome o = parse({c.body});
        EXPECT_GE(o.errors, 1) << c.name;
        EXPECT_EQ(o.records.size(), c.records) << c.name;
    }
}

TEST(FeedStream, DeclaredEncodingIsDecodedToUtf8) {
    // "广州" in GB 18030.
    const std::string body = "<?xml version=\"1.0\" encoding=\"GB18030\"?><xml><restaurant><title>\xB9\xE3\xD6\xDD</title>"
                             "</restaurant></xml>";
    // Stays a default Restaurant unless the record callback copies a record into it.
    Restaurant got;
    int errors = 0;
    RestaurantFeedStream stream({[&](RestaurantPtr r) { got = *r; }, [&] { ++errors; }});
    stream.feed(body);
    stream.end();
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(got.title, "广州");
}

// A document of more element names than the reader keeps in mind still fills every field.
TEST(FeedStream, ManyElementNamesStillFillTheFields) {
    std::string body = "<xml>";
    for (int r = 0; r < 2; ++r) {
        body += "<restaurant>";
        // Each record opens with 200 distinct unknown elements before its id, title and seat, and
        // total comes only after both records.
        for (int i = 0; i < 200; ++i) body += "<extra" + std::to_string(i) + ">x</extra" + std::to_string(i) + ">";
        body += "<id>" + std::to_string(r) + "</id><title>店</title><seat>8</seat></restaurant>";
    }
    body += "<total>2</total></xml>";
    std::vector<Restaurant> got;
    int errors = 0;
    RestaurantFeedStream stream({[&](RestaurantPtr r) { got.push_back(*r); }, [&] { ++errors; }});
    stream.feed(body);
    stream.end();
    EXPECT_EQ(errors, 0);
    ASSERT_EQ(got.size(), 2u);
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(got[r].shopID, std::to_string(r));
        EXPECT_EQ(got[r].title, "店");
        EXPECT_EQ(got[r].seat, "8");
    }
    // total is still reported even though it arrives after every record.
    EXPECT_EQ(stream.total(), "2");
}

// Elements inside a field: a field's text is what was collected from its start up to the first
// element event after it, and a field started inside another takes the outer text before it.
TEST(FeedStream, ElementsInsideAFieldCollectAsOneRun) {
    struct Case {
        const char* name;
        std::string body;
        // Each record is written as id|title|address. "-" marks an absent field, and an empty
        // string marks an empty field.
        std::vector<std::string> records;  // id|title|address of each record
        std::optional<std::string> total;
    } cases[] = {
        {"field inside a field", "<restaurant><title>a<address>b</address>c</title></restaurant>", {"-||ab"}, {}},
        {"earlier value of the outer field",
         "<restaurant><title>X</title><title>a<address>b</address>c</title></restaurant>",
         {"-||ab"},
         {}},
        {"other element inside", "<restaurant><title>a<b>x</b>y</title><id>1</id></restaurant>", {"1|ax|-"}, {}},
        {"text split by a reference", "<restaurant><title>a&amp;b&lt;c</title></restaurant>", {"-|a&b<c|-"}, {}},
        {"record inside a field",
         "<restaurant><title><restaurant>b</restaurant></title></restaurant><restaurant><id>7</id></restaurant>",
         {"-|-|-", "b7|-|-"},
         {}},
        {"total inside a field", "<restaurant><title>a<total>5</total>b</title></restaurant>", {}, "a5"},
        {"empty field", "<restaurant><title/><id></id></restaurant>", {"||-"}, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> got;
        int errors = 0;
        RestaurantFeedStream stream({[&](RestaurantPtr r) {
                                         got.push_back(r->shopID.value_or("-") + "|" + r->title.value_or("-") + "|" +
                                                       r->address.value_or("-"));
                                     },
                                     [&] { ++errors; }});
        // Each body is wrapped in a single xml root, so the cases differ only inside it.
        stream.feed("<xml>" + c.body + "</xml>");
        stream.end();
        EXPECT_EQ(errors, 0) << c.name;
        EXPECT_EQ(got, c.records) << c.name;
        // total stays absent unless a total element appears; in "total inside a field" it takes
        // the outer text "a" collected before it.
        EXPECT_EQ(stream.total(), c.total) << c.name;
    }
}
