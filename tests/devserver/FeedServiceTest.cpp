// The community feeds of the local service over the sample catalogue.
#include <gtest/gtest.h>

#include <set>

#include "kit/foundation/Digest.h"
#include "kit/foundation/Files.h"
#include "kit/graphics/Image.h"
#include "kit/net/UrlEncoding.h"
#include "tests/devserver/ReplyXml.h"
#include "tests/devserver/SampleData.h"
#include "tools/devserver/FeedService.h"
#include "tools/devserver/PostingService.h"

namespace razoz::test {
namespace {

using devserver::FeedService;

constexpr const char* kHost = "127.0.0.1:8080";
// The service's salt; the delete test builds tokens as md5 of uid + bid + salt, so a digest made
// without it is refused.
constexpr const char* kSalt = "salt-for-tests";

// Each test gets a freshly generated demo feed and one posting service with empty keys shared into
// the feed service, so a post sent through `posting` shows up in `service`'s lists and in
// `service.posts()`.
struct FeedServiceTest : ::testing::Test {
    devserver::DemoFeed feed = devserver::generateDemoFeed(sampleData());
    std::shared_ptr<devserver::PostingService> posting =
        std::make_shared<devserver::PostingService>(devserver::PostingService::Keys{});
    FeedService service{feed, posting, kSalt};

    // Returns the reply body, or an empty string when there is no reply; the failure is only
    // recorded, so the caller goes on and fails again when the empty text does not parse.
    std::string get(const std::string& target) const {
        auto reply = service.get(target, kHost);
        EXPECT_TRUE(reply) << target;
        return reply ? reply->body : std::string();
    }
    // The ids of a post-list reply, after checking it is one.
    std::vector<std::string> ids(const std::string& target, std::string* total = nullptr) const {
        ReplyXml xml(get(target));
        EXPECT_TRUE(xml.ok()) << target;
        // "0000" is the success code; the delete and like tests show 4001 to 4003 as refusals.
        EXPECT_EQ(xml.text("/xml/result"), "0000");
        // The total is read only when the caller asks for it.
        if (total) *total = xml.text("/xml/total");
        return xml.texts("/xml/state/id");
    }
};

}  // namespace

TEST_F(FeedServiceTest, TheDemoPostsAreFixedAndCarryEveryKindOfLink) {
    // The generator gives the same JSON on each run, and a round trip through `feedFromJson` gives
    // that JSON back; a document whose posts field is a number is rejected.
    EXPECT_EQ(devserver::feedToJson(feed), devserver::feedToJson(devserver::generateDemoFeed(sampleData())));
    auto back = devserver::feedFromJson(devserver::feedToJson(feed));
    ASSERT_TRUE(back);
    EXPECT_EQ(devserver::feedToJson(*back), devserver::feedToJson(feed));
    EXPECT_FALSE(devserver::feedFromJson("{\"posts\": 3}"));

    // The cities with restaurants have posts, each about one of their own restaurants.
    std::set<std::string> cities, kinds;
    for (const auto& p : feed.posts) {
        cities.insert(p.city);
        if (!p.restaurantId.empty()) {
            kinds.insert("restaurant");
            // A restaurant link in the content carries the post's restaurant id in `para` together
            // with type 63.
            EXPECT_NE(p.content.find("para=\"" + p.restaurantId + "\" type=\"63\""), std::string::npos);
        }
        // Link kinds are read off the content: `type="3"` counts as a work link, and a
        // `/demo/web/` address counts as a web link.
        if (p.content.find("type=\"3\"") != std::string::npos) kinds.insert("work");
        if (p.content.find("/demo/web/") != std::string::npos) kinds.insert("web");
        if (p.gif) kinds.insert("gif");
        // Picture sizes go into the same set as "WxH" strings, so the four link kinds plus at
        // least three distinct sizes give the 7 checked below.
        if (p.pictureWidth > 0) kinds.insert(std::to_string(p.pictureWidth) + "x" + std::to_string(p.pictureHeight));
    }
    // Only these two cities have posts.
    EXPECT_EQ(cities, (std::set<std::string>{"101003001", "101029001"}));
    for (const char* kind : {"restaurant", "work", "web", "gif"}) EXPECT_TRUE(kinds.count(kind)) << kind;
    EXPECT_GE(kinds.size(), 7u) << "pictures of several sizes";
    // Newest first.
    for (size_t i = 1; i < feed.posts.size(); ++i) EXPECT_GE(feed.posts[i - 1].date, feed.posts[i].date);
}

TEST_F(FeedServiceTest, TheNewestReviewsPageBackInTimeWithoutRepeats) {
    std::string total;
    // First page for city 101003001: offset 0, ten posts; the total reports all 24 posts of that
    // city.
    const std::string first = std::string(FeedService::kNewest) + "?lid=101003001&s=0&l=10";
    auto page = ids(first, &total);
    ASSERT_EQ(page.size(), 10u);
    EXPECT_EQ(total, "24");
    std::set<std::string> seen(page.begin(), page.end());
    // Each older page asks before the last post shown, read in Shanghai time.
    for (int n = 0; n < 2; ++n) {
        std::string last;
        for (const auto& p : feed.posts)
            if (p.id == page.back()) last = p.date;
        // The post's date is a wall-clock string; `timegm` reads it as UTC, and subtracting 8
        // hours turns it into the epoch second of that time in Shanghai (UTC+8). For example,
        // "2013-03-02 09:00:00" becomes 09:00 UTC minus 8 h, which is 01:00 UTC.
        int y, mo, d, h, mi, s;
        ASSERT_EQ(std::sscanf(last.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s), 6);
        struct tm t = {};
        t.tm_year = y - 1900, t.tm_mon = mo - 1, t.tm_mday = d, t.tm_hour = h, t.tm_min = mi, t.tm_sec = s;
        const long long btime = static_cast<long long>(timegm(&t)) - 8 * 3600;
        // With `s=1`, `link=1` and `btime`, the page holds posts older than the last one shown,
        // not posts counted from an offset.
        page = ids(std::string(FeedService::kNewest) + "?lid=101003001&s=1&l=10&link=1&btime=" + std::to_string(btime));
        // The 24 posts come as pages of 10, 10 and 4.
        ASSERT_EQ(page.size(), n == 0 ? 10u : 4u);
        // `insert().second` is false on a repeat, so any post shown on two pages fails here.
        for (const auto& id : page) EXPECT_TRUE(seen.insert(id).second) << id;
    }
    EXPECT_EQ(seen.size(), 24u);
    // An unknown city is still a successful reply, with no posts.
    EXPECT_TRUE(ids(std::string(FeedService::kNewest) + "?lid=999&s=0&l=10").empty());
}

TEST_F(FeedServiceTest, SearchFindsTheTopicMarkAndTheNearbyListIsByDistance) {
    // The first topic's keyword; every post the search returns must carry it between `#` marks.
    const std::string key = feed.topics[0].keyword;
    std::string total;
    // The key is escaped because it may hold non-ASCII text.
    auto found = ids(std::string(FeedService::kSearch) + "?key=" + kit::url::escapeValue(key) + "&s=0&l=50&link=1", &total);
    ASSERT_FALSE(found.empty());
    for (const auto& id : found)
        for (const auto& p : feed.posts)
            if (p.id == id) {
                EXPECT_NE(p.content.find("#" + key + "#"), std::string::npos);
            }
    // An empty key, a lone `#`, a key with `&`, and markup all give successful empty lists.
    for (const char* odd : {"", "%23", "a%26b", "%3Cscript%3E"})
        EXPECT_TRUE(ids(std::string(FeedService::kSearch) + "?key=" + odd + "&s=0&l=10").empty()) << odd;

    // From the Shanghai centre: nearest first, Guangzhou's posts last.
    ReplyXml near(get(std::string(FeedService::kNearby) + "?lat=31.2304&long=121.4737&s=0&l=50&link=1"));
    auto gps = near.texts("/xml/state/gps");
    // Both cities' posts, 48 in all; each gps text begins with the latitude, so Shanghai's posts
    // start with "31." and Guangzhou's with "23.".
    ASSERT_EQ(gps.size(), 48u);
    EXPECT_EQ(gps.front().substr(0, 3), "31.");
    EXPECT_EQ(gps.back().substr(0, 3), "23.");
    // A page from an offset.
    EXPECT_EQ(ids(std::string(FeedService::kNearby) + "?lat=31.2304&long=121.4737&s=40&l=10").size(), 8u);
}

TEST_F(FeedServiceTest, RepliesAreWellFormedWithTheTwentyElementsAndLinksToThisHost) {
    ReplyXml xml(get(std::string(FeedService::kNewest) + "?lid=101003001&s=0&l=50"));
    ASSERT_TRUE(xml.ok());
    // Each post element carries 20 child elements.
    EXPECT_EQ(xml.childNames("/xml/state").size(), 20u);
    for (const auto& url : xml.texts("/xml/state/image-url")) {
        if (url.empty()) continue;
        const std::string path = url.substr(std::string("http://").size() + std::string(kHost).size());
        auto reply = service.get(path, kHost);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->contentType, "image/jpeg");
        ASSERT_TRUE(kit::Image::decode(reply->body)) << path;
        break;
    }
    // The content's `{host}` placeholder must be replaced in every post.
    for (const auto& text : xml.texts("/xml/state/content")) EXPECT_EQ(text.find("{host}"), std::string::npos);
    // Sizes other than the post's own are not drawn.
    const auto& p = *std::find_if(feed.posts.begin(), feed.posts.end(), [](const auto& q) { return q.pictureWidth > 0; });
    EXPECT_EQ(service.get("/demo/feed/pic/4000x4000/" + p.id + ".jpg", kHost)->status, 404);
    EXPECT_EQ(service.get("/demo/feed/pic/1x1/none.jpg", kHost)->status, 404);

    // Offset 10 of the 12 topics leaves 2 topic elements; `childNames` reports ten element names
    // for the topic entries.
    ReplyXml topics(get(std::string(FeedService::kTopics) + "?s=10&l=10&channel=app_food"));
    EXPECT_EQ(topics.text("/xml/total"), "12");
    EXPECT_EQ(topics.count("/xml/topic"), 2u);
    EXPECT_EQ(topics.childNames("/xml/topic").size(), 10u);
}

TEST_F(FeedServiceTest, OnlyTheAuthorWithTheRightTokenDeletesAndSentPostsComeFirst) {
    // A post sent during the run.
    devserver::PostingRequest send{"POST", "/dedide/dodoziva/MobileAPI/DizeVude/zoraz_post.php", kHost,
                                   "application/x-www-form-urlencoded",
                                   "uid=77&content=%E6%96%B0%E5%B8%96%20%23%E7%81%AB%E9%94%85%23&ctype=0&stime=2013-03-02%2009%3A00%3A00"
                                   "&ttime=0&cid=101003001&gps=31.2304%2C121.4737",
                                   {}};
    // The post is sent for uid 77 with a `#` topic mark and city 101003001, so it appears at the
    // front of that city's newest list and of `service.posts()`.
    ASSERT_TRUE(posting->handle(send));
    auto newest = ids(std::string(FeedService::kNewest) + "?lid=101003001&s=0&l=10");
    ASSERT_FALSE(newest.empty());
    const std::string own = newest.front();
    EXPECT_EQ(service.posts().front().userId, "77");

    // A valid token is the md5 hex of uid, then bid, then the salt.
    auto token = [](const std::string& uid, const std::string& bid) { return kit::Digest::md5Hex(uid + bid + kSalt); };
    struct Case {
        const char* name;
        std::string uid, bid, token, result;
    };
    const std::string other = feed.posts.front().id, author = feed.posts.front().userId;
    // A missing token or an unsalted digest gives 4002. A valid token for someone else's post, or
    // for an unknown post, gives 4003. The author succeeds once, and a second delete gives 4003
    // because the post is gone. A demo post's own author may delete it too.
    const Case cases[] = {
        {"no token", "77", own, "", "4002"},
        {"wrong salt", "77", own, kit::Digest::md5Hex("77" + own), "4002"},
        {"not the author", "77", other, token("77", other), "4003"},
        {"no such post", "77", "1", token("77", "1"), "4003"},
        {"the author", "77", own, token("77", own), "0000"},
        {"again", "77", own, token("77", own), "4003"},
        {"a demo author", author, other, token(author, other), "0000"},
    };
    for (const Case& c : cases) {
        ReplyXml xml(get(std::string(FeedService::kDelete) + "?bid=" + c.bid + "&uid=" + c.uid + "&token=" + c.token));
        EXPECT_EQ(xml.text("/xml/result"), c.result) << c.name;
    }
    // Both deleted posts are gone from the service's list.
    for (const auto& p : service.posts()) EXPECT_TRUE(p.id != own && p.id != other);
}

TEST_F(FeedServiceTest, AMembersPostsAreTheirsAloneSentOnesFirstPagedByOffset) {
    // The author of the newest demo post; `theirs` holds their posts in feed order, newest first.
    const std::string author = feed.posts.front().userId;
    std::vector<std::string> theirs;
    for (const auto& p : feed.posts)
        if (p.userId == author) theirs.push_back(p.id);
    ASSERT_GT(theirs.size(), 3u);
    // This post goes to city 1, a different city, because the member list does not filter by city.
    devserver::PostingRequest send{"POST", "/dedide/dodoziva/MobileAPI/DizeVude/zoraz_post.php", kHost,
                                   "application/x-www-form-urlencoded",
                                   "uid=" + author + "&content=x&ctype=0&stime=2013-03-02%2009%3A00%3A00&ttime=0&cid=1", {}};
    ASSERT_TRUE(posting->handle(send));
    const std::string list = std::string(FeedService::kMemberPosts) + "?uid=" + author + "&t=1&link=1";
    std::string total;
    auto first = ids(list + "&s=0&l=3", &total);
    // The total counts the demo posts plus the one just sent.
    EXPECT_EQ(total, std::to_string(theirs.size() + 1));
    ASSERT_EQ(first.size(), 3u);
    // The sent post comes first and the demo posts follow in feed order: offsets 0 to 2 are sent,
    // `theirs[0]` and `theirs[1]`, so offset 3 starts at `theirs[2]`.
    EXPECT_EQ(first[0], service.posts().front().id);  // the one just sent
    EXPECT_EQ(std::vector<std::string>(first.begin() + 1, first.end()),
              std::vector<std::string>(theirs.begin(), theirs.begin() + 2));
    EXPECT_EQ(ids(list + "&s=3&l=3").front(), theirs[2]);
    // An empty uid, uid 1 with no posts, and a missing uid all give successful empty lists.
    for (const char* nobody : {"?uid=&s=0&l=10", "?uid=1&s=0&l=10", "?s=0&l=10"})
        EXPECT_TRUE(ids(std::string(FeedService::kMemberPosts) + nobody, &total).empty()) << nobody;
}

TEST_F(FeedServiceTest, LikesAndThePositionCorrection) {
    // A vote with a uid succeeds; an unvote with an empty uid gives 4001.
    EXPECT_EQ(ReplyXml(get(std::string(FeedService::kVote) + "?uid=7&imgid=5&tid=54&itemid=1&aid=2")).text("/xml/result"),
              "0000");
    EXPECT_EQ(ReplyXml(get(std::string(FeedService::kUnvote) + "?uid=&imgid=5")).text("/xml/result"), "4001");
    // The correction moves 31.2304,121.4737 by -0.0021 in latitude and +0.0045 in longitude,
    // printed latitude first with six decimals.
    auto reply = service.get(std::string(FeedService::kGps) + "?lat=31.2304&long=121.4737", kHost);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body, "31.228300,121.478200");
    // A non-number, a latitude beyond 90, a missing latitude, and a longitude that overflows a
    // double each give 400.
    for (const char* bad : {"?lat=abc&long=1", "?lat=91&long=1", "?long=1", "?lat=1&long=1e999"})
        EXPECT_EQ(service.get(std::string(FeedService::kGps) + bad, kHost)->status, 400) << bad;
}

TEST(FeedDataTest, TheBuildWroteWhatTheGeneratorMakes) {
    // Reads the feed the build wrote into the data folder; only its post and topic counts are
    // checked.
    auto built = devserver::loadDemoFeed(RAZOZ_DEVSERVER_DATA_DIR);
    ASSERT_TRUE(built);
    EXPECT_GE(built->posts.size(), 100u);
    EXPECT_EQ(built->topics.size(), 12u);
}

}  // namespace razoz::test
