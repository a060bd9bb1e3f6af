/*
 * Runs the coalescing preview loop. start() posts run() to the pool. The main thread's moves fill
 * a pending record under lock_ and wake the loop. run() takes the record, computes a pass without
 * the lock, posts the picture to the origin run loop and then sleeps until shown() clears
 * showing_. stop() or a vanished loop ends the loop, and the posted callback holds only a weak
 * pointer, so it does nothing once the worker is destroyed.
 */
#include "Classes/beauty_view/model/SliderPreviewWorker.h"

#include "kit/foundation/RunLoop.h"
#include "kit/foundation/WorkerPool.h"

SliderPreviewWorker::SliderPreviewWorker(Pass pass, Show show, float first, float second)
    : pass_(std::move(pass)), show_(std::move(show)), currentFirst_(first), currentSecond_(second) {}

SliderPreviewWorker::~SliderPreviewWorker() = default;

std::shared_ptr<SliderPreviewWorker> SliderPreviewWorker::start(Pass pass, Show show, float first, float second) {
    // Made with new because make_shared cannot reach the private constructor; the worker must be
    // owned by a shared_ptr before run() calls weak_from_this().
    std::shared_ptr<SliderPreviewWorker> worker(
        new SliderPreviewWorker(std::move(pass), std::move(show), first, second));
    // Taken on the calling thread, so pictures return to the loop that started the worker.
    worker->origin_ = kit::RunLoop::currentShared();
    // The job holds the shared state (never the screen) until its loop ends.
    const bool posted = kit::WorkerPool::shared().postLongJob([worker] { worker->run(); });
    // The flags are set under the lock after posting because the job may already be running; a
    // refused post sets running_ false, so isRunning() reports the worker as stopped.
    std::lock_guard<std::mutex> lock(worker->lock_);
    worker->started_ = posted;
    if (!posted) worker->running_ = false;
    return worker;
}

void SliderPreviewWorker::moveFirst(float value, uint64_t generation) { move(true, value, generation); }
void SliderPreviewWorker::moveSecond(float value, uint64_t generation) { move(false, value, generation); }

void SliderPreviewWorker::move(bool first, float value, uint64_t generation) {
    {
        std::lock_guard<std::mutex> lock(lock_);
        (first ? currentFirst_ : currentSecond_) = value;
        (first ? pendingFirst_ : pendingSecond_) = value;
        pending_ = true;
        // Only the latest tag is kept: a record that coalesces several moves carries the
        // generation of the last one.
        pendingGeneration_ = generation;
        // Unparking here, before the notify, makes the pool count the worker as busy again before
        // it wakes.
        parked_.reset();
    }
    wake_.notify_all();
}

void SliderPreviewWorker::setCurrent(float first, float second) {
    std::lock_guard<std::mutex> lock(lock_);
    currentFirst_ = first;
    currentSecond_ = second;
}

void SliderPreviewWorker::stop() {
    {
        std::lock_guard<std::mutex> lock(lock_);
        running_ = false;
    }
    wake_.notify_all();
}

bool SliderPreviewWorker::isRunning() const {
    std::lock_guard<std::mutex> lock(lock_);
    return running_;
}

int SliderPreviewWorker::passCount() const {
    std::lock_guard<std::mutex> lock(lock_);
    return passes_;
}

bool SliderPreviewWorker::isIdle() const {
    std::lock_guard<std::mutex> lock(lock_);
    return waiting_ && !pending_ && !showing_;
}

void SliderPreviewWorker::shown() {
    {
        std::lock_guard<std::mutex> lock(lock_);
        showing_ = false;
    }
    wake_.notify_all();
}

void SliderPreviewWorker::run() {
    std::unique_lock<std::mutex> lock(lock_);
    while (running_) {
        waiting_ = true;
        // The worker parks only when nothing is pending; a move that arrived during the previous
        // pass lets the wait return at once without parking.
        if (!pending_) parked_.emplace(kit::WorkerPool::shared());
        wake_.wait(lock, [this] { return !running_ || pending_; });
        parked_.reset();
        waiting_ = false;
        if (!running_) break;
        // A slider that did not move in this record uses its current position; for example,
        // moveFirst(0.4) alone with a current second of 0.7 runs the pass with (0.4, 0.7).
        const float first = pendingFirst_.value_or(currentFirst_);
        const float second = pendingSecond_.value_or(currentSecond_);
        const uint64_t generation = pendingGeneration_;
        pendingFirst_.reset();
        pendingSecond_.reset();
        pending_ = false;
        // The pass runs without the lock, so moves and stop() never wait behind it; moves made
        // meanwhile form the next record.
        lock.unlock();
        kit::ImagePtr picture = pass_ ? pass_(first, second) : nullptr;
        lock.lock();
        ++passes_;
        // A stop that arrives during the pass drops its picture.
        if (!running_) break;
        auto loop = origin_.lock();
        // With the origin run loop gone, nothing can show the picture, so the loop ends.
        if (!loop) break;
        showing_ = true;
        std::weak_ptr<SliderPreviewWorker> weak = weak_from_this();
        loop->post([weak, picture, generation] {
            auto self = weak.lock();
            if (!self) return;
            if (self->isRunning() && self->show_) self->show_(picture, generation);
            // shown() runs even when the picture was not shown, so the wait on showing_ below
            // always ends.
            self->shown();
        });
        // The next pass starts only once this one is on screen (or the screen closed).
        wake_.wait(lock, [this] { return !running_ || !showing_; });
    }
    // Reset on every exit path, so a stopped worker never reports idle or stays parked.
    waiting_ = false;
    parked_.reset();
}
