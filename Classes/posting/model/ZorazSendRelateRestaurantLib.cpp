/*
 * Keeps the restaurant-choice history file. addRestaurant queues a copy of each choice and, when
 * no writer is running, posts drain to the worker pool. drain pops items one at a time and hands
 * each to addItem, which reads the whole file, updates or appends the entry for that restaurant
 * id, sorts by date and rewrites the file. The queue and the running flag share one mutex.
 * waitUntilWritten blocks on the condition variable until drain finds the queue empty and clears
 * running.
 */
#include "Classes/posting/model/ZorazSendRelateRestaurantLib.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "Classes/restaurant/model/Restaurant.h"
#include "kit/foundation/DateText.h"
#include "kit/foundation/KeyedArchive.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/WorkerPool.h"

namespace {

// One writer at a time, in the order asked: queued items run on one pool task.
struct Serial {
    std::mutex mutex;  // guards queue, running
    std::condition_variable idle;
    std::deque<RelateRestaurantItem> queue;
    bool running = false;
};
Serial& serial() {
    // Heap-allocated and never deleted, so it outlives every static destructor.
    static Serial* s = new Serial();
    return *s;
}

void drain() {
    Serial& s = serial();
    while (true) {
        RelateRestaurantItem item;
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            // running is cleared under the same lock that addRestaurant checks. An item pushed
            // after this point therefore starts a new drain instead of sitting in the queue.
            if (s.queue.empty()) {
                s.running = false;
                s.idle.notify_all();
                return;
            }
            item = s.queue.front();
            s.queue.pop_front();
        }
        // Written outside the lock so new choices can be queued while the file is rewritten.
        ZorazSendRelateRestaurantLib::addItem(item);
    }
}

// A missing or non-numeric shopID gives 0, so all such restaurants share one entry.
long long idValue(const Restaurant& r) { return std::atoll(r.shopID.value_or("").c_str()); }

long long stamp(double date) {
    // The date is formatted as yyyyMMddHHmmss digits in the server zone and read back as an
    // integer, so later times compare greater. Fractions of a second are dropped.
    return std::atoll(kit::DateText::format(date, "yyyyMMddHHmmss", kit::DateText::kServerZone).c_str());
}

}  // namespace

std::string ZorazSendRelateRestaurantLib::path() { return kit::Paths::documents() + "/zoraz-send-relate-restaurant-cache"; }

void ZorazSendRelateRestaurantLib::addRestaurant(const std::shared_ptr<Restaurant>& restaurant, double date) {
    if (!restaurant) return;
    Serial& s = serial();
    bool start = false;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // A copy: the screen may change its record while the worker writes.
        s.queue.push_back({date, std::make_shared<Restaurant>(*restaurant)});
        start = !s.running;
        s.running = true;
    }
    // If the pool refuses the task, the queued choices are dropped and any waiters are released,
    // because no drain would ever clear running.
    if (start && !kit::WorkerPool::shared().post(drain)) {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.running = false;
        s.queue.clear();
        s.idle.notify_all();
    }
}

void ZorazSendRelateRestaurantLib::waitUntilWritten() {
    Serial& s = serial();
    std::unique_lock<std::mutex> lock(s.mutex);
    s.idle.wait(lock, [&] { return !s.running; });
}

std::vector<RelateRestaurantItem> ZorazSendRelateRestaurantLib::load() {
    std::vector<RelateRestaurantItem> list;
    auto root = kit::KeyedArchive::unarchiveObjectWithFile(path());
    const kit::ValueArray* items = root ? root->asArray() : nullptr;
    if (!items) return list;
    for (const auto& v : *items) {
        const kit::ValueDict* d = v.asDict();
        if (!d) continue;
        RelateRestaurantItem item;
        // A missing or non-numeric date leaves relateDate at 0.
        if (auto it = d->find("relateDate"); it != d->end() && it->second.asDouble()) item.relateDate = *it->second.asDouble();
        if (auto it = d->find("restaurant"); it != d->end()) item.restaurant = Restaurant::createWithCoder(it->second);
        list.push_back(std::move(item));
    }
    return list;
}

void ZorazSendRelateRestaurantLib::addItem(const RelateRestaurantItem& item) {
    auto list = load();
    bool matched = false;
    for (auto& stored : list)
        if (stored.restaurant && idValue(*stored.restaurant) == idValue(*item.restaurant)) {
            stored.relateDate = item.relateDate;
            matched = true;
        }
    if (!matched) list.push_back(item);
    sortDescending(list);
    saveToFile(list);
}

void ZorazSendRelateRestaurantLib::sortDescending(std::vector<RelateRestaurantItem>& list) {
    // stable_sort keeps file order among items dated within the same second.
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return stamp(a.relateDate) > stamp(b.relateDate); });
}

bool ZorazSendRelateRestaurantLib::saveToFile(const std::vector<RelateRestaurantItem>& list) {
    kit::ValueArray items;
    for (const auto& item : list) {
        kit::ValueDict d;
        d["relateDate"] = kit::Value(item.relateDate);
        if (item.restaurant) d["restaurant"] = item.restaurant->encodeWithCoder();
        items.push_back(kit::Value(std::move(d)));
    }
    return kit::KeyedArchive::archiveRootObject(kit::Value(std::move(items)), path());
}
