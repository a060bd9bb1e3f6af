/*
 * Exercises the post-list reader and the post record. BlogListReader::parseBlogList turns an XML
 * reply into MiniBlog records, appends them to the caller's list and writes the reply's total into
 * the caller's int. It returns 0 on success, -1 for a refused reply and -2 for text that is not
 * XML. The reply helper builds those documents, and kFullState is one state with every mapped
 * child filled. The later tests check MiniBlog's initial texts, which fields become absent, and
 * the archive round trip through archivePosts and unarchivePosts in a temporary home directory.
 */
#include <gtest/gtest.h>

#include "Classes/community/model/BlogListReader.h"
#include "Classes/community/model/MiniBlog.h"
#include "kit/foundation/KeyedArchive.h"
#include "tests/support/TempHome.h"

namespace {

// An empty result or total leaves that element out entirely, so a case can test a missing child;
// states is pasted in raw after them.
std::string reply(const std::string& result, const std::string& total, const std::string& states) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><xml>";
    if (!result.empty()) out += "<result>" + result + "</result>";
    if (!total.empty()) out += "<total>" + total + "</total>";
    return out + states + "</xml>";
}

// The content holds entities at two levels, so the test can see that only the level belonging to
// the XML itself is undone.
const char* kFullState =
    "<state><id>901</id><content>今天 &lt;b&gt; 不错 &amp;amp; #火锅#</content><date>2013-03-01 12:00:00</date>"
    "<tag-time>2013-03-01 11:59:00</tag-time><image-url>http://h/p.jpg</image-url>"
    "<source-url>http://h/p_big.jpg</source-url><gif-url>http://h/a.gif</gif-url><send-by>iphone</send-by>"
    "<reply-num>3</reply-num><user-id>77</user-id><user-name>小王</user-name><user-icon>http://h/i.jpg</user-icon>"
    "<gps>31.2,121.4</gps><image-id>5</image-id><vote-cnt>9</vote-cnt><topic-id>12</topic-id>"
    "<topic-title>火锅节</topic-title><from>美食 iPhone版</from><thumb-url>http://h/t.jpg</thumb-url>"
    "<location-name>人民广场</location-name></state>";

}  // namespace

// A record built by hand starts with "0" in the three count-like texts and empty strings
// elsewhere; a parsed record does not keep these defaults for children the reply lacks.
TEST(PostRecord, NewRecordHasTheInitialTexts) {
    MiniBlog b;
    EXPECT_EQ(b.blogId, "");
    EXPECT_EQ(b.replyNum, "0");
    EXPECT_EQ(b.voteCnt, "0");
    EXPECT_EQ(b.voted, "0");
    EXPECT_EQ(b.thumbUrl, "");
}

TEST(PostRecord, ReplyTable) {
    struct Case {
        const char* name;
        std::string text;
        int result;
        size_t posts;
        int total;  // the caller's total starts at 5
    };
    // Result 0 means the posts were appended. Result -1 means the document parsed but result was
    // not exactly "0000" (a leading blank is enough); nothing is appended and total is untouched.
    // Result -2 means the text is not well-formed XML. On success total is written unless it is
    // negative: a missing or non-numeric total stores 0, and "12abc" stores its numeric prefix 12.
    // Each state counts as a post, even an empty <state/>, and the root's name is not checked.
    const Case cases[] = {
        {"no posts, a total", reply("0000", "57", ""), 0, 0, 57},
        {"three posts", reply("0000", "3", "<state><id>1</id></state><state><id>2</id></state><state/>"), 0, 3, 3},
        {"refused", reply("4000", "3", "<state/><state/><state/>"), -1, 0, 5},
        {"no result", reply("", "3", "<state/>"), -1, 0, 5},
        {"result with blanks", reply(" 0000", "3", "<state/>"), -1, 0, 5},
        {"truncated", reply("0000", "3", "<state><id>1</id></state>").substr(0, 70), -2, 0, 5},
        {"not xml", "<html><body>502 Bad Gateway", -2, 0, 5},
        {"empty", "", -2, 0, 5},
        {"negative total keeps", reply("0000", "-1", "<state/>"), 0, 1, 5},
        {"no total stores 0", reply("0000", "", "<state/>"), 0, 1, 0},
        {"total not a number", reply("0000", "many", ""), 0, 0, 0},
        {"total with trailing text", reply("0000", "12abc", ""), 0, 0, 12},
        {"other root still read", "<reply><result>0000</result><total>1</total><state/></reply>", 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list starts with one entry so each case proves the reader appends and never clears:
        // the size afterwards must be 1 plus the posts read.
        std::vector<MiniBlogPtr> list{MiniBlog::create()};  // what the caller had stays
        // Starting at 5 lets an untouched total be told apart from a stored 0.
        int total = 5;
        EXPECT_EQ(BlogListReader::parseBlogList(c.text, list, total), c.result);
        EXPECT_EQ(list.size(), 1 + c.posts);
        EXPECT_EQ(total, c.total);
    }
}

TEST(PostRecord, StateChildrenFillTheFields) {
    std::vector<MiniBlogPtr> list;
    int total = 0;
    ASSERT_EQ(BlogListReader::parseBlogList(reply("0000", "1", kFullState), list, total), 0);
    ASSERT_EQ(list.size(), 1u);
    const MiniBlog& b = *list[0];
    EXPECT_EQ(b.blogId, "901");
    // The text as received: one level of entities is the XML's own, the rest stays.
    EXPECT_EQ(b.content, "今天 <b> 不错 &amp; #火锅#");
    EXPECT_EQ(b.date, "2013-03-01 12:00:00");
    // The tag-time element fills fakedate, so the field name differs from the element name here.
    EXPECT_EQ(b.fakedate, "2013-03-01 11:59:00");
    EXPECT_EQ(b.imageUrl, "http://h/p.jpg");
    EXPECT_EQ(b.sourceUrl, "http://h/p_big.jpg");
    EXPECT_EQ(b.gifUrl, "http://h/a.gif");
    EXPECT_EQ(b.sendBy, "iphone");
    EXPECT_EQ(b.replyNum, "3");
    EXPECT_EQ(b.userId, "77");
    EXPECT_EQ(b.userName, "小王");
    EXPECT_EQ(b.userIcon, "http://h/i.jpg");
    EXPECT_EQ(b.gps, "31.2,121.4");
    EXPECT_EQ(b.imageId, "5");
    EXPECT_EQ(b.voteCnt, "9");
    EXPECT_EQ(b.topicId, "12");
    EXPECT_EQ(b.topicTitle, "火锅节");
    EXPECT_EQ(b.from, "美食 iPhone版");
    EXPECT_EQ(b.thumbUrl, "http://h/t.jpg");
    EXPECT_EQ(b.locationName, "人民广场");
    EXPECT_EQ(b.voted, "0");  // no reply fills it
    // mid is not filled by the reader and keeps its empty initial text.
    EXPECT_EQ(b.mid, "");
}

// Only the first child of a given name is read, so the second content is ignored. An empty element
// gives an empty string. A child missing altogether leaves the optional field as nullopt,
// replacing even the initial "0" texts.
TEST(PostRecord, FirstChildOfANameCountsAndMissingOnesAreAbsent) {
    std::vector<MiniBlogPtr> list;
    int total = 0;
    const std::string states =
        "<state><id>1</id><content>第一</content><content>第二</content></state>"
        "<state><id>2</id><content/></state>";
    ASSERT_EQ(BlogListReader::parseBlogList(reply("0000", "2", states), list, total), 0);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->blogId, "1");  // document order
    EXPECT_EQ(list[0]->content, "第一");
    EXPECT_EQ(list[1]->content, "");
    // Absent, not the initial text: no GIF button, counts read as 0 where needed.
    EXPECT_EQ(list[0]->gifUrl, std::nullopt);
    EXPECT_EQ(list[0]->voteCnt, std::nullopt);
    EXPECT_EQ(list[0]->replyNum, std::nullopt);
    EXPECT_EQ(MiniBlog::textOf(list[0]->gifUrl), "");
}

// Parses the full state, sets voted and mid by hand, clears sourceUrl and adds a default record,
// then archives both and reads them back. Every listed field must match, including the absent
// sourceUrl. from and thumbUrl are not written, so they come back absent even though the parsed
// record had them.
TEST(PostRecord, ArchiveRoundTripKeepsVotedAndDropsFromAndThumb) {
    razoz::test::TempHome home;
    std::vector<MiniBlogPtr> list;
    int total = 0;
    ASSERT_EQ(BlogListReader::parseBlogList(reply("0000", "1", kFullState), list, total), 0);
    list[0]->voted = "1";
    list[0]->mid = "3";
    list[0]->sourceUrl.reset();  // absent stays absent
    list.push_back(MiniBlog::create());

    const std::string path = home.path() + "/posts.archive";
    ASSERT_TRUE(MiniBlog::archivePosts(list, path));
    auto back = MiniBlog::unarchivePosts(path);
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->size(), 2u);
    const MiniBlog& a = *(*back)[0];
    const MiniBlog& b = *list[0];
    // The list leaves out from and thumbUrl, the two fields checked below as not kept.
    for (auto field : {&MiniBlog::mid, &MiniBlog::blogId, &MiniBlog::content, &MiniBlog::date, &MiniBlog::fakedate,
                       &MiniBlog::localurl, &MiniBlog::imageUrl, &MiniBlog::sourceUrl, &MiniBlog::sendBy,
                       &MiniBlog::replyNum, &MiniBlog::userId, &MiniBlog::userName, &MiniBlog::userIcon,
                       &MiniBlog::gps, &MiniBlog::imageId, &MiniBlog::voteCnt, &MiniBlog::topicId,
                       &MiniBlog::topicTitle, &MiniBlog::voted, &MiniBlog::gifUrl, &MiniBlog::locationName}) {
        EXPECT_EQ(a.*field, b.*field);
    }
    EXPECT_EQ(a.voted, "1");
    EXPECT_EQ(a.from, std::nullopt);
    EXPECT_EQ(a.thumbUrl, std::nullopt);
    // Keys are the field names.
    const kit::Value v = b.encodeWithCoder();
    ASSERT_NE(v.find("topicTitle"), nullptr);
    EXPECT_EQ(v.find("from"), nullptr);
    EXPECT_EQ(v.find("thumbUrl"), nullptr);
    EXPECT_EQ(v.find("sourceUrl"), nullptr);

    // A file that is not a post archive gives nothing.
    ASSERT_TRUE(kit::KeyedArchive::archiveRootObject(kit::Value::array({1, 2}), path));
    EXPECT_FALSE(MiniBlog::unarchivePosts(path).has_value());
    EXPECT_FALSE(MiniBlog::unarchivePosts(home.path() + "/missing").has_value());
}
