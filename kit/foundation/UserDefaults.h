#pragma once
// Small persisted settings: registered defaults (never written) under stored values.
// Stored values live in Library/Preferences/<name>.json of the app home, read on first
// use; synchronize() writes them atomically. Safe from any thread; a set is visible to
// every get at once, before synchronize().
#include <mutex>
#include <optional>
#include <string>

#include "kit/foundation/Value.h"

namespace kit {

class UserDefaults {
public:
    static UserDefaults& standard();
    // Forgets everything the shared instance holds (values and registrations); the next
    // use reads the file of the current home. For tests, after the home changed.
    static void resetForHome();

    // An instance of its own, stored as <name>.json (must be a plain file name).
    explicit UserDefaults(std::string name);
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // Adds (or replaces) registered defaults; they are read under stored values only.
    void registerDefaults(const ValueDict& defaults);

    // The stored value, else the registered one, else nothing.
    std::optional<Value> objectForKey(const std::string& key) const;
    // Nothing when absent or of another type.
    std::optional<std::string> stringForKey(const std::string& key) const;
    std::optional<ValueArray> arrayForKey(const std::string& key) const;
    std::optional<ValueDict> dictionaryForKey(const std::string& key) const;
    std::optional<Bytes> dataForKey(const std::string& key) const;
    std::optional<double> dateForKey(const std::string& key) const;  // seconds since 1970
    // false / 0 when absent or of another type (integers and doubles are both numbers).
    bool boolForKey(const std::string& key) const;
    long long integerForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;

    // A null value removes the key.
    void setObject(const std::string& key, Value value);
    void setString(const std::string& key, std::string value) { setObject(key, Value(std::move(value))); }
    void setBool(const std::string& key, bool value) { setObject(key, Value(value)); }
    void setInteger(const std::string& key, long long value) { setObject(key, Value(value)); }
    void setDouble(const std::string& key, double value) { setObject(key, Value(value)); }
    void setDate(const std::string& key, double secondsSince1970) { setObject(key, Value::date(secondsSince1970)); }
    void setArray(const std::string& key, ValueArray value) { setObject(key, Value(std::move(value))); }
    void setDictionary(const std::string& key, ValueDict value) { setObject(key, Value(std::move(value))); }
    void setData(const std::string& key, Bytes value) { setObject(key, Value(std::move(value))); }
    void removeObjectForKey(const std::string& key);

    // Writes the stored values when they changed since the last write; false when the
    // file could not be written (the values stay in memory).
    bool synchronize();

    // Stored values merged over the registered ones.
    ValueDict dictionaryRepresentation() const;
    // Where the stored values are written (known once loaded).
    std::string filePath() const;

private:
    void loadLocked() const;
    void resetLocked();

    std::string name_;
    mutable std::mutex mutex_;  // guards everything below
    mutable bool loaded_ = false;
    mutable bool corrupt_ = false;  // the file did not read: keep it until a real set
    mutable std::string path_;
    mutable ValueDict values_;
    ValueDict registered_;
    bool dirty_ = false;
};

}  // namespace kit
