/*
 * Keeps the frame tables frameInformation and frame_position, and a name archive on disk, in step
 * with the maps of one frame manager. Static functions create both tables and seed twelve built-in
 * rows in one transaction; only after the commit is the archive rewritten from their names. The
 * constructor reads the archive, purges rows with unknown flags, then loads the table. Loads fill
 * the maps under mutex_ and set max_pos, and the member insertFrame appends after max_pos, so a
 * load must come first for new rows to land after the existing ones. Most methods open a fresh
 * connection; reset_frame_table shares one between its two reads.
 */
#include "Classes/down_load_code/database_manager/beauty_frame_db.h"

#include "Classes/down_load_code/database_manager/db_manager_base.h"
#include "kit/data/Database.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Value.h"

namespace {

// One built-in row; count goes to frameCount, the piece-kind value that the loads filter on.
struct SeedFrame {
    const char* key;
    const char* name;
    const char* id;
    const char* count;
};

// In framePosition order, from 1.
constexpr SeedFrame kSeed[] = {
    {"beauty_frame_sekuai1.jpg", "色块1", "b1", "0"},   {"beauty_frame_sekuai2.jpg", "色块2", "b2", "1"},
    {"beauty_frame_sekuai3.jpg", "色块3", "b3", "1"},   {"beauty_frame_sekuai4.jpg", "色块4", "b4", "1"},
    {"beauty_frame_sekuai5.jpg", "色块5", "b5", "0"},   {"beauty_frame_sekuai6.jpg", "色块6", "b6", "0"},
    {"beauty_frame_sekuai7.jpg", "色块7", "b7", "0"},   {"beauty_frame_sekuai8.jpg", "色块8", "b8", "0"},
    {"beauty_frame_sekuai9.jpg", "色块9", "b9", "1"},   {"beauty_frame_sekuai10.jpg", "色块10", "ba", "0"},
    {"beauty_frame_huawen3.jpg", "花纹3", "ce", "1"},   {"beauty_frame_quxian10.jpg", "曲线10", "c4", "0"},
};

// Both statements create the table only when it is missing, so the rows and columns already there
// survive.
constexpr const char* kCreateFirstRun =
    "create table if not exists  frameInformation (frameImageName text primary key, frameName text, frameFlag "
    "text,frameId text, framePosition integer default 0, framePushId text not null default '1000000', frameCount "
    "text, add_time date default '1970-01-01')";
constexpr const char* kCreateUpgrade =
    "create table if not exists frameInformation (frameImageName text primary key, frameName text, frameFlag "
    "text,frameId text, framePosition integer default 0, framePushId text not null default '1000000', frameCount "
    "text, add_time date default '1970-01-01')";
// One row per catalogue key with its place and save flag, read back through
// material_store::readPlaces.
constexpr const char* kCreatePositions =
    "create table if not exists  frame_position(frameImageName text primary key, framePosition integer, "
    "frame_save_flag integer default 0)";

// Seven bound values; add_time is filled by SQL with CURRENT_DATE.
constexpr const char* kInsertColumns =
    "(frameImageName, frameName, frameFlag, frameId, framePosition, framePushId, frameCount, add_time) "
    "values(?, ?, ?, ?, ?, ?, ?, CURRENT_DATE)";

// Drops this connection before seeding, which opens its own, then tries the seeding up to three
// times and stops at the first success.
void createAndSeed(const char* createInformation) {
    auto db = material_store::open();
    if (!db) return;
    db->executeUpdate(createInformation);
    db->executeUpdate(kCreatePositions);
    db.reset();
    for (int attempt = 0; attempt < 3; ++attempt)
        if (beauty_frame_db::insert_data_into_frame_manager()) break;
}

// 1 only when the statement ran and changed at least one row, so updating a key with no row gives
// 0.
int changedOne(kit::Database& db, bool ran) { return ran && db.changes() > 0 ? 1 : 0; }

}  // namespace

std::string beauty_frame_db::nameArchivePath() {
    return material_store::documentsFile("beauty_camera_frame_name_info_20130217");
}

void beauty_frame_db::create_frame_db() { createAndSeed(kCreateFirstRun); }

void beauty_frame_db::check_frame_update() { createAndSeed(kCreateUpgrade); }

// Positions run 1 to 12 in kSeed order, with flag "1" and push id "000000". A replace overwrites a
// row with the same key, which resets its flag and position. The first failure returns false,
// leaving the caller to roll back.
bool beauty_frame_db::seedInto(kit::Database& db, material_store::TextMap& names) {
    int position = 1;
    for (const SeedFrame& frame : kSeed) {
        if (!db.executeUpdate("replace into frameInformation(frameImageName, frameName, frameFlag, frameId, "
                              "framePosition, framePushId, frameCount) values(?, ?, ?, ?, ?, ?, ?)",
                              frame.key, frame.name, "1", frame.id, position++, "000000", frame.count))
            return false;
        names[frame.key] = frame.name;
    }
    return true;
}

// The transaction ends with its scope, before the archive is written, so the archive only changes
// after a commit. It is then replaced by the twelve seed names alone.
bool beauty_frame_db::insert_data_into_frame_manager() {
    auto db = material_store::open();
    if (!db) return false;
    material_store::TextMap names;
    {
        kit::Transaction transaction(*db);
        if (!transaction.active() || !seedInto(*db, names) || !transaction.commit()) {
            kit::Log::warning("frames: seeding rolled back: " + db->lastErrorMessage());
            return false;
        }
    }
    material_store::writeTextArchive(nameArchivePath(), names);
    return true;
}

// Keeps flags 0, 1, 2 and 4. A row whose flag is null also stays, because SQL comparisons with
// null are never true.
int beauty_frame_db::deleteFrameFlag() {
    auto db = material_store::open();
    if (!db) return 0;
    return db->executeUpdate("delete from frameInformation where frameFlag <> '0' and frameFlag <> '1' and "
                             "frameFlag <> '2' and frameFlag <> '4'")
               ? 1
               : 0;
}

// Takes the position one above the largest stored, or 1 when the query gives no row. dirFlag fills
// both frameFlag and frameCount.
bool beauty_frame_db::insertFrame(const std::string& key, const std::string& name, const std::string& id,
                                  const std::string& pushId, const std::string& dirFlag) {
    auto db = material_store::open();
    if (!db) return false;
    auto max = db->executeQuery("select max(framePosition) from frameInformation");
    const int position = max.next() ? static_cast<int>(max.integer(0)) + 1 : 1;
    return db->executeUpdate(std::string("replace into frameInformation") + kInsertColumns, key, name, dirFlag, id,
                             position, pushId, dirFlag);
}

// The archive is read first, so names of frames outside the load stay known. At this point no
// catalogue places are loaded, so the merge gets an empty place map.
beauty_frame_db::beauty_frame_db() : frame_all_name(material_store::readTextArchive(nameArchivePath())) {
    deleteFrameFlag();
    return_data_from_frame_table();
}

void beauty_frame_db::reset_frame_table() {
    // Both reads on one connection: an opening reads the whole schema.
    auto db = material_store::open();
    // When the open fails, a null connection goes in and the places are cleared, while the frame
    // maps keep their old contents.
    loadPlaces(db.get());
    if (db) loadFrameTable(*db);
}

void beauty_frame_db::init_down_load_table_dic() { loadPlaces(material_store::open().get()); }

void beauty_frame_db::loadPlaces(kit::Database* db) {
    auto places = material_store::readPlaces(db, "frame");
    std::lock_guard<std::mutex> lock(mutex_);
    position_frame_dic = std::move(places);
}

void beauty_frame_db::return_data_from_frame_table() {
    if (auto db = material_store::open()) loadFrameTable(*db);
}

void beauty_frame_db::loadFrameTable(kit::Database& db) {
    // Rows with frameCount '2' are left out. In position order, k numbers the rows from 1.
    auto rows = db.executeQuery("select * from frameInformation where frameCount <> '2' order by framePosition");
    if (!rows.ok()) return;
    const int keyAt = rows.columnIndex("frameImageName"), nameAt = rows.columnIndex("frameName"),
              flagAt = rows.columnIndex("frameFlag"), idAt = rows.columnIndex("frameId"),
              pushIdAt = rows.columnIndex("framePushId"), positionAt = rows.columnIndex("framePosition");
    std::lock_guard<std::mutex> lock(mutex_);
    frameArrayDic.clear();
    frameNameDic.clear();
    frameDirFlagDic.clear();
    framePushId.clear();
    material_store::KeyAtMap order;
    material_store::PlaceMap index;
    // frame_all_name is only added to, never cleared, so archive names outlive their rows.
    for (int k = 1; rows.next(); ++k) {
        const std::string key = rows.text(keyAt);
        const std::string name = rows.text(nameAt);
        frame_all_name[key] = name;
        frameNameDic[key] = name;
        frameDirFlagDic[key] = rows.text(flagAt);
        frameIdDic[key] = rows.text(idAt);
        framePushId[key] = rows.text(pushIdAt);
        // Since rows come in position order, max_pos ends at the largest one. An empty result
        // leaves the old value.
        max_pos = static_cast<int>(rows.integer(positionAt));
        // order maps row number to key and index maps key to row number; resort_pos merges both
        // with the catalogue places.
        order.emplace_hint(order.end(), k, key);
        index[key] = k;
    }
    frameArrayDic = db_manager_base::resort_pos(position_frame_dic, {}, order, index);
}

// The helper fills these fields by reference under this object's mutex.
void beauty_frame_db::loadNumbered(const std::string& query) {
    material_store::loadNumbered(mutex_, query, "frame",
                                 {frameArrayDic, frameNameDic, frame_all_name, frameDirFlagDic, frameIdDic, framePushId,
                                  max_pos});
}

// The flag map is filled before the rows: count '0', or flag '4' or '1'.
void beauty_frame_db::return_data_by_all() {
    material_store::loadAllFlags(mutex_, "frame", _all_frame_flag_dic);
    loadNumbered(
        "select * from frameInformation where frameCount = '0' or frameFlag = '4' or frameFlag = '1' order by "
        "framePosition");
}

// The complement of the all-load for pieces: count not '0' and flag not '4'.
void beauty_frame_db::return_data_by_pinjie() {
    loadNumbered("select * from frameInformation where frameCount <> '0' and frameFlag <> '4' order by framePosition");
}

void beauty_frame_db::insert_postion_with_key(const std::vector<std::string>* keys,
                                              const std::vector<kit::Value>* places,
                                              const std::vector<kit::Value>* saveFlags) {
    if (!keys || !places || !saveFlags) return;
    material_store::replacePositions("frame", *keys, *places, *saveFlags);
}

// The lock is held across the write, so computing max_pos + 1 and the increment cannot interleave
// with another insert on this object. For example, with max_pos 14 the row goes to 15 and max_pos
// becomes 15.
int beauty_frame_db::insertFrame(const std::string& key, const std::string& name, const std::string& id,
                                 const std::string& pushId, const std::string& count, const std::string& dirFlag) {
    auto db = material_store::open();
    if (!db) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    // A listed-only frame never overwrites a row it may already have.
    // (Its row already there is the usual case, not an error: nothing is written, nothing logged.)
    const std::string verb =
        dirFlag == "4" ? "insert or ignore into frameInformation" : "replace into frameInformation";
    // An "insert or ignore" that meets an existing key changes nothing, so the call returns 0 and
    // max_pos stays as it was.
    if (!db->executeUpdate(verb + kInsertColumns, key, name, dirFlag, id, max_pos + 1, pushId, count) ||
        db->changes() == 0)
        return 0;
    frame_all_name[key] = name;
    // The whole name map is rewritten to the archive after each write.
    material_store::writeTextArchive(nameArchivePath(), frame_all_name);
    ++max_pos;
    return 1;
}

// Also sets the flag to "0", the downloaded state.
int beauty_frame_db::updateFrame(const std::string& key, const std::string& count) {
    auto db = material_store::open();
    if (!db) return 0;
    const bool ran = db->executeUpdate(
        "update frameInformation set frameCount = ?, frameFlag = ? where frameImageName = ?", count, "0", key);
    return changedOne(*db, ran);
}

// Sets frameCount to "0" and the flag to "4".
int beauty_frame_db::updateframe_for_youhu(const std::string& key) {
    auto db = material_store::open();
    if (!db) return 0;
    const bool ran = db->executeUpdate(
        "update frameInformation set frameCount = ?, frameFlag = ? where frameImageName = ?", "0", "4", key);
    return changedOne(*db, ran);
}

int beauty_frame_db::delete_dynamic_frame(const std::vector<std::string>& keys) {
    if (keys.empty()) return 0;
    auto db = material_store::open();
    if (!db) return 0;
    kit::Transaction transaction(*db);
    if (!transaction.active()) return 0;
    // The first failing delete returns before the commit.
    for (const std::string& key : keys)
        if (!db->executeUpdate("delete from frameInformation where frameImageName = ?", key)) return 0;
    return transaction.commit() ? 1 : 0;
}

// Each accessor copies its map under the lock.
material_store::PlaceMap beauty_frame_db::return_frame_pos_dic() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return frameArrayDic;
}
material_store::TextMap beauty_frame_db::return_frame_name_dic() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return frame_all_name;
}
material_store::TextMap beauty_frame_db::return_frame_flag_dic() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return frameDirFlagDic;
}
material_store::TextMap beauty_frame_db::return_frame_id_dic() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return frameIdDic;
}
material_store::TextMap beauty_frame_db::return_frame_pushid_dic() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return framePushId;
}
material_store::TextMap beauty_frame_db::_return_all_frame_flag_dic() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return _all_frame_flag_dic;
}
// This is the position of the last loaded row or of the last insert.
int beauty_frame_db::maxPosition() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return max_pos;
}
