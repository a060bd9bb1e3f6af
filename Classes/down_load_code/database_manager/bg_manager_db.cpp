/*
 * Keeps the collage background tables in step with a per-version marker file in Documents. The
 * constructor seeds them only on a fresh database, and check_update drops and rebuilds them once
 * per version. The inner order and download places are then read into maps under the mutex.
 * return_data_from_puzzle_table merges the main table's row order with those two maps through
 * db_manager_base::resort_pos.
 */
#include "Classes/down_load_code/database_manager/bg_manager_db.h"

#include "Classes/down_load_code/database_manager/db_manager_base.h"
#include "kit/data/Database.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"

namespace {

// Each statement uses "if not exists", so running it on an existing database leaves the tables as
// they are; check_update drops them first so these definitions take effect.
constexpr const char* kCreate[] = {
    "create table if not exists puzzleInformation(puzzle_img text primary key, puzzle_flag text, puzzle_pushid text, "
    "puzzle_id text default '00', puzzle_pos integer)",
    "create table if not exists inner_puzzleInformation(puzzle_img text primary key, puzzle_pos integer)",
    "create table if not exists puzzle_pos(puzzle_img text primary key, puzzle_pos integer, puzzle_flag integer)",
};

struct BuiltIn {
    const char* key;
    const char* pushId;
    const char* id;
};
constexpr BuiltIn kBuiltIn[] = {{"", "", ""}};

// Only the marker's existence matters. When the path cannot be formed, nothing is written, and
// every check_update rebuilds the tables.
void writeMarker() {
    if (auto marker = bg_manager_db::versionMarkerPath()) kit::files::writeAtomic(*marker, "");
}

// A name that safeJoin rejects counts as missing.
bool documentsFileExists(const std::string& name) {
    auto path = kit::files::safeJoin(kit::Paths::documents(), name);
    return path && kit::files::exists(*path);
}

}  // namespace

std::optional<std::string> bg_manager_db::versionMarkerPath() {
    return kit::files::safeJoin(kit::Paths::documents(), kit::Bundle::main().version());
}

bg_manager_db::bg_manager_db() {
    if (!kit::files::exists(material_store::databasePath())) {
        // The marker is written before seeding, so the check_update below returns early and keeps
        // the freshly seeded rows.
        writeMarker();
        if (auto db = material_store::open())
            for (const char* sql : kCreate) db->executeUpdate(sql);
        // Up to three tries, stopping at the first committed fill.
        for (int attempt = 0; attempt < 3; ++attempt)
            if (insert_data_into_manager()) break;
    }
    check_update();
    init_inner_table_dic();
    init_down_load_table_dic();
}

void bg_manager_db::check_update() {
    auto marker = versionMarkerPath();
    if (marker && kit::files::exists(*marker)) return;
    // Marked before the rebuild, so when the open below fails, later checks for this version still
    // return early.
    writeMarker();
    {
        auto db = material_store::open();
        if (!db) return;
        for (const char* table : {"puzzleInformation", "inner_puzzleInformation", "puzzle_pos"})
            db->executeUpdate("drop table if exists " + std::string(table));
        for (const char* sql : kCreate) db->executeUpdate(sql);
    }
    insert_data_into_manager();
}

bool bg_manager_db::insert_data_into_manager() {
    auto db = material_store::open();
    if (!db) return false;
    // Commit is reached only when every insert succeeded; the first failing insert returns false
    // without committing.
    kit::Transaction transaction(*db);
    if (!transaction.active()) return false;
    int index = 0;
    for (const BuiltIn& item : kBuiltIn) {
        // Each entry gets flag '1' and its index in kBuiltIn as puzzle_pos, starting at 0.
        if (!db->executeUpdate("insert into puzzleInformation(puzzle_img,puzzle_flag,puzzle_pushid,puzzle_id,puzzle_pos) "
                               "values(?, '1', ?, ?, ?)",
                               item.key, item.pushId, item.id, index++))
            return false;
    }
    return transaction.commit();
}

void bg_manager_db::init_inner_table_dic() {
    material_store::KeyAtMap inner;
    if (auto db = material_store::open()) {
        auto rows = db->executeQuery("select * from inner_puzzleInformation");
        while (rows.next()) inner[static_cast<int>(rows.integer("puzzle_pos"))] = rows.text("puzzle_img");
    }
    // The query runs outside the mutex. A database that cannot be opened leaves an empty map.
    std::lock_guard<std::mutex> lock(mutex_);
    innerPlaces_ = std::move(inner);
}

void bg_manager_db::init_down_load_table_dic() {
    material_store::KeyAtMap places;
    if (auto db = material_store::open()) {
        auto rows = db->executeQuery("select * from puzzle_pos");
        while (rows.next()) {
            const std::string key = rows.text("puzzle_img");
            // A row counts only with its own file present and flag 1. Of the five aspect variants,
            // 1, 3 or 5 must exist: three present keeps it, two drops it. The stored place is used
            // unchanged.
            if (!documentsFileExists(key) || rows.integer("puzzle_flag") != 1) continue;
            int present = 0;
            for (int code : material_store::aspectCodes())
                if (documentsFileExists(std::to_string(code) + key)) ++present;
            if (present == 1 || present == 3 || present == 5)
                places[static_cast<int>(rows.integer("puzzle_pos"))] = key;
        }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    downloadPlaces_ = std::move(places);
}

// Rows are numbered from 0 in query order. With rows A, B, C and download place 1 -> C, the merge
// gives A 0, C 1, B 2.
void bg_manager_db::return_data_from_puzzle_table() {
    auto db = material_store::open();
    if (!db) return;
    auto rows = db->executeQuery("select * from puzzleInformation");
    if (!rows.ok()) return;
    // The maps are cleared only after the query succeeds, so a failed open or query keeps the
    // previous set.
    std::lock_guard<std::mutex> lock(mutex_);
    pushIds_.clear();
    ids_.clear();
    flags_.clear();
    material_store::KeyAtMap order;
    material_store::PlaceMap index;
    for (int k = 0; rows.next(); ++k) {
        const std::string key = rows.text("puzzle_img");
        pushIds_[key] = rows.text("puzzle_pushid");
        ids_[key] = rows.text("puzzle_id");
        flags_[key] = rows.text("puzzle_flag");
        order[k] = key;
        index[key] = k;
    }
    positions_ = db_manager_base::resort_pos(downloadPlaces_, innerPlaces_, order, index);
}

material_store::TextMap bg_manager_db::return_puzzle_bg_pushid_dic() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pushIds_;
}
material_store::TextMap bg_manager_db::return_puzzle_bg_id_dic() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return ids_;
}
material_store::PlaceMap bg_manager_db::return_puzzle_bg_pos_dic() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return positions_;
}
material_store::TextMap bg_manager_db::return_puzzle_bg_flag_dic() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return flags_;
}
