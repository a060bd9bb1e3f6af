#include "kit/graphics/Codecs.h"
#include "kit/graphics/OutsidePicture.h"

namespace kit {

namespace {

// The flag of the thread's innermost DecodeStopScope; nothing outside any.
thread_local const std::atomic<bool>* currentStop = nullptr;

}  // namespace

DecodeStopScope::DecodeStopScope(const std::atomic<bool>& stop) : previous_(currentStop) { currentStop = &stop; }

DecodeStopScope::~DecodeStopScope() { currentStop = previous_; }

namespace codecs {

bool decodeStopRequested() { return currentStop && currentStop->load(std::memory_order_relaxed); }

namespace {
thread_local DecodeWork work;
}  // namespace

DecodeWork& decodeWork() { return work; }

}  // namespace codecs

}  // namespace kit
