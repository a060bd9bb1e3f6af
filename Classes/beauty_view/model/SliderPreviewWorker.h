#pragma once
// The live preview worker of the brightness/contrast and saturation/white-balance tools: one
// pool thread that sleeps until a slider moves, computes one reduced preview from the latest
// positions and hands it to the main thread, waiting until it is shown before it takes the
// next record. Moves made meanwhile are coalesced into one pending record holding the latest
// position of each slider that moved, so a drag never queues passes.
//
// Shared between the screen (main thread) and the worker; the screen holds it and calls
// stop() when it goes, which wakes the worker so it ends at once. The worker never holds the
// screen: its picture reaches the screen through the show callback, which the screen makes
// with a weak pointer to itself.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "kit/foundation/WorkerPool.h"
#include "kit/graphics/Image.h"

namespace kit {
class RunLoop;
}

class SliderPreviewWorker : public std::enable_shared_from_this<SliderPreviewWorker> {
public:
    // The two values a pass works with (each the record's field, or the current position).
    using Pass = std::function<kit::ImagePtr(float first, float second)>;
    // Main thread: shows a finished pass. `generation` is the one the record carried.
    using Show = std::function<void(const kit::ImagePtr& picture, uint64_t generation)>;

    // Starts the worker on kit's pool; results go to the calling thread's run loop. The
    // current positions start as given.
    static std::shared_ptr<SliderPreviewWorker> start(Pass pass, Show show, float first, float second);
    ~SliderPreviewWorker();

    // Main thread. One slider moved: its current position becomes `value` and the pending
    // record (made when there is none) takes it; `generation` tags the record.
    void moveFirst(float value, uint64_t generation);
    void moveSecond(float value, uint64_t generation);
    // Both current positions, without a record.
    void setCurrent(float first, float second);
    // Ends the worker's loop (its pass in progress is finished and dropped).
    void stop();

    bool isRunning() const;
    // Passes computed so far, and whether the worker waits for a move with nothing pending
    // and nothing being shown (tests wait for these).
    int passCount() const;
    bool isIdle() const;

private:
    SliderPreviewWorker(Pass pass, Show show, float first, float second);
    void move(bool first, float value, uint64_t generation);
    void run();
    void shown();

    const Pass pass_;
    const Show show_;
    std::weak_ptr<kit::RunLoop> origin_;

    mutable std::mutex lock_;  // guards everything below
    std::condition_variable wake_;
    bool running_ = true;
    bool started_ = false;
    bool waiting_ = false;      // the worker sleeps for a move
    bool showing_ = false;      // a pass waits to be shown on the main thread
    std::optional<float> pendingFirst_, pendingSecond_;
    bool pending_ = false;
    uint64_t pendingGeneration_ = 0;
    float currentFirst_ = 0, currentSecond_ = 0;
    int passes_ = 0;
    // Held while the worker sleeps for a move, so the pool does not count it busy; a move
    // ends it at once, before the worker wakes.
    std::optional<kit::WorkerPool::Parked> parked_;
};
