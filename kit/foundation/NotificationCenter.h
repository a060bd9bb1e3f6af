/*
 * Declares the notification center and its Observation token. addObserver hands back a token that
 * owns the registration, and post delivers to handlers registered under exactly the posted name.
 */
#pragma once
// Named broadcasts, delivered synchronously on the posting thread.
#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kit {

using UserInfo = std::map<std::string, std::any>;

struct Notification {
    std::string name;
    std::any object;
    UserInfo userInfo;
};

class NotificationCenter;

// Keeps an observer registered for as long as it lives (move-only).
class Observation {
public:
    Observation() = default;
    Observation(NotificationCenter* center, uint64_t id) : center_(center), id_(id) {}
    // Starts empty through the default member values, so the move assignment's reset has nothing
    // to remove.
    Observation(Observation&& o) noexcept { *this = std::move(o); }
    Observation& operator=(Observation&& o) noexcept;
    Observation(const Observation&) = delete;
    Observation& operator=(const Observation&) = delete;
    ~Observation() { reset(); }
    void reset();
    bool active() const { return center_ != nullptr; }

private:
    // Not owning: the center must outlive the token, which defaultCenter's never-destroyed
    // instance does.
    NotificationCenter* center_ = nullptr;
    uint64_t id_ = 0;
};

class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;
    static NotificationCenter& defaultCenter();

    // Discarding the result destroys the token at once, unregistering the handler before any post.
    [[nodiscard]] Observation addObserver(const std::string& name, Handler handler);
    void post(const std::string& name, std::any object = {}, UserInfo userInfo = {});
    void post(const Notification& n);
    size_t observerCount(const std::string& name) const;

private:
    friend class Observation;
    void remove(uint64_t id);
    struct Entry {
        uint64_t id;
        std::string name;
        std::shared_ptr<Handler> handler;
    };
    mutable std::mutex mutex_;  // guards entries_, nextId_
    std::vector<Entry> entries_;
    // Ids start at 1 and are not reused within a center.
    uint64_t nextId_ = 1;
};

}  // namespace kit
