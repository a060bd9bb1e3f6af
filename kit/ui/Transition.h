#pragma once
// Animated transitions (push, pop, present, dismiss, animations) finish on the next
// loop turn; a new transition first finishes the ones still pending, in order.
#include <functional>

namespace kit::transitions {

// Runs fn on the next turn of the current loop (or now when `animated` is false).
void finish(bool animated, std::function<void()> fn);
// Runs every pending finish now.
void flush();
// Pending finishes (tests and the host wait for zero).
size_t pending();

}  // namespace kit::transitions
