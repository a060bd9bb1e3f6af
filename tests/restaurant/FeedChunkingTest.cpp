/*
 * Checks that RestaurantFeedStream gives the same result however its input is chunked, for feeds
 * in legacy encodings and in UTF-8. That result covers the records, the total, the failure flag
 * and the error count. parse feeds the bytes cut at the given offsets, and writes down each
 * record's title and address ("<absent>" when unset). It also counts errors and notes whether any
 * record came after an error. Every split result is compared with the unsplit parse of the same
 * bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/restaurant/model/RestaurantAbstractXMLParser.h"
#include "Classes/restaurant/model/SaxPushParser.h"
#include "kit/net/UrlEncoding.h"

namespace {

struct Parsed {
    std::vector<std::string> titles, addresses;
    std::optional<std::string> total;
    bool failed = false;
    int errors = 0;
    bool recordAfterError = false;
    bool operator==(const Parsed&) const = default;
};

// cuts must be rising offsets inside bytes. For example, cuts {3, 5} on 8 bytes feed [0,3), then
// [3,5), then the rest [5,8), before end().
Parsed parse(std::string_view bytes, const std::vector<size_t>& cuts) {
    Parsed p;
    RestaurantFeedStream stream({[&](RestaurantPtr r) {
                                     if (p.errors) p.recordAfterError = true;
                                     p.titles.push_back(r->title.value_or("<absent>"));
                                     p.addresses.push_back(r->address.value_or("<absent>"));
                                 },
                                 [&] { ++p.errors; }});
    size_t at = 0;
    for (size_t cut : cuts) {
        stream.feed(bytes.substr(at, cut - at));
        at = cut;
    }
    stream.feed(bytes.substr(at));
    stream.end();
    p.total = stream.total();
    p.failed = stream.failed();
    return p;
}

// Every offset from 1 to size-1, so that each feed is a single byte.
std::vector<size_t> everyByte(std::string_view bytes) {
    std::vector<size_t> cuts;
    for (size_t i = 1; i < bytes.size(); ++i) cuts.push_back(i);
    return cuts;
}

// Three records; the second title is given as raw bytes. "广州" in the GB encodings first.
std::string threeRecords(const std::string& label, const std::string& secondTitle, const std::string& first = "\xB9\xE3\xD6\xDD") {
    return "<?xml version=\"1.0\" encoding=\"" + label + "\"?>\n<xml><total>3</total><restaurant><title>" + first +
           "</title></restaurant><restaurant><title>" + secondTitle +
           "</title></restaurant><restaurant><title>c</title></restaurant></xml>";
}

}  // namespace

// Replies in a legacy encoding carry two- and four-byte characters: a chunk that ends inside
// one must not change or drop the character.
TEST(FeedChunking, LegacyEncodingSplitAnywhereGivesTheSameRecords) {
    // The document is written here in UTF-8 and converted to GB18030, so the stream has to decode
    // the declared encoding itself. The size check confirms that the conversion changed the bytes.
    const std::string utf8 =
        "<?xml version=\"1.0\" encoding=\"GB18030\"?>\n<xml><result>0000</result><total>2</total>"
        "<restaurant><title>老广早茶&amp;amp;点心 \xF0\x9F\x8D\xB5</title><address>广州市天河区体育西路</address></restaurant>"
        "<restaurant><title><![CDATA[陶陶居·酒家]]></title><address>荔湾区第十甫路</address></restaurant></xml>";
    const auto gb = kit::url::fromUtf8(utf8, kit::url::Encoding::Gb18030);
    ASSERT_TRUE(gb);
    ASSERT_NE(gb->size(), utf8.size());

    const Parsed whole = parse(*gb, {});
    ASSERT_FALSE(whole.failed);
    // The doubled &amp;amp; is expected to read back as a single &, and the CDATA text is taken as
    // it is.
    EXPECT_EQ(whole.titles, (std::vector<std::string>{"老广早茶&点心 \xF0\x9F\x8D\xB5", "陶陶居·酒家"}));
    EXPECT_EQ(whole.addresses, (std::vector<std::string>{"广州市天河区体育西路", "荔湾区第十甫路"}));
    EXPECT_EQ(whole.total, "2");

    // One cut at each offset, then a cut at every offset at once.
    for (size_t i = 1; i < gb->size(); ++i) EXPECT_EQ(parse(*gb, {i}), whole) << "split at " << i;
    std::vector<size_t> everyByte;
    for (size_t i = 1; i < gb->size(); ++i) everyByte.push_back(i);
    EXPECT_EQ(parse(*gb, everyByte), whole);
}

// A reply that does not decode anywhere fails whole: one error, nothing after it, and the same
// outcome whole, split once anywhere or fed a byte at a time.
TEST(FeedChunking, UndecodableRepliesFailTheSameHoweverSplit) {
    // Long enough that the break comes blocks after records were handed out.
    std::string longStart = "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<xml><total>90</total>";
    for (int i = 0; i < 100; ++i) longStart += "<restaurant><title>\xB9\xE3\xD6\xDD " + std::to_string(i) + "</title></restaurant>";
    const std::string longReply = longStart + "<restaurant><title>\xFF\xFF</title></restaurant></xml>";
    // The reply must be longer than one parser block, plus 100 bytes.
    ASSERT_GT(longReply.size(), SaxPushParser::kBlockSize + 100);

    struct Case {
        const char* name;
        std::string body;
    } cases[] = {
        {"GB2312, bytes outside the set", threeRecords("GB2312", "a\xFF\xFF" "b")},
        {"GBK, bytes outside the set", threeRecords("GBK", "a\xFF\xFF" "b")},
        {"GB18030, bytes outside the set", threeRecords("GB18030", "a\xFF\xFF" "b")},
        {"a label spelt oddly that still names GB2312", threeRecords("GB-2312", "a\xFF\xFF" "b")},
        {"GBK, a character cut short", threeRecords("GBK", "a\xB9")},
        {"GBK, a character cut off at the very end", threeRecords("GBK", "b") + "\xB9"},
        {"UTF-8, a character cut short", threeRecords("UTF-8", "a\xE5\xB9", "a")},
        {"a label no decoder knows, plain text", threeRecords("GB-2313", "b", "a")},
        {"a label with a blank, plain text", threeRecords("GB 18030", "b", "a")},
        {"break after a hundred records", longReply},
    };
    // Each case must fail exactly once and hand out no record after the error. The split loop
    // stops at the first split that differs, so a failing case reports once instead of once per
    // offset.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed whole = parse(c.body, {});
        EXPECT_TRUE(whole.failed);
        EXPECT_EQ(whole.errors, 1);
        EXPECT_FALSE(whole.recordAfterError);
        for (size_t i = 1; i < c.body.size(); ++i) {
            const Parsed split = parse(c.body, {i});
            if (split != whole) {
                ADD_FAILURE() << "split at " << i << ": " << split.titles.size() << " records, " << split.errors << " errors";
                break;
            }
        }
        EXPECT_EQ(parse(c.body, everyByte(c.body)), whole);
    }
    // Records that came before the break are whole records.
    const Parsed longOne = parse(longReply, {});
    ASSERT_FALSE(longOne.titles.empty());
    // The records handed out before the break are decoded, so the first title comes out as UTF-8.
    EXPECT_EQ(longOne.titles.front(), "广州 0");
}

// Labels the decoders know under other spellings still read a clean reply.
TEST(FeedChunking, CleanRepliesUnderOtherLabelSpellingsParse) {
    // Lower-case names, a hyphenated GB2312 and a utf8 without its hyphen must all decode as their
    // usual labels do.
    for (const char* label : {"gbk", "gb2312", "GB-2312", "utf8"}) {
        SCOPED_TRACE(label);
        const std::string body = threeRecords(label, "b", "a");
        const Parsed whole = parse(body, {});
        EXPECT_FALSE(whole.failed);
        EXPECT_EQ(whole.titles, (std::vector<std::string>{"a", "b", "c"}));
        EXPECT_EQ(parse(body, everyByte(body)), whole);
    }
}
