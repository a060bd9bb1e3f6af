#pragma once
// What every material table class shares: the paths of the material database, the material
// folder and the archives beside them, one fresh connection per operation (one for a whole
// pass inside a PassConnection), and the keyed archives of names and flags. No connection
// outlives the operation or pass that opened it.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kit {
class Database;
class Value;
}

namespace material_store {

using TextMap = std::map<std::string, std::string>;
using PlaceMap = std::map<std::string, int>;   // item key -> place in the strip
using KeyAtMap = std::map<int, std::string>;   // place or row number -> item key

// Documents/"vexa_image_database1124_201302171.db".
std::string databasePath();
// Documents/"vexa_camera_support_dir".
std::string materialFolder();
// Documents/<name>: the archives beside the database.
std::string documentsFile(std::string_view name);

// A new connection on the database, opened with a busy wait and write-ahead logging, so
// that readers never see a writer's half-done transaction. Nothing (logged) when it cannot
// be opened; the connection closes when the last pointer goes. Inside a PassConnection on
// the same thread, the pass's connection instead.
std::shared_ptr<kit::Database> open();

// While one lives, open() on its thread hands out one shared connection: a pass of many
// steps opens the database once, and the log is written back into the file once, when the
// last connection closes, instead of after every step. Nested ones use the outer one's.
class PassConnection {
public:
    PassConnection();
    ~PassConnection();
    PassConnection(const PassConnection&) = delete;
    PassConnection& operator=(const PassConnection&) = delete;

private:
    bool owner_ = false;
};

// Runs a create statement (one without "if not exists") only when the table is missing, so
// that a pass over an existing database logs no failure for what it expects to fail.
bool createMissingTable(kit::Database& db, std::string_view table, std::string_view sql);

// True when the plain name is a file in the material folder; an unsafe name is never there.
bool materialFileExists(std::string_view name);
// The number of files <code><key> present in the material folder, for the five aspect codes.
int aspectFilesPresent(std::string_view key);
// The aspect codes of frame pictures, in the order the tables test them.
const std::vector<int>& aspectCodes();

// The integer a catalogue value stands for: a number (truncated), or the leading decimal
// integer of a text ("12ab" is 12), held to the range of int; 0 for anything else.
int intValue(const kit::Value& value);

// An archive of text to text; empty when the file is missing or unreadable.
TextMap readTextArchive(const std::string& path);
// Replaces the whole archive (atomically); false, logged, when it cannot be written.
bool writeTextArchive(const std::string& path, const TextMap& map);

// The maps a numbered load fills; frames and free-collage frames are read alike.
struct NumberedMaps {
    PlaceMap& positions;
    TextMap &names, &allNames, &flags, &ids, &pushIds;
    int& maxPos;
};
// Each row of the query, numbered from 1 in its order, by its "<prefix>ImageName": under
// `lock` the positions, names, flags and push ids are replaced (ids and all names are only
// added to). Nothing changes when the table cannot be read.
void loadNumbered(std::mutex& lock, const std::string& query, const std::string& prefix, const NumberedMaps& maps);
// The catalogue's places replace "<prefix>_position" (rows placed 0 or 9999 left out); the
// first failed write stops it.
void replacePositions(const std::string& prefix, const std::vector<std::string>& keys,
                      const std::vector<kit::Value>& places, const std::vector<kit::Value>& saveFlags);
// Every row's "<prefix>Flag" of "<prefix>Information" replaces `flags`, under `lock`.
void loadAllFlags(std::mutex& lock, const std::string& prefix, TextMap& flags);
// The places of "<prefix>_position" whose material is usable: saved whole (flag 2), or
// downloaded (flag 1) with one or at least three of its aspect files present. Each row read
// is logged at debug level when `logRows`. Empty without a database.
KeyAtMap readPlaces(kit::Database* db, const std::string& prefix, bool logRows = false);

}  // namespace material_store
