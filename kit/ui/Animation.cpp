/*
 * Records view animations instead of running them. beginAnimations pushes a block, each setter
 * edits only the top block, and commitAnimations pops it and hands its callbacks to
 * transitions::finish. The block-based calls run their change closure at once and schedule the
 * completion the same way. Each scheduled animation bumps a counter and replaces the last record,
 * for inspection.
 */
#include "kit/ui/Animation.h"

#include <vector>

#include "kit/ui/Transition.h"

namespace kit {

namespace {
// Main thread only, like every view.
struct Block {
    AnimationRecord record;
    std::function<void(const std::string&)> willStart;
    std::function<void(const std::string&, bool)> didStop;
};
// A stack, so nested begin and commit pairs match last-in, first-out.
std::vector<Block> gStack;
bool gEnabled = true;
int gCommitted = 0;
AnimationRecord gLast;

void schedule(const AnimationRecord& r, std::function<void()> fn) {
    ++gCommitted;
    gLast = r;
    transitions::finish(true, std::move(fn));
}
}  // namespace

void ViewAnimation::beginAnimations(const std::string& id) {
    Block b;
    b.record.id = id;
    gStack.push_back(std::move(b));
}

void ViewAnimation::setAnimationDuration(double s) {
    // Outside a begin and commit pair, every setter does nothing.
    if (!gStack.empty()) gStack.back().record.duration = s;
}
void ViewAnimation::setAnimationDelay(double s) {
    if (!gStack.empty()) gStack.back().record.delay = s;
}
void ViewAnimation::setAnimationCurve(AnimationCurve c) {
    if (!gStack.empty()) gStack.back().record.curve = c;
}
void ViewAnimation::setAnimationRepeatCount(double n) {
    if (!gStack.empty()) gStack.back().record.repeatCount = n;
}
void ViewAnimation::setAnimationRepeatAutoreverses(bool a) {
    if (!gStack.empty()) gStack.back().record.autoreverses = a;
}
void ViewAnimation::setAnimationBeginsFromCurrentState(bool) {}
void ViewAnimation::setAnimationWillStartAction(std::function<void(const std::string&)> fn) {
    if (!gStack.empty()) gStack.back().willStart = std::move(fn);
}
void ViewAnimation::setAnimationDidStopAction(std::function<void(const std::string&, bool)> fn) {
    if (!gStack.empty()) gStack.back().didStop = std::move(fn);
}

bool ViewAnimation::isInsideAnimationBlock() { return !gStack.empty(); }

void ViewAnimation::commitAnimations() {
    if (gStack.empty()) return;
    // With an empty stack the commit above returns without scheduling anything.
    Block b = std::move(gStack.back());
    gStack.pop_back();
    // The record is copied first because the block is moved into the callback below.
    AnimationRecord r = b.record;
    schedule(r, [b = std::move(b)] {
        // willStart runs before didStop, and didStop always reports finished as true.
        if (b.willStart) b.willStart(b.record.id);
        if (b.didStop) b.didStop(b.record.id, true);
    });
}

void ViewAnimation::setAnimationsEnabled(bool e) { gEnabled = e; }
bool ViewAnimation::areAnimationsEnabled() { return gEnabled; }

void ViewAnimation::animate(double duration, const std::function<void()>& animations,
                            std::function<void(bool)> completion) {
    animate(duration, 0, 0, animations, std::move(completion));
}

void ViewAnimation::animate(double duration, double delay, unsigned options, const std::function<void()>& animations,
                            std::function<void(bool)> completion) {
    // The changes apply synchronously, before anything is scheduled.
    if (animations) animations();
    AnimationRecord r;
    r.duration = duration;
    r.delay = delay;
    r.options = options;
    // Bits 16 and 17 choose the curve: options 0x20000 give (0x20000 >> 16) & 3 = 2.
    r.curve = AnimationCurve((options >> 16) & 3);
    schedule(r, [completion = std::move(completion)] {
        if (completion) completion(true);
    });
}

void ViewAnimation::transition(View*, double duration, unsigned options, const std::function<void()>& animations,
                               std::function<void(bool)> completion) {
    // The view is not used; a transition is recorded like any other animation.
    animate(duration, 0, options, animations, std::move(completion));
}

int ViewAnimation::committedCount() { return gCommitted; }
AnimationRecord ViewAnimation::lastCommitted() { return gLast; }

}  // namespace kit
