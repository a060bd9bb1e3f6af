/*
 * Calls TopicService directly, without a server, using a target path and a host string, against
 * the sample catalogue. The fixture builds one service per test, and get() unwraps its optional
 * reply so that the XML checks can run. The tests cover four things: topics are the same across
 * separately built services; the list filters by place key prefix and cuisine; a content page, its
 * related restaurant feed and its top picture follow the topic's own items and restaurants; and
 * unknown or climbing paths return nothing.
 */
#include <gtest/gtest.h>

#include <string>

#include "kit/graphics/Image.h"
#include "tests/devserver/ReplyXml.h"
#include "tests/devserver/SampleData.h"
#include "tools/devserver/TopicService.h"

using razoz::devserver::Reply;
using razoz::devserver::TopicService;
using razoz::test::ReplyXml;

namespace {

// The host only appears inside URLs the service builds, such as the top-image links. Nothing
// connects to it.
const std::string kHost = "127.0.0.1:9";
// Ends with "?" so that each test only appends the query.
const std::string kList = std::string(TopicService::kList) + "?";

class TopicServiceTest : public ::testing::Test {
protected:
    TopicService service{razoz::test::sampleData()};
    // A missing reply is recorded as a failure, but an empty Reply is returned so the checks that
    // follow still run and fail on their own terms.
    Reply get(const std::string& target) const {
        auto r = service.get(target, kHost);
        EXPECT_TRUE(r) << target;
        return r ? *r : Reply{};
    }
};

}  // namespace

// A second service built from the same data must produce the same titles and restaurant lists in
// the same order. Each topic must have at least two restaurants. A path the service does not own
// yields no reply.
TEST_F(TopicServiceTest, TopicsAreTheSameEveryRunAndAboutTheCitysRestaurants) {
    TopicService again{razoz::test::sampleData()};
    ASSERT_FALSE(service.topics().empty());
    ASSERT_EQ(again.topics().size(), service.topics().size());
    for (size_t i = 0; i < service.topics().size(); ++i) {
        EXPECT_EQ(again.topics()[i].title, service.topics()[i].title);
        EXPECT_EQ(again.topics()[i].restaurants, service.topics()[i].restaurants);
        EXPECT_GE(service.topics()[i].restaurants.size(), 2u);
    }
    EXPECT_FALSE(service.get("/dedide/dodoziva/MobileAPI/FoodSearch/search.php?cd=1", kHost));
}

// Here l=6 is the page size, so a full page shows min(total, 6) topics. The area key
// 101003001001001 lies under district 101003001001 and still finds topics. 北京 and the unknown dish
// 999 both give a total of "0".
TEST_F(TopicServiceTest, ListFiltersByPlacePrefixAndCuisineAndPagesBySix) {
    ReplyXml all(get(kList + "cd=101003001&dish=&s=0&l=6").body);
    ASSERT_TRUE(all.ok());
    EXPECT_EQ(all.text("/xml/result"), "0000");
    const int total = std::stoi(all.text("/xml/total"));
    EXPECT_GT(total, 0);
    EXPECT_EQ(all.texts("//xml/topic").size(), size_t(std::min(total, 6)));
    // rfind with position 0 only checks for a match at the start, so this is a starts-with test on
    // the picture URL.
    EXPECT_EQ(all.text("//xml/topic[1]/top-image").rfind("http://" + kHost + "/demo/topics/top_", 0), 0u);
    // An area key finds the topics of its district; another city none.
    ReplyXml area(get(kList + "cd=101003001001001&dish=&s=0&l=6").body);
    EXPECT_GT(std::stoi(area.text("/xml/total")), 0);
    ReplyXml beijing(get(kList + "cd=101001001&dish=&s=0&l=6").body);
    EXPECT_EQ(beijing.text("/xml/total"), "0");
    ReplyXml none(get(kList + "cd=101003001&dish=999&s=0&l=6").body);
    EXPECT_EQ(none.text("/xml/total"), "0");
    EXPECT_TRUE(none.texts("//xml/topic").empty());
}

// The content total is the topic's item count, and the page shows at most 3 items. An unknown tid
// still gets a reply, but its result code is 404. The related feed lists every restaurant of the
// topic. The top picture is a 640-pixel-wide JPEG, and a ".." picture path gets no reply.
TEST_F(TopicServiceTest, ContentPagesItemsAndRelatedIsARestaurantFeed) {
    const auto& t = service.topics().front();
    ReplyXml page(get(std::string(TopicService::kContent) + "?tid=" + t.id + "&s=0&l=3").body);
    EXPECT_EQ(page.text("/xml/title"), t.title);
    EXPECT_EQ(page.text("/xml/total"), std::to_string(t.items.size()));
    EXPECT_EQ(page.texts("//xml/item").size(), std::min<size_t>(3, t.items.size()));
    ReplyXml missing(get(std::string(TopicService::kContent) + "?tid=nope&s=0&l=3").body);
    EXPECT_EQ(missing.text("/xml/result"), "404");

    ReplyXml rel(get(std::string(TopicService::kRelated) + "?tid=" + t.id + "&s=0&l=10").body);
    EXPECT_EQ(rel.text("/xml/total"), std::to_string(t.restaurants.size()));
    EXPECT_EQ(rel.texts("//xml/restaurant/id").size(), t.restaurants.size());

    Reply pic = get(std::string(TopicService::kPictures) + "top_" + t.id + ".jpg");
    EXPECT_EQ(pic.contentType, "image/jpeg");
    auto img = kit::Image::decode(pic.body);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->pixelWidth(), 640);
    EXPECT_FALSE(service.get(std::string(TopicService::kPictures) + "../x.jpg", kHost));
}
