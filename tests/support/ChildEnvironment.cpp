/*
 * Copies each entry of this process's environ unless its name is among the changes, then appends
 * name=value for each change that has a value, and finally lays out the null-terminated pointer
 * array over those copies.
 */
#include "tests/support/ChildEnvironment.h"

#include <algorithm>

extern char** environ;

namespace razoz::test {

ChildEnvironment::ChildEnvironment(const Changes& changes) {
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        const bool changed = std::any_of(changes.begin(), changes.end(), [&](const auto& c) { return c.first == name; });
        if (!changed) entries_.push_back(entry);
    }
    for (const auto& [name, value] : changes)
        if (value) entries_.push_back(name + "=" + *value);
    // The pointers are taken only after entries_ stops growing, because a reallocation would move
    // the strings they point into.
    for (auto& e : entries_) pointers_.push_back(e.data());
    pointers_.push_back(nullptr);
}

}  // namespace razoz::test
