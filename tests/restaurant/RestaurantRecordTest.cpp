/*
 * Checks the Restaurant record model: a new record leaves its optional fields unset, and
 * replaceTitle decodes the HTML character references in the title in a single pass. Encoding with
 * encodeWithCoder and reading back with createWithCoder keep only the archived keys, and the round
 * trip survives a pass through JSON. Reading is tolerant: unknown or invalid references stay
 * literal, and wrongly typed or non-dict input leaves fields absent.
 */
#include <gtest/gtest.h>

#include "Classes/restaurant/model/Restaurant.h"

TEST(RestaurantRecord, NewRecordHasEveryFieldAbsent) {
    Restaurant r;
    EXPECT_FALSE(r.shopID);
    EXPECT_FALSE(r.title);
    EXPECT_FALSE(r.seat);
    EXPECT_FALSE(r.selected);
    r.replaceTitle();  // an absent title stays absent
    EXPECT_FALSE(r.title);
}

TEST(RestaurantRecord, ReplaceTitleDecodesHtmlReferences) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Tom &amp; Jerry", "Tom & Jerry"},
        {"&#39;老&#x5B57;号&#39;", "'老字号'"},
        {"&lt;b&gt;&quot;x&quot;", "<b>\"x\""},
        {"A&nbsp;B", "A\xC2\xA0" "B"},
        {"no references", "no references"},
        {"&unknown; &#0; &#xD800; & alone", "&unknown; &#0; &#xD800; & alone"},
        {"&amp;amp;", "&amp;"},  // one level only
    };
    // Each case gets a fresh record so no title carries over. "&#0;" and the surrogate "&#xD800;"
    // stay literal, and "&nbsp;" becomes U+00A0 as its two UTF-8 bytes.
    for (const auto& c : cases) {
        Restaurant r;
        r.title = c.in;
        r.replaceTitle();
        EXPECT_EQ(*r.title, c.out) << c.in;
    }
}

TEST(RestaurantRecord, ArchiveKeepsTheArchivedFieldsOnly) {
    Restaurant r;
    r.shopID = "42";
    r.title = "粤菜馆";
    r.blogCnt = "7";
    r.hours = "10:00-22:00";
    r.seat = "";  // an empty text is kept, not dropped
    r.service = "4";
    r.produce = "5";
    r.upDown = "1";
    r.selected = true;

    // The archive is a dict whose id key is spelled "shopid". Service, produce, upDown and
    // selected are set here but are not archived.
    kit::Value archived = r.encodeWithCoder();
    ASSERT_NE(archived.asDict(), nullptr);
    EXPECT_EQ(*archived.find("shopid")->asString(), "42");
    EXPECT_EQ(*archived.find("blogCnt")->asString(), "7");
    // find gives nullptr for a key the archive does not hold.
    EXPECT_EQ(archived.find("service"), nullptr);

    // Through JSON, as the archive file stores it.
    auto reread = kit::Value::fromJson(archived.toJson());
    ASSERT_TRUE(reread);
    // The reread value is a dict again, so every archived field should come back.
    auto back = Restaurant::createWithCoder(*reread);
    EXPECT_EQ(back->shopID, r.shopID);
    EXPECT_EQ(back->title, r.title);
    EXPECT_EQ(back->blogCnt, r.blogCnt);
    EXPECT_EQ(back->hours, r.hours);
    EXPECT_EQ(back->seat, std::optional<std::string>(""));
    // Address was never set. The next four were set but not archived, so they all come back
    // absent.
    EXPECT_FALSE(back->address);
    EXPECT_FALSE(back->service);
    EXPECT_FALSE(back->produce);
    EXPECT_FALSE(back->upDown);
    EXPECT_FALSE(back->selected);
}

TEST(RestaurantRecord, UnarchivingIgnoresWrongTypes) {
    // The number 12 is not a string, so only shopID is dropped while the title survives.
    auto back = Restaurant::createWithCoder(kit::Value::dict({{"shopid", 12}, {"title", "ok"}}));
    EXPECT_FALSE(back->shopID);
    EXPECT_EQ(back->title, std::optional<std::string>("ok"));
    // A non-dict input still yields a record, just an empty one; the test dereferences it without
    // checking.
    EXPECT_FALSE(Restaurant::createWithCoder(kit::Value("not a dict"))->title);
}
