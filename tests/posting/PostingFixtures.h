#pragma once
// Small helpers the posting tests share: the share-account table, bound accounts, and waiting
// on the main loop for an event the test names.
#include <functional>
#include <string>
#include <vector>
#include <cstdlib>

#include "Classes/base/UserDatabase.h"
#include "Classes/posting/model/ShareInfo.h"
#include "kit/data/Database.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "tests/support/TimeScale.h"

namespace posting_test {

inline void makeShareTable() {
    UserDatabase::open()->executeStatements(
        "CREATE TABLE IF NOT EXISTS share_info (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL UNIQUE, provider VARCHAR "
        "NOT NULL UNIQUE,token VARCHAR, tokenSec VARCHAR, authType VARCHAR, uid VARCHAR, shareOn VARCHAR,sharing "
        "VARCHAR )");
}

inline void store(const ShareInfo& info) { ShareInfoDao(UserDatabase::open()).insert(info); }

// A bound account with sending on (or off).
inline void bind(const std::string& provider, bool sharing = true) {
    store(ShareInfo(provider, "tok-" + provider, "sec-" + provider, "oauth", "uid-" + provider, true, sharing));
}

inline ShareInfo stored(const std::string& provider) {
    auto row = ShareInfoDao(UserDatabase::open()).loadShareInfo(provider);
    return row ? *row : ShareInfo();
}

// Pumps the main loop until the event happened (false after a generous bound).
inline bool waitFor(const std::function<bool()>& pred) {
    return kit::RunLoop::main().runUntil(pred, razoz::test::scaled(10));
}

// The statistics events recorded so far in this home, by id, in order.
inline std::vector<int> events() {
    std::vector<int> out;
    const std::string text = kit::files::read(kit::Paths::documents() + "/reporting/reporting-0").value_or("");
    for (size_t at = 0; (at = text.find("event_id=", at)) != std::string::npos; at += 9)
        out.push_back(std::atoi(text.c_str() + at + 9));
    return out;
}

}  // namespace posting_test
