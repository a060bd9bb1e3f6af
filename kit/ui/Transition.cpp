/*
 * Keeps pending transition completions in a queue used only on the main thread. An animated finish
 * enqueues its function and posts a loop task to run it, while flush runs every pending one in
 * order.
 */
#include "kit/ui/Transition.h"

#include <deque>
#include <memory>

#include "kit/foundation/RunLoop.h"

namespace kit::transitions {

namespace {
// Main-thread only, like every view.
std::deque<std::shared_ptr<std::function<void()>>>& queue() {
    static std::deque<std::shared_ptr<std::function<void()>>> q;
    return q;
}

void runOne(const std::shared_ptr<std::function<void()>>& item) {
    auto& q = queue();
    for (auto it = q.begin(); it != q.end(); ++it) {
        // Items are matched by identity and erased before they run. If flush already ran an item,
        // its posted task becomes a no-op, and a function that calls flush cannot run itself
        // twice.
        if (*it == item) {
            q.erase(it);
            if (*item) (*item)();
            return;
        }
    }
}
}  // namespace

void finish(bool animated, std::function<void()> fn) {
    if (!animated) {
        flush();
        if (fn) fn();
        return;
    }
    auto item = std::make_shared<std::function<void()>>(std::move(fn));
    queue().push_back(item);
    RunLoop::current().post([item] { runOne(item); });
}

void flush() {
    while (!queue().empty()) runOne(queue().front());
}

size_t pending() { return queue().size(); }

}  // namespace kit::transitions
