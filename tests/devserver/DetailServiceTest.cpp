// A demo restaurant's own pages on the local service.
#include <gtest/gtest.h>

#include "kit/graphics/Image.h"
#include "tests/devserver/ReplyXml.h"
#include "tests/devserver/SampleData.h"
#include "tools/devserver/DetailService.h"
#include "tools/devserver/PostingService.h"

namespace razoz::test {
namespace {

using devserver::DetailService;

// The host the service builds absolute links with; it is stripped again from photo links further
// down.
constexpr const char* kHost = "127.0.0.1:8080";

// Takes the data by value and gives the first restaurant one coupon, so the coupon pages always
// have something to show.
devserver::DemoData withACoupon(devserver::DemoData data) {
    data.restaurants.front().coupons.push_back({"880", "八折", "满百八折", "1", "1", "0"});
    return data;
}

// Members initialise in declaration order, so data exists before the feed service and the detail
// service are built from it.
struct DetailServiceTest : ::testing::Test {
    devserver::DemoData data = withACoupon(sampleData());
    // The feed comes from the same data, through a posting service with empty keys and the fixed
    // salt "salt".
    std::shared_ptr<const devserver::FeedService> feeds = std::make_shared<devserver::FeedService>(
        devserver::generateDemoFeed(data), std::make_shared<devserver::PostingService>(devserver::PostingService::Keys{}),
        "salt");
    DetailService service{data, feeds};

    // Wraps service.get. A target the service does not handle records a failure and yields a
    // default Reply, so the caller can go on checking.
    devserver::Reply get(const std::string& target) const {
        auto reply = service.get(target, kHost);
        EXPECT_TRUE(reply) << target;
        return reply.value_or(devserver::Reply{});
    }
    // Returns the first restaurant with a coupon. The fallback to the front is always reached with
    // a coupon, because withACoupon added one there.
    const devserver::DemoRestaurant& withCoupon() const {
        for (const auto& r : data.restaurants)
            if (!r.coupons.empty()) return r;
        return data.restaurants.front();
    }
};

}  // namespace

TEST_F(DetailServiceTest, RecordPostsPhotosAndCouponOfOneRestaurant) {
    const auto& r = withCoupon();
    ASSERT_FALSE(r.coupons.empty());
    ReplyXml info(get(std::string(DetailService::kInfo) + "?resid=" + r.id).body);
    // "0000" is the success result. An unknown id is still a reply, with "404" inside the XML.
    EXPECT_EQ(info.text("/xml/result"), "0000");
    EXPECT_EQ(info.text("/xml/restaurant/id"), r.id);
    EXPECT_EQ(info.text("/xml/restaurant/title"), r.title);
    EXPECT_EQ(ReplyXml(get(std::string(DetailService::kInfo) + "?resid=nope").body).text("/xml/result"), "404");

    ReplyXml posts(get(std::string(DetailService::kPosts) + "?resid=" + r.id + "&s=0&l=10&link=1&filter=1").body);
    EXPECT_EQ(posts.text("/xml/result"), "0000");
    // The l parameter caps the page, so at most 10 posts come back.
    EXPECT_LE(posts.texts("/xml/state/id").size(), 10u);

    ReplyXml photos(get(std::string(DetailService::kPhotos) + "?resid=" + r.id + "&s=0&l=6").body);
    EXPECT_EQ(photos.text("/xml/result"), "0000");
    const auto images = photos.texts("/xml/blog/image");
    ASSERT_FALSE(images.empty());
    EXPECT_LE(images.size(), 6u);
    for (const auto& id : photos.texts("/xml/blog/blogid")) EXPECT_FALSE(id.empty());
    // The photo's picture is a JPEG the service draws; an unknown one is missing.
    const std::string picture = images.front().substr(std::string("http://").size() + std::string(kHost).size());
    auto bytes = get(picture);
    EXPECT_EQ(bytes.status, 200);
    EXPECT_TRUE(kit::Image::decode(bytes.body));
    // A photo index past the restaurant's photos is answered with a 404 status.
    EXPECT_EQ(get("/demo/detail/dish/" + r.id + "_999.jpg").status, 404);

    ReplyXml coupon(get(std::string(DetailService::kCoupon) + "?resid=" + r.id + "&s=0&l=1").body);
    EXPECT_EQ(coupon.texts("/xml/discount/info-id"), std::vector<std::string>{r.coupons[0].id});
    EXPECT_EQ(coupon.text("/xml/discount/content"), r.coupons[0].content);
}

// Sending succeeds only for exactly eleven digits and a coupon id that exists. Ten digits, a
// trailing letter or an unknown id each give "1001".
TEST_F(DetailServiceTest, ACouponIsSentOnlyToElevenDigitsOfAKnownCoupon) {
    const std::string id = withCoupon().coupons.at(0).id;
    struct Case {
        std::string disid, to, result;
    };
    for (const auto& c : std::vector<Case>{{id, "13812345678", "0000"},
                                           {id, "1381234567", "1001"},
                                           {id, "1381234567x", "1001"},
                                           {"no-such", "13812345678", "1001"}}) {
        ReplyXml reply(get(std::string(DetailService::kSendCoupon) + "?disid=" + c.disid + "&to=" + c.to).body);
        EXPECT_EQ(reply.text("/xml/result"), c.result) << c.to << " " << c.disid;
    }
    // service.get is called directly because the fixture's get would record a failure. A path
    // outside this service gets no reply at all, not a 404.
    EXPECT_FALSE(service.get("/dedide/dodoziva/MobileAPI/Blog/get_blog_info.php?aid=1&bid=2", kHost));
}

}  // namespace razoz::test
