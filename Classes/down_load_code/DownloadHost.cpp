/*
 * Runs a host's downloads one after another on a single long worker job and connects them to the
 * panel being shown. down_load_all_info appends under queueLock_. The append that finds no queue
 * creates it and posts runQueue, which downloads the head outside the lock, erases it and drops
 * the queue once it is empty, so a present queue means a worker is running. The panel is held
 * weakly, either in the host's own slot or in the slot shared by hosts with sharedPanelSlot.
 * show_down_load_view fills that slot, the wiring walk hands queued downloaders the panel's bars,
 * and the release walk clears their delegates and empties the slot; the closing notification can
 * also trigger it.
 */
#include "Classes/down_load_code/DownloadHost.h"

#include "Classes/down_load_code/down_load_base.h"
#include "Classes/down_load_code/down_load_base_view.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/ui/Application.h"
#include "kit/ui/Controls.h"
#include "kit/ui/Window.h"

namespace {

// The editors' one panel slot; touched on the main thread only.
std::weak_ptr<down_load_base_view>& sharedSlot() {
    // A function-local static, created on first use; every host with sharedPanelSlot reads and
    // writes this same object.
    static std::weak_ptr<down_load_base_view> slot;
    return slot;
}

}  // namespace

std::shared_ptr<DownloadHost> DownloadHost::create(std::weak_ptr<void> owner, Options options) {
    // The constructor is private, so every host is owned by a shared_ptr, which shared_from_this
    // in down_load_all_info and the weak capture below rely on.
    auto host = std::shared_ptr<DownloadHost>(new DownloadHost(std::move(owner), std::move(options)));
    // Only a recorded panel can be released, so the observer is added only when both options are
    // on.
    if (host->options_.recordsPanel && host->options_.observesPanelClosing) {
        std::weak_ptr<DownloadHost> weak = host;
        host->panelClosing_ = kit::NotificationCenter::defaultCenter().addObserver(
            "down_load_base_will_remove_from_superview", [weak](const kit::Notification&) {
                // The observer holds the host weakly, so it does not keep the host alive; once the
                // host is gone a notification does nothing.
                if (auto h = weak.lock()) h->down_load_base_view_removeFromSuperView();
            });
    }
    return host;
}

DownloadHost::DownloadHost(std::weak_ptr<void> owner, Options options)
    : owner_(std::move(owner)), options_(std::move(options)) {}

void DownloadHost::down_load_all_info(const std::shared_ptr<down_load_base>& downloader) {
    if (!downloader) return;
    // An item chosen in the shown panel gets its bar before the worker can finish it, so a
    // quick download still reaches the panel.
    if (kit::RunLoop::isMainThread())
        if (auto panel = currentPanel())
            if (auto bar = panel->return_progress_view_by_key(downloader->return_down_load_img_str())) {
                downloader->set_progressed_view(bar);
                downloader->setProgress_delegate(std::static_pointer_cast<down_load_data_for_change_progress>(panel));
            }
    {
        std::lock_guard lock(queueLock_);
        // A present queue means a worker is already draining it and will reach this item, so no
        // second worker starts.
        if (queue_) {
            queue_->push_back(downloader);
            return;
        }
        queue_.emplace(Queue{downloader});
        ++workers_;
    }
    // self keeps the host alive for the job. keepOwner turns the weak owner into a strong one
    // until the queue drains; if the owner is already gone it is null and the job runs without it.
    auto self = shared_from_this();
    std::shared_ptr<void> keepOwner = owner_.lock();
    const bool started =
        kit::WorkerPool::shared().postLongJob([self, keepOwner]() mutable { self->runQueue(std::move(keepOwner)); });
    if (!started) {
        // The process is shutting down: nothing will run the queue.
        kit::Log::warning("material downloads dropped: no worker at shutdown");
        std::lock_guard lock(queueLock_);
        // Dropping the queue lets the next append start a fresh worker. Any items appended since
        // the unlock above are dropped with it.
        queue_.reset();
    }
}

void DownloadHost::runQueue(std::shared_ptr<void> keepOwner) {
    for (;;) {
        std::shared_ptr<down_load_base> head;
        std::function<void()> ended;
        {
            std::lock_guard lock(queueLock_);
            // The empty check and the reset happen under the same lock, so an append that comes
            // after it sees no queue and starts its own worker.
            if (!queue_ || queue_->empty()) {
                queue_.reset();
                // The hook is copied under the lock and called outside it, so it may call host
                // methods that take queueLock_ without deadlocking on the non-recursive mutex.
                ended = workerEnded_;
            } else {
                // The head stays in the queue while it downloads, so the wiring walk and
                // _all_down_load_info still see it and can give it a bar.
                head = queue_->front();
            }
        }
        if (!head) {
            // The owner is a screen: its last reference goes on the main thread.
            if (keepOwner) kit::RunLoop::main().post([owner = std::move(keepOwner)] {});
            if (ended) ended();
            return;
        }
        // The download runs unlocked, so appends and both walks are not blocked for its length.
        head->down_load();
        std::lock_guard lock(queueLock_);
        // A failed item leaves like a finished one.
        if (queue_ && !queue_->empty()) queue_->erase(queue_->begin());
    }
}

std::weak_ptr<down_load_base_view>& DownloadHost::panelSlot() { return options_.sharedPanelSlot ? sharedSlot() : panel_; }

const std::weak_ptr<down_load_base_view>& DownloadHost::panelSlot() const {
    return options_.sharedPanelSlot ? sharedSlot() : panel_;
}

void DownloadHost::show_down_load_view(const std::shared_ptr<down_load_base_view>& panel,
                                       std::weak_ptr<down_load_base_view_removeFromView> removeDelegate) {
    if (!panel) return;
    // An unrecorded panel gets neither the slot nor the remove delegate; it is only added to its
    // parent.
    if (options_.recordsPanel) {
        panelSlot() = panel;
        panel->setRemove_delegate(std::move(removeDelegate));
    }
    std::shared_ptr<kit::View> parent = options_.panelParent ? options_.panelParent() : nullptr;
    if (!parent) parent = kit::Application::shared().keyWindow();
    if (parent) parent->addSubview(panel);
}

// Downloaders whose key has no bar in the panel are skipped. The lock is held for the whole loop,
// so the worker cannot erase an item during it.
void DownloadHost::down_load_view_did_need_to_update() {
    auto panel = currentPanel();
    if (!panel) return;
    std::lock_guard lock(queueLock_);
    if (!queue_ || queue_->empty()) return;
    for (const auto& d : *queue_) {
        auto bar = panel->return_progress_view_by_key(d->return_down_load_img_str());
        if (!bar) continue;
        d->set_progressed_view(bar);
        d->setProgress_delegate(std::static_pointer_cast<down_load_data_for_change_progress>(panel));
    }
}

void DownloadHost::down_load_base_view_removeFromSuperView() {
    {
        std::lock_guard lock(queueLock_);
        if (queue_)
            for (const auto& d : *queue_) d->setProgress_delegate({});
    }
    // The slot is touched outside the lock because it is used only on the main thread.
    panelSlot().reset();
}

std::shared_ptr<down_load_base_view> DownloadHost::currentPanel() const { return panelSlot().lock(); }

// Returns a copy taken under the lock, so the caller can walk it unlocked; nullopt means no worker
// is running.
std::optional<DownloadHost::Queue> DownloadHost::_all_down_load_info() const {
    std::lock_guard lock(queueLock_);
    return queue_;
}

size_t DownloadHost::workersStarted() const {
    std::lock_guard lock(queueLock_);
    return workers_;
}

void DownloadHost::setWorkerEndedHook(std::function<void()> hook) {
    std::lock_guard lock(queueLock_);
    workerEnded_ = std::move(hook);
}
