/*
 * Keeps the free-collage frame table, the mutex_-guarded maps and two files in step. createAndFill
 * creates both tables and seeds the twelve kSeed frames, retrying up to three times; the
 * constructor drops rows with unknown flags, then loads. The table load fills the maps, merges
 * positions with the download places through resort_pos and rewrites the four maps of the info
 * cache. Inserts append after the largest position and record the frame in the info cache, while
 * deletes and updates change only the database until the next load.
 */
#include "Classes/down_load_code/database_manager/beauty_freepuzzle_db.h"

#include "Classes/down_load_code/database_manager/DealImageDatabase.h"
#include "Classes/down_load_code/database_manager/beauty_frame_db.h"
#include "Classes/down_load_code/database_manager/db_manager_base.h"
#include "kit/data/Database.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/KeyedArchive.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Value.h"

namespace {

// One seed row. Every seed gets flag "1", so count "0" keeps it out of return_data_by_pinjie's
// set, while count "1" lets it pass the filters of both return_data_by_all and
// return_data_by_pinjie.
struct SeedFrame {
    const char* key;
    const char* name;
    const char* id;
    const char* pushId;
    const char* count;
};

// Array order sets the seeded positions: "beauty_frameOfDish.jpg" gets 1 and
// "beauty_frameOfJapen.jpg" gets 12.
constexpr SeedFrame kSeed[] = {
    {"beauty_frameOfDish.jpg", "上菜", "a1", "101051", "0"},
    {"beauty_frameOfRecommend.jpg", "餐牌推荐", "a3", "101050", "1"},
    {"beauty_frameOfSeriousSmell.jpg", "浓情咖啡", "a4", "101041", "1"},
    {"beauty_frameOfRoundBlack.jpg", "沙滩风情", "a5", "101048", "0"},
    {"beauty_frameOfLomofi.jpg", "中式清雅", "a7", "101038", "1"},
    {"beauty_frameOfVedio.jpg", "青花瓷", "a8", "101044", "1"},
    {"beauty_frameOfXiangZhi.jpg", "蛋糕烘焙", "a9", "101195", "0"},
    {"beauty_frameOfAorui.jpg", "美味橱窗", "aa", "101191", "1"},
    {"beauty_frameOfFruit.jpg", "水果芬香", "ab", "101192", "1"},
    {"beauty_frameOfNatrue.jpg", "纯天然", "ac", "101193", "1"},
    {"beauty_frameOfChicken.jpg", "厨房推荐", "ad", "101194", "1"},
    {"beauty_frameOfJapen.jpg", "日本料理", "ae", "101195", "1"},
};

// freepuzzleImageName is the primary key, so "replace into" with an existing key overwrites that
// row rather than adding one.
constexpr const char* kCreate[] = {
    "create table if not exists freepuzzleInformation (freepuzzleImageName text primary key, freepuzzleName text, "
    "freepuzzleFlag text,freepuzzleId text, freepuzzlePosition integer default 0, freepuzzlePushId text not null "
    "default '1000000', freepuzzleCount text, add_time date default '1970-01-01')",
    "create table if not exists  freepuzzle_position(freepuzzleImageName text primary key, freepuzzlePosition "
    "integer, freepuzzle_save_flag integer default 0)",
};

// The caller prepends the verb; the seven placeholders fill the first seven columns and add_time
// takes CURRENT_DATE.
constexpr const char* kInsertColumns =
    "freepuzzleInformation(freepuzzleImageName, freepuzzleName, freepuzzleFlag, freepuzzleId, freepuzzlePosition, "
    "freepuzzlePushId, freepuzzleCount, add_time) values(?, ?, ?, ?, ?, ?, ?, CURRENT_DATE)";

constexpr const char* kCacheMaps[] = {"freepuzzle_pos", "freepuzzle_name", "freepuzzle_id", "freepuzzle_flag"};

// A seed that fails three times is dropped without notice. The creation handle's scope ends before
// the seed opens its own.
void createAndFill() {
    {
        auto db = material_store::open();
        if (!db) return;
        for (const char* sql : kCreate) db->executeUpdate(sql);
    }
    for (int attempt = 0; attempt < 3; ++attempt)
        if (beauty_freepuzzle_db::insert_data_into_freepuzzle_manager()) break;
}

// True only when the statement ran and changed at least one row, so an absent key gives false.
bool changedOne(kit::Database& db, bool ran) { return ran && db.changes() > 0; }

// Starts from the archived cache when the file exists and holds a dictionary, else from an empty
// value. It then sets each kCacheMaps entry that is absent or not a dictionary to an empty one.
kit::Value readInfoCache() {
    kit::Value cache;
    if (kit::files::exists(beauty_freepuzzle_db::infoCachePath())) {
        if (auto read = kit::KeyedArchive::unarchiveObjectWithFile(beauty_freepuzzle_db::infoCachePath());
            read && read->asDict())
            cache = std::move(*read);
    }
    for (const char* name : kCacheMaps)
        if (!cache.find(name) || !cache.find(name)->asDict()) cache.set(name, kit::Value(kit::ValueDict{}));
    return cache;
}

void writeInfoCache(const kit::Value& cache) {
    // Creates the cache folder with mode 0700 first; a failed write is only logged.
    kit::files::makeDirectories(DealImageDatabase::frameCacheFolder(), 0700);
    if (!kit::KeyedArchive::archiveRootObject(cache, beauty_freepuzzle_db::infoCachePath()))
        kit::Log::warning("free-collage frames: cannot write the frame info cache");
}

}  // namespace

std::string beauty_freepuzzle_db::return_beauty_freepuzzle_info_file() {
    return "beauty_camera_frame_info_file_20130217";
}

std::string beauty_freepuzzle_db::infoCachePath() {
    return kit::files::join(DealImageDatabase::frameCacheFolder(), return_beauty_freepuzzle_info_file());
}

// Create and check run the same steps; rerunning the seed overwrites the twelve rows instead of
// duplicating them.
void beauty_freepuzzle_db::create_freepuzzle_db() { createAndFill(); }

void beauty_freepuzzle_db::check_freepuzzle_update() { createAndFill(); }

// Uses one transaction for all twelve rows and returns false on a missing database, an inactive
// transaction, a failed row or a failed commit. The name archive is written after the commit and
// holds the seed names alone.
bool beauty_freepuzzle_db::insert_data_into_freepuzzle_manager() {
    kit::Log::debug("insert_data_into_freepuzzle_manager");
    auto db = material_store::open();
    if (!db) return false;
    material_store::TextMap names;
    {
        kit::Transaction transaction(*db);
        if (!transaction.active()) return false;
        int position = 1;
        for (const SeedFrame& f : kSeed) {
            // add_time is not listed, so a replaced row takes the '1970-01-01' default again.
            if (!db->executeUpdate("replace into freepuzzleInformation(freepuzzleImageName, freepuzzleName, "
                                   "freepuzzleFlag, freepuzzleId, freepuzzlePosition, freepuzzlePushId, "
                                   "freepuzzleCount) values(?, ?, ?, ?, ?, ?, ?)",
                                   f.key, f.name, "1", f.id, position++, f.pushId, f.count))
                return false;
            names[f.key] = f.name;
        }
        if (!transaction.commit()) return false;
    }
    material_store::writeTextArchive(beauty_frame_db::nameArchivePath(), names);
    return true;
}

// Keeps flags "0", "1", "2" and "4", so a row flagged "3" is removed. Returns true whenever the
// statement runs, even with nothing deleted.
bool beauty_freepuzzle_db::deletefreepuzzleFlag() {
    auto db = material_store::open();
    return db && db->executeUpdate("delete from freepuzzleInformation where freepuzzleFlag <> '0' and freepuzzleFlag "
                                   "<> '1' and freepuzzleFlag <> '2' and freepuzzleFlag <> '4'");
}

// Static and unlocked: each call reads the whole file, sets this key in all four maps and writes
// the file back.
void beauty_freepuzzle_db::recordInInfoCache(const std::string& key, int position, const std::string& name,
                                             const std::string& id, const std::string& flag) {
    kit::Value cache = readInfoCache();
    cache.asDict()->at("freepuzzle_pos").set(key, position);
    cache.asDict()->at("freepuzzle_name").set(key, name);
    cache.asDict()->at("freepuzzle_id").set(key, id);
    cache.asDict()->at("freepuzzle_flag").set(key, flag);
    writeInfoCache(cache);
}

// dirFlag fills both freepuzzleFlag and freepuzzleCount. The maps and maxPos_ are untouched, so
// the row shows only after a reload.
bool beauty_freepuzzle_db::insertfreepuzzle(const std::string& key, const std::string& name, const std::string& id,
                                            const std::string& pushId, const std::string& dirFlag) {
    auto db = material_store::open();
    if (!db) return false;
    auto max = db->executeQuery("select max(freepuzzlePosition) from freepuzzleInformation");
    // max() over an empty table returns one NULL row, hence the 101 start; a largest position of
    // 12 gives 13.
    const int position = max.next() && !max.isNull(0) ? static_cast<int>(max.integer(0)) + 1 : 101;
    if (!db->executeUpdate(std::string("replace into ") + kInsertColumns, key, name, dirFlag, id, position, pushId,
                           dirFlag))
        return false;
    recordInInfoCache(key, position, name, id, dirFlag);
    return true;
}

// Invalid flags are purged before the load so those rows never reach the maps. downloadPlaces_ is
// still empty here, so this first load merges with no download places.
beauty_freepuzzle_db::beauty_freepuzzle_db()
    : allNames_(material_store::readTextArchive(beauty_frame_db::nameArchivePath())) {
    deletefreepuzzleFlag();
    return_data_from_freepuzzle_table();
}

// Queries before locking, then replaces downloadPlaces_ whole.
void beauty_freepuzzle_db::init_down_load_table_dic() {
    auto db = material_store::open();
    auto places = material_store::readPlaces(db.get(), "freepuzzle", true);
    std::lock_guard<std::mutex> lock(mutex_);
    downloadPlaces_ = std::move(places);
}

void beauty_freepuzzle_db::loadNumbered(const std::string& query) {
    material_store::loadNumbered(mutex_, query, "freepuzzle",
                                 {positions_, names_, allNames_, flags_, ids_, pushIds_, maxPos_});
}

// Takes rows with count "0" or flag "1" or "4"; pinjie takes count not "0" and flag not "4". A
// frame marked by updatefreepuzzle_for_youhu passes only this filter.
void beauty_freepuzzle_db::return_data_by_all() {
    material_store::loadAllFlags(mutex_, "freepuzzle", allFlags_);
    loadNumbered("select * from freepuzzleInformation where freepuzzleCount = '0' or freepuzzleFlag = '4' or "
                 "freepuzzleFlag = '1' order by freepuzzlePosition");
}

void beauty_freepuzzle_db::return_data_by_pinjie() {
    loadNumbered("select * from freepuzzleInformation where freepuzzleCount <> '0' and freepuzzleFlag <> '4' order by "
                 "freepuzzlePosition");
}

// Rows with count "2" are left out. positions_, names_, flags_ and pushIds_ are cleared, but ids_
// and allNames_ only gain or overwrite entries, so keys from earlier loads stay.
void beauty_freepuzzle_db::return_data_from_freepuzzle_table() {
    auto db = material_store::open();
    if (!db) return;
    auto rows =
        db->executeQuery("select * from freepuzzleInformation where freepuzzleCount <> '2' order by freepuzzlePosition");
    if (!rows.ok()) return;
    kit::Value cache = readInfoCache();
    std::lock_guard<std::mutex> lock(mutex_);
    positions_.clear();
    names_.clear();
    flags_.clear();
    pushIds_.clear();
    material_store::KeyAtMap order;
    material_store::PlaceMap index;
    // Rows come in position order, so the last one sets maxPos_ to the largest position; an empty
    // result leaves maxPos_ as it was.
    for (int k = 1; rows.next(); ++k) {
        const std::string key = rows.text("freepuzzleImageName");
        names_[key] = rows.text("freepuzzleName");
        allNames_[key] = rows.text("freepuzzleName");
        flags_[key] = rows.text("freepuzzleFlag");
        ids_[key] = rows.text("freepuzzleId");
        pushIds_[key] = rows.text("freepuzzlePushId");
        maxPos_ = static_cast<int>(rows.integer("freepuzzlePosition"));
        order[k] = key;
        index[key] = k;
    }
    positions_ = db_manager_base::resort_pos(downloadPlaces_, {}, order, index);
    kit::ValueDict pos, name, id, flag;
    for (const auto& [key, place] : positions_) pos.emplace(key, place);
    for (const auto& [key, text] : names_) name.emplace(key, text);
    for (const auto& [key, text] : ids_) id.emplace(key, text);
    for (const auto& [key, text] : flags_) flag.emplace(key, text);
    // Only these four entries are replaced; other entries read from the file are kept.
    cache.set("freepuzzle_pos", std::move(pos));
    cache.set("freepuzzle_name", std::move(name));
    cache.set("freepuzzle_id", std::move(id));
    cache.set("freepuzzle_flag", std::move(flag));
    writeInfoCache(cache);
}

void beauty_freepuzzle_db::insert_postion_with_key(const std::vector<std::string>* keys,
                                                   const std::vector<kit::Value>* places,
                                                   const std::vector<kit::Value>* saveFlags) {
    if (!keys || !places || !saveFlags) return;
    material_store::replacePositions("freepuzzle", *keys, *places, *saveFlags);
}

// Sets the count and resets the flag to "0"; returns false when no row has this key.
bool beauty_freepuzzle_db::updatefreepuzzle(const std::string& key, const std::string& count) {
    auto db = material_store::open();
    if (!db) return false;
    return changedOne(*db, db->executeUpdate("update freepuzzleInformation set freepuzzleCount = ?, freepuzzleFlag = ? "
                                             "where freepuzzleImageName = ?",
                                             count, "0", key));
}

bool beauty_freepuzzle_db::updatefreepuzzle_for_youhu(const std::string& key) {
    auto db = material_store::open();
    if (!db) return false;
    return changedOne(*db, db->executeUpdate("update freepuzzleInformation set freepuzzleCount = ?, freepuzzleFlag = ? "
                                             "where freepuzzleImageName = ?",
                                             "0", "4", key));
}

// count is unused: dirFlag goes into both the flag and count columns. The lock spans the insert
// and both file writes. With maxPos_ 12, the frame lands at 13 and maxPos_ becomes 13, but only on
// success.
bool beauty_freepuzzle_db::insertfreepuzzle(const std::string& key, const std::string& name, const std::string& id,
                                            const std::string& pushId, const std::string&, const std::string& dirFlag) {
    auto db = material_store::open();
    if (!db) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    // A listed-only item keeps the row it may already have; that is no error to log.
    const std::string verb = dirFlag == "4" ? "insert or ignore into " : "replace into ";
    if (!db->executeUpdate(verb + kInsertColumns, key, name, dirFlag, id, maxPos_ + 1, pushId, dirFlag) ||
        db->changes() == 0)
        return false;
    allNames_[key] = name;
    material_store::writeTextArchive(beauty_frame_db::nameArchivePath(), allNames_);
    recordInInfoCache(key, maxPos_ + 1, name, id, dirFlag);
    ++maxPos_;
    return true;
}

// An empty list returns false, while an absent key still succeeds. The maps and the info cache
// keep deleted keys until a reload such as reset_freepuzzle_table.
bool beauty_freepuzzle_db::delete_dynamic_freepuzzle(const std::vector<std::string>& keys) {
    if (keys.empty()) return false;
    auto db = material_store::open();
    if (!db) return false;
    kit::Transaction transaction(*db);
    if (!transaction.active()) return false;
    for (const std::string& key : keys)
        if (!db->executeUpdate("delete from freepuzzleInformation where freepuzzleImageName = ?", key)) return false;
    return transaction.commit();
}

// Places are loaded first, since the table load merges positions with downloadPlaces_.
void beauty_freepuzzle_db::reset_freepuzzle_table() {
    init_down_load_table_dic();
    return_data_from_freepuzzle_table();
}

material_store::TextMap beauty_freepuzzle_db::return_freepuzzle_id_dic() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return ids_;
}
material_store::TextMap beauty_freepuzzle_db::return_freepuzzle_pushid_dic() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pushIds_;
}
// Returns allNames_, archive names included, not names_.
material_store::TextMap beauty_freepuzzle_db::return_freepuzzle_name_dic() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return allNames_;
}
material_store::PlaceMap beauty_freepuzzle_db::return_freepuzzle_pos_dic() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return positions_;
}
material_store::TextMap beauty_freepuzzle_db::return_freepuzzle_flag_dic() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return flags_;
}
material_store::TextMap beauty_freepuzzle_db::_return_all_freepuzzle_flag_dic() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return allFlags_;
}
int beauty_freepuzzle_db::maxPosition() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return maxPos_;
}
