/*
 * Drives the decoration kinds and the puzzle backgrounds through one table layout. Each kind is a
 * static Kind value that names its information, inner and positions tables, its column layout and
 * its built-in items. createKind makes the three tables, and seedKind writes the built-ins when
 * none of them is present. A beauty_decorate_db object bound to one kind deletes rows with unknown
 * flags and loads its maps from the information table; after reset_decorate_table, it also loads
 * the placements from the positions table. Inserts and flag updates write the database directly,
 * and the cached maps change only on the next load.
 */
#include "Classes/down_load_code/database_manager/beauty_decorate_db.h"

#include "Classes/down_load_code/database_manager/db_manager_base.h"
#include "kit/data/Database.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Value.h"

namespace {

// Ten placeholder push ids for the kinds whose built-ins carry none.
const std::vector<const char*> kTenPlain(10, "000000");

// The six-column layout adds a decorate_id column. Both statements are if-not-exists, so an
// existing table keeps the columns it has.
std::string createInformation(const beauty_decorate_db::Kind& kind, bool upgrade) {
    const std::string table = kind.information;
    if (!kind.sixColumns)
        return "create table if not exists " + table +
               "(decorate_img text primary key, decorate_name text, decorate_flag text, decorate_pos integer not null "
               "default 0, decorate_push_id text not null default '100000')";
    return "create table if not exists " + table + "(decorate_img text primary key, decorate_id text not null default '00'," +
           (upgrade ? " " : "") +
           "decorate_name text, decorate_flag text, decorate_pos integer not null default 0, decorate_push_id text not "
           "null default '100000')";
}

// Returns 1 only when the statement ran and changed at least one row.
int changedOne(kit::Database& db, bool ran) { return ran && db.changes() > 0 ? 1 : 0; }

}  // namespace

const beauty_decorate_db::Kind& beauty_decorate_db::baseKind() {
    // Each built-in key is paired by index with a push id in the next list, so both lists must
    // keep the same length; seedKind reads seedPushIds[i] for every key.
    static const Kind kind{"decorate_information",
                           "inner_decorate_position",
                           "decorate_position",
                           nullptr,
                           false,
                           {"beauty_decorate_pic_smoke_1_bg.jpg", "beauty_decorate_pic_smoke_3_bg.jpg",
                            "beauty_decorate_pic_smoke_4_bg.jpg", "beauty_decorate_pic_smoke_5_bg.jpg",
                            "beauty_decorate_pic_smoke_7_bg.jpg", "beauty_decorate_pic_smoke_8_bg.jpg"},
                           {"106225", "106200", "106202", "106215", "106222", "106221"},
                           false};
    return kind;
}

const beauty_decorate_db::Kind& beauty_decorate_smoke::kind() {
    // Only the first four built-ins carry push ids; the other six use the placeholder.
    static const Kind kind{"decorate_smoke_information",
                           "inner_decorate_smoke_position",
                           "decorate_smoke_position",
                           "smoke",
                           false,
                           {"beauty_smoke_1.jpg", "beauty_smoke_4.jpg", "beauty_smoke_5.jpg", "beauty_smoke_7.jpg",
                            "beauty_smoke_coffee.jpg", "beauty_smoke_dinner.jpg", "beauty_smoke_heart.jpg",
                            "beauty_smoke_jia.jpg", "beauty_smoke_music.jpg", "beauty_smoke_xiang.jpg"},
                           {"106225", "106202", "106215", "106222", "000000", "000000", "000000", "000000", "000000",
                            "000000"},
                           false};
    return kind;
}

const beauty_decorate_db::Kind& beauty_decorate_words::kind() {
    // Words, loverly and post use the six-column layout, so their seeds also get decorate_id '00'.
    static const Kind kind{"decorate_words_information",
                           "inner_decorate_words_position",
                           "decorate_words_position",
                           "words",
                           true,
                           {"beauty_words_bobocui.jpg", "beauty_words_chihuo.jpg", "beauty_words_chilezaishuo.jpg",
                            "beauty_words_haoziwei.jpg", "beauty_words_hightea.jpg", "beauty_words_kaidongla.jpg",
                            "beauty_words_lovecooking.jpg", "beauty_words_sweet.jpg", "beauty_words_weidaohao.jpg",
                            "beauty_words_zheng.jpg"},
                           kTenPlain,
                           false};
    return kind;
}

const beauty_decorate_db::Kind& beauty_decorate_loverly::kind() {
    static const Kind kind{"decorate_loverly_information",
                           "inner_decorate_loverly_position",
                           "decorate_loverly_position",
                           "loverly",
                           true,
                           {"beauty_cartoon_12.jpg", "beauty_cartoon_13.jpg", "beauty_cartoon_14.jpg",
                            "beauty_cartoon_15.jpg", "beauty_cartoon_16.jpg", "beauty_cartoon_17.jpg",
                            "beauty_cartoon_18.jpg", "beauty_cartoon_19.jpg", "beauty_cartoon_20.jpg",
                            "beauty_cartoon_21.jpg"},
                           kTenPlain,
                           false};
    return kind;
}

const beauty_decorate_db::Kind& beauty_decorate_post::kind() {
    static const Kind kind{"decorate_post_information",
                           "inner_decorate_post_position",
                           "decorate_post_position",
                           "post",
                           true,
                           {"beauty_post_bella_martha.jpg", "beauty_post_capture_of_the_food.jpg",
                            "beauty_post_eat_it_hot.jpg", "beauty_post_leisurely_time.jpg", "beauty_post_shishen.jpg",
                            "beauty_post_taste_of_philosophy.jpg", "beauty_post_tasting_time.jpg",
                            "beauty_post_tea_time.jpg", "beauty_post_tianjiangmeishi.jpg",
                            "beauty_post_time_with_food.jpg"},
                           kTenPlain,
                           false};
    return kind;
}

const beauty_decorate_db::Kind& beauty_puzzle_background_db::kind() {
    // The kind with the self background: each load appends kSelfKey after the stored items.
    static const Kind kind{"decorate_beauty_puzzle_background_information",
                           "inner_beauty_puzzle_background_position",
                           "beauty_puzzle_background_position",
                           nullptr,
                           false,
                           {"puzzlebgimage_0thum.jpg", "puzzlebgimage_1thum.jpg", "puzzlebgimage_2thum.jpg",
                            "puzzlebgimage_3thum.jpg", "puzzlebgimage_4thum.jpg", "puzzlebgimage_5thum.jpg",
                            "puzzlebgimage_6thum.jpg", "puzzlebgimage_7thum.jpg", "puzzlebgimage_8thum.jpg",
                            "puzzlebgimage_9thum.jpg"},
                           kTenPlain,
                           true};
    return kind;
}

// The first-run create and the upgrade step run the same createKind and differ only in the upgrade
// flag.
void beauty_decorate_db::create_decorate_db() { createKind(baseKind(), false); }
void beauty_decorate_db::check_decorate_update() { createKind(baseKind(), true); }
bool beauty_decorate_db::insert_data_into_decorate_manager() { return seedKind(baseKind()); }

void beauty_decorate_db::createKind(const Kind& kind, bool upgrade) {
    {
        auto db = material_store::open();
        if (!db) return;
        // The information table's create result is not checked. The inner table goes through
        // createMissingTable, and the positions table is created with if not exists.
        db->executeUpdate(createInformation(kind, upgrade));
        const std::string inner = kind.inner;
        material_store::createMissingTable(
            *db, inner, "create table " + inner + "(decorate_img text primary key, decorate_pos integer default 0)");
        db->executeUpdate("create table if not exists  " + std::string(kind.positions) +
                          "(decorate_img text primary key, decorate_pos integer, decorate_save_flag integer default 0)");
    }
    // Three tries at most. seedKind also returns false when a built-in is present, so an already
    // seeded kind spends all three tries on the lookup and writes nothing.
    for (int attempt = 0; attempt < 3; ++attempt)
        if (seedKind(kind)) break;
}

bool beauty_decorate_db::seedKind(const Kind& kind) {
    auto db = material_store::open();
    if (!db) return false;
    const std::string table = kind.information;
    // Plain inserts: a kind holding any of its built-in items keeps its rows as they are.
    for (const char* key : kind.seedKeys) {
        auto found = db->executeQuery("select 1 from " + table + " where decorate_img = ?", key);
        // Any built-in already present, or a lookup that fails, stops before any write, so an
        // existing kind is never partly re-seeded.
        if (!found.ok() || found.rowCount() > 0) return false;
    }
    kit::Transaction transaction(*db);
    if (!transaction.active()) return false;
    // Built-ins get positions from 0 upward in list order, flag '1' and an empty name; the set is
    // committed at the end in one go.
    for (size_t i = 0; i < kind.seedKeys.size(); ++i) {
        const bool ok =
            kind.sixColumns
                ? db->executeUpdate("insert into " + table +
                                        "(decorate_img, decorate_id, decorate_name, decorate_flag, decorate_pos, "
                                        "decorate_push_id) values(?, ?, ?, '1', ?, ?)",
                                    kind.seedKeys[i], "00", "", static_cast<int>(i), kind.seedPushIds[i])
                : db->executeUpdate("insert into " + table +
                                        "(decorate_img, decorate_name, decorate_flag, decorate_pos, decorate_push_id) "
                                        "values(?, ?, '1', ?, ?)",
                                    kind.seedKeys[i], "", static_cast<int>(i), kind.seedPushIds[i]);
        if (!ok) return false;
    }
    return transaction.commit();
}

beauty_decorate_db::beauty_decorate_db(const Kind& kind) : kind_(kind) {
    // Rows whose flag is anything but 0, 1 or 4 are removed before the first load, so they never
    // reach the maps.
    deleteDecorateFlag();
    // The constructor loads without reading placements; reset_decorate_table reads them first.
    init_data_from_decorate_table();
}

int beauty_decorate_db::deleteDecorateFlag() {
    auto db = material_store::open();
    if (!db) return 0;
    return db->executeUpdate("delete from " + std::string(kind_.information) +
                             " where decorate_flag <> '0' and decorate_flag <> '1' and decorate_flag <> '4'")
               ? 1
               : 0;
}

void beauty_decorate_db::reset_decorate_table() {
    // Placements must be read first, because init_data_from_decorate_table passes them to
    // resort_pos.
    init_down_load_table_dic();
    init_data_from_decorate_table();
}

void beauty_decorate_db::init_down_load_table_dic() {
    material_store::KeyAtMap places;
    if (auto db = material_store::open()) {
        auto rows = db->executeQuery("select decorate_img, decorate_pos, decorate_save_flag from " +
                                     std::string(kind_.positions));
        while (rows.next()) {
            const std::string key = rows.text(0);
            // A placement counts only if its material file exists. Save flag 2 needs only that
            // file, flag 1 also needs the big_ file, and other flags are skipped.
            if (!material_store::materialFileExists(key)) continue;
            const auto saveFlag = rows.integer(2);
            if (saveFlag == 2 || (saveFlag == 1 && material_store::materialFileExists("big_" + key)))
                places[static_cast<int>(rows.integer(1)) - 1] = key;
        }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // The placements are built outside the lock and swapped in at once.
    position_decorate_dic = std::move(places);
}

void beauty_decorate_db::init_data_from_decorate_table() {
    auto db = material_store::open();
    if (!db) return;
    auto rows = db->executeQuery("select * from " + std::string(kind_.information) + " order by decorate_pos");
    // A failed query leaves the previous maps in place.
    if (!rows.ok()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    _decorate_name.clear();
    _decorate_push_id.clear();
    _decorate_position.clear();
    _decorate_dir_flag.clear();
    material_store::KeyAtMap order;
    material_store::PlaceMap index;
    for (int k = 1; rows.next(); ++k) {
        const std::string key = rows.text("decorate_img");
        // Every name is set to two spaces, not to the stored decorate_name.
        _decorate_name[key] = "  ";
        _decorate_push_id[key] = rows.text("decorate_push_id");
        _decorate_dir_flag[key] = rows.text("decorate_flag");
        // Rows come in decorate_pos order, so the last row leaves the largest position, which
        // insertdecorate adds one to.
        _max_pos = static_cast<int>(rows.integer("decorate_pos"));
        // order and index are 1-based both ways: the third row gives order[3] = key and index[key]
        // = 3.
        order[k] = key;
        index[key] = k;
    }
    _decorate_position = db_manager_base::resort_pos(position_decorate_dic, {}, order, index);
    if (kind_.selfBackground) {
        const std::string self = beauty_puzzle_background_db::kSelfKey;
        _decorate_name[self] = "  ";
        _decorate_push_id[self] = "000000";
        _decorate_dir_flag[self] = "1";
        // The self key takes the next place after all the others: with five positions already, it
        // gets 5.
        _decorate_position[self] = static_cast<int>(_decorate_position.size());
    }
}

void beauty_decorate_db::insert_postion_with_key(const std::vector<std::string>* keys,
                                                 const std::vector<kit::Value>* places,
                                                 const std::vector<kit::Value>* saveFlags) {
    // A missing list makes the call do nothing, not even the clear.
    if (!keys || !places || !saveFlags) return;
    auto db = material_store::open();
    const std::string table = kind_.positions;
    // The old placements are cleared first. A later failed write stops the loop and leaves only
    // the rows written so far.
    if (!db || !db->executeUpdate("delete from " + table)) return;
    // Entries beyond the shortest of the three lists are ignored.
    for (size_t i = 0; i < keys->size() && i < places->size() && i < saveFlags->size(); ++i) {
        const int place = material_store::intValue((*places)[i]);
        // Places 0 and 9999 are not stored.
        if (place == 0 || place == 9999) continue;
        if (!db->executeUpdate("replace into " + table + "(decorate_img, decorate_pos, decorate_save_flag) values(?, ?, ?)",
                               (*keys)[i], place, material_store::intValue((*saveFlags)[i])))
            return;
    }
}

int beauty_decorate_db::insertdecorate(const std::string& key, const std::string& name, const std::string&,
                                       const std::string& pushId, const std::string&, const std::string& dirFlag) {
    auto db = material_store::open();
    if (!db) return 0;
    // The lock is held from reading _max_pos to incrementing it, so two inserts on one object get
    // distinct positions.
    std::lock_guard<std::mutex> lock(mutex_);
    // A listed-only item keeps the row it may already have; that is no error to log.
    const std::string verb = dirFlag == "4" ? "insert or ignore into " : "replace into ";
    // With flag 4, an existing key changes nothing; changes() is then 0, so the call returns 0
    // without advancing _max_pos.
    if (!db->executeUpdate(verb + kind_.information +
                               "(decorate_img, decorate_name, decorate_flag, decorate_pos, decorate_push_id) "
                               "values(?, ?, ?, ?, ?)",
                           key, name, dirFlag, _max_pos + 1, pushId) ||
        db->changes() == 0) {
        kit::Log::info("decorations: insert of " + key + " refused: " + db->lastErrorMessage());
        return 0;
    }
    // Only a stored row advances the next position.
    ++_max_pos;
    return 1;
}

int beauty_decorate_db::updateFlag(const std::string& key, const char* flag) {
    auto db = material_store::open();
    if (!db) return 0;
    // Updates the stored row only; the cached flag map keeps the old flag until the next load.
    const bool ran = db->executeUpdate(
        "update " + std::string(kind_.information) + " set decorate_flag = ? where decorate_img = ?", flag, key);
    return changedOne(*db, ran);
}

// Flags 0 and 4 are set this way; each returns 1 only when the key's row exists and changed.
int beauty_decorate_db::updatedecorate(const std::string& key) { return updateFlag(key, "0"); }

int beauty_decorate_db::updatedecorate_for_youhuo(const std::string& key) { return updateFlag(key, "4"); }

int beauty_decorate_db::delete_dynamic_decorate(const std::vector<std::string>& keys) {
    // An empty list returns 0, the same as a failure.
    if (keys.empty()) return 0;
    auto db = material_store::open();
    if (!db) return 0;
    kit::Transaction transaction(*db);
    if (!transaction.active()) return 0;
    // Keys that match no row still count as success. One failed statement returns 0 before the
    // commit is reached.
    for (const std::string& key : keys)
        if (!db->executeUpdate("delete from " + std::string(kind_.information) + " where decorate_img = ?", key))
            return 0;
    return transaction.commit() ? 1 : 0;
}

material_store::TextMap beauty_decorate_db::return_decorate_shishi_flag_dic() const {
    material_store::TextMap flags;
    auto db = material_store::open();
    if (!db) return flags;
    // Reads the table directly, so it reflects inserts and flag updates that the cached flag map
    // has not seen yet.
    auto rows = db->executeQuery("select decorate_img, decorate_flag from " + std::string(kind_.information));
    while (rows.next()) flags[rows.text(0)] = rows.text(1);
    return flags;
}

material_store::PlaceMap beauty_decorate_db::return_decorate_pos_dic() const {
    // Copies are taken under the lock, so a load on another thread cannot change them mid-read.
    std::lock_guard<std::mutex> lock(mutex_);
    return _decorate_position;
}
material_store::TextMap beauty_decorate_db::return_decorate_name_dic() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return _decorate_name;
}
material_store::TextMap beauty_decorate_db::return_decorate_flag_dic() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return _decorate_dir_flag;
}
material_store::TextMap beauty_decorate_db::return_decorate_pushid_dic() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return _decorate_push_id;
}
int beauty_decorate_db::maxPosition() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // The largest position from the last load, plus one for each insert stored since.
    return _max_pos;
}
