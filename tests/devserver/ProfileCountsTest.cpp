// A member page's counts over HTTP: the profile's posts and works counts are the totals of
// the lists the member page opens, for every kind of member and after a post sent on the run.
#include <gtest/gtest.h>
#include <httplib.h>

#include <string>
#include <utility>

#include "tests/devserver/ReplyXml.h"
#include "tests/devserver/SampleData.h"
#include "tools/devserver/DevServer.h"
#include "tools/devserver/FeedService.h"
#include "tools/devserver/PagesService.h"

namespace razoz::test {
namespace {

using devserver::FeedService;
using devserver::PagesService;

// (posts, works)
using Counts = std::pair<std::string, std::string>;

TEST(ProfileCounts, AreTheTotalsOfTheMembersListsAndFollowWhatIsSent) {
    devserver::DevServer server(std::make_shared<const devserver::CatalogueService>(sampleData()));
    const devserver::DemoFeed feed = devserver::generateDemoFeed(sampleData());
    server.setFeed(feed);
    std::string error;
    ASSERT_TRUE(server.start(0, &error)) << error;
    httplib::Client client("127.0.0.1", server.port());
    auto text = [&](const std::string& target, const std::string& path) {
        auto res = client.Get(target);
        EXPECT_TRUE(res && res->status == 200) << target;
        return res ? ReplyXml(res->body).text(path) : std::string();
    };
    auto profile = [&](const std::string& uid) {
        const std::string info = "/dedide/dodoziva/MobileAPI/User/user_info.php?uid=" + uid + "&vid=&ctype=food";
        return Counts{text(info, "/xml/user/total-state"), text(info, "/xml/user/total-food-blog")};
    };
    auto lists = [&](const std::string& uid) {
        return Counts{text(std::string(FeedService::kMemberPosts) + "?uid=" + uid + "&t=1&s=0&l=1&link=1", "/xml/total"),
                      text(std::string(PagesService::kWorks) + "?uid=" + uid + "&s=0&l=1&tid=7", "/xml/total")};
    };

    const std::string author = feed.posts.front().userId;
    const std::string workOwner = PagesService::works().front().ownerId;
    // A feed author, a works' owner, a demo member and one who joins on the run.
    server.accounts().addMember("3000001", "新来的");
    for (const std::string& uid : {author, workOwner, std::string("100002"), std::string("3000001")}) {
        SCOPED_TRACE(uid);
        EXPECT_EQ(profile(uid), lists(uid));
    }
    EXPECT_NE(profile(author).first, "0");
    EXPECT_NE(profile(workOwner).second, "0");

    // A post sent on the run counts at once, on the profile as on the list.
    const int before = std::stoi(profile(author).first);
    auto sent = client.Post("/dedide/dodoziva/MobileAPI/DizeVude/zoraz_post.php",
                            "uid=" + author + "&content=x&ctype=0&stime=2013-03-02%2009%3A00%3A00&ttime=0&cid=1",
                            "application/x-www-form-urlencoded");
    ASSERT_TRUE(sent && sent->status == 200);
    EXPECT_EQ(profile(author).first, std::to_string(before + 1));
    EXPECT_EQ(profile(author), lists(author));
    server.stop();
}

}  // namespace
}  // namespace razoz::test
