#include "Classes/down_load_code/database_manager/material_store.h"

#include <algorithm>
#include <climits>

#include "kit/data/Database.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/KeyedArchive.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/Value.h"

namespace material_store {
namespace {
// Long enough for another connection's seeding transaction to end.
constexpr int kBusyWaitMs = 5000;

// The connection of the pass running on this thread, if any (see PassConnection).
thread_local std::shared_ptr<kit::Database> tPassConnection;
thread_local bool tInPass = false;

std::shared_ptr<kit::Database> openNew() {
    const std::string path = databasePath();
    // SQLite would make the file (and its journals, which copy its mode) world-readable.
    if (!kit::files::exists(path)) kit::files::ensurePrivateFile(path);
    auto db = std::make_shared<kit::Database>(path);
    db->setBusyTimeout(kBusyWaitMs);
    // Seeding and upgrade steps run the same statement for row after row on one connection.
    db->setShouldCacheStatements(true);
    if (!db->open()) {
        kit::Log::warning("material database: cannot open: " + db->lastErrorMessage());
        return nullptr;
    }
    // A read-only file keeps its journal mode; its statements fail on their own.
    auto mode = db->executeQuery("pragma journal_mode=WAL");
    (void)mode;
    // With the log, a commit needs no flush of its own: the checkpoints flush. An app crash
    // loses nothing; a power cut at most the last commits, never the file's consistency.
    db->executeUpdate("pragma synchronous=NORMAL");
    return db;
}
}  // namespace

std::string databasePath() { return documentsFile("vexa_image_database1124_201302171.db"); }

std::string materialFolder() { return documentsFile("vexa_camera_support_dir"); }

std::string documentsFile(std::string_view name) { return kit::files::join(kit::Paths::documents(), name); }

std::shared_ptr<kit::Database> open() {
    if (!tInPass) return openNew();
    // A pass whose first opening failed tries again at its next step.
    if (!tPassConnection) tPassConnection = openNew();
    return tPassConnection;
}

PassConnection::PassConnection() : owner_(!tInPass) { tInPass = true; }

PassConnection::~PassConnection() {
    if (!owner_) return;
    tInPass = false;
    tPassConnection.reset();
}

bool createMissingTable(kit::Database& db, std::string_view table, std::string_view sql) {
    return db.tableExists(table) || db.executeUpdate(sql);
}

bool materialFileExists(std::string_view name) {
    auto path = kit::files::safeJoin(materialFolder(), name);
    return path && kit::files::exists(*path);
}

const std::vector<int>& aspectCodes() {
    static const std::vector<int> codes = {11, 34, 43, 169, 916};
    return codes;
}

int aspectFilesPresent(std::string_view key) {
    int present = 0;
    for (int code : aspectCodes())
        if (materialFileExists(std::to_string(code) + std::string(key))) ++present;
    return present;
}

int intValue(const kit::Value& value) {
    auto clamp = [](long long n) { return static_cast<int>(std::clamp<long long>(n, INT_MIN, INT_MAX)); };
    if (auto n = value.asInt()) return clamp(*n);
    const std::string* text = value.asString();
    if (!text) return 0;
    size_t i = 0;
    while (i < text->size() && ((*text)[i] == ' ' || (*text)[i] == '\t')) ++i;
    bool negative = false;
    if (i < text->size() && ((*text)[i] == '-' || (*text)[i] == '+')) negative = (*text)[i++] == '-';
    long long n = 0;
    for (; i < text->size() && (*text)[i] >= '0' && (*text)[i] <= '9'; ++i) {
        if (n > 100000000000LL) break;  // far beyond any place; no overflow
        n = n * 10 + ((*text)[i] - '0');
    }
    return clamp(negative ? -n : n);
}

TextMap readTextArchive(const std::string& path) {
    TextMap out;
    if (!kit::files::exists(path)) return out;
    auto root = kit::KeyedArchive::unarchiveObjectWithFile(path);
    const kit::ValueDict* dict = root ? root->asDict() : nullptr;
    if (!dict) return out;
    for (const auto& [key, value] : *dict)
        if (const std::string* text = value.asString()) out.emplace(key, *text);
    return out;
}

bool writeTextArchive(const std::string& path, const TextMap& map) {
    kit::ValueDict dict;
    for (const auto& [key, value] : map) dict.emplace(key, kit::Value(value));
    const kit::Value root(std::move(dict));
    // Every editor opening rewrites the same names: an archive that already holds these very
    // bytes is left alone, which spares a flush to the disk each time.
    if (auto held = kit::files::read(path); held && *held == root.toJson()) return true;
    if (kit::KeyedArchive::archiveRootObject(root, path)) return true;
    kit::Log::warning("material archive: cannot write " + path);
    return false;
}

void loadNumbered(std::mutex& lock, const std::string& query, const std::string& prefix, const NumberedMaps& maps) {
    auto db = open();
    if (!db) return;
    auto rows = db->executeQuery(query);
    if (!rows.ok()) return;
    const std::string keyAt = prefix + "ImageName", nameAt = prefix + "Name", flagAt = prefix + "Flag",
                      idAt = prefix + "Id", pushIdAt = prefix + "PushId", positionAt = prefix + "Position";
    std::lock_guard<std::mutex> guard(lock);
    maps.positions.clear();
    maps.names.clear();
    maps.flags.clear();
    maps.pushIds.clear();
    for (int k = 1; rows.next(); ++k) {
        const std::string key = rows.text(keyAt);
        // Every listed item keeps its name, the four-piece frames too.
        maps.allNames[key] = rows.text(nameAt);
        maps.names[key] = rows.text(nameAt);
        maps.flags[key] = rows.text(flagAt);
        maps.ids[key] = rows.text(idAt);
        maps.pushIds[key] = rows.text(pushIdAt);
        maps.positions[key] = k;
        maps.maxPos = static_cast<int>(rows.integer(positionAt));
    }
}

void replacePositions(const std::string& prefix, const std::vector<std::string>& keys,
                      const std::vector<kit::Value>& places, const std::vector<kit::Value>& saveFlags) {
    auto db = open();
    if (!db || !db->executeUpdate("delete from " + prefix + "_position")) return;
    const std::string replace = "replace into " + prefix + "_position(" + prefix + "ImageName, " + prefix +
                                "Position, " + prefix + "_save_flag) values(?, ?, ?)";
    for (size_t i = 0; i < keys.size() && i < places.size() && i < saveFlags.size(); ++i) {
        const int place = intValue(places[i]);
        if (place == 0 || place == 9999) continue;
        if (!db->executeUpdate(replace, keys[i], place, intValue(saveFlags[i]))) return;
    }
}

void loadAllFlags(std::mutex& lock, const std::string& prefix, TextMap& flags) {
    auto db = open();
    if (!db) return;
    auto rows = db->executeQuery("select * from " + prefix + "Information");
    if (!rows.ok()) return;
    std::lock_guard<std::mutex> guard(lock);
    flags.clear();
    while (rows.next()) flags[rows.text(prefix + "ImageName")] = rows.text(prefix + "Flag");
}

KeyAtMap readPlaces(kit::Database* db, const std::string& prefix, bool logRows) {
    KeyAtMap places;
    if (!db) return places;
    auto rows = db->executeQuery("select " + prefix + "ImageName, " + prefix + "Position, " + prefix +
                                 "_save_flag from " + prefix + "_position");
    while (rows.next()) {
        const std::string key = rows.text(0);
        if (logRows) kit::Log::debug(prefix + "_position:" + rows.text(1) + " " + prefix + "ImageName:" + key);
        if (!materialFileExists(key)) continue;
        const auto saveFlag = rows.integer(2);
        bool take = saveFlag == 2;
        if (saveFlag == 1) {
            const int present = aspectFilesPresent(key);
            take = present == 1 || present >= 3;
        }
        if (take) places[static_cast<int>(rows.integer(1)) - 1] = key;
    }
    return places;
}

}  // namespace material_store
