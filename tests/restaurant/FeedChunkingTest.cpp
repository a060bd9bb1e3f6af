#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/restaurant/RestaurantAbstractXMLParser.h"
#include "kit/net/UrlEncoding.h"

namespace {

struct Parsed {
    std::vector<std::string> titles, addresses;
    std::optional<std::string> total;
    bool failed = false;
    bool operator==(const Parsed&) const = default;
};

Parsed parse(std::string_view bytes, const std::vector<size_t>& cuts) {
    Parsed p;
    RestaurantFeedStream stream({[&](RestaurantPtr r) {
                                     p.titles.push_back(r->title.value_or("<absent>"));
                                     p.addresses.push_back(r->address.value_or("<absent>"));
                                 },
                                 {}});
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

}  // namespace

// Replies in a legacy encoding carry two- and four-byte characters: a chunk that ends inside
// one must not change or drop the character.
TEST(FeedChunking, LegacyEncodingSplitAnywhereGivesTheSameRecords) {
    const std::string utf8 =
        "<?xml version=\"1.0\" encoding=\"GB18030\"?>\n<xml><result>0000</result><total>2</total>"
        "<restaurant><title>老广早茶&amp;amp;点心 \xF0\x9F\x8D\xB5</title><address>广州市天河区体育西路</address></restaurant>"
        "<restaurant><title><![CDATA[陶陶居·酒家]]></title><address>荔湾区第十甫路</address></restaurant></xml>";
    const auto gb = kit::url::fromUtf8(utf8, kit::url::Encoding::Gb18030);
    ASSERT_TRUE(gb);
    ASSERT_NE(gb->size(), utf8.size());

    const Parsed whole = parse(*gb, {});
    ASSERT_FALSE(whole.failed);
    EXPECT_EQ(whole.titles, (std::vector<std::string>{"老广早茶&点心 \xF0\x9F\x8D\xB5", "陶陶居·酒家"}));
    EXPECT_EQ(whole.addresses, (std::vector<std::string>{"广州市天河区体育西路", "荔湾区第十甫路"}));
    EXPECT_EQ(whole.total, "2");

    for (size_t i = 1; i < gb->size(); ++i) EXPECT_EQ(parse(*gb, {i}), whole) << "split at " << i;
    std::vector<size_t> everyByte;
    for (size_t i = 1; i < gb->size(); ++i) everyByte.push_back(i);
    EXPECT_EQ(parse(*gb, everyByte), whole);
}
