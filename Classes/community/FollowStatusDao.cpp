/*
 * Reads and writes the community tables of the user database that the shared app state holds.
 * createCommunityPostTables makes the post table, the two reply tables and their indexes.
 * FollowStatusDao moves a MiniBlog to and from follow_status field by field through kPostColumns.
 * ReplyDao does the same for replies in whichever table its subclass names. The two list queries
 * stop at a fixed count of rows, newest first, and every method answers false or an empty list
 * when no database is held.
 */
#include "Classes/community/FollowStatusDao.h"

#include "Classes/base/AppState.h"
#include "kit/data/Database.h"

namespace {

// Without app state the database is null, and every DAO built on it then answers false or an empty
// list instead of touching storage.
std::shared_ptr<kit::Database> appUserDb() {
    auto app = AppState::shared();
    return app ? app->userDb : nullptr;
}

// Column and post field, in the order of the insert.
const std::pair<const char*, MiniBlog::Text MiniBlog::*> kPostColumns[] = {
    {"mid", &MiniBlog::mid},           {"sid", &MiniBlog::blogId},          {"content", &MiniBlog::content},
    {"localUrl", &MiniBlog::localurl}, {"imageUrl", &MiniBlog::imageUrl},   {"sourceUrl", &MiniBlog::sourceUrl},
    {"gifUrl", &MiniBlog::gifUrl},     {"sendBy", &MiniBlog::sendBy},       {"replyCnt", &MiniBlog::replyNum},
    {"sendTime", &MiniBlog::date},     {"tagTime", &MiniBlog::fakedate},    {"gps", &MiniBlog::gps},
    {"userId", &MiniBlog::userId},     {"nickName", &MiniBlog::userName},   {"userIcon", &MiniBlog::userIcon},
    {"imageId", &MiniBlog::imageId},   {"voteCnt", &MiniBlog::voteCnt},     {"voted", &MiniBlog::voted},
    {"topicId", &MiniBlog::topicId},   {"topicTitle", &MiniBlog::topicTitle}, {"miniblogfrom", &MiniBlog::from}};

// Row cap of allItems.
constexpr size_t kLatestPosts = 10;
// Row cap of newReplys.
constexpr size_t kLatestReplies = 3;

// A NULL column reads as an empty string, so a reply row missing a field gives that ReplyState
// field empty rather than failing.
std::string text(const kit::ResultSet& rs, const char* column) {
    const kit::SqlValue v = rs.value(column);
    return v.isNull() ? std::string() : v.toText();
}

}  // namespace

// Every statement uses IF NOT EXISTS, so a repeated call leaves existing tables and rows as they
// are. The sendTime index serves allItems' order, and the sid index serves isExist and
// updateReplyCnt.
void createCommunityPostTables(kit::Database& db) {
    db.executeStatements(
        "CREATE TABLE IF NOT EXISTS follow_status (mid TEXT, sid TEXT, content TEXT, localUrl TEXT, imageUrl TEXT, "
        "sourceUrl TEXT, gifUrl TEXT, sendBy TEXT, replyCnt TEXT, sendTime TEXT, tagTime TEXT, gps TEXT, userId TEXT, "
        "nickName TEXT, userIcon TEXT, imageId TEXT, voteCnt TEXT, voted TEXT, topicId TEXT, topicTitle TEXT, "
        "miniblogfrom TEXT);"
        "CREATE INDEX IF NOT EXISTS follow_status_sid ON follow_status (sid);"
        "CREATE INDEX IF NOT EXISTS follow_status_sendTime ON follow_status (sendTime);");
    // Both reply tables share one layout. The (sid, date) index fits newReplys' filter and order,
    // and the replyId index fits isExist.
    for (const char* table : {"follow_status_reply", "local_status_reply"}) {
        const std::string t = table;
        db.executeStatements("CREATE TABLE IF NOT EXISTS " + t +
                             " (sid TEXT, replyId TEXT, userId TEXT, nickName TEXT, comment TEXT, date TEXT);"
                             "CREATE INDEX IF NOT EXISTS " + t + "_sid_date ON " + t + " (sid, date);"
                             "CREATE INDEX IF NOT EXISTS " + t + "_replyId ON " + t + " (replyId);");
    }
}

FollowStatusDao::FollowStatusDao() : db_(appUserDb()) {}

bool FollowStatusDao::insert(const MiniBlog& post) {
    if (!db_) return false;
    std::vector<kit::SqlValue> args;
    // One argument per kPostColumns entry, in the array's order, which must match the column list
    // of the statement below. An unset field is stored as an empty string, never NULL.
    for (const auto& [column, field] : kPostColumns) args.emplace_back((post.*field).value_or(std::string()));
    return db_->executeUpdateWithArguments(
        "INSERT INTO follow_status (mid,sid,content,localUrl,imageUrl,sourceUrl,gifUrl,sendBy,replyCnt,sendTime,"
        "tagTime,gps,userId,nickName,userIcon,imageId,voteCnt,voted,topicId,topicTitle,miniblogfrom) values "
        "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
        args);
}

std::vector<std::shared_ptr<MiniBlog>> FollowStatusDao::allItems() {
    std::vector<std::shared_ptr<MiniBlog>> out;
    if (!db_) return out;
    // sendTime is a TEXT column, so newest first here means descending string order of the stored
    // times.
    auto rs = db_->executeQuery("SELECT * FROM follow_status order by sendTime desc");
    while (out.size() < kLatestPosts && rs.next()) {
        auto post = MiniBlog::create();
        for (const auto& [column, field] : kPostColumns) {
            const kit::SqlValue v = rs.value(column);
            // A NULL column leaves the field unset, while a stored empty string sets it to empty.
            // Rows written by insert hold no NULLs.
            if (!v.isNull()) (*post).*field = v.toText();
        }
        out.push_back(std::move(post));
    }
    // The set is closed as soon as ten rows are taken, even when more remain.
    rs.close();
    return out;
}

// Every row with that sid gets the count. Without a database this answers false without a
// statement.
bool FollowStatusDao::updateReplyCnt(const std::string& count, const std::string& sid) {
    return db_ && db_->executeUpdate("update follow_status set replyCnt=? where sid=?", count, sid);
}

bool FollowStatusDao::isExist(const std::string& sid) {
    // An empty id answers false without a query. Only whether one row comes back matters, so
    // duplicates of a sid still count as existing.
    if (sid.empty() || !db_) return false;
    auto rs = db_->executeQuery("select * from follow_status where sid=?", sid);
    return rs.next();
}

FollowReplyDao::FollowReplyDao() : ReplyDao("follow_status_reply", appUserDb()) {}

LocalReplyDao::LocalReplyDao() : ReplyDao("local_status_reply", appUserDb()) {}

// table_ is joined into each statement's text rather than bound as a parameter; the subclasses
// pass only their fixed names.
ReplyDao::ReplyDao(const char* table, std::shared_ptr<kit::Database> db) : table_(table), db_(std::move(db)) {}

bool ReplyDao::insert(const ReplyState& r, const std::string& sid) {
    return db_ && db_->executeUpdate("insert into " + table_ +
                                         " (sid,replyId,userId,nickName,comment,date) values(?,?,?,?,?,?)",
                                     sid, r.replyId, r.userId, r.nickName, r.comment, r.date);
}

std::vector<ReplyStatePtr> ReplyDao::newReplys(const std::string& sid) {
    std::vector<ReplyStatePtr> out;
    if (!db_) return out;
    // The post's id filters the rows but is not stored in the returned ReplyState; at most three
    // come back, by descending date text.
    auto rs = db_->executeQuery("SELECT * FROM " + table_ + " where sid=? order by date desc", sid);
    while (out.size() < kLatestReplies && rs.next()) {
        auto r = std::make_shared<ReplyState>();
        r->replyId = text(rs, "replyId");
        r->userId = text(rs, "userId");
        r->nickName = text(rs, "nickName");
        r->comment = text(rs, "comment");
        r->date = text(rs, "date");
        out.push_back(std::move(r));
    }
    rs.close();
    return out;
}

bool ReplyDao::isExist(const std::string& replyId) {
    if (replyId.empty() || !db_) return false;
    auto rs = db_->executeQuery("select * from " + table_ + " where replyId=?", replyId);
    return rs.next();
}
