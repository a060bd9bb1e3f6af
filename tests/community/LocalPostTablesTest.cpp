/*
 * Checks the local post and reply tables against an in-memory database: the fixture creates the
 * community tables, and FollowStatusDao, FollowReplyDao and LocalReplyDao insert and read rows
 * through it. The tests cover the order and ten-row limit of post reads, and the three-row limit
 * of reply reads per post. They also cover which columns round-trip, lookups by id with
 * quote-bearing text, behaviour with missing tables or no database, repeated table creation, and
 * the indexes made at user-database start-up. Post dates are built so that their order differs
 * from insert order, so any order seen must come from the stored dates.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Classes/community/FollowStatusDao.h"
#include "Classes/shell/RazozAppDelegate.h"
#include "kit/data/Database.h"
#include "tests/support/TempHome.h"

namespace {

class LocalPostTablesTest : public ::testing::Test {
protected:
    razoz::test::TempHome home;
    // Each test gets a fresh in-memory database, so no rows carry over between tests.
    std::shared_ptr<kit::Database> db = std::make_shared<kit::Database>(":memory:");

    void SetUp() override {
        ASSERT_TRUE(db->open());
        createCommunityPostTables(*db);
    }

    // post(3) gets blogId b3, date 2012-05-01 10:03:00 and content carrying its number;
    // single-digit minutes are zero-padded so that the dates sort as text.
    static std::shared_ptr<MiniBlog> post(int i) {
        auto p = MiniBlog::create();
        p->blogId = "b" + std::to_string(i);
        // Minutes out of order, so the order comes from the text, not the insert.
        p->date = "2012-05-01 10:" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ":00";
        p->content = "第" + std::to_string(i) + "条";
        return p;
    }
    static ReplyState reply(const std::string& id, const std::string& date) {
        ReplyState r;
        r.replyId = id;
        r.userId = "u" + id;
        r.nickName = "名" + id;
        r.comment = "好";
        r.date = date;
        r.userIcon = "http://a/" + id + ".png";
        return r;
    }
};

}  // namespace

TEST_F(LocalPostTablesTest, TwelvePostsGiveTheTenLatestLatestFirstWithEveryColumnBack) {
    FollowStatusDao dao(db);
    // Twelve posts are inserted shuffled; their dates differ only by minute, so b11 is the newest
    // and b0 the oldest.
    for (int i : {3, 11, 0, 7, 1, 9, 5, 10, 2, 8, 4, 6}) ASSERT_TRUE(dao.insert(*post(i)));
    auto full = post(20);
    full->mid = "m";
    full->localurl = "/l";
    full->imageUrl = "http://i";
    full->sourceUrl = "http://s";
    full->gifUrl = "http://g";
    full->sendBy = "iPhone";
    full->replyNum = "4";
    full->fakedate = "t";
    full->gps = "31.2,121.4";
    full->userId = "u9";
    full->userName = "小王";
    full->userIcon = "http://u";
    full->imageId = "i9";
    full->voteCnt = "7";
    full->voted = "1";
    full->topicId = "t1";
    full->topicTitle = "话题";
    full->from = "web";
    full->thumbUrl = "http://thumb";
    full->date = "2011-01-01 00:00:00";  // oldest: not among the ten
    ASSERT_TRUE(dao.insert(*full));

    const auto items = dao.allItems();
    std::vector<std::string> ids;
    for (const auto& p : items) ids.push_back(*p->blogId);
    // Ten rows come back newest first, b11 down to b2, leaving out b1, b0 and the 2011 post.
    EXPECT_EQ(ids, (std::vector<std::string>{"b11", "b10", "b9", "b8", "b7", "b6", "b5", "b4", "b3", "b2"}));

    // Only the oldest row has the full record; read it back by making it the newest.
    ASSERT_TRUE(db->executeUpdate("update follow_status set sendTime='2013-01-01 00:00:00' where sid='b20'"));
    const auto back = dao.allItems().at(0);
    // Each pointer to member is compared between the written post and the read one, so one loop
    // covers every column that is kept.
    for (auto field : {&MiniBlog::mid, &MiniBlog::localurl, &MiniBlog::imageUrl, &MiniBlog::sourceUrl,
                       &MiniBlog::gifUrl, &MiniBlog::sendBy, &MiniBlog::replyNum, &MiniBlog::fakedate, &MiniBlog::gps,
                       &MiniBlog::userId, &MiniBlog::userName, &MiniBlog::userIcon, &MiniBlog::imageId,
                       &MiniBlog::voteCnt, &MiniBlog::voted, &MiniBlog::topicId, &MiniBlog::topicTitle,
                       &MiniBlog::from, &MiniBlog::content}) {
        EXPECT_EQ((*back).*field, (*full).*field);
    }
    EXPECT_EQ(back->thumbUrl, std::string());  // not kept
}

TEST_F(LocalPostTablesTest, ReplyCountAndExistenceByPostId) {
    FollowStatusDao dao(db);
    ASSERT_TRUE(dao.insert(*post(1)));
    EXPECT_TRUE(dao.isExist("b1"));
    EXPECT_FALSE(dao.isExist("b2"));
    EXPECT_FALSE(dao.isExist(""));
    // The count comes first and the post id second.
    ASSERT_TRUE(dao.updateReplyCnt("12", "b1"));
    EXPECT_EQ(dao.allItems().at(0)->replyNum, "12");
    // Text that looks like SQL is only a value.
    EXPECT_FALSE(dao.isExist("b1' or '1'='1"));
}

TEST_F(LocalPostTablesTest, BothReplyStoresKeepTheThreeLatestOfOnePost) {
    FollowReplyDao follow(db);
    LocalReplyDao local(db);
    for (ReplyDao* dao : std::vector<ReplyDao*>{&follow, &local}) {
        // These are the dates for r0 to r4 in index order; the newest three are r1 (Jan 5), r3
        // (Jan 4) and r4 (Jan 3), which is the order expected back.
        const std::vector<std::string> dates = {"2012-01-02 00:00:00", "2012-01-05 00:00:00", "2012-01-01 00:00:00",
                                                "2012-01-04 00:00:00", "2012-01-03 00:00:00"};
        for (size_t i = 0; i < dates.size(); ++i) ASSERT_TRUE(dao->insert(reply("r" + std::to_string(i), dates[i]), "b1"));
        // A newer reply under another post must not appear in b1's list.
        ASSERT_TRUE(dao->insert(reply("other", "2013-01-01 00:00:00"), "b2"));

        const auto latest = dao->newReplys("b1");
        std::vector<std::string> ids;
        for (const auto& r : latest) ids.push_back(r->replyId);
        EXPECT_EQ(ids, (std::vector<std::string>{"r1", "r3", "r4"}));
        ASSERT_FALSE(latest.empty());
        EXPECT_EQ(latest[0]->nickName, "名r1");
        EXPECT_EQ(latest[0]->userId, "ur1");
        EXPECT_EQ(latest[0]->userIcon, "");  // not kept
        EXPECT_TRUE(dao->isExist("r0"));
        EXPECT_FALSE(dao->isExist("r9"));
        EXPECT_FALSE(dao->isExist(""));
    }
    // The two stores do not share rows.
    for (const char* table : {"local_status_reply", "follow_status_reply"}) {
        // Each loop pass wrote five replies for b1 and one for b2 into its own table, so each
        // table should hold six; twelve in one table would mean shared rows.
        auto rs = db->executeQuery(std::string("select count(*) as n from ") + table);
        ASSERT_TRUE(rs.next());
        EXPECT_EQ(rs.value("n").toText(), "6") << table;
    }
}

TEST(LocalPostTablesMissing, NoTableAnswersNoAndEmpty) {
    auto db = std::make_shared<kit::Database>(":memory:");
    ASSERT_TRUE(db->open());
    FollowStatusDao posts(db);
    FollowReplyDao replies(db);
    LocalReplyDao local(db);
    // Without createCommunityPostTables, every write reports false and every read comes back
    // empty.
    EXPECT_FALSE(posts.insert(MiniBlog{}));
    EXPECT_TRUE(posts.allItems().empty());
    EXPECT_FALSE(posts.updateReplyCnt("1", "b1"));
    EXPECT_FALSE(posts.isExist("b1"));
    for (ReplyDao* dao : std::vector<ReplyDao*>{&replies, &local}) {
        EXPECT_FALSE(dao->insert(ReplyState{}, "b1"));
        EXPECT_TRUE(dao->newReplys("b1").empty());
        EXPECT_FALSE(dao->isExist("r1"));
    }
    // No database at all.
    FollowStatusDao none(nullptr);
    EXPECT_FALSE(none.insert(MiniBlog{}));
    EXPECT_TRUE(none.allItems().empty());
    // Creating twice keeps the rows.
    createCommunityPostTables(*db);
    // A default-built post inserts once the tables exist.
    ASSERT_TRUE(posts.insert(MiniBlog{}));
    createCommunityPostTables(*db);
    // The second creation must not drop or empty the tables, so the one row survives.
    EXPECT_EQ(posts.allItems().size(), 1u);
}

TEST(LocalPostTablesStartUp, TheUserDatabaseStartUpCreatesTheTablesAndIndexes) {
    razoz::test::TempHome home;
    RazozAppDelegate app;
    app.initUserDb();
    // initUserDb must leave userDb set and open.
    ASSERT_TRUE(app.userDb && app.userDb->isOpen());
    // Index SQL is read from sqlite_master, skipping rows whose sql is null, which SQLite uses for
    // automatic indexes.
    auto rs = app.userDb->executeQuery("select tbl_name, sql from sqlite_master where type='index' and sql is not null "
                                       "order by name");
    std::vector<std::string> indexes;
    while (rs.next()) indexes.push_back(rs.value("sql").toText());
    // Each wanted fragment must appear in some index's SQL, so the match is on table and columns
    // rather than on index names.
    for (const char* want : {"ON follow_status (sid)", "ON follow_status (sendTime)", "ON follow_status_reply (sid, date)",
                             "ON follow_status_reply (replyId)", "ON local_status_reply (sid, date)",
                             "ON local_status_reply (replyId)"}) {
        EXPECT_TRUE(std::any_of(indexes.begin(), indexes.end(),
                                [&](const std::string& sql) { return sql.find(want) != std::string::npos; }))
            << want;
    }
    FollowStatusDao posts(app.userDb);
    LocalReplyDao replies(app.userDb);
    // Inserting through the start-up database shows that the tables exist there too.
    EXPECT_TRUE(posts.insert(MiniBlog{}));
    EXPECT_TRUE(replies.insert(ReplyState{}, "b1"));
}
