// Builds one of the bundle's SQLite databases from an SQL script.
//
//   resgen_db --sql SCRIPT --out DATABASE [--text NAME=FILE]...
//
// The script runs in one transaction on a fresh file, which then replaces DATABASE, so a
// failed build never leaves a half-filled database behind. A script can read a --text file
// with resource_text('NAME'), e.g. to fill a lookup table with a generated table.
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

namespace {

// Returns the file's bytes unchanged, or nullopt if it cannot be opened or reading fails; an empty
// file yields an empty string.
std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return out.str();
}

using Texts = std::map<std::string, std::string>;

// Runs as the SQL function resource_text. Its user data is the name-to-content map registered in
// build. A NULL argument or a name with no matching --text raises an SQL error, which fails the
// script.
void resourceText(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const auto* texts = static_cast<const Texts*>(sqlite3_user_data(ctx));
    const auto* name = argc == 1 ? sqlite3_value_text(argv[0]) : nullptr;
    if (!name) {
        sqlite3_result_error(ctx, "resource_text needs a name", -1);
        return;
    }
    auto it = texts->find(reinterpret_cast<const char*>(name));
    if (it == texts->end()) {
        std::string msg = std::string("no --text given for ") + reinterpret_cast<const char*>(name);
        sqlite3_result_error(ctx, msg.c_str(), -1);
        return;
    }
    // SQLITE_STATIC needs the string to outlive the statement; main keeps the map alive and
    // unchanged until build returns.
    sqlite3_result_text(ctx, it->second.data(), static_cast<int>(it->second.size()), SQLITE_STATIC);
}

// Exit code 2 marks bad arguments; build and I/O failures return 1.
int usage() {
    std::fprintf(stderr, "usage: resgen_db --sql SCRIPT --out DATABASE [--text NAME=FILE]...\n");
    return 2;
}

// Writes into the file at path; main passes a freshly removed temp file. The && chain stops at the
// first failing step, and error then holds that step's message.
bool build(const std::string& script, const std::string& path, const Texts& texts) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // Open can fail yet still set db, so it is closed either way; closing a null handle does
        // nothing.
        std::fprintf(stderr, "resgen_db: cannot create %s: %s\n", path.c_str(), db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return false;
    }
    // The cast only fits the void* user-data slot; resourceText never writes to the map.
    sqlite3_create_function(db, "resource_text", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                            const_cast<Texts*>(&texts), resourceText, nullptr, nullptr);
    char* error = nullptr;
    bool ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, &error) == SQLITE_OK &&
              sqlite3_exec(db, script.c_str(), nullptr, nullptr, &error) == SQLITE_OK &&
              sqlite3_exec(db, "COMMIT", nullptr, nullptr, &error) == SQLITE_OK;
    if (!ok) std::fprintf(stderr, "resgen_db: %s\n", error ? error : sqlite3_errmsg(db));
    sqlite3_free(error);
    // Closing without a COMMIT drops the open transaction. A failed close also counts as a failed
    // build.
    if (sqlite3_close(db) != SQLITE_OK) ok = false;
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::string sqlPath, outPath;
    std::map<std::string, std::string> textFiles;
    // Arguments are read in flag-value pairs, so a trailing flag with no value is a usage error. A
    // repeated flag or --text name keeps the last value.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 >= argc) return usage();
        std::string value = argv[++i];
        if (arg == "--sql") {
            sqlPath = value;
        } else if (arg == "--out") {
            outPath = value;
        } else if (arg == "--text") {
            auto eq = value.find('=');
            if (eq == std::string::npos || eq == 0) return usage();
            // The split is at the first '=', so "t=a=b.txt" maps name t to file "a=b.txt".
            textFiles[value.substr(0, eq)] = value.substr(eq + 1);
        } else {
            return usage();
        }
    }
    if (sqlPath.empty() || outPath.empty()) return usage();

    auto script = readFile(sqlPath);
    if (!script) {
        std::fprintf(stderr, "resgen_db: cannot read %s\n", sqlPath.c_str());
        return 1;
    }
    Texts texts;
    for (const auto& [name, file] : textFiles) {
        auto text = readFile(file);
        if (!text) {
            std::fprintf(stderr, "resgen_db: cannot read %s\n", file.c_str());
            return 1;
        }
        texts[name] = std::move(*text);
    }

    std::error_code ec;
    std::filesystem::path out(outPath);
    // A failure here is ignored; it surfaces when the database file cannot be created.
    if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path(), ec);
    const std::string temp = outPath + ".tmp";
    // A leftover temp file from an earlier run would otherwise receive the script on top of its
    // old tables.
    std::filesystem::remove(temp, ec);
    if (!build(*script, temp, texts)) {
        std::filesystem::remove(temp, ec);
        return 1;
    }
    // Rename replaces any existing DATABASE, so readers see either the old file or the complete
    // new one.
    std::filesystem::rename(temp, out, ec);
    if (ec) {
        std::fprintf(stderr, "resgen_db: cannot move %s into place: %s\n", temp.c_str(), ec.message().c_str());
        std::filesystem::remove(temp, ec);
        return 1;
    }
    return 0;
}
