/*
 * Observers live as entries in a mutex-guarded vector, each with a unique id and a shared_ptr to
 * its handler. An Observation token removes its entry by id. post copies the matching handlers
 * under the lock and calls them outside it, so a handler may add or remove observers, or post
 * again, without deadlocking.
 */
#include "kit/foundation/NotificationCenter.h"

#include <algorithm>

namespace kit {

Observation& Observation::operator=(Observation&& o) noexcept {
    if (this != &o) {
        // Unregisters what this token held before taking over the other one's; the source is
        // emptied so its destructor removes nothing.
        reset();
        center_ = o.center_;
        id_ = o.id_;
        o.center_ = nullptr;
        o.id_ = 0;
    }
    return *this;
}

void Observation::reset() {
    if (center_) center_->remove(id_);
    center_ = nullptr;
    id_ = 0;
}

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter* center = new NotificationCenter;  // lives for the process
    return *center;
}

Observation NotificationCenter::addObserver(const std::string& name, Handler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    uint64_t id = nextId_++;
    entries_.push_back({id, name, std::make_shared<Handler>(std::move(handler))});
    return Observation(this, id);
}

void NotificationCenter::remove(uint64_t id) {
    // Declared before the lock, so it is destroyed after the unlock: the handler's captures may
    // hold Observations whose destruction calls remove again.
    std::shared_ptr<Handler> dropped;  // released outside the lock
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::find_if(entries_.begin(), entries_.end(), [id](auto& e) { return e.id == id; });
    if (it != entries_.end()) {
        dropped = it->handler;
        entries_.erase(it);
    }
}

void NotificationCenter::post(const std::string& name, std::any object, UserInfo userInfo) {
    post(Notification{name, std::move(object), std::move(userInfo)});
}

void NotificationCenter::post(const Notification& n) {
    std::vector<std::pair<uint64_t, std::shared_ptr<Handler>>> targets;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& e : entries_)
            if (e.name == n.name) targets.emplace_back(e.id, e.handler);
    }
    for (auto& [id, handler] : targets) {
        bool stillThere;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Rechecked for each handler, so an observer removed by an earlier handler of the same
            // post is not called.
            stillThere = std::any_of(entries_.begin(), entries_.end(), [id = id](auto& e) { return e.id == id; });
        }
        if (stillThere) (*handler)(n);
    }
}

size_t NotificationCenter::observerCount(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::count_if(entries_.begin(), entries_.end(), [&](auto& e) { return e.name == name; });
}

}  // namespace kit
