/*
 * Checks the posting screens' canned replies. The topic list answers with result 0000 and at least
 * four items. The follow list returns the same fixed set of kFollowedMembers members on every
 * call, paged by start s and length l, and answers 1001 when it gets no parameters. Paths outside
 * these screens get no reply.
 */
#include <gtest/gtest.h>


#include "tools/devserver/PostingScreensService.h"

using namespace razoz::devserver;

namespace {
// Counts non-overlapping occurrences: the search resumes after each match, so "aa" is found once
// in "aaa".
size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
    return n;
}
}  // namespace

TEST(PostingScreensService, TopicListAndFollowPages) {
    auto topics = postingScreensReply(kTopicListPath, "h:1");
    ASSERT_TRUE(topics);
    EXPECT_NE(topics->body.find("<result>0000</result>"), std::string::npos);
    EXPECT_GE(count(topics->body, "<item intro="), 4u);

    auto all = postingScreensReply(std::string(kFollowListPath) + "?uid=9&s=0&l=10000", "h:1");
    ASSERT_TRUE(all);
    EXPECT_EQ(count(all->body, "<user>"), kFollowedMembers);
    EXPECT_NE(all->body.find("<total>" + std::to_string(kFollowedMembers) + "</total>"), std::string::npos);
    // Avatar URLs are built from the host passed as the second argument.
    EXPECT_NE(all->body.find("http://h:1/demo/avatars/vexa_"), std::string::npos);
    // The same members every time; pages by s and l.
    EXPECT_EQ(postingScreensReply(std::string(kFollowListPath) + "?uid=9&s=0&l=10000", "h:1")->body, all->body);
    // Starting at 35 with length 10 must return kFollowedMembers - 35 users. This holds only when
    // kFollowedMembers is between 35 and 45; for example, 40 members give 5.
    auto page = postingScreensReply(std::string(kFollowListPath) + "?uid=9&s=35&l=10", "h:1");
    EXPECT_EQ(count(page->body, "<user>"), kFollowedMembers - 35);
    auto refused = postingScreensReply(kFollowListPath, "h:1");
    EXPECT_NE(refused->body.find("<result>1001</result>"), std::string::npos);
    EXPECT_FALSE(postingScreensReply("/dedide/dodoziva/other.php", "h:1"));
}
