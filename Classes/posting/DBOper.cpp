/*
 * Each public call opens its own read-write connection through open(), which refuses when the
 * Documents copy is absent, and the connection closes when the unique_ptr leaves scope. Writes run
 * inside one transaction and go through the shared insert statement. Reads turn result rows into
 * string maps through RowColumns and rowOf. The avatar helpers name and shrink the picture files
 * kept in the zoraz_img folder. get_friends and get_friend_listing reverse the query's order, so
 * the last row read comes first.
 */
#include "Classes/posting/DBOper.h"

#include <algorithm>
#include <cmath>

#include "Classes/base/AppState.h"
#include "Classes/base/ImageScale.h"
#include "kit/data/Database.h"
#include "kit/foundation/Digest.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/OutsidePicture.h"

namespace {

// Bound in this order by both imports: partner key, uid, name, image URL, its MD5, the has-image
// flag (1 or 0), the file name, then the selected text "0" or "1".
constexpr const char* kInsert =
    "INSERT OR REPLACE INTO friend_tbl (partner_name,uid,name,img_url,img_url_md5,has_img,img_uri,beSelected)  "
    "VALUES (?,?,?,?,?,?,?,?)";

// A friend without a picture URL stores an empty img_url_md5 rather than a digest.
std::string md5OrEmpty(const std::string& url) { return url.empty() ? std::string() : kit::Digest::md5Hex(url); }

// RowColumns::text keeps its indexes in this same order, so rowOf pairs each name with its own
// column; the two must stay aligned.
constexpr const char* kTextColumns[] = {"uid",       "name",      "img_url",   "img_url_md5",
                                        "img_uri",   "FirstSortSection", "FirstSort", "beSelected"};

// Where each column of a row sits in one result, looked up once for all its rows.
struct RowColumns {
    int text[std::size(kTextColumns)];
    int hasImage, partner;
    // The indexes come from the result's column names, so they hold for any select that returns
    // these columns, whatever their order.
    explicit RowColumns(const kit::ResultSet& rs) : hasImage(rs.columnIndex("has_img")), partner(rs.columnIndex("partner_name")) {
        for (size_t i = 0; i < std::size(kTextColumns); ++i) text[i] = rs.columnIndex(kTextColumns[i]);
    }
};

// has_img is read as a boolean and written back as "1" or "0"; partner_name is added only when
// withPartner is true, which only get_nopic_friends passes.
FriendRow rowOf(const kit::ResultSet& rs, const RowColumns& at, bool withPartner) {
    FriendRow row;
    for (size_t i = 0; i < std::size(kTextColumns); ++i) row.emplace(kTextColumns[i], rs.text(at.text[i]));
    row.emplace("has_img", rs.boolean(at.hasImage) ? "1" : "0");
    if (withPartner) row.emplace("partner_name", rs.text(at.partner));
    return row;
}

// Everything before the first underscore: "devo_123" gives "devo". A key without an underscore
// comes back whole, since find gives npos and substr then takes the entire string.
std::string networkOf(const std::string& partnerKey) { return partnerKey.substr(0, partnerKey.find('_')); }

}  // namespace

std::string DBOper::dataFilePath() { return kit::Paths::documents() + "/zoraz_friends.sqlite3"; }

void DBOper::initDB() {
    AppState::copyFriendDatabase();
    kit::Log::info("数据库附加成功");
}

std::unique_ptr<kit::Database> DBOper::open() {
    // Opening never creates: a missing copy stays missing and every operation fails.
    auto db = std::make_unique<kit::Database>(dataFilePath());
    // Set before opening: the open itself reads the schema, which waits out another
    // connection's write like any statement.
    db->setBusyTimeout(kBusyTimeoutMs);
    // An import runs one insert per friend: compiled once (with the table's trigger), not each time.
    db->setShouldCacheStatements(true);
    // Both failures return null, so a caller's single null check covers a missing file and a
    // failed open alike.
    if (!kit::files::exists(dataFilePath()) || !db->open(kit::Database::OpenMode::ReadWrite)) {
        kit::Log::error("error, open db err:" + db->lastErrorMessage());
        return nullptr;
    }
    return db;
}

void DBOper::addTable() {
    // Its result is not checked, so a table that already has the column is simply left as it is.
    if (auto db = open()) db->executeUpdate("ALTER TABLE friend_tbl ADD beSelected VARCHAR DEFAULT ''");
}

std::string DBOper::partnerKey(const std::string& network, const std::string& accountId) {
    return network + "_" + accountId;
}

std::string DBOper::imageFileName(const std::string& partnerKey, const std::string& uid) {
    const std::string name = partnerKey + "_" + uid + ".jpg";
    // "devo_42" with uid "7" gives "devo_42_7.jpg"; a name that isSafeName rejects becomes its MD5
    // hex with the same suffix.
    return kit::files::isSafeName(name) ? name : kit::Digest::md5Hex(name) + ".jpg";
}

std::optional<std::string> DBOper::avatarFileData(const std::string& downloaded, kit::ImagePtr picture) {
    if (!picture) return std::nullopt;
    const kit::Size s = picture->size();
    // A 200×100 picture gives min(1, 0.43, 0.86) = 0.43, which scales to 86×43; a 60×40 picture
    // gives 1 and is not scaled.
    const double fit = std::min({1.0, kAvatarPixels / s.width, kAvatarPixels / s.height});
    if (fit < 1) {
        // Nothing shows an avatar larger than a row does: the file keeps only that much.
        const auto side = [&](double v) { return std::clamp(std::round(v * fit), 1.0, double(kAvatarPixels)); };
        picture = ImageScale::rescaleImageToSize(picture, {side(s.width), side(s.height)});
        if (!picture) return std::nullopt;
    } else if (downloaded.starts_with("\xFF\xD8\xFF")) {
        return downloaded;
    }
    // Reached for a scaled picture or for a small reply that is not already JPEG.
    return picture->jpegData(0.9);
}

std::string DBOper::getZorazImgFolder() {
    const std::string folder = kit::Paths::documents() + "/zoraz_img";
    // An existing folder is used as it is; a new one is made owner-only (0700).
    if (kit::files::isDirectory(folder) || kit::files::makeDirectories(folder, 0700)) return folder;
    kit::Log::error("create dir fail!]");
    return kit::Paths::documents();
}

int DBOper::import_friends(const std::string& partnerKey, const std::vector<FriendEntry>& friends) {
    auto db = open();
    if (!db) return -1;
    kit::Log::info("importing db");
    const std::string folder = getZorazImgFolder();
    // An immediate transaction takes the write lock before the delete, so the delete and all
    // inserts commit together.
    kit::Transaction tx(*db, kit::Database::TransactionKind::Immediate);
    db->executeUpdate("DELETE FROM friend_tbl where partner_name=? ", partnerKey);
    int count = 0;
    for (const FriendEntry& f : friends) {
        const std::string uri = imageFileName(partnerKey, f.id);
        // Only an entry that does not say looks for the file.
        const bool hasImage = f.has_image ? *f.has_image : kit::files::exists(folder + "/" + uri);
        if (!db->executeUpdate(kInsert, partnerKey, f.id, f.screen_name, f.profile_image_url,
                               md5OrEmpty(f.profile_image_url), hasImage ? 1 : 0, uri, "0")) {
            kit::Log::warning("update fail:" + db->lastErrorMessage());
            continue;
        }
        ++count;
    }
    // The result is -1 on a failed commit as well as on a file that cannot be opened.
    if (!tx.commit()) {
        kit::Log::error("update fail:" + db->lastErrorMessage());
        return -1;
    }
    kit::Log::info("import db finish partner:" + partnerKey + ",cout:" + std::to_string(count));
    return 0;
}

void DBOper::import_select_friends(const FriendSelection& selection) {
    auto db = open();
    if (!db) return;
    kit::Transaction tx(*db, kit::Database::TransactionKind::Immediate);
    int count = 0;
    // Walks allFriends from the last friend to the first.
    for (auto it = selection.allFriends.rbegin(); it != selection.allFriends.rend(); ++it) {
        const FriendWrapper& f = **it;
        auto id = selection.accountIds.find(f.partner_name);
        // A network missing from accountIds gives the key "network_" with an empty id.
        const std::string key = partnerKey(f.partner_name, id == selection.accountIds.end() ? "" : id->second);
        // Removing just this (key, uid) row lets the insert write it again marked selected and
        // with an image; a failed delete skips that friend.
        if (!db->executeUpdate("DELETE FROM friend_tbl where partner_name=? and uid =?", key, f.friend_uid)) continue;
        if (!db->executeUpdate(kInsert, key, f.friend_uid, f.friend_name, f.friend_url, md5OrEmpty(f.friend_url), 1,
                               f.friend_uri, "1")) {
            kit::Log::warning("update fail:" + db->lastErrorMessage());
            continue;
        }
        ++count;
    }
    // The commit's result is not checked; the count logged is the number of inserts that
    // succeeded.
    tx.commit();
    kit::Log::info("import selected cout:" + std::to_string(count));
}

std::optional<std::vector<FriendRow>> DBOper::get_friends(const std::string& partnerKey) {
    auto db = open();
    if (!db) return std::nullopt;
    auto rs = db->executeQuery("select * from friend_tbl where partner_name=? ", partnerKey);
    if (!rs.ok()) return std::nullopt;
    const RowColumns at(rs);
    std::vector<FriendRow> rows;
    int selected = 0;
    while (rs.next()) {
        rows.push_back(rowOf(rs, at, false));
        // This count is only used for the log line.
        if (FriendWrapper::boolValue(rows.back()["beSelected"])) ++selected;
    }
    std::reverse(rows.begin(), rows.end());
    kit::Log::info("get db finish partner:" + partnerKey + ",cout:" + std::to_string(rows.size()) +
                   " ,selectcount:" + std::to_string(selected));
    return rows;
}

std::optional<std::vector<FriendListing>> DBOper::get_friend_listing(const std::string& partnerKey) {
    auto db = open();
    if (!db) return std::nullopt;
    // The same rows in the same order as get_friends, only the columns a list shows, read
    // straight from the query.
    std::vector<FriendListing> rows;
    int selected = 0;
    // The callback runs once per row and reads columns by their position in the select list, so a
    // change to that list must change the indexes too.
    const bool ok = db->executeQueryRows(
        "select uid, name, img_url, img_uri, has_img, beSelected, FirstSortSection from friend_tbl where partner_name=? ",
        {partnerKey}, [&](const kit::StatementRow& rs) {
            FriendListing& row = rows.emplace_back();
            FriendWrapper& f = row.wrapper;
            f.friend_uid = rs.text(0);
            f.friend_name = rs.text(1);
            f.friend_url = rs.text(2);
            f.friend_uri = rs.text(3);
            f.has_image = rs.boolean(4);
            f.has_been_selected = FriendWrapper::boolValue(rs.text(5));
            row.title = rs.text(6);
            // Adds 0 or 1 per row.
            selected += f.has_been_selected;
        });
    if (!ok) return std::nullopt;
    std::reverse(rows.begin(), rows.end());
    kit::Log::info("get db finish partner:" + partnerKey + ",cout:" + std::to_string(rows.size()) +
                   " ,selectcount:" + std::to_string(selected));
    return rows;
}

bool DBOper::get_selcet_friends(std::map<std::string, std::vector<std::shared_ptr<FriendWrapper>>>& lists) {
    auto db = open();
    if (!db) return false;
    auto rs = db->executeQuery("select * from friend_tbl where beSelected =? ", 1);
    const RowColumns at(rs);
    while (rs.next()) {
        // A row keyed "qq_5" goes to lists["qq"], and the record's partner_name becomes "qq"
        // rather than the full key.
        auto list = lists.find(networkOf(rs.text("partner_name")));
        if (list == lists.end()) continue;
        auto f = std::make_shared<FriendWrapper>(rowOf(rs, at, false));
        f->has_been_selected = true;
        f->partner_name = list->first;
        list->second.push_back(std::move(f));
    }
    // Reports whether the query itself succeeded; rows read before a failure stay in the lists.
    return rs.ok();
}

std::optional<std::vector<FriendRow>> DBOper::get_nopic_friends() {
    auto db = open();
    if (!db) return std::nullopt;
    auto rs = db->executeQuery("select * from friend_tbl where has_img=?", 0);
    if (!rs.ok()) return std::nullopt;
    const RowColumns at(rs);
    std::vector<FriendRow> rows;
    while (rs.next()) rows.push_back(rowOf(rs, at, true));
    return rows;
}

namespace {
// Takes the connection over, and it closes on return. The first placeholder is always bound to 1,
// so each caller's statement sets its column to 1 for the rows that match key and value. A null
// connection, a failed update or a failed commit all give -1.
int updateOne(std::unique_ptr<kit::Database> db, const char* sql, const std::string& key, const std::string& value) {
    if (!db) return -1;
    kit::Transaction tx(*db);
    if (!db->executeUpdate(sql, 1, key, value) || !tx.commit()) {
        kit::Log::warning("update fail:" + db->lastErrorMessage());
        tx.rollback();
        return -1;
    }
    return 0;
}
}  // namespace

// Marks the key's rows that have this avatar file name as having an image.
int DBOper::update_friends_uri(const std::string& partnerKey, const std::string& uri) {
    return updateOne(open(), "update friend_tbl set has_img=? where partner_name=? and img_uri=?", partnerKey, uri);
}

// Marks the key's row with this uid as selected, stored as 1.
int DBOper::update_friends_selcet(const std::string& partnerKey, const std::string& uid) {
    return updateOne(open(), "update friend_tbl set beSelected=? where partner_name=? and uid=?", partnerKey, uid);
}
