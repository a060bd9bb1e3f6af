/*
 * Keeps the single strip maker behind its own mutex and builds strips through it; while no maker
 * is installed, no strip is built. makeHeld stores a newly built strip into the caller's weak
 * handle under the caller's lock, and copyMaps fills an order's maps under the lock that guards
 * them.
 */
#include "Classes/down_load_code/material_strip.h"

#include <mutex>

namespace material_strips {
namespace {

std::mutex& makerMutex() {
    static std::mutex m;
    return m;
}
Maker& maker() {
    static Maker m;
    return m;
}

}  // namespace

void setMaker(Maker m) {
    std::lock_guard lock(makerMutex());
    maker() = std::move(m);
}

std::shared_ptr<material_strip> make(const material_strip_order& order) {
    Maker m;
    {
        std::lock_guard lock(makerMutex());
        m = maker();
    }
    // The maker is copied and then called after makerMutex is released, so a maker that calls make
    // or setMaker again cannot deadlock, and a slow build never blocks setMaker.
    return m ? m(order) : nullptr;
}

std::shared_ptr<material_strip> makeHeld(const material_strip_order& order, std::mutex& lock,
                                         std::weak_ptr<material_strip>& held, const std::function<void()>& alsoLocked) {
    // The strip is built before the caller's lock is taken, so the manager's lock is held only for
    // the assignment and alsoLocked.
    auto made = make(order);
    if (!made) return nullptr;
    std::lock_guard guard(lock);
    held = made;
    if (alsoLocked) alsoLocked();
    return made;
}

}  // namespace material_strips

void material_strip_order::copyMaps(std::mutex& lock, const material_store::PlaceMap& p,
                                    const material_store::TextMap& n, const material_store::TextMap& f) {
    std::lock_guard guard(lock);
    pos = p;
    name = n;
    flag = f;
}
