#pragma once
// Posts of followed members and replies kept on the device, in three tables of the user
// database: follow_status (one post a row), follow_status_reply and local_status_reply (one
// reply a row). Every value is bound and read as text; a failing statement answers NO or an
// empty list and reports nothing.
#include <memory>
#include <string>
#include <vector>

#include "Classes/community/model/MiniBlog.h"
#include "Classes/community/model/ReplyState.h"

namespace kit {
class Database;
}

// Creates the three tables and their indexes when missing.
void createCommunityPostTables(kit::Database& db);

class FollowStatusDao {
public:
    // The application's user database.
    FollowStatusDao();
    explicit FollowStatusDao(std::shared_ptr<kit::Database> db) : db_(std::move(db)) {}

    bool insert(const MiniBlog& post);
    // The 10 latest posts by send time, latest first.
    std::vector<std::shared_ptr<MiniBlog>> allItems();
    bool updateReplyCnt(const std::string& count, const std::string& sid);
    bool isExist(const std::string& sid);

    const std::shared_ptr<kit::Database>& db() const { return db_; }
    void setDb(std::shared_ptr<kit::Database> db) { db_ = std::move(db); }

private:
    std::shared_ptr<kit::Database> db_;
};

// The two reply stores differ only in their table.
class ReplyDao {
public:
    bool insert(const ReplyState& reply, const std::string& sid);
    // The 3 latest replies to the post, latest first.
    std::vector<ReplyStatePtr> newReplys(const std::string& sid);
    bool isExist(const std::string& replyId);

    const std::shared_ptr<kit::Database>& db() const { return db_; }
    void setDb(std::shared_ptr<kit::Database> db) { db_ = std::move(db); }

protected:
    ReplyDao(const char* table, std::shared_ptr<kit::Database> db);

private:
    std::string table_;  // a fixed name, never outside text
    std::shared_ptr<kit::Database> db_;
};

class FollowReplyDao : public ReplyDao {
public:
    FollowReplyDao();
    explicit FollowReplyDao(std::shared_ptr<kit::Database> db) : ReplyDao("follow_status_reply", std::move(db)) {}
};

class LocalReplyDao : public ReplyDao {
public:
    LocalReplyDao();
    explicit LocalReplyDao(std::shared_ptr<kit::Database> db) : ReplyDao("local_status_reply", std::move(db)) {}
};
