/*
 * Keeps the colour-look tables and loads one of them for display. Four class tables share one
 * schema; only class_1 gets rows, the eight kSeed entries written by seedInto with positions 1 to
 * 8. create_color_db makes missing tables and seeds them, while check_color_update drops,
 * re-creates and re-seeds inside one immediate transaction. A reader object fills its per-class
 * maps with init_color and hands out copies through the return_ getters, all under one mutex.
 */
#include "Classes/down_load_code/database_manager/beauty_color_db.h"

#include <array>

#include "kit/data/Database.h"
#include "kit/foundation/Log.h"

namespace {

// The only class suffixes accepted. isColorClass checks against them before any suffix is pasted
// into a table name.
constexpr std::array<const char*, 4> kClasses = {"_class_1", "_class_2", "_class_3", "_class_4"};

// One built-in look: image key, display name, default frame, id and push id, bound in that order
// by seedInto.
struct SeedLook {
    const char* key;
    const char* name;
    const char* defaultFrame;
    const char* id;
    const char* pushId;
};

// In colorPosition order, from 1.
constexpr SeedLook kSeed[] = {
    {"beauty_smart.jpg", "智能特效", "beauty_frameOfRoundBlack.jpg", "01", "101030"},
    {"beauty_foodColor.jpg", "美食鲜艳", "beauty_frameOfRoundBlack.jpg", "10", "101028"},
    {"beauty_huali.jpg", "华丽大餐", "beauty_frameOfSeriousSmell.jpg", "19", "101159"},
    {"beauty_nash.jpg", "乡村", "beauty_frameOfSeriousSmell.jpg", "16", "101155"},
    {"beauty_amaro.jpg", "橄榄青", "beauty_frameOfWhite.jpg", "03", "101023"},
    {"beauty_simpleelegant.jpg", "淡雅", "beauty_frameOfPolaroid960.jpg", "06", "101025"},
    {"beauty_simpleElegant3.jpg", "朴素", "beauty_frameOfVedio.jpg", "05", "101022"},
    {"beauty_vale.jpg", "夏日风", "beauty_frameOfWhite.jpg", "04", "101027"},
};

// The lomo looks that loadQuery leaves out of a load; which ones depends on the variant.
constexpr const char* kLomo4 = "kandrel_sp_effect_lomo4.jpg";
constexpr const char* kLomo2 = "kandrel_sp_effect_lomo2.jpg";

// Not if-not-exists: it runs right after the drop in check_color_update, and through
// createMissingTable at first run.
std::string createStatement(const std::string& table) {
    return "create table " + table +
           " (colorImageName text primary key, colorName text, colorDefaultFrame text,colorFlag text, colorId text, "
           "colorPosition integer default 0, colorPushId text not null default '1000000')";
}

// The variant's load over one class table (a name from kClasses only).
kit::ResultSet loadQuery(kit::Database& db, int variant, const std::string& cls) {
    const std::string head = "select * from colorInformation" + cls + " where ";
    const std::string tail = " order by colorPosition";
    // Variant 1 leaves out lomo4, variant 2 leaves out lomo2, and any other number leaves out
    // both; the names are bound.
    if (variant == 1) return db.executeQuery(head + "colorImageName <> ?" + tail, kLomo4);
    if (variant == 2) return db.executeQuery(head + "colorImageName <> ?" + tail, kLomo2);
    return db.executeQuery(head + "colorImageName <> ? and colorImageName <> ?" + tail, kLomo4, kLomo2);
}

}  // namespace

bool beauty_color_db::isColorClass(const std::string& cls) {
    for (const char* c : kClasses)
        if (cls == c) return true;
    return false;
}

std::string beauty_color_db::nameArchivePath() {
    return material_store::documentsFile("beauty_color_name_dic_flect_adljkfhlaksjdfhlkas");
}

bool beauty_color_db::seedInto(kit::Database& db) {
    // Positions start at 1 and follow kSeed order: beauty_smart.jpg gets 1 and beauty_vale.jpg
    // gets 8.
    int position = 1;
    for (const SeedLook& look : kSeed) {
        // Replace makes a rerun rewrite the same eight rows instead of failing on the primary key.
        if (!db.executeUpdate("replace into colorInformation_class_1(colorImageName, colorName, colorDefaultFrame, "
                              "colorFlag, colorId, colorPosition, colorPushId) values(?, ?, ?, ?, ?, ?, ?)",
                              look.key, look.name, look.defaultFrame, "1", look.id, position++, look.pushId)) {
            kit::Log::warning("colour looks: seeding failed: " + db.lastErrorMessage());
            // Stops at the first failed row; the caller's transaction decides whether the earlier
            // rows stay.
            return false;
        }
    }
    return true;
}

void beauty_color_db::create_color_db() {
    if (auto db = material_store::open()) {
        for (const char* cls : kClasses) {
            const std::string table = std::string("colorInformation") + cls;
            material_store::createMissingTable(*db, table, createStatement(table));
        }
    }
    // Stops at the first committed seeding.
    for (int attempt = 0; attempt < 3; ++attempt)
        if (insert_data_into_color_manager()) break;
}

void beauty_color_db::check_color_update() {
    for (int attempt = 0; attempt < 3; ++attempt) {
        auto db = material_store::open();
        // A failed open, or a transaction that did not start, uses up a try without a log line.
        if (!db) continue;
        kit::Transaction transaction(*db, kit::Database::TransactionKind::Immediate);
        if (!transaction.active()) continue;
        bool ok = true;
        for (const char* cls : kClasses)
            ok = db->executeUpdate("drop table if exists colorInformation" + std::string(cls)) && ok;
        for (const char* cls : kClasses)
            ok = db->executeUpdate(createStatement(std::string("colorInformation") + cls)) && ok;
        // Returns only after the commit; otherwise the loop tries again on a fresh connection.
        if (ok && seedInto(*db) && transaction.commit()) return;
        kit::Log::warning("colour looks: the upgrade step was rolled back: " + db->lastErrorMessage());
    }
}

bool beauty_color_db::insert_data_into_color_manager() {
    auto db = material_store::open();
    if (!db) return false;
    kit::Transaction transaction(*db);
    // An inactive transaction or a failed row returns false before the commit.
    if (!transaction.active() || !seedInto(*db)) return false;
    return transaction.commit();
}

// The archive names seed the all-names map, which later loads only add to.
beauty_color_db::beauty_color_db() : color_all_name_dic(material_store::readTextArchive(nameArchivePath())) {}

void beauty_color_db::init_color(int variant, const std::string& cls) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Cleared before the class check, so an unknown class or a closed database leaves these
        // maps empty; color_all_name_dic is kept.
        color_name_dic.clear();
        color_pos_dic.clear();
        color_flag_dic.clear();
        color_id_dic.clear();
        color_pushid_dic.clear();
        color_default_dic.clear();
    }
    // The class is checked before it reaches the table name in loadQuery.
    if (!isColorClass(cls)) return;
    auto db = material_store::open();
    if (!db) return;
    auto rows = loadQuery(*db, variant, cls);
    // The lock is taken again only for filling, not during the open and the query.
    std::lock_guard<std::mutex> lock(mutex_);
    for (int n = 0; rows.next(); ++n) {
        const std::string key = rows.text("colorImageName");
        // The position is the zero-based row count in load order, not colorPosition: for class_1,
        // beauty_smart.jpg gets 0 and beauty_vale.jpg gets 7.
        color_pos_dic[key] = n;
        color_name_dic[key] = rows.text("colorName");
        color_default_dic[key] = rows.text("colorDefaultFrame");
        color_flag_dic[key] = rows.text("colorFlag");
        color_id_dic[key] = rows.text("colorId");
        color_pushid_dic[key] = rows.text("colorPushId");
        color_all_name_dic[key] = rows.text("colorName");
    }
}

std::optional<material_store::TextMap> beauty_color_db::return_normal_color_class_name_arry(int variant,
                                                                                          const std::string& cls) {
    kit::Log::debug("class " + cls);
    auto db = material_store::open();
    // No database gives nullopt even for a bad class; a bad class with an open database gives an
    // empty map.
    if (!db) return std::nullopt;
    material_store::TextMap names;
    if (!isColorClass(cls)) return names;
    auto rows = loadQuery(*db, variant, cls);
    while (rows.next()) names[rows.text("colorImageName")] = rows.text("colorName");
    return names;
}

material_store::PlaceMap beauty_color_db::return_color_pos_dic() const {
    // Each getter returns a copy made under the lock, so callers never hold a reference into the
    // guarded maps.
    std::lock_guard<std::mutex> lock(mutex_);
    return color_pos_dic;
}
material_store::TextMap beauty_color_db::return_color_flag_dic() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return color_flag_dic;
}
material_store::TextMap beauty_color_db::return_color_default_frame_dic() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return color_default_dic;
}
material_store::TextMap beauty_color_db::return_color_id_dic() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return color_id_dic;
}
material_store::TextMap beauty_color_db::return_color_pushid_dic() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return color_pushid_dic;
}
material_store::TextMap beauty_color_db::return_color_name_dic() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return color_all_name_dic;
}
