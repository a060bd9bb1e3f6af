#pragma once
// File helpers. Names that come from outside input pass through isSafeName/safeJoin.
// What the app keeps is its user's alone: folders are made 0700 and files written 0600
// unless a caller asks otherwise on purpose.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit::files {

// A plain file name: [A-Za-z0-9._-], not "." or "..", no "..", 1..255 bytes.
bool isSafeName(std::string_view name);
// root + "/" + name when name is safe, else nothing.
std::optional<std::string> safeJoin(std::string_view root, std::string_view name);
// Joins with exactly one "/" between the parts.
std::string join(std::string_view dir, std::string_view name);

bool exists(const std::string& path);
bool isDirectory(const std::string& path);
// mkdir -p; mode applies to the folders it creates.
bool makeDirectories(const std::string& path, unsigned mode = 0700);
// Creates an empty file 0600 when it is missing, or narrows an existing regular file to 0600
// (for files another library creates later, such as SQLite's). False when the path is no
// regular file or cannot be opened.
bool ensurePrivateFile(const std::string& path);
std::optional<std::string> read(const std::string& path);
// At most `most` bytes from the start of a regular file (nothing for anything else); opening
// never waits on a pipe. For readers that need only a file's head, such as a picture's header.
std::optional<std::string> readStart(const std::string& path, uint64_t most);
// Writes to a temporary name beside the target, then renames it over the target. Readers
// never see a torn file either way; `durable` also flushes the data to disk before the rename
// (skip it only for hot, expendable files such as the event log rewritten per event).
// The file gets exactly `mode`, whatever the umask and the replaced file's mode were.
bool writeAtomic(const std::string& path, std::string_view data, unsigned mode = 0600, bool durable = true);
bool copy(const std::string& from, const std::string& to);
bool move(const std::string& from, const std::string& to);
bool remove(const std::string& path);        // a file or an empty folder; true when gone
bool removeAll(const std::string& path);     // recursively; true when gone
std::optional<uint64_t> size(const std::string& path);
std::optional<uint64_t> freeSpace(const std::string& path);
// Names (not paths) of the entries of a folder, sorted.
std::vector<std::string> list(const std::string& dir);

}  // namespace kit::files
