/*
 * Keeps one JSON file of typed values per name in the preferences folder, with registered defaults
 * layered underneath in memory only. Reads and writes take the mutex and call loadLocked first, so
 * the file is read lazily on first access and its path fixed then. resetForHome clears that state
 * so the next access reads again. Setters change only memory and mark dirty_; synchronize writes
 * the values, moving an unreadable file aside before replacing it.
 */
#include "kit/foundation/UserDefaults.h"

#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"

namespace kit {

UserDefaults& UserDefaults::standard() {
    // Never deleted, so it can still be used during static destruction.
    static UserDefaults* shared = new UserDefaults("razoz");  // lives for the process
    return *shared;
}

void UserDefaults::resetForHome() {
    auto& d = standard();
    // Registered defaults are cleared too, so callers must register them again after a reset.
    std::lock_guard<std::mutex> lock(d.mutex_);
    d.resetLocked();
}

UserDefaults::UserDefaults(std::string name) : name_(std::move(name)) {
    // A name that fails the plain-file-name check is replaced with the built-in one, so
    // construction never fails.
    if (!files::isSafeName(name_ + ".json")) {
        Log::error("user defaults name is not a plain file name; using \"razoz\"");
        name_ = "razoz";
    }
}

// name_ is kept; path_ is recomputed at the next load because the home may have changed.
void UserDefaults::resetLocked() {
    loaded_ = false;
    corrupt_ = false;
    dirty_ = false;
    path_.clear();
    values_.clear();
    registered_.clear();
}

void UserDefaults::loadLocked() const {
    // loaded_ is set before any file access, so a missing or broken file is tried only once, not
    // on every call.
    if (loaded_) return;
    loaded_ = true;
    path_ = files::join(Paths::preferences(), name_ + ".json");
    // No file is the normal first-run case: values stay empty and corrupt_ stays false.
    if (!files::exists(path_)) return;
    auto text = files::read(path_);
    std::optional<Value> root;
    if (text) root = Value::fromJson(*text);
    // Only a top-level JSON object is accepted; a file holding an array or a bare number counts as
    // corrupt, like one that fails to parse.
    if (root && root->asDict()) {
        values_ = *root->asDict();
        return;
    }
    // Until a value is set, dirty_ stays false and synchronize writes nothing, so the file stays
    // as it is.
    corrupt_ = true;
    Log::warning("user defaults file " + path_ + (text ? " is corrupt" : " cannot be read") +
                 "; starting empty and keeping the file until a value is set");
}

void UserDefaults::registerDefaults(const ValueDict& defaults) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Plain assignment lets a later registration replace an earlier one for the same key.
    for (auto& [k, v] : defaults) registered_[k] = v;
}

std::optional<Value> UserDefaults::objectForKey(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    loadLocked();
    // A stored value hides the registered one even when its type differs, so stringForKey gives
    // nothing for a stored number over a registered string.
    if (auto it = values_.find(key); it != values_.end()) return it->second;
    if (auto it = registered_.find(key); it != registered_.end()) return it->second;
    return std::nullopt;
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
    auto v = objectForKey(key);
    if (v && v->asString()) return *v->asString();
    return std::nullopt;
}

std::optional<ValueArray> UserDefaults::arrayForKey(const std::string& key) const {
    auto v = objectForKey(key);
    if (v && v->asArray()) return *v->asArray();
    return std::nullopt;
}

std::optional<ValueDict> UserDefaults::dictionaryForKey(const std::string& key) const {
    auto v = objectForKey(key);
    if (v && v->asDict()) return *v->asDict();
    return std::nullopt;
}

std::optional<Bytes> UserDefaults::dataForKey(const std::string& key) const {
    auto v = objectForKey(key);
    if (v && v->asData()) return *v->asData();
    return std::nullopt;
}

std::optional<double> UserDefaults::dateForKey(const std::string& key) const {
    auto v = objectForKey(key);
    return v ? v->asDate() : std::nullopt;
}

bool UserDefaults::boolForKey(const std::string& key) const {
    auto v = objectForKey(key);
    // Only a stored Bool counts; an integer 1 gives false here.
    return v ? v->asBool().value_or(false) : false;
}

long long UserDefaults::integerForKey(const std::string& key) const {
    auto v = objectForKey(key);
    // A stored double is truncated toward zero (2.9 gives 2), and one out of range gives 0.
    return v ? v->asInt().value_or(0) : 0;
}

double UserDefaults::doubleForKey(const std::string& key) const {
    auto v = objectForKey(key);
    return v ? v->asDouble().value_or(0.0) : 0.0;
}

void UserDefaults::setObject(const std::string& key, Value value) {
    std::lock_guard<std::mutex> lock(mutex_);
    loadLocked();
    // Removing a key makes any registered default visible again. dirty_ is set even when nothing
    // changed, so the next synchronize writes.
    if (value.isNull()) values_.erase(key);
    else values_[key] = std::move(value);
    dirty_ = true;
}

void UserDefaults::removeObjectForKey(const std::string& key) { setObject(key, Value()); }

bool UserDefaults::synchronize() {
    std::lock_guard<std::mutex> lock(mutex_);
    loadLocked();
    // With nothing set since the last write this returns true without touching the disk, even when
    // the file is corrupt.
    if (!dirty_) return true;
    if (!files::makeDirectories(path_.substr(0, path_.rfind('/')))) {
        Log::warning("cannot make the preferences folder");
        return false;
    }
    if (corrupt_) {
        // The unreadable file may still be worth something to a person: keep it aside.
        const std::string aside = path_ + ".corrupt";
        // A failed move is accepted only when the file no longer exists; otherwise the write stops
        // so the unreadable file is not replaced.
        if (!files::move(path_, aside) && files::exists(path_)) {
            Log::warning("cannot move the unreadable user defaults aside; not overwriting " + path_);
            return false;
        }
        corrupt_ = false;
    }
    // On failure dirty_ stays true, so a later synchronize tries again.
    if (!files::writeAtomic(path_, Value(values_).toJson(true), 0600)) return false;
    dirty_ = false;
    return true;
}

ValueDict UserDefaults::dictionaryRepresentation() const {
    std::lock_guard<std::mutex> lock(mutex_);
    loadLocked();
    // Stored values overwrite registered ones key by key, the same precedence as objectForKey.
    ValueDict out = registered_;
    for (auto& [k, v] : values_) out[k] = v;
    return out;
}

std::string UserDefaults::filePath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    loadLocked();
    return path_;
}

}  // namespace kit
