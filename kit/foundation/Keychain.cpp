/*
 * Keeps passwords in one JSON file shaped { service: { account: password } }. Each public call
 * takes the file-wide mutex, loads the whole store, changes it in memory and writes all of it back
 * through store. Because of this, concurrent calls in this process cannot lose each other's edits.
 * A store that exists but does not parse to a dictionary reads as holding no items, and the next
 * write first moves it aside to keychain.json.corrupt.
 */
#include "kit/foundation/Keychain.h"

#include <sys/stat.h>

#include <mutex>

#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/Value.h"

namespace kit {
namespace {

std::mutex gMutex;  // serialises every read-modify-write of the store

// Missing and Bad are kept apart because a missing store can simply be written, while an
// unreadable one must first be moved aside.
enum class Load { Ok, Missing, Bad };

// The store: { service: { account: password } }.
Load load(const std::string& path, ValueDict& out) {
    // Cleared first so callers see an empty dictionary on Missing and Bad; setPassword then builds
    // a store holding only the new item.
    out.clear();
    if (!files::exists(path)) return Load::Missing;
    auto text = files::read(path);
    std::optional<Value> root;
    if (text) root = Value::fromJson(*text);
    if (!root || !root->asDict()) {
        Log::warning("the keychain store " + path + " cannot be read");
        return Load::Bad;
    }
    out = *root->asDict();
    return Load::Ok;
}

bool store(const std::string& path, const ValueDict& items, Load previous) {
    const std::string dir = path.substr(0, path.rfind('/'));
    if (!files::makeDirectories(dir, 0700)) return false;
    if (previous == Load::Bad && !files::move(path, path + ".corrupt")) {
        Log::warning("cannot move the unreadable keychain store aside; not overwriting it");
        return false;
    }
    if (!files::writeAtomic(path, Value(items).toJson(), 0600)) return false;
    // Exactly owner read/write, whatever the umask did.
    ::chmod(path.c_str(), 0600);
    return true;
}

}  // namespace

std::string Keychain::filePath() { return files::join(Paths::library(), "keychain.json"); }

bool Keychain::setPassword(const std::string& password, const std::string& service, const std::string& account) {
    std::lock_guard<std::mutex> lock(gMutex);
    const std::string path = filePath();
    ValueDict items;
    Load state = load(path, items);
    // operator[] adds a null entry for a new service, and a service whose value is not a
    // dictionary is replaced by an empty one.
    Value& accounts = items[service];
    if (!accounts.asDict()) accounts = Value(ValueDict{});
    accounts.asDict()->insert_or_assign(account, Value(password));
    return store(path, items, state);
}

std::optional<std::string> Keychain::password(const std::string& service, const std::string& account) {
    std::lock_guard<std::mutex> lock(gMutex);
    ValueDict items;
    if (load(filePath(), items) != Load::Ok) return std::nullopt;
    auto s = items.find(service);
    if (s == items.end()) return std::nullopt;
    const Value* item = s->second.find(account);
    if (!item || !item->asString()) return std::nullopt;
    return *item->asString();
}

bool Keychain::removePassword(const std::string& service, const std::string& account) {
    std::lock_guard<std::mutex> lock(gMutex);
    const std::string path = filePath();
    ValueDict items;
    Load state = load(path, items);
    if (state == Load::Missing) return true;
    if (state == Load::Bad) return false;  // nothing to remove that we could read
    auto s = items.find(service);
    // An unknown service or account already counts as gone, so nothing is written.
    if (s == items.end() || !s->second.find(account)) return true;
    s->second.asDict()->erase(account);
    if (s->second.asDict()->empty()) items.erase(s);
    return store(path, items, state);
}

}  // namespace kit
