#pragma once
// The environment a test hands a child process (posix_spawn's envp): this process's own, with
// the named variables set to new values or removed.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace razoz::test {

class ChildEnvironment {
public:
    // Each name with its value, or nullopt to leave the variable out.
    using Changes = std::vector<std::pair<std::string, std::optional<std::string>>>;

    explicit ChildEnvironment(const Changes& changes);
    ChildEnvironment(const ChildEnvironment&) = delete;
    ChildEnvironment& operator=(const ChildEnvironment&) = delete;

    // Null-terminated, valid while this lives.
    char* const* envp() { return pointers_.data(); }

private:
    std::vector<std::string> entries_;
    std::vector<char*> pointers_;
};

}  // namespace razoz::test
