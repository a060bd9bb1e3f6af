// The community pages of the local service: works with their pieces, a member's works, one
// post, and follow and fan lists over the demo members.
#include <gtest/gtest.h>

#include <set>

#include "kit/graphics/Image.h"
#include "tests/devserver/ReplyXml.h"
#include "tests/devserver/SampleData.h"
#include "tools/devserver/AccountService.h"
#include "tools/devserver/FeedService.h"
#include "tools/devserver/PagesService.h"
#include "tools/devserver/PostingService.h"

namespace razoz::test {
namespace {

using devserver::PagesService;

// Host and port passed with every `service.get` call in this file; the service runs here without a
// network server.
constexpr const char* kHost = "127.0.0.1:8080";

// Members are initialized in declaration order. Posting comes before the feed service that takes
// it, and feeds and accounts come before the pages service that holds both. Reordering them would
// hand a constructor a pointer that is not yet built.
struct PagesServiceTest : ::testing::Test {
    std::shared_ptr<devserver::PostingService> posting =
        std::make_shared<devserver::PostingService>(devserver::PostingService::Keys{});
    std::shared_ptr<devserver::FeedService> feeds =
        std::make_shared<devserver::FeedService>(devserver::generateDemoFeed(sampleData()), posting, "salt");
    std::shared_ptr<devserver::AccountService> accounts = std::make_shared<devserver::AccountService>("salt");
    PagesService service{accounts, feeds};

    // A missing reply is recorded as a non-fatal failure tagged with the target. It then yields an
    // empty body, so the caller's later checks fail instead of reading through an empty optional.
    std::string get(const std::string& target) const {
        auto reply = service.get(target, kHost);
        EXPECT_TRUE(reply) << target;
        return reply ? reply->body : std::string();
    }
};

// Each work is fetched in both request forms: by owner and blog id, and by item id with item_type
// 7. Both must give the same title, the same owner and 2 to 6 pieces. Then every piece's picture
// is fetched and decoded.
TEST_F(PagesServiceTest, WorksHaveTwoToSixPiecesWhosePicturesShowUpright) {
    // Collects the decoded orientation of every piece of every work; the end of the test expects
    // four distinct values among them.
    std::set<int> orientations;
    for (const auto& work : PagesService::works()) {
        SCOPED_TRACE(work.id);
        for (const std::string& target : {std::string(PagesService::kWork) + "?aid=" + work.ownerId + "&bid=" + work.id,
                                          std::string(PagesService::kWork) + "?item_id=" + work.id + "&item_type=7"}) {
            ReplyXml xml(get(target));
            ASSERT_TRUE(xml.ok());
            EXPECT_EQ(xml.text("/xml/result"), "0000");
            EXPECT_EQ(xml.text("/xml/blog/title"), work.title);
            EXPECT_EQ(xml.text("/xml/blog/user-id"), work.ownerId);
            // The pieces are the blog's own children: the work page reads them there, the works
            // screen anywhere in the reply.
            const auto urls = xml.texts("/xml/blog/item/image-url");
            // Equal counts mean no image-url appears anywhere in the reply outside the blog
            // element.
            EXPECT_EQ(urls.size(), xml.texts("//item/image-url").size());
            ASSERT_GE(urls.size(), 2u);
            ASSERT_LE(urls.size(), 6u);
        }
        for (size_t i = 0; i < work.pieces.size(); ++i) {
            // Piece pictures are named by work id and piece index, for example work 7001's third
            // piece is `7001_2.jpg`.
            const std::string path = std::string(PagesService::kPictures) + work.id + "_" + std::to_string(i) + ".jpg";
            auto reply = service.get(path, kHost);
            ASSERT_TRUE(reply);
            EXPECT_EQ(reply->contentType, "image/jpeg");
            auto image = kit::Image::decode(reply->body);
            ASSERT_TRUE(image);
            orientations.insert(int(image->orientation()));
            // As it shows: the size the work names.
            EXPECT_EQ(image->size().width, work.pieces[i].width);
            EXPECT_EQ(image->size().height, work.pieces[i].height);
        }
    }
    EXPECT_EQ(orientations.size(), 4u);  // up, down, and both quarter turns
    // Index 9 lies past any work's pieces, since at most 6 pieces means indices up to 5. A path
    // that climbs out of the pictures folder is refused the same way.
    EXPECT_EQ(service.get(std::string(PagesService::kPictures) + "7001_9.jpg", kHost)->status, 404);
    EXPECT_EQ(service.get(std::string(PagesService::kPictures) + "../x.jpg", kHost)->status, 404);
    // An unknown blog id still gets an XML reply, with result code 1004 instead of 0000.
    EXPECT_EQ(ReplyXml(get(std::string(PagesService::kWork) + "?bid=99")).text("/xml/result"), "1004");
}

// s is the start and l the length. With total 5, s=0 and l=3 give three ids, and s=3 and l=10 give
// only the remaining 5 - 3 = 2. The second request also shows that the order of the query
// parameters does not matter.
TEST_F(PagesServiceTest, WorkListsPageByStartAndLength) {
    ReplyXml first(get(std::string(PagesService::kWorks) + "?s=0&l=3&uid=100003&tid=7"));
    EXPECT_EQ(first.text("/xml/total"), "5");
    const auto ids = first.texts("/xml/blog/blog-id");
    EXPECT_EQ(ids, (std::vector<std::string>{"7004", "7005", "7001"}));  // the member's own first
    ReplyXml rest(get(std::string(PagesService::kWorks) + "?uid=100003&s=3&l=10&tid=7"));
    EXPECT_EQ(rest.texts("/xml/blog/blog-id").size(), 2u);
    // Thumbnails live under `thumb/` in the pictures path, named by work id, and must decode as
    // images.
    auto thumb = service.get(std::string(PagesService::kPictures) + "thumb/7004.jpg", kHost);
    ASSERT_TRUE(thumb);
    EXPECT_TRUE(kit::Image::decode(thumb->body));
}

// followed=1 lists who follows uid, and followed=0 lists whom uid follows. vid is the viewer whose
// own follows fill is-followed. Members come in ascending id order here.
TEST_F(PagesServiceTest, FollowAndFanListsFollowTheMembers) {
    ReplyXml fans(get(std::string(PagesService::kFollowers) + "?uid=100001&vid=100002&s=0&l=10&followed=1"));
    EXPECT_EQ(fans.text("/xml/total"), "2");
    EXPECT_EQ(fans.texts("/xml/user/user-id"), (std::vector<std::string>{"100002", "100003"}));
    ReplyXml follows(get(std::string(PagesService::kFollowers) + "?uid=100002&vid=100003&s=0&l=10&followed=0"));
    EXPECT_EQ(follows.texts("/xml/user/user-id"), std::vector<std::string>{"100001"});
    EXPECT_EQ(follows.texts("/xml/user/is-followed"), std::vector<std::string>{"1"});  // the viewer follows them too
    ReplyXml none(get(std::string(PagesService::kFollowers) + "?uid=100001&vid=1&s=0&l=10&followed=0"));
    EXPECT_EQ(none.text("/xml/total"), "0");
}

// The fourth demo post is used, so the demo feed must hold at least four posts or `at` throws.
TEST_F(PagesServiceTest, OnePostIsThePostListOfThatPost) {
    const auto id = feeds->posts().at(3).id;
    ReplyXml one(get(std::string(PagesService::kOnePost) + "?uid=1&bid=" + id + "&link=1&cmt=1"));
    EXPECT_EQ(one.text("/xml/total"), "1");
    EXPECT_EQ(one.texts("/xml/state/id"), std::vector<std::string>{id});
    ReplyXml missing(get(std::string(PagesService::kOnePost) + "?uid=1&bid=nope"));
    EXPECT_EQ(missing.text("/xml/total"), "0");
    // A path this service does not handle gives no reply at all, as opposed to an error body.
    EXPECT_FALSE(service.get("/dedide/dodoziva/MobileAPI/Other/thing.php", kHost));
}

}  // namespace
}  // namespace razoz::test
