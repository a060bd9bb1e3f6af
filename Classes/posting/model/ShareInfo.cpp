/*
 * Stores and reads share_info rows through the held database handle. With no handle, every method
 * returns its failure value: false, null or an empty result. A failed write is logged together
 * with the database's error message.
 */
#include "Classes/posting/model/ShareInfo.h"

#include "kit/data/Database.h"
#include "kit/foundation/Log.h"

bool ShareInfoDao::insert(const ShareInfo& info) {
    if (!db_) return false;
    // "replace into" overwrites a conflicting row instead of failing. Both flags are written as
    // the texts "1" and "0", which is what loadShareInfo compares against.
    const bool ok = db_->executeUpdate(
        "replace into share_info (provider,token,tokenSec,authType,uid,shareOn,sharing) \t\t\tvalues(?,?,?,?,?,?,?)",
        info.provider, info.token, info.tokenSec, info.authType, info.uid, std::string(info.on ? "1" : "0"),
        std::string(info.sharing ? "1" : "0"));
    if (!ok) kit::Log::error("cannot store the share account " + info.provider + ": " + db_->lastErrorMessage());
    return ok;
}

std::shared_ptr<ShareInfo> ShareInfoDao::loadShareInfo(const std::string& provider) {
    if (!db_) return nullptr;
    // When several rows exist for one provider, the one with the highest id is the one returned.
    auto rs = db_->executeQuery("select * from share_info where provider=? order by id desc limit 1", provider);
    if (!rs.ok() || !rs.next()) return nullptr;
    // Flags are the texts "1" and "0"; NULL or anything else reads as false.
    return std::make_shared<ShareInfo>(rs.text("provider"), rs.text("token"), rs.text("tokenSec"),
                                       rs.text("authType"), rs.text("uid"), rs.text("shareOn") == "1",
                                       rs.text("sharing") == "1");
}

kit::ResultSet ShareInfoDao::executeQuery(const std::string& sql) {
    if (!db_) return {};
    return db_->executeQuery(sql);
}
