#pragma once
// One outside account the user can post to, and its row in the user database's
// share_info table (one row per provider).
#include <memory>
#include <string>

namespace kit {
class Database;
class ResultSet;
}  // namespace kit

class ShareInfo {
public:
    ShareInfo() = default;
    ShareInfo(std::string provider, std::string token, std::string tokenSec, std::string authType, std::string uid,
              bool on, bool sharing)
        : provider(std::move(provider)),
          token(std::move(token)),
          tokenSec(std::move(tokenSec)),
          authType(std::move(authType)),
          uid(std::move(uid)),
          on(on),
          sharing(sharing) {}

    std::string provider;
    std::string token;
    std::string tokenSec;  // token secret or open id, by provider
    std::string authType;  // "oauth" or "xauth"
    std::string uid;
    bool on = false;       // an account is bound
    bool sharing = false;  // new posts go there too
};

class ShareInfoDao {
public:
    // Takes the open user database; a null handle makes every call fail.
    explicit ShareInfoDao(std::shared_ptr<kit::Database> db) : db_(std::move(db)) {}

    // Replaces the provider's row; false when the statement did not run.
    bool insert(const ShareInfo& info);
    // The provider's newest row, or null when it has none (or the query failed).
    std::shared_ptr<ShareInfo> loadShareInfo(const std::string& provider);
    kit::ResultSet executeQuery(const std::string& sql);

    const std::shared_ptr<kit::Database>& db() const { return db_; }
    void setDb(std::shared_ptr<kit::Database> db) { db_ = std::move(db); }

private:
    std::shared_ptr<kit::Database> db_;
};
